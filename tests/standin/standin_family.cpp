// The stand-in's family administration: the signed-in user and the family,
// members and their rights, person links, the family lists, the activity
// log, contact messages, password change, invitations, account deletion,
// inheritance keys and the family export with its archives. Every route here
// is under "/api/app/" and needs a session, except the contact form.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"

#include <algorithm>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <zlib.h>

namespace standin {

using js::str;
using js::text;
using js::sha256;
using js::sameBytes;

namespace {

// Equals the request interval below on purpose of use: checkRequestFamilyCode refuses from the
// second 604800 seconds have passed, and requestFamilyExport accepts a new request from that same
// second, so an export is either still usable or replaceable.
constexpr qint64 exportLifetime = 7 * 24 * 3600;
constexpr qint64 exportInterval = 7 * 24 * 3600;
// Counted per export, not per member or session, so wrong codes from different members of a family
// add up.
constexpr int maxExportCodeFailures = 5;

// A ZIP archive whose entries are stored without compression.
class ZipWriter {
public:
    // Writes each entry twice: a local header with name and bytes into m_body, and a matching
    // directory record into m_central. Sizes and offsets go into 32-bit fields, and the name
    // length and entry count into 16-bit ones, so callers have to stay within those ranges.
    void add(const QString &name, const QByteArray &data, const QDateTime &when)
    {
        const QByteArray n = name.toUtf8();
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const QDate d = when.date();
        const QTime t = when.time();
        // Packs the time into 16 bits: hour from bit 11, minute from bit 5, and the seconds
        // halved, so odd seconds are rounded down. 13:45:30 gives 26624 + 1440 + 15 = 28079.
        const quint16 dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
        // Years are stored as a distance from 1980, and an earlier year is raised to 1980 so that
        // the difference cannot turn negative. 15 March 2024 gives (44 << 9) + (3 << 5) + 15 =
        // 22639.
        const quint16 dosDate = quint16(((qMax(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
        // Must be read before the local header is appended, because the directory record has to
        // point at the start of that header. The first entry gets 0.
        const quint32 offset = quint32(m_body.size());
        {
            // The inner block ends this stream before the name and the bytes are appended to the
            // same array directly.
            QDataStream s(&m_body, QIODevice::Append);
            s.setByteOrder(QDataStream::LittleEndian);
            // The flag 0x0800 marks the name as UTF-8, which matches the toUtf8 call above.
            // Nothing is compressed, so the stored size and the original size are the same number
            // written twice.
            s << quint32(0x04034b50) << quint16(20) << quint16(0x0800) << quint16(0) << dosTime << dosDate << crc
              << quint32(data.size()) << quint32(data.size()) << quint16(n.size()) << quint16(0);
        }
        m_body += n;
        m_body += data;
        // Repeats the time, checksum, sizes and flags of the local header and ends with its
        // offset. The two records must agree, so a change to one header needs the same change in
        // the other.
        QDataStream c(&m_central, QIODevice::Append);
        c.setByteOrder(QDataStream::LittleEndian);
        c << quint32(0x02014b50) << quint16(20) << quint16(20) << quint16(0x0800) << quint16(0) << dosTime << dosDate
          << crc << quint32(data.size()) << quint32(data.size()) << quint16(n.size()) << quint16(0) << quint16(0)
          << quint16(0) << quint16(0) << quint32(0) << offset;
        m_central += n;
        ++m_count;
    }

    // Joins the entries, the directory and the end record in that order. It changes no member, so
    // it can be called again, and with no entries it yields just the 22 bytes of the end record.
    QByteArray finish() const
    {
        QByteArray out = m_body + m_central;
        QDataStream s(&out, QIODevice::Append);
        s.setByteOrder(QDataStream::LittleEndian);
        // The directory starts right after the entries, which is why the size of m_body serves as
        // its offset. Both entry counts are equal because the archive is not split over several
        // disks.
        s << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(m_count) << quint16(m_count)
          << quint32(m_central.size()) << quint32(m_body.size()) << quint16(0);
        return out;
    }

private:
    // Headers, names and bytes in the order of the add calls. Its length is the offset of the next
    // entry.
    QByteArray m_body;
    // Directory records in the same order as the entries; kept apart until finish because they
    // have to follow the last entry.
    QByteArray m_central;
    int m_count = 0;
};

} // namespace

// The handlers take the path parts by position, so a pattern needs at least as many placeholders
// as its handler reads from p. They also capture this, so the backend has to live as long as the
// server can call them.
void Backend::registerFamilyRoutes()
{
    using R = const RecordedRequest &;
    using P = const QStringList &;
    Server &s = m_server;
    s.route("GET", QStringLiteral("/api/app/getUser/"), [this](R r, P) { return getUser(r); });
    s.route("GET", QStringLiteral("/api/app/getFamily/"), [this](R r, P) { return getFamily(r); });
    s.route("GET", QStringLiteral("/api/app/getUsers/"), [this](R r, P) { return getUsers(r); });
    s.route("GET", QStringLiteral("/api/app/getFilterItems/"), [this](R r, P) { return getFilterItems(r); });
    s.route("GET", QStringLiteral("/api/app/getUserKeyPersons/"), [this](R r, P) { return getUserKeyPersons(r); });
    s.route("GET", QStringLiteral("/api/app/getFamilyLogs/"), [this](R r, P) { return getFamilyLogs(r); });
    s.route("GET", QStringLiteral("/api/app/isUserAuthenticated/{}"), [this](R r, P p) { return isUserAuthenticated(r, p[0]); });
    s.route("POST", QStringLiteral("/api/app/postFilterItem/"), [this](R r, P) { return postFilterItem(r); });
    s.route("GET", QStringLiteral("/api/app/deleteFilterItem/{}"), [this](R r, P p) { return deleteFilterItem(r, p[0]); });
    s.route("POST", QStringLiteral("/api/app/postUserKeyPerson/"), [this](R r, P) { return postUserKeyPerson(r); });
    s.route("GET", QStringLiteral("/api/app/deleteUserKeyPerson/{}"), [this](R r, P p) { return deleteUserKeyPerson(r, p[0]); });
    s.route("POST", QStringLiteral("/api/app/postUser/"), [this](R r, P) { return postUser(r); });
    s.route("GET", QStringLiteral("/api/app/deleteUser/{}/{}"), [this](R r, P p) { return deleteUser(r, p[0], p[1]); });
    s.route("GET", QStringLiteral("/api/app/sendInvitation/{}"), [this](R r, P p) { return sendInvitation(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/changePassword/{}/{}/{}"),
            [this](R r, P p) { return changePassword(r, p[0], p[1], p[2]); });
    s.route("GET", QStringLiteral("/api/app/deleteAccount/"), [this](R r, P) { return deleteAccount(r); });
    s.route("POST", QStringLiteral("/api/app/setInheritanceKey/"), [this](R r, P) { return setInheritanceKey(r); });
    s.route("GET", QStringLiteral("/api/app/clearInheritanceKey/"), [this](R r, P) { return clearInheritanceKey(r); });
    s.route("GET", QStringLiteral("/api/app/requestFamilyExport/"), [this](R r, P) { return requestFamilyExport(r); });
    s.route("POST", QStringLiteral("/api/app/checkRequestFamilyCode/"), [this](R r, P) { return checkRequestFamilyCode(r); });
    s.route("POST", QStringLiteral("/api/app/postFamilyLog/"), [this](R r, P) { return postFamilyLog(r); });
    s.route("POST", QStringLiteral("/api/app/ContactUsWeb/"), [this](R r, P) { return contactUsWeb(r); });
}

// ---- reading the family ----

Reply Backend::getUser(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    // The index operator would create an empty account for an unknown key. This relies on a
    // session not outliving its account, which removeAccount and removeFamily keep up by dropping
    // the sessions of the members they remove.
    return Reply::json(m_data.accounts[s->keyUser].toJson());
}

Reply Backend::getFamily(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    // Looks the family up with constFind so that a missing one is reported as an error instead of
    // being created empty.
    const auto f = m_data.families.constFind(s->keyFamily);
    if (f == m_data.families.constEnd())
        return js::message(true, QStringLiteral("[MSG015]"));
    return Reply::json(f->toJson());
}

Reply Backend::getUsers(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    Json list = Json::array();
    // Follows the order of the family's member list. The contains test skips a member without an
    // account; indexing directly would insert a blank account under that key.
    for (const Member &m : std::as_const(m_data.families[s->keyFamily].members))
        if (m_data.accounts.contains(m.keyUser))
            list.push_back(m_data.accounts[m.keyUser].toJson());
    return Reply::json(list);
}

Reply Backend::getFilterItems(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    Json list = Json::array();
    // The list holds the entries of every family together, so each reader has to filter by the
    // session's family.
    for (const Json &item : std::as_const(m_data.filterItems))
        if (str(item, "keyFamily") == s->keyFamily)
            list.push_back(item);
    return Reply::json(list);
}

// Administrators read every link of the family; a member only their own.
// Links that wait for a member being created are not listed.
Reply Backend::getUserKeyPersons(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    // Worked out once before the loop, as it depends on the session and not on the link.
    const bool admin = isActiveAdmin(*s);
    Json list = Json::array();
    for (const Json &link : std::as_const(m_data.userKeyPersons)) {
        const QString keyUser = str(link, "keyUser");
        if (str(link, "keyFamily") == s->keyFamily && !keyUser.isEmpty() && (admin || keyUser == s->keyUser))
            list.push_back(link);
    }
    return Reply::json(list);
}

// The activity log, newest first; administrators only.
Reply Backend::getFamilyLogs(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    Json list = Json::array();
    // Other members get an empty list rather than an error message, so the client reads the same
    // kind of reply in both cases.
    if (!isActiveAdmin(*s))
        return Reply::json(list);
    // postFamilyLog appends, so walking backwards gives the newest first: records stored as A, B,
    // C come out as C, B, A. The order is that of arrival and not of logDate, which the client may
    // supply.
    for (qsizetype i = m_data.familyLogs.size() - 1; i >= 0; --i)
        if (str(m_data.familyLogs[i], "keyFamily") == s->keyFamily)
            list.push_back(m_data.familyLogs[i]);
    return Reply::json(list);
}

Reply Backend::isUserAuthenticated(const RecordedRequest &r, const QString &keyUser)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    const auto a = m_data.accounts.constFind(keyUser);
    // Answers with a bare JSON boolean. An unknown key and a member of another family both give
    // false, so the reply does not tell them apart.
    return Reply::json(Json(a != m_data.accounts.constEnd() && a->keyFamily == s->keyFamily && a->registered()));
}

// ---- lists and person links ----

// Any member may add a list entry (the pickers create them); changing an
// existing entry is for administrators.
Reply Backend::postFilterItem(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    const Json body = r.json();
    const QString type = str(body, "type");
    const QString value = str(body, "value").trimmed();
    // The value was trimmed before this test, so one made of blanks counts as empty. The three
    // types are compared exactly, with no change of case.
    if (!body.is_object() || value.isEmpty()
        || (type != u"persons" && type != u"categories" && type != u"locations"))
        return js::badRequest();
    // May be empty. It is then never looked up, and a key is generated when the entry is created.
    const QString key = str(body, "keyFilter");
    // A key that no entry has yet (the pickers make one) creates the entry.
    const bool known = !key.isEmpty() && std::any_of(m_data.filterItems.cbegin(), m_data.filterItems.cend(), [&](const Json &item) {
        return str(item, "keyFilter") == key && str(item, "keyFamily") == s->keyFamily;
    });
    // Entries are identified by keyFilter and keyFamily together, so a key that exists in another
    // family still counts as new here. This branch has to come before the administrator test,
    // since it is open to any member.
    if (!known) {
        m_data.filterItems.append(Json{{"keyFilter", text(key.isEmpty() ? newKey("flt-") : key)},
                                       {"keyFamily", text(s->keyFamily)},
                                       {"type", text(type)},
                                       {"value", text(value)}});
        return js::message(false, QStringLiteral("[MSG056]"));
    }
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG103]"));
    // Iterates by non-const reference because the entry is changed in place; its key and family
    // stay as they are, so links to it remain valid.
    for (Json &item : m_data.filterItems) {
        if (str(item, "keyFilter") == key && str(item, "keyFamily") == s->keyFamily) {
            item["type"] = text(type);
            item["value"] = text(value);
            return js::message(false, QStringLiteral("[MSG056]"));
        }
    }
    // The search above has already found this key in the same list, so the loop is expected to
    // return. This reply closes the remaining path.
    return js::message(true, QStringLiteral("[MSG076]"));
}

Reply Backend::deleteFilterItem(const RecordedRequest &r, const QString &keyFilter)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG058]"));
    const auto sameFamily = [&](const Json &j) { return str(j, "keyFamily") == s->keyFamily; };
    m_data.filterItems.removeIf([&](const Json &j) { return sameFamily(j) && str(j, "keyFilter") == keyFilter; });
    // Links to the deleted entry go with it, otherwise they would name a person that is no longer
    // in the list. A key that matches nothing is still answered as a success.
    m_data.userKeyPersons.removeIf([&](const Json &j) { return sameFamily(j) && str(j, "keyPerson") == keyFilter; });
    return js::message(false, QStringLiteral("[MSG057]"));
}

Reply Backend::postUserKeyPerson(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG103]"));
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    const QString keyUser = str(body, "keyUser");
    const QString keyPerson = str(body, "keyPerson");
    // The linked key must be an entry of this family with type "persons"; a category or location
    // key is rejected as a bad request.
    bool isPerson = false;
    for (const Json &item : std::as_const(m_data.filterItems))
        isPerson |= str(item, "keyFilter") == keyPerson && str(item, "keyFamily") == s->keyFamily
            && str(item, "type") == u"persons";
    if (!isPerson)
        return js::badRequest();
    // An empty keyUser skips both the member check and the duplicate check, as the member does not
    // exist yet.
    if (!keyUser.isEmpty()) {
        const auto a = m_data.accounts.constFind(keyUser);
        if (a == m_data.accounts.constEnd() || a->keyFamily != s->keyFamily)
            return js::message(true, QStringLiteral("[MSG016]"));
        // Posting the same link twice is answered as a success without adding a second record, so
        // a client can repeat the request.
        for (const Json &link : std::as_const(m_data.userKeyPersons))
            if (str(link, "keyUser") == keyUser && str(link, "keyPerson") == keyPerson)
                return js::message(false, {});
    }
    // The same key goes into the link and, for a link without a member, into pendingLinkOwners.
    // postUser uses it to find the link again, so the two must not differ.
    const QString key = newKey("ukp-");
    m_data.userKeyPersons.append(Json{{"keyUserKeyPerson", text(key)},
                                      {"keyFamily", text(s->keyFamily)},
                                      {"keyUser", text(keyUser)},
                                      {"keyPerson", text(keyPerson)}});
    // A link without a member belongs to the member that this administrator
    // is creating: postUser gives it the new member's key.
    if (keyUser.isEmpty())
        m_data.pendingLinkOwners.insert(key, {s->keyUser, now()});
    return js::message(false, {});
}

Reply Backend::deleteUserKeyPerson(const RecordedRequest &r, const QString &key)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG103]"));
    // The family is part of the condition, so a key from another family matches no link. Deleting
    // an unknown key is not an error.
    m_data.userKeyPersons.removeIf([&](const Json &j) {
        return str(j, "keyFamily") == s->keyFamily && str(j, "keyUserKeyPerson") == key;
    });
    m_data.pendingLinkOwners.remove(key);
    return js::message(false, {});
}

