/*
 * Provides the JSON layer under the records: checking and parsing text, reading typed members, and
 * building the body of a save. parseJsonText first runs JsonTextScan over the text to bound its
 * depth and size, and only then builds the value. A JsonReader then looks up one key at a time,
 * remembering its last position; its methods differ in what they do with a missing or wrong value.
 * For a save, RecordBody merges the JSON as received with the declared members, after which edits
 * are applied to it by key.
 */
#include "models/json_record.h"

#include <algorithm>
#include <limits>

namespace {
// Gives m_obj something to be initialised from when the input is not an object; the constructor
// body throws only afterwards.
const Json kEmptyObject = Json::object();
}

// The message looks like "cannot read DocModel.keyDoc". With an empty member, used when the value
// itself has the wrong shape, it ends after the dot.
ReadError::ReadError(const char *record, const char *member)
    : std::runtime_error(std::string("cannot read ") + record + "." + member), m_record(record), m_member(member)
{
}

QString jsonTextForm(const Json &v)
{
    if (const auto *s = v.get_ptr<const std::string *>())
        return jsonToQString(*s);
    // Compact form: 12 gives "12" and [1,2] gives "[1,2]". The replace handler substitutes invalid
    // UTF-8 where dump would otherwise throw.
    return jsonToQString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Takes the text in one or several consecutive pieces: string, escape, depth and offset live in
// members, so a piece may end anywhere, even after a backslash. Once refused, later calls return
// false at once.
bool JsonTextScan::feed(const char *p, const char *end)
{
    if (m_refused)
        return false;
    const char *const begin = p;
    for (; p != end; ++p) {
        const char c = *p;
        if (c == '\0') {
            m_refused = true;
            break;
        }
        if (m_inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Brackets and commas inside strings are content and never counted.
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            continue;
        }
        if (c == '"') {
            m_inString = true;
            continue;
        }
        if (c == '{' || c == '[') {
            if (++m_depth > kMaxJsonDepth) {
                m_refused = true;
                break;
            }
        } else if (c == '}' || c == ']') {
            // Only depth is tracked; whether brackets pair up is left to Json::parse.
            --m_depth;
            continue;
        } else if (c != ',') {
            continue;
        }
        // A value starts here: the count so far must fit the text so far.
        const qint64 at = m_offset + (p - begin);
        // Values are estimated from opening brackets and commas: [1,2,3] counts 3. Besides the
        // fixed maximum, the count must stay in proportion to the bytes seen so far over all
        // pieces, with an allowance so that short texts pass.
        if (++m_values > kMaxJsonValues || m_values > at / kJsonBytesPerValue + kJsonValueAllowance) {
            m_refused = true;
            break;
        }
    }
    m_offset += end - begin;
    return !m_refused;
}

std::optional<Json> parseJsonText(const char *begin, const char *end)
{
    JsonTextScan scan;
    // Must come before the parse, which would otherwise already have spent the memory and
    // recursion that the limits are there to bound.
    if (!scan.feed(begin, end))
        return std::nullopt;
    // Strict: only whitespace may follow the value (no NUL byte is left to
    // end the text early).
    Json value = Json::parse(begin, end, nullptr, false);
    // With exceptions off, a syntax error shows up as a discarded value. The text null is valid
    // JSON and comes back as a null value, not as nullopt.
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

JsonReader::JsonReader(const Json &obj, const char *record)
    : m_obj(obj.is_object() ? obj.get_ref<const Json::object_t &>() : kEmptyObject.get_ref<const Json::object_t &>()),
      m_record(record)
{
    if (!obj.is_object())
        fail("");
}

void JsonReader::fail(const char *key) const { throw ReadError(m_record, key); }

// Returns nullptr for an absent key and for a null alike, which is why the readers treat both as
// missing. With five entries and the hint at 3, the order tried is 3, 4, 0, 1, 2; a key that is
// absent costs a full round.
const Json *JsonReader::find(const char *key)
{
    // Keys usually arrive in the order the record reads them: search from
    // just after the last hit and wrap around.
    const size_t n = m_obj.size();
    const auto begin = m_obj.begin();
    for (size_t i = 0; i < n; ++i) {
        size_t idx = m_hint + i;
        // The hint is at most n, reached after a hit on the last entry, so one subtraction is
        // enough to wrap.
        if (idx >= n)
            idx -= n;
        const auto &entry = *(begin + qsizetype(idx));
        if (entry.first == key) {
            m_hint = idx + 1;
            return entry.second.is_null() ? nullptr : &entry.second;
        }
    }
    return nullptr;
}

QString JsonReader::text(const char *key)
{
    const Json *v = find(key);
    if (!v)
        return QString();
    const auto *s = v->get_ptr<const std::string *>();
    if (!s)
        fail(key);
    return jsonToQString(*s);
}

bool JsonReader::flag(const char *key, bool whenMissing)
{
    const Json *v = find(key);
    if (!v)
        return whenMissing;
    if (!v->is_boolean())
        fail(key);
    return v->get<bool>();
}

qint64 JsonReader::whole(const char *key)
{
    const Json *v = find(key);
    if (!v)
        return 0;
    // The library counts unsigned numbers as integers too, and parses 7 as unsigned but -7 as
    // signed. The unsigned ones are excluded here so that the range check below sees them:
    // 9223372036854775808 is one too large and fails.
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return qint64(u);
    }
    fail(key);
}

// Integers are accepted too: 3 reads as 3.0.
double JsonReader::real(const char *key)
{
    const Json *v = find(key);
    if (!v)
        return 0.0;
    if (!v->is_number())
        fail(key);
    return v->get<double>();
}

// The strictest of the three list readers: one element that is not a text, even a null, fails the
// whole list.
QStringList JsonReader::textList(const char *key)
{
    QStringList out;
    const Json *v = find(key);
    if (!v)
        return out;
    if (!v->is_array())
        fail(key);
    for (const Json &e : *v) {
        const auto *s = e.get_ptr<const std::string *>();
        if (!s)
            fail(key);
        out.append(jsonToQString(*s));
    }
    return out;
}

// Elements of other types are turned into text, so ["a",5] gives "a" and "5"; a value that is not
// an array still throws.
QStringList JsonReader::textListConverted(const char *key)
{
    QStringList out;
    const Json *v = find(key);
    if (!v)
        return out;
    if (!v->is_array())
        fail(key);
    for (const Json &e : *v)
        out.append(jsonTextForm(e));
    return out;
}

// Converts elements likewise, but a value that is not an array gives an empty list.
QStringList JsonReader::textListLenient(const char *key)
{
    QStringList out;
    const Json *v = find(key);
    if (!v || !v->is_array())
        return out;
    for (const Json &e : *v)
        out.append(jsonTextForm(e));
    return out;
}

namespace {
std::optional<DateTime> parseDateText(const std::string &s) { return DateTime::parse(s.data(), s.size()); }
} // namespace

DateTime JsonReader::strictDate(const char *key)
{
    const Json *v = find(key);
    if (!v)
        return DateTime::nowLocal();
    const auto *s = v->get_ptr<const std::string *>();
    if (!s)
        fail(key);
    const auto d = parseDateText(*s);
    if (!d)
        fail(key);
    return *d;
}

DateTime JsonReader::strictDateEpochWhenMissing(const char *key)
{
    const Json *v = find(key);
    if (!v)
        return DateTime::epochUtc();
    const auto *s = v->get_ptr<const std::string *>();
    if (!s)
        fail(key);
    const auto d = parseDateText(*s);
    if (!d)
        fail(key);
    return *d;
}

// Keeps "no date" apart from a bad one: missing gives nullopt, while an unreadable text, the empty
// one included, throws.
std::optional<DateTime> JsonReader::optionalStrictDate(const char *key)
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    const auto *s = v->get_ptr<const std::string *>();
    if (!s)
        fail(key);
    const auto d = parseDateText(*s);
    if (!d)
        fail(key);
    return d;
}

