// The stand-in's accounts and sessions: passwords (Argon2id), the client
// access code, bearer tokens and session secrets, e-mailed sign-in codes,
// password reset, the authenticator second factor (RFC 6238) with its
// recovery codes, and sign-in with inheritance keys. The routes under
// "/api/auth/" live here.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"

#include "services/app_settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace standin {

using js::str;
using js::text;
using js::sha256;
using js::sameBytes;

namespace {

// Lifetimes are in whole seconds because they are added to now(): 30 * 24 * 3600 is 2,592,000
// seconds, or 30 days.
constexpr qint64 sessionLifetime = 30 * 24 * 3600;
constexpr qint64 emailCodeLifetime = 10 * 60;
constexpr qint64 resetLifetime = 60 * 60;
// signInOTPCode drops an e-mailed code once its count of wrong tries reaches this number.
constexpr int maxCodeFailures = 5;
constexpr int recoveryCodeCount = 8;
// Used both to turn a time into a step (totpCode) and to find the current step (checkTotp); the
// two must agree or valid codes are refused.
constexpr qint64 totpStepSeconds = 30;
// Recovery and download codes avoid characters that read alike (0/O, 1/I).
constexpr char codeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Fills the whole uninitialised buffer from OpenSSL. Should RAND_bytes report anything but 1,
// every byte is overwritten from the system generator instead, so no uninitialised byte is
// returned either way.
QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), n) != 1) {
        for (char &c : bytes)
            c = char(QRandomGenerator::system()->generate() & 0xff);
    }
    return bytes;
}

// A uniform draw below `bound` (rejection sampling).
quint32 randomBelow(quint32 bound)
{
    // The largest multiple of bound that fits in 32 bits; draws at or above it would favour small
    // remainders and are thrown away. For bound 10, 2^32 % 10 is 6, so the limit is 4294967290.
    // For bound 32 the remainder is 0 and 2^32 wraps to 0 in a quint32. The bound itself must not
    // be 0, since it divides.
    const quint32 limit = quint32(0x100000000ULL - (0x100000000ULL % bound));
    for (;;) {
        const QByteArray b = randomBytes(4);
        quint32 v = 0;
        memcpy(&v, b.constData(), 4);
        // A limit of 0 is the wrapped 2^32: bound divides the range evenly, so every draw is kept.
        // Without this test the loop would never end for powers of two such as the 32-letter code
        // alphabet.
        if (limit == 0 || v < limit)
            return v % bound;
    }
}

// Each character is drawn independently from codeAlphabet. The "- 1" leaves out the terminating
// NUL of the array, giving 32 choices, or 5 bits per character.
QString randomCode(int length)
{
    QString code;
    for (int i = 0; i < length; ++i)
        code += QLatin1Char(codeAlphabet[randomBelow(sizeof(codeAlphabet) - 1)]);
    return code;
}

// The result stays a string so that leading zeros survive: "004217" is a valid six-digit code.
QString randomDigits(int length)
{
    QString code;
    for (int i = 0; i < length; ++i)
        code += QLatin1Char(char('0' + randomBelow(10)));
    return code;
}

// 32 random bytes become 43 characters of URL-safe Base64 without padding. The alphabet matters:
// forgotEmailPassword puts such a token into a link path, where "/" or "+" would cause trouble.
QByteArray newToken()
{
    return randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Returns the encoded Argon2id string, which holds the parameters and the salt next to the hash.
// verifyPassword therefore needs nothing else, and changing the costs here leaves stored hashes
// verifiable. The result is empty when hashing fails.
QByteArray hashPassword(const QString &password)
{
    const QByteArray pwd = password.toUtf8();
    const QByteArray salt = randomBytes(16);
    // Modest costs: the stand-in hashes passwords in every test.
    const uint32_t t = 2, m = 1 << 12, p = 1, hashLen = 32;
    // The memory cost m is counted in KiB, so 1 << 12 is 4 MiB. The length asked for here includes
    // the terminating NUL.
    const size_t len = argon2_encodedlen(t, m, p, uint32_t(salt.size()), hashLen, Argon2_id);
    QByteArray encoded(qsizetype(len), '\0');
    if (argon2id_hash_encoded(t, m, p, pwd.constData(), size_t(pwd.size()), salt.constData(), size_t(salt.size()),
                              hashLen, encoded.data(), len)
        != ARGON2_OK)
        return {};
    // Cuts the buffer at the NUL that Argon2 wrote, so the stored value holds the text alone and
    // no trailing zero bytes.
    encoded.truncate(qsizetype(qstrlen(encoded.constData())));
    return encoded;
}

// An account without a password has an empty hash and is refused before Argon2 is called, whatever
// password is given.
bool verifyPassword(const QByteArray &encoded, const QString &password)
{
    if (encoded.isEmpty())
        return false;
    const QByteArray pwd = password.toUtf8();
    return argon2id_verify(encoded.constData(), pwd.constData(), size_t(pwd.size())) == ARGON2_OK;
}

const QRegularExpression &emailPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}")));
    return re;
}

// The shape made by newRecoveryCodes, in upper case. It is wider than codeAlphabet: a typed 0 or O
// passes here and then finds no matching hash.
const QRegularExpression &recoveryPattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9]{4}-[A-Z0-9]{4}")));
    return re;
}

// The one reply shape of the sign-in routes. Token and secret are present but empty on errors, so
// a client can read the same four fields in both cases and decide by "error".
Reply authReply(bool error, const QString &msg, const QByteArray &token = {}, const QByteArray &secret = {})
{
    Json j = Json::object();
    j["token"] = token.toStdString();
    j["sessionSecret"] = secret.toStdString();
    j["error"] = error;
    j["message"] = text(msg);
    return Reply::json(j);
}

// Used by the two routes that hand out a new authenticator secret. "totpCodes" is an array even
// when there are no codes, as in every error reply.
Reply otpReply(bool error, const QString &msg, const QString &secret = {}, const QStringList &codes = {})
{
    Json j = Json::object();
    j["totpSecret"] = text(secret);
    j["totpCodes"] = Json::array();
    for (const QString &c : codes)
        j["totpCodes"].push_back(text(c));
    j["error"] = error;
    j["message"] = text(msg);
    return Reply::json(j);
}

} // namespace