// ---- members ----

// Creates a member (empty "keyUser", administrators only) or changes one.
// A member may change their own name, picture and information, not their
// rights; nobody changes an e-mail address.
Reply Backend::postUser(const RecordedRequest &r)
{
    Session *s = findSession(r);
    if (!s)
        return invalidSession();
    const Json body = r.json();
    // These tests make sure that the at and get<bool> calls below find values that exist and have
    // the right type. Both rights are therefore required even when a member just edits their own
    // name.
    if (!js::isBool(body, "administrator") || !js::isBool(body, "isActive") || !body.contains("user")
        || !body.at("user").is_object())
        return js::badRequest();
    const bool administrator = body.at("administrator").get<bool>();
    const bool isActive = body.at("isActive").get<bool>();
    const Json &u = body.at("user");
    const QString keyUser = str(u, "keyUser");
    const QString name = str(u, "name").trimmed();
    const QString email = str(u, "email").trimmed();
    if (name.isEmpty())
        return js::badRequest();
    Family &family = m_data.families[s->keyFamily];
    const bool admin = isActiveAdmin(*s);
    // Shared by creating and changing. Without an avatar object the stored picture stays; with
    // one, both image keys are replaced together.
    const auto readAvatar = [&](Account &a) {
        if (u.contains("avatar") && u.at("avatar").is_object())
            a.avatar = Json{{"keyImage", text(str(u.at("avatar"), "keyImage"))},
                            {"keyImageThumbnail", text(str(u.at("avatar"), "keyImageThumbnail"))}};
    };

    // The whole branch for a new member returns before the code that changes an existing one.
    if (keyUser.isEmpty()) {
        if (!admin)
            return js::message(true, QStringLiteral("[MSG090]"));
        if (!acceptableEmail(email))
            return js::badRequest();
        // Runs before anything is stored, so an address already in use leaves no half-created
        // member behind.
        if (const Account *existing = accountByEmail(email))
            return js::message(true, existing->name + QStringLiteral(" [MSG091]"));
        Account a;
        a.keyUser = newKey("usr-");
        a.keyFamily = family.keyFamily;
        a.name = name;
        a.email = email;
        a.personalinfo = str(u, "personalinfo");
        readAvatar(a);
        a.dateCreated = a.dateLastUpdate = nowText();
        // The account and its entry in the family's member list belong together: getUsers and the
        // change branch below expect both.
        m_data.accounts.insert(a.keyUser, a);
        family.members.append(Member{a.keyUser, administrator, isActive});
        // The person links this administrator has just posted for the new
        // member; older unclaimed ones are dropped.
        for (auto it = m_data.pendingLinkOwners.begin(); it != m_data.pendingLinkOwners.end();) {
            // Links that another administrator has posted are left for that administrator's own
            // new member.
            if (it->first != s->keyUser) {
                ++it;
                continue;
            }
            const QString linkKey = it.key();
            // The window is ten minutes, with its end included: a link posted at second 1000 is
            // taken over at 1600 and dropped at 1601.
            const bool recent = now() - it->second <= 600;
            // Runs from the end so that removeAt does not shift entries still to be visited. If
            // the link was deleted in the meantime, nothing matches and just the pending record
            // goes.
            for (qsizetype i = m_data.userKeyPersons.size() - 1; i >= 0; --i) {
                if (str(m_data.userKeyPersons[i], "keyUserKeyPerson") != linkKey)
                    continue;
                // A new administrator takes over no links; they are removed even when recent.
                if (recent && !administrator)
                    m_data.userKeyPersons[i]["keyUser"] = text(a.keyUser);
                else
                    m_data.userKeyPersons.removeAt(i);
            }
            // erase returns the next position, which is why the loop header does not advance the
            // iterator itself.
            it = m_data.pendingLinkOwners.erase(it);
        }
        sendMail(Mail{a.email, QStringLiteral("invitation"), {}, {}});
        return js::message(false, name + QStringLiteral(" [MSG092]"));
    }

    const auto it = m_data.accounts.find(keyUser);
    // Looks only in the session's own family. A key from another family has an account but no
    // member entry here, so it gets the same reply as an unknown key.
    Member *member = family.member(keyUser);
    if (it == m_data.accounts.end() || !member)
        return js::message(true, QStringLiteral("[MSG016]"));
    const bool self = keyUser == s->keyUser;
    if (!admin && !self)
        return js::message(true, QStringLiteral("[MSG095]"));
    // The address must be sent back unchanged apart from upper and lower case. A different
    // spelling passes, but the stored address is not rewritten.
    if (it->email.compare(email, Qt::CaseInsensitive) != 0)
        return js::message(true, QStringLiteral("[MSG093]"));
    // Unchanged rights skip this block, which lets ordinary members save their own profile. If a
    // member without rights sends administrator as true for themselves, the values differ and the
    // request is refused.
    if (member->admin != administrator || member->isActive != isActive) {
        if (!admin)
            return js::message(true, QStringLiteral("[MSG095]"));
        // The family keeps an administrator and an active member.
        bool anyAdmin = false, anyActive = false;
        // Tests the result before it is applied, using the new rights for the edited member and
        // the stored ones for the others. If the only administrator sends administrator as false,
        // anyAdmin stays false and nothing is changed.
        for (const Member &m : std::as_const(family.members)) {
            anyAdmin |= m.keyUser == keyUser ? administrator : m.admin;
            anyActive |= m.keyUser == keyUser ? isActive : m.isActive;
        }
        if (!anyAdmin || !anyActive)
            return js::message(true, QStringLiteral("[MSG098]"));
        member->admin = administrator;
        member->isActive = isActive;
        // A member who deactivates themselves loses the very session that s points to, so the code
        // below must not read s again.
        if (!isActive)
            dropSessionsOf(keyUser);
        family.dateLastUpdate = nowText();
    }
    // Reached after every refusal is behind, so a rejected change of rights leaves the name and
    // the other details untouched too. Unlike the avatar, personalinfo is overwritten on each
    // save.
    it->name = name;
    it->personalinfo = str(u, "personalinfo");
    readAvatar(*it);
    it->dateLastUpdate = nowText();
    return js::message(false, name + QStringLiteral(" [MSG094]"));
}