DateTime JsonReader::lenientLocalDate(const char *key)
{
    const Json *v = find(key);
    const auto *s = v ? v->get_ptr<const std::string *>() : nullptr;
    if (!s || s->empty())
        return DateTime::epochLocal();
    const auto d = parseDateText(*s);
    return d ? d->toLocal() : DateTime::epochLocal();
}

// Never throws on the value. It differs from lenientLocalDate in falling back to the current time,
// in trying numbers through their text form, and in returning the parsed date without converting
// it to local time.
DateTime JsonReader::lenientDate(const char *key)
{
    const Json *v = find(key);
    // An object or an array never reads as a date: its text form is not made.
    if (!v || v->is_structured())
        return DateTime::nowLocal();
    const QString t = jsonTextForm(*v);
    const auto d = DateTime::parse(t);
    return d ? *d : DateTime::nowLocal();
}

Json jw::textList(const QStringList &l)
{
    Json a = Json::array();
    for (const QString &s : l)
        a.push_back(qStringToStd(s));
    return a;
}

// Looks into any JSON value without a reader and without throwing; a wrong type and a missing key
// both give an empty text.
QString jsonTextAt(const Json &json, const char *key)
{
    if (!json.is_object())
        return {};
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? jsonToQString(it->get_ref<const std::string &>()) : QString();
}

