#pragma once

// The shared reading and writing rules of every backend record.
//
// Records are plain structs whose members bear the names of their JSON keys.
// Each has `static T fromJson(const Json &)`, `Json toJson() const`, an empty
// form `T newT()` and, where screens edit it, `T deepCopy() const`. Readers go
// through JsonReader, which applies the reading kinds below and throws
// ReadError on the first value of the wrong type: a read never yields a
// partial record. Writers put every key, in the record's fixed order.

#include "models/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

using Json = nlohmann::ordered_json;

// The one failure of a record read: names the record and the member (the key)
// whose value could not be read.
class ReadError : public std::runtime_error {
public:
    ReadError(const char *record, const char *member);
    const char *record() const { return m_record; }
    const char *member() const { return m_member; }

private:
    const char *m_record;
    const char *m_member;
};

inline QString jsonToQString(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string qStringToStd(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// The text form of any JSON value: a string as it is, anything else as JSON.
QString jsonTextForm(const Json &v);

// The text held under `key` in the object `json` (a record as the service
// sent it); empty when `json` is no object or holds no text there.
QString jsonTextAt(const Json &json, const char *key);

// How deep JSON from outside may nest (objects and arrays). Real records
// nest a few levels; the limit keeps the recursive parts of the JSON library
// (copies, text forms) far from the end of the stack.
constexpr int kMaxJsonDepth = 256;

// How many values JSON from outside may hold. A value here is an element of
// an array or a member of an object (a comma or an opening bracket outside
// strings starts one; an empty container counts as one too): each costs the
// parsed tree one entry of 16 to 80 bytes or more, whatever its text's size.
// Real records average 12 to 26 bytes of text per value (their smallest
// members, such as "pdfs":[], take 9), so at every point of the text at most
// one value per kJsonBytesPerValue bytes (plus kJsonValueAllowance for short
// replies and dense starts) is accepted, and never more than kMaxJsonValues:
// 4 Mi values, ten times the 400 thousand of a 40 MB list of long documents
// and the values of about 90 MB of tasks. Replies of many tiny values
// ([[],[],...], [1,1,...], ["ab","ab",...]) are refused before they are
// parsed.
constexpr qint64 kJsonBytesPerValue = 8;
constexpr qint64 kJsonValueAllowance = 4096;
constexpr qint64 kMaxJsonValues = qint64(4) << 20;

// The linear scan that JSON text from outside passes before it is parsed:
// nesting depth, value count, and no NUL byte (the JSON library takes one
// for the end of the text, so whatever followed it would be ignored; valid
// JSON never holds one). It can be fed in pieces as a reply arrives, so that
// a reply it refuses is dropped before the rest has come. The text need not
// be valid JSON: the parser judges that afterwards.
class JsonTextScan {
public:
    // Scans the next piece of the text; false once the text is refused.
    bool feed(const char *p, const char *end);
    bool refused() const { return m_refused; }
    qint64 values() const { return m_values; }

private:
    qint64 m_offset = 0; // bytes scanned before the current piece
    qint64 m_values = 0;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_refused = false;
};

// Parses UTF-8 JSON text from outside: nullopt when it is not JSON (anything
// but whitespace after the value included), holds ill-formed UTF-8, nests
// deeper than kMaxJsonDepth or holds more values than the bounds above allow.
// Never throws; work and memory are linear in the text's length.
std::optional<Json> parseJsonText(const char *begin, const char *end);

class JsonReader {
public:
    // Throws ReadError when `obj` is not a JSON object.
    JsonReader(const Json &obj, const char *record);

    // The value under `key`, or nullptr when it is missing or null.
    const Json *find(const char *key);

    QString text(const char *key);
    bool flag(const char *key, bool whenMissing = false);
    qint64 whole(const char *key);
    double real(const char *key);

    template <typename T>
    T nested(const char *key)
    {
        const Json *v = find(key);
        if (!v)
            return T::fromJson(Json::object());
        if (!v->is_object())
            fail(key);
        return T::fromJson(*v);
    }

    template <typename T>
    QList<T> list(const char *key)
    {
        QList<T> out;
        const Json *v = find(key);
        if (!v)
            return out;
        if (!v->is_array())
            fail(key);
        // No reserve: the element count comes from outside, and a list of
        // tiny non-records must not cost a full record each.
        for (const Json &e : *v) {
            if (!e.is_object())
                fail(key);
            out.append(T::fromJson(e));
        }
        return out;
    }

    // Text list "as is": every element must be a text (a non-text element
    // fails the read at once rather than when the element is first used).
    QStringList textList(const char *key);
    // Text list "converted": every element replaced by its text form.
    QStringList textListConverted(const char *key);
    // Text list "lenient": like converted, but anything other than an array
    // gives an empty list; never fails.
    QStringList textListLenient(const char *key);

    // The five date rules.
    DateTime strictDate(const char *key);
    DateTime strictDateEpochWhenMissing(const char *key);
    std::optional<DateTime> optionalStrictDate(const char *key);
    DateTime lenientLocalDate(const char *key);
    DateTime lenientDate(const char *key);

    [[noreturn]] void fail(const char *key) const;

private:
    const Json::object_t &m_obj;
    const char *m_record;
    size_t m_hint = 0;
};

// Writing helpers.
namespace jw {
inline Json text(const QString &s) { return Json(qStringToStd(s)); }
inline Json nullWhenEmpty(const QString &s) { return s.isEmpty() ? Json(nullptr) : text(s); }
Json textList(const QStringList &l);
inline Json date(const DateTime &d) { return Json(d.toIsoStd()); }
inline Json dateUtc(const DateTime &d) { return Json(d.toUtc().toIsoStd()); }
inline Json optionalDate(const std::optional<DateTime> &d) { return d ? date(*d) : Json(nullptr); }
template <typename T>
Json list(const QList<T> &items)
{
    Json a = Json::array();
    for (const T &i : items)
        a.push_back(i.toJson());
    return a;
}
} // namespace jw

template <typename T>
QList<T> deepCopyList(const QList<T> &items)
{
    QList<T> out;
    out.reserve(items.size());
    for (const T &i : items)
        out.append(i.deepCopy());
    return out;
}

// The text form of an enumeration value: the enumeration's name, a point and
// the value's name ("Status.loading").
inline QString enumText(const char *enumName, const char *valueName)
{
    return QString::fromLatin1(enumName) + u'.' + QString::fromLatin1(valueName);
}

// The body of a save that sends a whole record: the record as the service
// sent it (the model's `wire`: every key, unknown ones too, each value in
// its own spelling) with only what the save sets written over it. Its keys
// are the record's declared keys in the record's order (the typed writer's),
// then the keys the client does not know, in their order as held. A declared
// key the service did not send goes as the typed writer writes it. A record
// made here (no `wire`) is its typed writer's output.
class RecordBody {
public:
    template <typename T>
    static RecordBody of(const T &held)
    {
        return RecordBody(held.wire, held.toJson());
    }
    RecordBody(const Json &wire, const Json &declared);

    // The value of `key` as it goes now (null when there is none).
    const Json &at(const char *key) const;
    // `key` goes as `value` (a field the member acted on, a value set at
    // the send).
    void set(const char *key, Json value);
    // A list the member picked in: the items `removed` taken out of it and
    // the items `added` that it does not hold appended, in their order;
    // every other item stays as held, where it was. A list held as null or
    // as no list at all starts empty.
    void pick(const char *key, const QStringList &added, const QStringList &removed);
    // Appends `item` to the list `key` (a new history entry).
    void append(const char *key, Json item);
    const Json &json() const { return m_json; }

private:
    Json m_json;
};