// Administrators delete other members; every member may delete their own
// membership, an administrator only while another active administrator
// remains.
Reply Backend::deleteUser(const RecordedRequest &r, const QString &keyUser, const QString &transfer)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    // Checked for every call, although the value has no effect when members delete their own
    // membership.
    if (transfer != u"true" && transfer != u"false")
        return js::badRequest();
    // A copy, because removeAccount drops sessions and the one behind s may be among them.
    const Session session = *s;
    const Family &family = m_data.families[session.keyFamily];
    const Member *target = family.member(keyUser);
    if (!target || !m_data.accounts.contains(keyUser))
        return js::message(true, QStringLiteral("[MSG016]"));
    const bool admin = isActiveAdmin(session);
    if (keyUser == session.keyUser) {
        // Only an active administrator counts as a replacement. With A and B both active
        // administrators, A may leave; B is then the last one and gets the refusal. Such a member
        // can still end the whole family through deleteAccount.
        bool otherAdmin = false;
        for (const Member &m : family.members)
            otherAdmin |= m.keyUser != keyUser && m.admin && m.isActive;
        if (admin && !otherAdmin)
            return js::message(true, QStringLiteral("[MSG096]"));
        // Documents of a member who leaves are deleted, not passed on. The family reference and
        // the target pointer must not be used after this call, since both may be gone.
        removeAccount(keyUser, {});
    } else {
        if (!admin)
            return js::message(true, QStringLiteral("[MSG096]"));
        // Documents can be handed to the administrator who makes the request, and to nobody else.
        removeAccount(keyUser, transfer == u"true" ? session.keyUser : QString());
    }
    return js::message(false, QStringLiteral("[MSG097]"));
}