// The password rule of the service: at least 8 characters with an upper-case
// letter, a lower-case letter, a digit and one of the special characters.
bool Backend::acceptablePassword(const QString &password)
{
    static const QString specials = QStringLiteral("!@#$%^&*()_+={}[]|;:,.<>?-");
    if (password.size() < 8)
        return false;
    // Only ASCII letters and digits count for their classes. "É" adds to the length but is not an
    // upper-case letter here: "Abcdef1!" passes, "Ébcdef1!" does not.
    bool upper = false, lower = false, digit = false, special = false;
    for (const QChar c : password) {
        upper |= c >= u'A' && c <= u'Z';
        lower |= c >= u'a' && c <= u'z';
        digit |= c >= u'0' && c <= u'9';
        special |= specials.contains(c);
    }
    return upper && lower && digit && special;
}

bool Backend::acceptableEmail(const QString &email)
{
    return emailPattern().match(email).hasMatch();
}

QString Backend::randomText(int length)
{
    return randomCode(length);
}

QByteArray Backend::passwordHash(const QString &password)
{
    return hashPassword(password);
}

bool Backend::passwordMatches(const QByteArray &encoded, const QString &password)
{
    return verifyPassword(encoded, password);
}

// A prefix such as "usr-" followed by a random UUID without braces; the prefix shows the kind of
// record when reading keys.
QString Backend::newKey(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- records ----

Member *Family::member(const QString &keyUser)
{
    for (Member &m : members)
        if (m.keyUser == keyUser)
            return &m;
    return nullptr;
}

const Member *Family::member(const QString &keyUser) const
{
    // Casting const away is sound here because the other overload only searches; the result is
    // const again for the caller.
    return const_cast<Family *>(this)->member(keyUser);
}

Json Family::toJson() const
{
    Json j = Json::object();
    j["keyFamily"] = text(keyFamily);
    j["defaultLanguage"] = text(defaultLanguage);
    j["members"] = Json::array();
    for (const Member &m : members)
        j["members"].push_back(Json{{"keyUser", text(m.keyUser)}, {"admin", m.admin}, {"isActive", m.isActive}});
    j["inheritanceKey"] = text(inheritanceKey);
    j["inheritanceKeyUser"] = text(inheritanceKeyUser);
    j["dateCreated"] = text(dateCreated);
    j["dateLastUpdate"] = text(dateLastUpdate);
    return j;
}

// The view of an account meant for replies. The password hash, the authenticator secrets and the
// recovery code hashes are left out on purpose of the format; a field added to Account appears
// only if it is listed here.
Json Account::toJson() const
{
    Json j = Json::object();
    j["keyUser"] = text(keyUser);
    j["name"] = text(name);
    j["email"] = text(email);
    j["avatar"] = avatar;
    j["personalinfo"] = text(personalinfo);
    j["dateCreated"] = text(dateCreated);
    j["dateLastUpdate"] = text(dateLastUpdate);
    return j;
}

// ---- the API of tests ----

QString Backend::defaultAccessCode()
{
    return AppSettings::defaults().accessCode;
}

// An empty code does not switch the check off: accessCodeMatches then refuses every request.
void Backend::setAccessCode(const QString &code)
{
    std::lock_guard guard(m_server.dataLock());
    m_data.accessCode = code;
}

QString Backend::accessCode()
{
    std::lock_guard guard(m_server.dataLock());
    return m_data.accessCode;
}

Reply Backend::invalidSession()
{
    return js::message(true, QStringLiteral("[MSG013]"));
}

// Finds the live session behind the bearer token, or null. It takes no lock itself, unlike
// sessionFor. The pointer leads into m_data.sessions, so a handler can change the stored session
// through it, but must not use it after the container changes.
Session *Backend::findSession(const RecordedRequest &request)
{
    const QByteArray token = request.bearer();
    if (token.isEmpty())
        return nullptr;
    const auto it = m_data.sessions.find(token);
    if (it == m_data.sessions.end())
        return nullptr;
    // Expired sessions are removed when they are next presented, not by a timer. The account test
    // gives handlers a guarantee they rely on: m_data.accounts[s->keyUser] finds an existing
    // record and does not create an empty one.
    if (it->expires <= now() || !m_data.accounts.contains(it->keyUser)) {
        m_data.sessions.erase(it);
        return nullptr;
    }
    return &*it;
}

// Returns a copy taken under the lock, which stays usable after the lock is released; changes to
// it do not reach the stored session.
std::optional<Session> Backend::sessionFor(const RecordedRequest &request)
{
    std::lock_guard guard(m_server.dataLock());
    if (const Session *s = findSession(request))
        return *s;
    return std::nullopt;
}

// Reads the membership as it is now, not as it was at sign-in, so removing the admin flag takes
// effect for sessions already open. A missing family or membership gives false.
bool Backend::isActiveAdmin(const Session &session)
{
    std::lock_guard guard(m_server.dataLock());
    const auto it = m_data.families.constFind(session.keyFamily);
    if (it == m_data.families.constEnd())
        return false;
    const Member *m = it->member(session.keyUser);
    return m && m->admin && m->isActive;
}

// The person keys a member is linked to. An active administrator gets an empty list, but so does a
// member without any links, so callers that must tell the two apart also need isActiveAdmin.
QStringList Backend::personRestrictions(const Session &session)
{
    std::lock_guard guard(m_server.dataLock());
    // isActiveAdmin takes the data lock again while it is held here, so that lock has to stay a
    // recursive one.
    if (isActiveAdmin(session))
        return {};
    QStringList keys;
    for (const Json &link : std::as_const(m_data.userKeyPersons))
        if (str(link, "keyFamily") == session.keyFamily && str(link, "keyUser") == session.keyUser)
            keys << str(link, "keyPerson");
    return keys;
}

// An empty keyFamily asks for a generated key. A given key is used without looking for an existing
// family, so the caller must pick an unused one.
QString Backend::addFamily(const QString &defaultLanguage, const QString &keyFamily)
{
    std::lock_guard guard(m_server.dataLock());
    Family f;
    f.keyFamily = keyFamily.isEmpty() ? newKey("fam-") : keyFamily;
    f.defaultLanguage = defaultLanguage;
    f.dateCreated = f.dateLastUpdate = nowText();
    m_data.families.insert(f.keyFamily, f);
    return f.keyFamily;
}

// Adds the account and its membership together. The family must exist first, otherwise nothing is
// added and the returned key is empty. Neither the address nor the password goes through the
// checks of registerAccount.
QString Backend::addMember(const QString &keyFamily, const QString &name, const QString &email,
                           const QString &password, bool admin, bool active, const QString &keyUser)
{
    std::lock_guard guard(m_server.dataLock());
    const auto fam = m_data.families.find(keyFamily);
    if (fam == m_data.families.end())
        return {};
    Account a;
    a.keyUser = keyUser.isEmpty() ? newKey("usr-") : keyUser;
    a.keyFamily = keyFamily;
    a.name = name;
    a.email = email;
    a.dateCreated = a.dateLastUpdate = nowText();
    // Without a password the hash stays empty: this is the invited member who completes the
    // account later through registerAccount.
    if (!password.isEmpty())
        a.passwordHash = hashPassword(password);
    m_data.accounts.insert(a.keyUser, a);
    fam->members.append(Member{a.keyUser, admin, active});
    return a.keyUser;
}

// Gives tests a session without password or access code. It bypasses signedIn, so family and
// active membership are not checked, and the second factor counts as passed.
std::optional<Session> Backend::openSessionFor(const QString &email)
{
    std::lock_guard guard(m_server.dataLock());
    const Account *a = accountByEmail(email);
    if (!a || !a->registered())
        return std::nullopt;
    return openSession(*a, true);
}

QList<Mail> Backend::mails()
{
    std::lock_guard guard(m_server.dataLock());
    return m_data.outbox;
}

std::optional<Mail> Backend::lastMailTo(const QString &email)
{
    std::lock_guard guard(m_server.dataLock());
    // Walks from the newest mail back, so after several sign-in codes to one address the latest is
    // returned.
    for (qsizetype i = m_data.outbox.size() - 1; i >= 0; --i)
        if (m_data.outbox[i].to.compare(email, Qt::CaseInsensitive) == 0)
            return m_data.outbox[i];
    return std::nullopt;
}

// The observer is called by sendMail for each mail; an empty function turns the notification off.
void Backend::setMailObserver(std::function<void(const Mail &)> observer)
{
    std::lock_guard guard(m_server.dataLock());
    m_mailObserver = std::move(observer);
}

// Redeems the ticket from an e-mailed link. Only its hash is stored, so the ticket is hashed first
// and compared with each record. A false result covers an unknown or expired ticket, a weak
// password and a vanished account.
bool Backend::completePasswordReset(const QString &ticket, const QString &newPassword)
{
    std::lock_guard guard(m_server.dataLock());
    const QByteArray h = sha256(ticket);
    for (qsizetype i = 0; i < m_data.resetTickets.size(); ++i) {
        // A copy, not a reference: t.keyUser is still needed after removeAt has taken the record
        // out of the list.
        const PasswordResetTicket t = m_data.resetTickets[i];
        if (!sameBytes(t.tokenHash, h))
            continue;
        if (t.expires <= now()) {
            m_data.resetTickets.removeAt(i);
            return false;
        }
        // Checked before the ticket is removed, so a member who chose a weak password can try
        // again with the same link.
        if (!acceptablePassword(newPassword))
            return false;
        const auto it = m_data.accounts.find(t.keyUser);
        m_data.resetTickets.removeAt(i);
        if (it == m_data.accounts.end())
            return false;
        it->passwordHash = hashPassword(newPassword);
        it->dateLastUpdate = nowText();
        // Every session opened under the old password ends, and the member has to sign in again.
        dropSessionsOf(t.keyUser);
        return true;
    }
    return false;
}

// ---- the authenticator codes ----

namespace {

// Computes the six digits for one time step. The step is the HMAC message, as eight bytes with the
// highest first. The result is empty if the HMAC fails, which can never equal a six-character code
// in checkTotp.
QString totpAtStep(const QByteArray &secret, quint64 step)
{
    unsigned char msg[8];
    for (int i = 7; i >= 0; --i) {
        msg[i] = static_cast<unsigned char>(step & 0xff);
        step >>= 8;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // At least 20 bytes are needed below: the offset is at most 15 and the read ends at offset +
    // 3, so byte 18 is the last one touched.
    if (!HMAC(EVP_sha1(), secret.constData(), int(secret.size()), msg, sizeof msg, mac, &len) || len < 20)
        return {};
    // The low four bits of the last MAC byte choose where the four code bytes start. Masking the
    // first of them with 0x7f clears the top bit, so the number is the same whether read as signed
    // or unsigned.
    const int offset = mac[len - 1] & 0x0f;
    const quint32 binary = (quint32(mac[offset] & 0x7f) << 24) | (quint32(mac[offset + 1]) << 16)
        | (quint32(mac[offset + 2]) << 8) | quint32(mac[offset + 3]);
    // Pads with zeros on the left: a remainder of 1234 becomes "001234".
    return QString::number(binary % 1000000).rightJustified(6, QLatin1Char('0'));
}

} // namespace

// Times before 1970 are treated as 0. Second 59 falls in step 59 / 30 = 1, second 60 in step 2.
QString Backend::totpCode(const QByteArray &secret, qint64 unixSeconds)
{
    return totpAtStep(secret, quint64(qMax<qint64>(0, unixSeconds) / totpStepSeconds));
}

// Takes five bits at a time from the top of the buffered bits and writes no "=" padding. The byte
// 0x66 (01100110) gives 01100 = 12, "M"; the remaining 110 is filled to 11000 = 24, "Y". A 20-byte
// secret is 160 bits and gives exactly 32 characters.
QString Backend::base32Encode(const QByteArray &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        // Bits already written are pushed out at the top of the 32-bit buffer. That loses nothing,
        // as at most 12 bits are pending at any time.
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

// Accepts lower case and skips spaces and "=", since people may type a secret in groups. Any other
// character makes the whole result empty. Fewer than eight bits left at the end are dropped: "MY"
// gives ten bits, of which the first eight are 0x66.
QByteArray Backend::base32Decode(const QString &text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text) {
        const char16_t c = QChar::toUpper(ch.unicode());
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A';
        else if (c >= u'2' && c <= u'7')
            v = c - u'2' + 26;
        else if (c == u'=' || c == u' ')
            continue;
        else
            return {};
        buffer = (buffer << 5) | quint32(v);
        bits += 5;
        if (bits >= 8) {
            out += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    return out;
}

// What the member's authenticator app would show now, for the pending or the confirmed secret. It
// does not mark the step as used, so checkTotp can still refuse this code if its step was already
// accepted.
QString Backend::currentTotpCode(const QString &email, bool pending)
{
    std::lock_guard guard(m_server.dataLock());
    const Account *a = accountByEmail(email);
    if (!a)
        return {};
    const QByteArray &secret = pending ? a->pendingTotpSecret : a->totpSecret;
    return secret.isEmpty() ? QString() : totpCode(secret, now());
}

// A code is accepted for the current 30-second step or the one on either
// side of it (clocks drift), and only once: a step at or before the last one
// accepted is refused.
bool Backend::checkTotp(Account &account, bool pending, const QString &code)
{
    const QByteArray &secret = pending ? account.pendingTotpSecret : account.totpSecret;
    if (secret.isEmpty() || code.size() != 6)
        return false;
    // At second 95 the current step is 3, so codes of steps 2, 3 and 4 are tried.
    const qint64 current = qMax<qint64>(0, now()) / totpStepSeconds;
    for (qint64 step = current - 1; step <= current + 1; ++step) {
        // lastTotpStep is shared by the pending and the confirmed secret. After a code of step 3
        // confirms a set-up, the next check of either secret needs a code of step 4 or later.
        // Tests that use two codes in a row must move the clock.
        if (step < 0 || step <= account.lastTotpStep)
            continue;
        if (sameBytes(totpAtStep(secret, quint64(step)).toLatin1(), code.toLatin1())) {
            account.lastTotpStep = step;
            return true;
        }
    }
    return false;
}

// ---- helpers ----

QString Backend::nowText() const
{
    // now() counts whole seconds, so the milliseconds in the text are always ".000".
    return QDateTime::fromSecsSinceEpoch(now(), Qt::UTC).toString(Qt::ISODateWithMs);
}

// Ignores case and surrounding spaces, and an empty address finds nobody. The pointer leads into
// m_data.accounts, so writes through it change the stored account, as registerAccount does for an
// invited member.
Account *Backend::accountByEmail(const QString &email)
{
    const QString wanted = email.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (Account &a : m_data.accounts)
        if (a.email.compare(wanted, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

// Stores the session under its token and returns a copy. Later changes, such as passing the second
// factor, must go through findSession to reach the stored one.
Session Backend::openSession(const Account &account, bool secondFactorDone)
{
    Session s;
    s.token = newToken();
    s.sessionSecret = randomBytes(32).toHex();
    s.keyUser = account.keyUser;
    s.keyFamily = account.keyFamily;
    s.secondFactorDone = secondFactorDone;
    s.expires = now() + sessionLifetime;
    m_data.sessions.insert(s.token, s);
    return s;
}

// Ends all sessions of a member but the one whose token is given in except. The iterator moves on
// by the result of erase, because the erased one is no longer valid.
void Backend::dropSessionsOf(const QString &keyUser, const QByteArray &except)
{
    for (auto it = m_data.sessions.begin(); it != m_data.sessions.end();) {
        if (it->keyUser == keyUser && it.key() != except)
            it = m_data.sessions.erase(it);
        else
            ++it;
    }
}

// Nothing leaves the process: the mail is kept in the outbox, then shown to the observer in the
// same call. It is appended first, so an observer that reads the outbox already finds it.
void Backend::sendMail(Mail mail)
{
    m_data.outbox.append(mail);
    if (m_mailObserver)
        m_mailObserver(mail);
}

// The field must be a JSON string and equal the configured code byte for byte. An empty configured
// code matches nothing, so a request with an empty code cannot pass.
bool Backend::accessCodeMatches(const Json &body) const
{
    return !m_data.accessCode.isEmpty() && js::isString(body, "accessCode")
        && sameBytes(str(body, "accessCode").toUtf8(), m_data.accessCode.toUtf8());
}

// Opens a session for a member signing in, after the checks that every sign-in
// shares: the family exists and the membership is active.
Reply Backend::signedIn(const Account &account, bool askSecondFactor, const QString &msg)
{
    const auto fam = m_data.families.constFind(account.keyFamily);
    if (fam == m_data.families.constEnd())
        return authReply(true, QStringLiteral("[MSG030]"));
    const Member *m = fam->member(account.keyUser);
    if (!m)
        return authReply(true, QStringLiteral("[MSG031]"));
    if (!m->isActive)
        return authReply(true, QStringLiteral("[MSG032]"));
    // The session is open at once, but its second factor counts as done only if none was asked for
    // or the member has none. Otherwise the client gets a token that chekCodeOTPGoogle or
    // chekRecoveryCodeOTP must complete.
    const Session s = openSession(account, !(askSecondFactor && account.hasSecondFactor()));
    return authReply(false, msg, s.token, s.sessionSecret);
}

// ---- routes ----

void Backend::registerAuthRoutes()
{
    using R = const RecordedRequest &;
    using P = const QStringList &;
    Server &s = m_server;
    s.route("POST", QStringLiteral("/api/auth/signInEmailPwd/"), [this](R r, P) { return signInEmailPwd(r); });
    s.route("POST", QStringLiteral("/api/auth/checkemail/"), [this](R r, P) { return checkemail(r); });
    s.route("POST", QStringLiteral("/api/auth/register/"), [this](R r, P) { return registerAccount(r); });
    s.route("POST", QStringLiteral("/api/auth/sendOTPCode/"), [this](R r, P) { return sendOTPCode(r); });
    s.route("POST", QStringLiteral("/api/auth/signInOTPCode/"), [this](R r, P) { return signInOTPCode(r); });
    s.route("POST", QStringLiteral("/api/auth/forgotEmailPassword/"), [this](R r, P) { return forgotEmailPassword(r); });
    s.route("POST", QStringLiteral("/api/auth/checkInheritanceKey/"), [this](R r, P) { return checkInheritanceKey(r); });
    s.route("GET", QStringLiteral("/api/auth/refreshToken/"), [this](R r, P) { return refreshToken(r); });
    s.route("GET", QStringLiteral("/api/auth/getCodeOTPGoogle/"), [this](R r, P) { return getCodeOTPGoogle(r); });
    // Not to be confused with checkCodeOTPGoogle below, which differs by one letter: this one
    // verifies the code in the path, the other only tells whether a second factor is set up.
    s.route("GET", QStringLiteral("/api/auth/chekCodeOTPGoogle/{}"), [this](R r, P p) { return chekCodeOTPGoogle(r, p[0]); });
    s.route("GET", QStringLiteral("/api/auth/chekRecoveryCodeOTP/{}"),
            [this](R r, P p) { return chekRecoveryCodeOTP(r, p[0]); });
    s.route("GET", QStringLiteral("/api/auth/deleteCodeOTPGoogle/{}"),
            [this](R r, P p) { return deleteCodeOTPGoogle(r, p[0]); });
    s.route("GET", QStringLiteral("/api/auth/checkCodeOTPGoogle"), [this](R r, P) { return checkCodeOTPGoogle(r); });
    // The page behind the e-mailed reset link.
    s.route("", QStringLiteral("/reset-password/{}"), [this](R r, P p) { return resetPasswordPage(r, p[0]); });
}

// The access code is tested before the account is looked up, so a client without it learns nothing
// about addresses. The session comes from signedIn, which may still refuse an inactive member.
Reply Backend::signInEmailPwd(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return authReply(true, QStringLiteral("[MSG001]"));
    const Account *a = accountByEmail(str(body, "email"));
    if (!a || !a->registered())
        return authReply(true, QStringLiteral("[MSG025]"));
    if (!verifyPassword(a->passwordHash, str(body, "pwd")))
        return authReply(true, QStringLiteral("[MSG034]"));
    return signedIn(*a, true, QStringLiteral("[MSG042] ") + a->name);
}

Reply Backend::checkemail(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return js::message(true, QStringLiteral("[MSG001]"));
    const Account *a = accountByEmail(str(body, "email"));
    if (!a || !a->registered())
        return js::message(true, QStringLiteral("[MSG025]"));
    return js::message(false, QStringLiteral("[MSG026]"));
}

// All input checks come before the first write, so a refused form leaves no trace. A known address
// without registration completes the invited account; an unknown one founds a new family.
Reply Backend::registerAccount(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return authReply(true, QStringLiteral("[MSG001]"));
    const QString name = str(body, "name").trimmed();
    const QString email = str(body, "email").trimmed();
    const QString language = str(body, "defaultLanguage");
    const QString pwd = str(body, "pwd");
    if (name.isEmpty())
        return authReply(true, QStringLiteral("[MSG005]"));
    if (!acceptableEmail(email))
        return authReply(true, QStringLiteral("[MSG006]"));
    if (language != u"en" && language != u"fr" && language != u"es")
        return authReply(true, QStringLiteral("[MSG007]"));
    if (!acceptablePassword(pwd))
        return authReply(true, QStringLiteral("[MSG004]"));

    // The address decides the path: a registered account is refused with [MSG027], an invited one
    // is completed in place and keeps its keyUser and family.
    if (Account *invited = accountByEmail(email)) {
        if (invited->registered())
            return authReply(true, QStringLiteral("[MSG027]"));
        // A member whom an administrator added registers: the account joins
        // the family it was added to.
        invited->passwordHash = hashPassword(pwd);
        invited->name = name;
        invited->dateLastUpdate = nowText();
        return signedIn(*invited, true, QStringLiteral("[MSG042] ") + name);
    }

    // Family and account are built as local values and stored only after the password has been
    // hashed, so a hashing failure leaves neither behind.
    Family f;
    f.keyFamily = newKey("fam-");
    f.defaultLanguage = language;
    f.dateCreated = f.dateLastUpdate = nowText();
    Account a;
    a.keyUser = newKey("usr-");
    a.keyFamily = f.keyFamily;
    a.name = name;
    a.email = email;
    a.dateCreated = a.dateLastUpdate = f.dateCreated;
    a.passwordHash = hashPassword(pwd);
    if (a.passwordHash.isEmpty())
        return authReply(true, QStringLiteral("[MSG028]"));
    // The founder is an active administrator. The two inserts must come before signedIn, which
    // looks the family up in m_data.
    f.members.append(Member{a.keyUser, true, true});
    m_data.families.insert(f.keyFamily, f);
    m_data.accounts.insert(a.keyUser, a);
    return signedIn(a, true, QStringLiteral("[MSG042] ") + name);
}

// Splits the proof in two: the reply carries the challenge key, the mail carries the code, and
// signInOTPCode asks for both. Only the hash of the code is kept.
Reply Backend::sendOTPCode(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return js::keyMessage({}, true, QStringLiteral("[MSG001]"));
    const Account *a = accountByEmail(str(body, "email"));
    if (!a || !a->registered())
        return js::keyMessage({}, true, QStringLiteral("[MSG025]"));
    // A new code replaces the earlier ones of that member.
    m_data.emailCodes.removeIf([&](const EmailCodeChallenge &c) { return c.keyUser == a->keyUser; });
    const QString code = randomDigits(6);
    EmailCodeChallenge c;
    c.key = QString::fromLatin1(newToken());
    c.keyUser = a->keyUser;
    c.codeHash = sha256(code);
    c.expires = now() + emailCodeLifetime;
    m_data.emailCodes.append(c);
    sendMail(Mail{a->email, QStringLiteral("sign-in code"), code, {}});
    return js::keyMessage(c.key, false, {});
}

// Finds the challenge by its key, then checks expiry and code. An unknown key, an expired
// challenge and a wrong code all answer [MSG043], so the client cannot tell them apart.
Reply Backend::signInOTPCode(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return authReply(true, QStringLiteral("[MSG001]"));
    const QString key = str(body, "appwriteToken");
    const QString code = str(body, "otpcode");
    for (qsizetype i = 0; i < m_data.emailCodes.size(); ++i) {
        EmailCodeChallenge &c = m_data.emailCodes[i];
        if (c.key != key)
            continue;
        if (c.expires <= now()) {
            m_data.emailCodes.removeAt(i);
            return authReply(true, QStringLiteral("[MSG043]"));
        }
        if (!sameBytes(c.codeHash, sha256(code))) {
            // With maxCodeFailures at 5, the challenge is removed when the count reaches 5. The
            // right code is then refused too, and a new one must be requested.
            if (++c.failures >= maxCodeFailures)
                m_data.emailCodes.removeAt(i);
            return authReply(true, QStringLiteral("[MSG043]"));
        }
        // c refers into the list, so the user key is copied before removeAt. The challenge is
        // removed before signing in, which makes the code good for one use even if signedIn then
        // refuses.
        const QString keyUser = c.keyUser;
        m_data.emailCodes.removeAt(i);
        const auto a = m_data.accounts.constFind(keyUser);
        if (a == m_data.accounts.constEnd())
            return authReply(true, QStringLiteral("[MSG029]"));
        return signedIn(*a, true, a->name + QStringLiteral(" [MSG041]"));
    }
    return authReply(true, QStringLiteral("[MSG043]"));
}

// A new request replaces the member's earlier tickets, so only the latest link works. The plain
// ticket exists only in the mailed link; the list holds its hash.
Reply Backend::forgotEmailPassword(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return js::message(true, QStringLiteral("[MSG001]"));
    const Account *a = accountByEmail(str(body, "email"));
    if (!a || !a->registered())
        return js::message(true, QStringLiteral("[MSG025]"));
    const QString ticket = QString::fromLatin1(newToken());
    m_data.resetTickets.removeIf([&](const PasswordResetTicket &t) { return t.keyUser == a->keyUser; });
    m_data.resetTickets.append(PasswordResetTicket{sha256(ticket), a->keyUser, now() + resetLifetime});
    sendMail(Mail{a->email, QStringLiteral("password reset"), {}, m_server.baseUrl() + QStringLiteral("/reset-password/") + ticket});
    return js::message(false, {});
}

// Serves both the form and its submission under the same address. The ticket is checked before the
// method, so an unknown or expired link gets the 404 page for any method.
Reply Backend::resetPasswordPage(const RecordedRequest &r, const QString &ticket)
{
    const auto page = [](int status, const QString &bodyHtml) {
        return Reply::raw(status,
                          QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hearthbox</title>"
                                         "</head><body>%1</body></html>")
                              .arg(bodyHtml)
                              .toUtf8(),
                          "text/html; charset=utf-8");
    };
    bool known = false;
    const QByteArray h = sha256(ticket);
    // Only a look, the ticket stays: opening the form must not use it up. completePasswordReset
    // removes it after a successful change.
    for (const PasswordResetTicket &t : std::as_const(m_data.resetTickets))
        known |= sameBytes(t.tokenHash, h) && t.expires > now();
    if (!known)
        return page(404, QStringLiteral("<p>This link is invalid or has expired.</p>"));
    if (r.method == "GET")
        return page(200, QStringLiteral("<form method=\"post\"><label>New password "
                                        "<input type=\"password\" name=\"pwd\"></label>"
                                        "<button type=\"submit\">Change my password</button></form>"));
    if (r.method != "POST")
        return Reply::raw(405, "Method not allowed", "text/plain; charset=utf-8");
    QByteArray form = r.body;
    // Forms send a space as "+", which QUrlQuery leaves as it is. This has to happen before
    // decoding: a real plus arrives as "%2B" and is kept, so "a+b%2Bc" becomes "a b+c".
    form.replace('+', "%20");
    const QString pwd = QUrlQuery(QString::fromLatin1(form)).queryItemValue(QStringLiteral("pwd"), QUrl::FullyDecoded);
    if (!completePasswordReset(ticket, pwd))
        return page(400, QStringLiteral("<p>This password is too weak: use at least 8 characters with an upper-case "
                                        "letter, a lower-case letter, a digit and a special character.</p>"));
    return page(200, QStringLiteral("<p>Your password has been changed. You can sign in to Hearthbox.</p>"));
}

// Finds the family by its stored inheritance value, then signs in as one of its members. Both
// fields must be filled, though a match with one of them is enough.
Reply Backend::checkInheritanceKey(const RecordedRequest &r)
{
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    if (!accessCodeMatches(body))
        return authReply(true, QStringLiteral("[MSG001]"));
    const QByteArray h1 = str(body, "inheritanceKey1").toUtf8();
    const QByteArray h2 = str(body, "inheritanceKey2").toUtf8();
    if (h1.isEmpty() || h2.isEmpty())
        return authReply(true, QStringLiteral("[MSG010]"));
    // The family holds the hash of its two keys in the order they were
    // generated; heirs may type them in either order.
    const Family *family = nullptr;
    // Families without an inheritance key are skipped. The loop runs through all families without
    // stopping at a match.
    for (const Family &f : std::as_const(m_data.families)) {
        const QByteArray stored = f.inheritanceKey.toUtf8();
        if (!stored.isEmpty() && (sameBytes(stored, h1) || sameBytes(stored, h2)))
            family = &f;
    }
    if (!family)
        return authReply(true, QStringLiteral("[MSG036]"));
    // The session is the generating member's; when that member is gone or
    // inactive, an active administrator's.
    const Account *account = nullptr;
    const Member *m = family->member(family->inheritanceKeyUser);
    // The contains test is needed because operator[] would add an empty account for an unknown
    // key.
    if (m && m->isActive && m_data.accounts.contains(m->keyUser))
        account = &m_data.accounts[m->keyUser];
    // The test of account makes this a fallback only: it is skipped when the generating member was
    // usable, and it otherwise keeps the first fitting administrator in list order.
    for (const Member &other : family->members)
        if (!account && other.admin && other.isActive && m_data.accounts.contains(other.keyUser))
            account = &m_data.accounts[other.keyUser];
    if (!account)
        return authReply(true, family->inheritanceKeyUser.isEmpty() ? QStringLiteral("[MSG037]")
                                                                    : QStringLiteral("[MSG038]"));
    // Heirs have no access to the member's authenticator.
    return signedIn(*account, false, QStringLiteral("[MSG042] ") + account->name);
}

// Replies with the bare token as a JSON string, not with the object of authReply. The session
// secret is not sent again because it does not change.
Reply Backend::refreshToken(const RecordedRequest &r)
{
    Session *s = findSession(r);
    if (!s)
        return invalidSession();
    // The renewed token opens a session of its own; the token it replaces
    // stays valid until it expires (a client carries on with it for the
    // rest of its run).
    Session renewed = *s;
    renewed.token = newToken();
    renewed.expires = now() + sessionLifetime;
    m_data.sessions.insert(renewed.token, renewed);
    return Reply::json(Json(renewed.token.toStdString()));
}

namespace {

// Returns the plain codes for the reply and fills hashes with what is stored, so the codes can be
// shown only once. Earlier hashes in that list are cleared. Each code looks like "ABCD-EF23", nine
// characters with the dash.
QStringList newRecoveryCodes(QList<QByteArray> *hashes)
{
    QStringList codes;
    hashes->clear();
    for (int i = 0; i < recoveryCodeCount; ++i) {
        const QString code = randomCode(4) + QLatin1Char('-') + randomCode(4);
        codes << code;
        hashes->append(sha256(code));
    }
    return codes;
}

} // namespace

// A new secret and new recovery codes, kept aside until the first code from
// the authenticator app confirms them (chekCodeOTPGoogle).
Reply Backend::getCodeOTPGoogle(const RecordedRequest &r)
{
    Session *s = findSession(r);
    // A session still waiting for its code may not start a set-up, as that would let it replace
    // the second factor without passing it.
    if (!s || !s->secondFactorDone)
        return otpReply(true, QStringLiteral("[MSG013]"));
    Account &a = m_data.accounts[s->keyUser];
    // Asking again replaces the earlier pending secret, so only the last one shown can be
    // confirmed. The confirmed secret and its codes keep working until then.
    a.pendingTotpSecret = randomBytes(20);
    const QStringList codes = newRecoveryCodes(&a.pendingRecoveryCodeHashes);
    return otpReply(false, {}, base32Encode(a.pendingTotpSecret), codes);
}

// Serves two purposes with one code: confirming a set-up and passing the second factor at sign-in.
// The pending secret is tried first, and if that fails the confirmed one is, so a member who left
// a new set-up unfinished can still sign in.
Reply Backend::chekCodeOTPGoogle(const RecordedRequest &r, const QString &code)
{
    Session *s = findSession(r);
    if (!s)
        return invalidSession();
    Account &a = m_data.accounts[s->keyUser];
    if (!a.hasSecondFactor() && a.pendingTotpSecret.isEmpty())
        return js::message(true, QStringLiteral("[MSG018]"));
    static const QRegularExpression sixDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{6}")));
    if (!sixDigits.match(code).hasMatch())
        return js::message(true, QStringLiteral("[MSG017]"));
    // A pending secret is confirmed only within a session that has passed
    // the second factor (or whose member had none).
    if (!a.pendingTotpSecret.isEmpty() && s->secondFactorDone && checkTotp(a, true, code)) {
        // The new secret and the new recovery codes take effect together, and the old ones stop
        // working. Clearing the pending pair keeps a later code from being tried against it.
        a.totpSecret = a.pendingTotpSecret;
        a.recoveryCodeHashes = a.pendingRecoveryCodeHashes;
        a.pendingTotpSecret.clear();
        a.pendingRecoveryCodeHashes.clear();
        return js::message(false, {});
    }
    if (a.hasSecondFactor() && checkTotp(a, false, code)) {
        // s points to the stored session, so this write completes the sign-in for the token the
        // client already holds.
        s->secondFactorDone = true;
        return js::message(false, {});
    }
    return js::message(true, QStringLiteral("[MSG019]"));
}

// A valid recovery code passes the second factor once and starts a fresh
// set-up: a new secret and new codes, pending until confirmed.
Reply Backend::chekRecoveryCodeOTP(const RecordedRequest &r, const QString &code)
{
    Session *s = findSession(r);
    if (!s)
        return otpReply(true, QStringLiteral("[MSG013]"));
    // Length and pattern are tested apart to give different messages: "ABCDEFGH" is too short
    // ([MSG021]), "ABCD_EFGH" has the length but not the dash ([MSG022]).
    if (code.size() != 9)
        return otpReply(true, QStringLiteral("[MSG021]"));
    const QString upper = code.toUpper();
    if (!recoveryPattern().match(upper).hasMatch())
        return otpReply(true, QStringLiteral("[MSG022]"));
    Account &a = m_data.accounts[s->keyUser];
    if (!a.hasSecondFactor())
        return otpReply(true, QStringLiteral("[MSG018]"));
    // Codes are generated and hashed in upper case with the dash, so the typed code must be
    // brought to exactly that form before hashing.
    const QByteArray h = sha256(upper);
    qsizetype found = -1;
    for (qsizetype i = 0; i < a.recoveryCodeHashes.size(); ++i)
        if (sameBytes(a.recoveryCodeHashes[i], h))
            found = i;
    if (found < 0)
        return otpReply(true, QStringLiteral("[MSG020]"));
    // Removing the hash makes the code good for one use. The old secret and the remaining codes
    // stay valid until the new set-up is confirmed.
    a.recoveryCodeHashes.removeAt(found);
    // Set before the new secret is made, because chekCodeOTPGoogle confirms a pending secret only
    // in a session that has passed the second factor.
    s->secondFactorDone = true;
    a.pendingTotpSecret = randomBytes(20);
    const QStringList codes = newRecoveryCodes(&a.pendingRecoveryCodeHashes);
    return otpReply(false, {}, base32Encode(a.pendingTotpSecret), codes);
}

// Turning the second factor off needs a completed session and a fresh code. The code used to sign
// in is refused by checkTotp, so the member has to wait for a later step.
Reply Backend::deleteCodeOTPGoogle(const RecordedRequest &r, const QString &code)
{
    Session *s = findSession(r);
    if (!s || !s->secondFactorDone)
        return invalidSession();
    Account &a = m_data.accounts[s->keyUser];
    if (!a.hasSecondFactor())
        return js::message(true, QStringLiteral("[MSG023]"));
    if (!checkTotp(a, false, code))
        return js::message(true, QStringLiteral("[MSG019]"));
    // Clears the pending pair as well, so an unfinished set-up cannot be confirmed afterwards.
    // lastTotpStep is kept: a new set-up needs a code from a later step than the one just used.
    a.totpSecret.clear();
    a.recoveryCodeHashes.clear();
    a.pendingTotpSecret.clear();
    a.pendingRecoveryCodeHashes.clear();
    return js::message(false, QStringLiteral("[MSG024]"));
}

Reply Backend::checkCodeOTPGoogle(const RecordedRequest &r)
{
    const Session *s = findSession(r);
    if (!s)
        return invalidSession();
    return Reply::json(Json(m_data.accounts[s->keyUser].hasSecondFactor()));
}

// ---- the demo family's members ----

void Backend::seedDemoAccounts()
{
    std::lock_guard guard(m_server.dataLock());
    if (m_data.families.contains(QStringLiteral("fam-demo")))
        return;
    addFamily(QStringLiteral("en"), QStringLiteral("fam-demo"));
    const QString pwd = QString::fromLatin1(demoPassword);
    addMember(QStringLiteral("fam-demo"), QStringLiteral("Ana Martin"), QString::fromLatin1(demoAdminEmail), pwd, true,
              true, QStringLiteral("usr-ana"));
    addMember(QStringLiteral("fam-demo"), QStringLiteral("Ben Martin"), QStringLiteral("ben@demo-family.test"), pwd,
              false, true, QStringLiteral("usr-ben"));
    // Added by Ana, not registered yet.
    addMember(QStringLiteral("fam-demo"), QStringLiteral("Léa Martin"), QStringLiteral("lea@demo-family.test"), {},
              false, true, QStringLiteral("usr-lea"));

    // Values go through text() as QString because names such as "Léa" are not plain ASCII.
    const auto item = [](const char *key, const char *type, const QString &value) {
        return Json{{"keyFilter", key}, {"keyFamily", "fam-demo"}, {"type", type}, {"value", text(value)}};
    };
    // This assignment, like the two that follow for links and logs, replaces the whole list;
    // records added before seeding are lost.
    m_data.filterItems = {
        item("flt-person-ana", "persons", QStringLiteral("Ana")),
        item("flt-person-ben", "persons", QStringLiteral("Ben")),
        item("flt-person-lea", "persons", QStringLiteral("Léa")),
        item("flt-cat-home", "categories", QStringLiteral("Home")),
        item("flt-cat-health", "categories", QStringLiteral("Health")),
        item("flt-cat-bank", "categories", QStringLiteral("Bank")),
        item("flt-loc-paris", "locations", QStringLiteral("Paris")),
        item("flt-loc-lyon", "locations", QStringLiteral("Lyon")),
    };
    // Ben sees the documents of the persons Ben and Léa only.
    m_data.userKeyPersons = {
        Json{{"keyUserKeyPerson", "ukp-ben-ben"}, {"keyFamily", "fam-demo"}, {"keyUser", "usr-ben"}, {"keyPerson", "flt-person-ben"}},
        Json{{"keyUserKeyPerson", "ukp-ben-lea"}, {"keyFamily", "fam-demo"}, {"keyUser", "usr-ben"}, {"keyPerson", "flt-person-lea"}},
    };
    // A few days of the family's activity log, oldest first.
    const auto log = [](const char *key, const char *keyUser, const char *keyDoc, const char *category, const QString &action,
                        const char *language, const char *date) {
        // "device" is put together from a fixed platform and version and the language, giving for
        // example "windows - 1.0.0+37 - en".
        return Json{{"keyFamilyLog", key},   {"keyFamily", "fam-demo"}, {"keyUser", keyUser},
                    {"keyDoc", keyDoc},      {"category", category},    {"actionName", text(action)},
                    {"device", std::string("windows - 1.0.0+37 - ") + language}, {"logDate", date}};
    };
    m_data.familyLogs = {
        log("log-demo-1", "usr-ana", "", "[LOGIN]", QStringLiteral("[LOGIN_MSG03]"), "en", "2026-02-27T08:02:11.000Z"),
        log("log-demo-2", "usr-ana", "", "[ADMIN]", QStringLiteral("[ADMIN_MSG02]: Léa Martin"), "en", "2026-02-27T08:05:40.000Z"),
        log("log-demo-3", "usr-ana", "", "[ADMIN]", QStringLiteral("[ADMIN_MSG04]: Léa Martin"), "en", "2026-02-27T08:05:52.000Z"),
        log("log-demo-4", "usr-ben", "", "[LOGIN]", QStringLiteral("[LOGIN_MSG04]"), "fr", "2026-02-28T18:40:03.000Z"),
        log("log-demo-5", "usr-ben", "doc-004", "[DOC]", QStringLiteral("[DOC_MSG04]"), "fr", "2026-02-28T18:41:27.000Z"),
        log("log-demo-6", "usr-ana", "chat-demo-1", "[CHAT]", QStringLiteral("[CHAT_MSG01]"), "en", "2026-03-01T09:12:45.000Z"),
        log("log-demo-7", "usr-ana", "doc-002", "[TASK]", QStringLiteral("[TASK_MSG04]"), "en", "2026-03-01T09:20:08.000Z"),
    };
}

} // namespace standin