// Takes key order from declared but values from wire where it has them, then appends the keys only
// wire knows. Declared {a:1,b:2} with wire {b:5,c:7} gives {a:1,b:5,c:7}. A changed member
// therefore does not get into the body by itself.
RecordBody::RecordBody(const Json &wire, const Json &declared)
{
    // A record made here has a null wire, so its members are the whole body.
    if (!wire.is_object()) {
        m_json = declared;
        return;
    }
    m_json = Json::object();
    for (auto it = declared.begin(); it != declared.end(); ++it) {
        const auto held = wire.find(it.key());
        m_json[it.key()] = held != wire.end() ? *held : it.value();
    }
    for (auto it = wire.begin(); it != wire.end(); ++it)
        if (!m_json.contains(it.key()))
            m_json[it.key()] = it.value();
}

const Json &RecordBody::at(const char *key) const
{
    // Static, so that the reference returned for an absent key stays valid after the call.
    static const Json none;
    const auto it = m_json.find(key);
    return it != m_json.end() ? *it : none;
}

void RecordBody::set(const char *key, Json value)
{
    m_json[key] = std::move(value);
}

// Removes first, then adds: ["a","b"] with b removed and a, c added gives ["a","c"]. A text in
// both lists ends up present, at the end. Items that are not texts are kept.
void RecordBody::pick(const char *key, const QStringList &added, const QStringList &removed)
{
    // Creates the key with null when it is absent, which the next check turns into an empty array;
    // a value of another type is replaced.
    Json &list = m_json[key];
    if (!list.is_array())
        list = Json::array();
    const auto isText = [](const Json &item, const QString &text) {
        return item.is_string() && jsonToQString(item.get_ref<const std::string &>()) == text;
    };
    Json kept = Json::array();
    for (const Json &item : list) {
        const bool gone = std::any_of(removed.cbegin(), removed.cend(),
                                      [&](const QString &r) { return isText(item, r); });
        if (!gone)
            kept.push_back(item);
    }
    for (const QString &a : added) {
        // Tests against the list as it grows, so a text given twice in added goes in once.
        const bool there = std::any_of(kept.cbegin(), kept.cend(), [&](const Json &item) { return isText(item, a); });
        if (!there)
            kept.push_back(qStringToStd(a));
    }
    list = std::move(kept);
}

// Adds without looking for duplicates, unlike pick, and takes an item of any JSON type.
void RecordBody::append(const char *key, Json item)
{
    Json &list = m_json[key];
    if (!list.is_array())
        list = Json::array();
    list.push_back(std::move(item));
}