Reply Backend::sendInvitation(const RecordedRequest &r, const QString &keyUser)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG103]"));
    const auto a = m_data.accounts.constFind(keyUser);
    // A member of another family is reported as not found, like an unknown key.
    if (a == m_data.accounts.constEnd() || a->keyFamily != s->keyFamily)
        return js::message(true, QStringLiteral("[MSG016]"));
    sendMail(Mail{a->email, QStringLiteral("invitation"), {}, {}});
    return js::message(false, {});
}

// Removes a member's account, sessions, links and codes; the member's
// documents pass to `transferDocsTo`, or are deleted when it is empty.
void Backend::removeAccount(const QString &keyUser, const QString &transferDocsTo)
{
    const auto it = m_data.accounts.constFind(keyUser);
    if (it == m_data.accounts.constEnd())
        return;
    // Copied before the account is removed, because the iterator is invalid afterwards and the
    // family key is needed down to the last step.
    const QString keyFamily = it->keyFamily;
    m_data.accounts.remove(keyUser);
    dropSessionsOf(keyUser);
    m_data.emailCodes.removeIf([&](const EmailCodeChallenge &c) { return c.keyUser == keyUser; });
    m_data.resetTickets.removeIf([&](const PasswordResetTicket &t) { return t.keyUser == keyUser; });
    m_data.userKeyPersons.removeIf([&](const Json &j) { return str(j, "keyUser") == keyUser; });
    dropMemberDocData(keyFamily, keyUser);
    // Goes backwards so that removing a document does not skip the next one. On a transfer only
    // the author changes; the document keeps its key and its place in the list.
    for (qsizetype i = m_data.docs.size() - 1; i >= 0; --i) {
        Json &doc = m_data.docs[i];
        if (str(doc, "keyFamily") != keyFamily || str(doc, "keyAuthor") != keyUser)
            continue;
        if (transferDocsTo.isEmpty())
            m_data.docs.removeAt(i);
        else
            doc["keyAuthor"] = text(transferDocsTo);
    }
    const auto fam = m_data.families.find(keyFamily);
    if (fam != m_data.families.end()) {
        fam->members.removeIf([&](const Member &m) { return m.keyUser == keyUser; });
        fam->dateLastUpdate = nowText();
        // A family without members is not kept. By then the last account is already gone, so
        // removeFamily finds no accounts and clears the family's remaining records.
        if (fam->members.isEmpty())
            removeFamily(keyFamily);
    }
}

// Removes a family with everything it holds.
void Backend::removeFamily(const QString &keyFamily)
{
    // The keys are gathered first because removing accounts while iterating over them would
    // invalidate the loop.
    QStringList keys;
    for (const Account &a : std::as_const(m_data.accounts))
        if (a.keyFamily == keyFamily)
            keys << a.keyUser;
    for (const QString &k : std::as_const(keys)) {
        m_data.accounts.remove(k);
        dropSessionsOf(k);
        m_data.emailCodes.removeIf([&](const EmailCodeChallenge &c) { return c.keyUser == k; });
        m_data.resetTickets.removeIf([&](const PasswordResetTicket &t) { return t.keyUser == k; });
    }
    m_data.families.remove(keyFamily);
    const auto sameFamily = [&](const Json &j) { return str(j, "keyFamily") == keyFamily; };
    m_data.filterItems.removeIf(sameFamily);
    m_data.userKeyPersons.removeIf(sameFamily);
    m_data.familyLogs.removeIf(sameFamily);
    m_data.docs.removeIf(sameFamily);
    dropMemberDocData(keyFamily, {});
    // The files must go before the export records, since the fileKeys in those records are what
    // leads to the stored archives.
    for (const FamilyExport &e : std::as_const(m_data.exports))
        if (e.keyFamily == keyFamily)
            for (const QString &f : e.fileKeys)
                m_data.files.remove(f);
    m_data.exports.removeIf([&](const FamilyExport &e) { return e.keyFamily == keyFamily; });
}

// ---- account ----

Reply Backend::changePassword(const RecordedRequest &r, const QString &secret, const QString &oldPwd,
                              const QString &newPwd)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    // A valid session is not enough: the request must also repeat the secret kept with that
    // session.
    if (!sameBytes(secret.toUtf8(), s->sessionSecret))
        return js::message(true, QStringLiteral("[MSG014]"));
    Account &a = m_data.accounts[s->keyUser];
    // A wrong old password and an unacceptable new one share one reply, and in both cases the
    // stored hash stays as it was.
    if (!passwordMatches(a.passwordHash, oldPwd) || !acceptablePassword(newPwd))
        return js::message(true, QStringLiteral("[MSG095]"));
    a.passwordHash = passwordHash(newPwd);
    a.dateLastUpdate = nowText();
    // The member's other sessions end; this one goes on.
    const QByteArray current = s->token;
    // The token is passed as a local copy, so it does not refer into the session data that this
    // call is changing.
    dropSessionsOf(a.keyUser, current);
    return js::message(false, QStringLiteral("[MSG101]"));
}

// Deletes the whole family account of an administrator.
Reply Backend::deleteAccount(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG158]"));
    // The key is copied on purpose. removeFamily drops the session that s points to and goes on
    // using the key afterwards, so a reference into the session would dangle.
    removeFamily(QString(s->keyFamily));
    return js::message(false, QStringLiteral("[MSG159]"));
}

// ---- inheritance keys ----

Reply Backend::setInheritanceKey(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    // The access code is tested before the right, so a member with a wrong code learns about the
    // code and not about the missing right.
    if (!accessCodeMatches(body))
        return js::message(true, QStringLiteral("[MSG001]"));
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG098]"));
    // Accepts exactly 64 lower-case hex digits, the text form of a 32-byte hash. 63 digits or an
    // upper-case A are refused. Being static, the pattern is built once.
    static const QRegularExpression hashPattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    const QString hash = str(body, "inheritanceKey1");
    const QString keyUser = str(body, "inheritanceKeyUser");
    if (!hashPattern.match(hash).hasMatch())
        return js::badRequest();
    Family &family = m_data.families[s->keyFamily];
    if (!family.member(keyUser))
        return js::message(true, QStringLiteral("[MSG016]"));
    // The hash and the member it belongs to are set together here and emptied together in
    // clearInheritanceKey, so neither should be changed alone. A new key replaces the earlier one.
    family.inheritanceKey = hash;
    family.inheritanceKeyUser = keyUser;
    family.dateLastUpdate = nowText();
    return js::message(false, QStringLiteral("[MSG100]"));
}

Reply Backend::clearInheritanceKey(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG098]"));
    Family &family = m_data.families[s->keyFamily];
    // Clearing when no key is set does no harm and gives the same reply.
    family.inheritanceKey.clear();
    family.inheritanceKeyUser.clear();
    family.dateLastUpdate = nowText();
    return js::message(false, QStringLiteral("[MSG099]"));
}

// ---- the family export ----

// Builds the family's archive (its records, documents and their files;
// never vault entries or sensitive data) and stores it with the other files.
QString Backend::storeExportArchive(const Family &family)
{
    // One moment in UTC is used for all entries and for the file name, so an archive built around
    // midnight does not carry two dates.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(now(), Qt::UTC);
    ZipWriter zip;
    Json info = Json::object();
    info["family"] = family.toJson();
    info["users"] = Json::array();
    for (const Member &m : family.members)
        if (m_data.accounts.contains(m.keyUser))
            info["users"].push_back(m_data.accounts[m.keyUser].toJson());
    // Copies the matching records of a list that is shared by all families, so that no other
    // family's data gets into the archive.
    const auto ofFamily = [&](const QList<Json> &items) {
        Json a = Json::array();
        for (const Json &j : items)
            if (str(j, "keyFamily") == family.keyFamily)
                a.push_back(j);
        return a;
    };
    info["filterItems"] = ofFamily(m_data.filterItems);
    info["userKeyPersons"] = ofFamily(m_data.userKeyPersons);
    info["familyLogs"] = ofFamily(m_data.familyLogs);
    zip.add(QStringLiteral("family.json"), QByteArray::fromStdString(info.dump(2)), when);
    Json docs = ofFamily(m_data.docs);
    zip.add(QStringLiteral("documents.json"), QByteArray::fromStdString(docs.dump(2)), when);
    for (const Json &doc : docs) {
        QStringList fileKeys;
        // The contains test must come before the index, because reading a const JSON object this
        // way requires the key to exist. Only the full pictures are collected, not their
        // thumbnails.
        if (doc.contains("pictures") && doc["pictures"].is_array())
            for (const Json &p : doc["pictures"])
                fileKeys << str(p, "keyImage");
        if (doc.contains("pdfs") && doc["pdfs"].is_array())
            for (const Json &p : doc["pdfs"])
                fileKeys << str(p, "keyPdf");
        for (const QString &k : std::as_const(fileKeys)) {
            const auto f = m_data.files.constFind(k);
            // Keys without a stored file are left out silently, though documents.json still lists
            // them. The file key in the entry name keeps two files of the same name in one
            // document apart, as in files/d1/k1-scan.jpg and files/d1/k2-scan.jpg.
            if (!k.isEmpty() && f != m_data.files.constEnd())
                zip.add(QStringLiteral("files/") + str(doc, "keyDoc") + QLatin1Char('/') + k + QLatin1Char('-') + f->name,
                        f->bytes, when);
        }
    }
    // The caller has to keep this key in a FamilyExport, because the archive is later found and
    // removed through that record.
    const QString key = newKey("export-");
    const QString name = QStringLiteral("hearthbox-export-%1.zip").arg(when.toString(QStringLiteral("yyyyMMdd")));
    m_data.files.insert(key, StoredFile{zip.finish(), "application/zip", name});
    return key;
}

// Administrators ask for an export at most once in 7 days. The stand-in
// prepares it at once and e-mails its download code.
Reply Backend::requestFamilyExport(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    if (!isActiveAdmin(*s))
        return js::message(true, QStringLiteral("[MSG103]"));
    // The limit belongs to the family, so a request by one administrator also holds back the
    // others. A request at second 0 blocks until 604799, and one at 604800 is accepted.
    for (const FamilyExport &e : std::as_const(m_data.exports))
        if (e.keyFamily == s->keyFamily && now() - e.requested < exportInterval)
            return js::message(true, QStringLiteral("[MSG153]"));
    const Session session = *s;
    // Held as a reference while the archive is built, so storeExportArchive must not add or remove
    // accounts.
    const Account &a = m_data.accounts[session.keyUser];
    sendMail(Mail{a.email, QStringLiteral("family export requested"), {}, {}});
    FamilyExport e;
    e.keyFamily = session.keyFamily;
    e.requested = now();
    e.fileKeys << storeExportArchive(m_data.families[session.keyFamily]);
    // Eight letters and digits, e-mailed once the archives are ready.
    const QString code = randomText(8);
    // Only the hash is stored; the code itself leaves in the mail below. checkRequestFamilyCode
    // turns its input into upper case before hashing, so the letters of the code have to be upper
    // case for a match.
    e.codeHash = sha256(code);
    // Older exports of the family are dropped with their archives.
    for (const FamilyExport &old : std::as_const(m_data.exports))
        if (old.keyFamily == e.keyFamily)
            for (const QString &f : old.fileKeys)
                m_data.files.remove(f);
    // Leaves at most one export per family, which checkRequestFamilyCode relies on when it decides
    // by the first match. The new export is appended afterwards, so this step cannot remove it.
    m_data.exports.removeIf([&](const FamilyExport &old) { return old.keyFamily == e.keyFamily; });
    m_data.exports.append(e);
    // Sent last, when the archive and the hash are already in place and the code can be used at
    // once.
    sendMail(Mail{a.email, QStringLiteral("family export"), code, {}});
    return js::message(false, QStringLiteral("[MSG151]"));
}

// The e-mailed code gives the archives' signed links, as often as asked while
// the export lasts; five wrong codes lock the export.
Reply Backend::checkRequestFamilyCode(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    // Refusals carry an empty lstZipFiles, so the client finds the same fields as in a successful
    // reply.
    const auto refuse = [](const char *key) {
        return Reply::json(Json{{"error", true}, {"message", key}, {"lstZipFiles", Json::array()}});
    };
    // Blanks around the code and lower-case letters are forgiven: " ab12cd34 " becomes "AB12CD34".
    // An empty code is refused without counting as a failure.
    const QString code = str(body, "code").trimmed().toUpper();
    if (code.isEmpty())
        return refuse("[MSG154]");
    // Iterates by non-const reference because failures are counted in the stored export itself.
    for (FamilyExport &e : m_data.exports) {
        if (e.keyFamily != s->keyFamily)
            continue;
        if (now() - e.requested >= exportLifetime)
            return refuse("[MSG155]");
        // Comes before the comparison, so a locked export refuses even the right code. The lock
        // lasts until a new export replaces this one.
        if (e.failures >= maxExportCodeFailures)
            return refuse("[MSG157]");
        // The counter goes up before it is compared. The fourth wrong code raises it from 3 to 4
        // and reports a wrong code; the fifth raises it to 5 and already reports the lock. A right
        // code does not reset it.
        if (!sameBytes(e.codeHash, sha256(code)))
            return refuse(++e.failures >= maxExportCodeFailures ? "[MSG157]" : "[MSG156]");
        Json files = Json::array();
        // The links are made anew for each request, from the file keys and not from stored
        // addresses.
        for (const QString &k : std::as_const(e.fileKeys))
            files.push_back(Json{{"zipName", text(m_data.files[k].name)}, {"url", text(signedLink(k))}});
        return Reply::json(Json{{"error", false}, {"message", ""}, {"lstZipFiles", files}});
    }
    return refuse("[MSG155]");
}

// ---- activity log and contact ----

// The record is kept under the session's family and member, whatever the
// body says of them.
Reply Backend::postFamilyLog(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    const QString key = newKey("log-");
    Json entry = Json::object();
    entry["keyFamilyLog"] = text(key);
    entry["keyFamily"] = text(s->keyFamily);
    entry["keyUser"] = text(s->keyUser);
    entry["keyDoc"] = text(str(body, "keyDoc"));
    entry["category"] = text(str(body, "category"));
    entry["actionName"] = text(str(body, "actionName"));
    entry["device"] = text(str(body, "device"));
    // A date sent as a string is taken over as it is, without a check of its format; otherwise the
    // server's time is used.
    entry["logDate"] = text(js::isString(body, "logDate") ? str(body, "logDate") : nowText());
    // Appending keeps the list in order of arrival, which getFamilyLogs needs for its newest-first
    // reading.
    m_data.familyLogs.append(entry);
    return js::keyMessage(key, false, {});
}

// Needs no session: the guest contact form sends an empty token.
Reply Backend::contactUsWeb(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    // Stored before the observer runs, so the message is already on record when the observer is
    // told.
    m_data.contactMessages.append(body);
    // The observer is optional, and calling an empty std::function would throw.
    if (m_contactObserver)
        m_contactObserver(body);
    return js::message(false, {});
}

void Backend::setContactObserver(std::function<void(const Json &)> observer)
{
    // Takes the server's data lock so that the observer is not replaced while other code holding
    // that lock is using it. Passing an empty function turns the notification off.
    std::lock_guard guard(m_server.dataLock());
    m_contactObserver = std::move(observer);
}

} // namespace standin
