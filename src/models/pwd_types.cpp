/*
 * Holds the fixed table of vault entry types with their input fields, and judges typed values
 * against a field's rules. The first call of pwdTypes() builds the table, with one call of t() per
 * type and one of f() per field; later calls share it read-only. findPwdType and PwdType::field
 * search by exact text and return pointers into existing lists, or null. PwdField::check relies on
 * the expression that f() compiled.
 */
#include "models/pwd_types.h"

#include <algorithm>

namespace {

// Patterns shared by several fields.
const char *const kBase32Key = R"(^[A-Za-z2-7 =]*$)";          // two-factor setup key
// No Unicode option is set on the expressions, so \d takes only 0 to 9. The field using this also
// has both length bounds at 4: "123" is reported as too short, while "12a4" reaches the pattern
// and fails there.
const char *const kFourDigits = R"(^\d{4}$)";
// Spaces count towards the length: 16 digits in groups of four make 19 characters, and 19 digits
// with four spaces reach the limit of 23.
const char *const kCardNumber = R"(^[\d ]{12,23}$)";
// Judges the form only, with no look at today's date: "07/29" passes, "7/29" is too short, and
// "13/29" fails on the month.
const char *const kExpiry = R"(^(0[1-9]|1[0-2])\/\d{2}$)";     // MM/YY
const char *const kCvv = R"(^\d{3,4}$)";
const char *const kCardPin = R"(^\d{4,6}$)";
// Letters are refused, so a number followed by "ext 12" does not pass.
const char *const kPhone = R"(^[\d +()\-.]*$)";
// Takes no letters, which is why the IBAN field carries no pattern while the routing and account
// numbers use this one.
const char *const kDigitsHyphens = R"(^[\d\- ]*$)";
const char *const kSimPin = R"(^\d{4,8}$)";
const char *const kSimPuk = R"(^\d{8}$)";
const char *const kEmail = R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)";
// The alternation needs the group that anchoredPattern puts around the whole pattern; otherwise
// the added anchors would bind to one branch each.
const char *const kEmailOrEmpty = R"(^$|^[^@\s]+@[^@\s]+\.[^@\s]+$)";

// Marks an absent length bound. f() then leaves the optional unset, and check() skips that
// comparison.
constexpr int kNone = -1;
constexpr int kGeneratedPasswordLength = 20;

// One bit each, so a table row combines them with | and f() tests them with &: req | hid | enc |
// cpy is 15, and 0 sets none. A new flag needs the next free bit, 16.
enum Flag : unsigned { req = 1, hid = 2, enc = 4, cpy = 8 };

} // namespace

struct PwdTypeTable {
    // Makes one field from a table row. The texts are read as UTF-8, a null pattern means no
    // pattern rule, and options are passed by the select fields alone.
    static PwdField f(int order, const char *key, const char *label, const char *hint, const QString &kind,
                      unsigned flags, int min, int max, const char *pattern, const char *icon,
                      QStringList options = {})
    {
        PwdField x;
        x.key = QString::fromUtf8(key);
        x.label = QString::fromUtf8(label);
        x.hint = QString::fromUtf8(hint);
        x.icon = QString::fromUtf8(icon);
        x.kind = kind;
        x.required = flags & req;
        if (min != kNone)
            x.minLength = min;
        if (max != kNone)
            x.maxLength = max;
        // Without a pattern both x.pattern and the expression stay empty; check() tests the former
        // and so skips the match.
        if (pattern) {
            x.pattern = QString::fromUtf8(pattern);
            // PCRE's "$" also matches before a final line break: match the
            // whole value instead.
            x.m_regex = QRegularExpression(QRegularExpression::anchoredPattern(x.pattern));
            // Stops a debug build when a pattern has a mistake, as soon as the table is first
            // built. Release builds drop this test, and an invalid expression never matches, so
            // every filled value of that field would be refused.
            Q_ASSERT(x.m_regex.isValid());
        }
        x.options = std::move(options);
        x.hidden = flags & hid;
        x.encrypted = flags & enc;
        x.copyable = flags & cpy;
        // The order is a sort key, not an index, and may repeat: LOGIN and USERNAME of "website"
        // both have 2.
        x.order = order;
        return x;
    }

    // The color is an opaque QRgb in the order alpha, red, green, blue: 0xFF3B82F6 is alpha 255,
    // red 59, green 130, blue 246.
    static PwdType t(const char *code, const char *name, const char *description, const char *icon, QRgb color,
                     QList<PwdField> fields)
    {
        // The values are matched by position and the first four are all strings, so swapping two
        // of them would still compile.
        return PwdType{QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(description),
                       QString::fromUtf8(icon), color, std::move(fields)};
    }

    // Type codes must stay unique, as must keys within a type, because the lookups stop at the
    // first match. Vault entries hold field keys as the codes of their values, so after a key is
    // renamed, values saved under the old one are no longer found. Each field marked hid is also
    // marked enc; keep that pairing when adding one.
    static QList<PwdType> build()
    {
        const QString &text = pwdkind::text, &textArea = pwdkind::textArea, &secret = pwdkind::secret,
                      &select = pwdkind::select, &url = pwdkind::url, &email = pwdkind::email,
                      &phone = pwdkind::phone;
        // Stands for "no pattern" in the rows, while the integer no below stands for "no length
        // bound". Their types differ, so putting one in the other's place does not compile.
        const char *none = nullptr;
        const int no = kNone;
        return {
            t("website", "Website / App", "Online accounts and apps", "globe", 0xFF3B82F6,
              {
                  f(1, "URL", "Website or app", "e.g. the address of the sign-in page, or the app's name", url,
                    cpy, no, 500, none, "chain_link"),
                  f(2, "LOGIN", "Email", "The login you use to sign in", text, cpy, 1, 200, none, "person"),
                  f(2, "USERNAME", "Username", "The username you use to sign in", text, cpy, 1, 200, none,
                    "person"),
                  f(3, "PASSWORD", "Password", "", secret, req | hid | enc | cpy, 1, 500, none, "padlock_outline"),
                  f(4, "TOTP_KEY", "2FA secret key", "Setup key shown when enabling two-factor authentication",
                    secret, hid | enc | cpy, no, 200, kBase32Key, "shield_check"),
                  f(5, "BACKUP_CODES", "Backup codes", "One code per line", textArea, hid | enc | cpy, no, 2000,
                    none, "pin_box"),
                  f(6, "NOTES", "Notes", "", textArea, 0, no, 4000, none, "text_lines"),
              }),
            t("bank_card", "Bank card", "Credit and debit cards", "payment_card", 0xFF10B981,
              {
                  f(1, "BANK", "Bank", "e.g. Chase, Bank of America", text, req, 1, 100, none, "bank_building"),
                  f(2, "CARD_BRAND", "Card type", "", select, 0, no, no, none, "stacked_cards",
                    {"Visa", "Mastercard", "American Express", "Discover", "Other"}),
                  f(3, "HOLDER", "Cardholder name", "Name as printed on the card", text, enc | cpy, no, 100, none,
                    "person"),
                  f(4, "LAST4", "Last 4 digits", "Shown in the list to recognize the card", text, req, 4, 4,
                    kFourDigits, "hash_sign"),
                  f(5, "CARD_NUMBER", "Card number", "Full number, stored encrypted", secret, hid | enc | cpy, 12,
                    23, kCardNumber, "numbers"),
                  f(6, "EXPIRY", "Expiration date", "MM/YY", text, cpy, 5, 5, kExpiry, "calendar_day"),
                  f(7, "CVV", "Security code (CVV)", "3 or 4 digits on the card", secret, hid | enc | cpy, 3, 4,
                    kCvv, "password_dots"),
                  f(8, "PIN", "PIN code", "", secret, hid | enc, 4, 6, kCardPin, "dial_pad"),
                  f(9, "LOST_PHONE", "Lost or stolen card phone", "Bank number to block the card", phone, 0, no,
                    30, kPhone, "telephone"),
                  f(10, "NOTES", "Notes", "", textArea, enc, no, 4000, none, "text_lines"),
              }),
            t("bank_account", "Bank account", "Online banking and account details", "bank_building", 0xFF0EA5E9,
              {
                  f(1, "BANK", "Bank", "e.g. Chase, TD Bank", text, req, 1, 100, none, "bank_building"),
                  f(2, "ACCOUNT_TYPE", "Account type", "", select, 0, no, no, none, "category_shapes",
                    {"Checking", "Savings", "Business", "Brokerage", "Retirement", "Other"}),
                  f(3, "URL", "Online banking website", "e.g. the address of your bank's sign-in page", url, cpy,
                    no, 500, none, "chain_link"),
                  f(4, "LOGIN", "Username", "Online banking login", text, enc | cpy, no, 200, none, "person"),
                  f(5, "PASSWORD", "Password", "", secret, hid | enc | cpy, no, 500, none, "padlock_outline"),
                  f(6, "SECURITY_CODE", "Security code or key", "Extra code, security answers or device key", secret,
                    hid | enc | cpy, no, 500, none, "key"),
                  f(7, "ROUTING_NUMBER", "Routing number", "US: 9 digits. Canada: transit + institution", text,
                    enc | cpy, no, 20, kDigitsHyphens, "branching_route"),
                  f(8, "ACCOUNT_NUMBER", "Account number", "", secret, hid | enc | cpy, no, 34, kDigitsHyphens,
                    "numbers"),
                  f(9, "IBAN", "IBAN / SWIFT", "Only for foreign accounts", secret, hid | enc | cpy, no, 60, none,
                    "world"),
                  f(10, "ADVISOR_NAME", "Advisor name", "", text, 0, no, 100, none, "name_badge"),
                  f(11, "ADVISOR_PHONE", "Advisor phone", "", phone, 0, no, 30, kPhone, "telephone"),
                  f(12, "NOTES", "Notes", "", textArea, enc, no, 4000, none, "text_lines"),
              }),
            t("device", "Device", "Phones, tablets and computers", "phone_and_computer", 0xFF8B5CF6,
              {
                  f(1, "DEVICE_TYPE", "Device type", "", select, req, no, no, none, "category_shapes",
                    {"Phone", "Tablet", "Computer", "Watch", "Other"}),
                  f(2, "MODEL", "Brand and model", "e.g. iPhone 16 Pro, Dell XPS 13", text, 0, no, 100, none,
                    "smartphone"),
                  f(3, "OWNER", "Used by", "Who uses this device", text, 0, no, 100, none, "person"),
                  f(4, "UNLOCK_CODE", "Unlock code or password", "PIN, password or pattern description", secret,
                    hid | enc, no, 200, none, "padlock_outline"),
                  f(5, "SIM_PIN", "SIM PIN", "", secret, hid | enc, 4, 8, kSimPin, "sim_card"),
                  f(6, "SIM_PUK", "SIM PUK code", "Needed if the SIM is locked", secret, hid | enc, 8, 8, kSimPuk,
                    "sim_card_alert"),
                  f(7, "LINKED_ACCOUNT", "Linked account", "Apple ID, Google or Microsoft account", email,
                    enc | cpy, no, 200, none, "account_circle"),
                  f(8, "SERIAL", "Serial number or IMEI", "Useful for insurance or theft reports", text, enc | cpy,
                    no, 50, none, "qr_code"),
                  f(9, "NOTES", "Notes", "", textArea, enc, no, 4000, none, "text_lines"),
              }),
            t("wifi", "Wi-Fi", "Home, office and vacation networks", "wifi_waves", 0xFFF59E0B,
              {
                  f(1, "SSID", "Network name", "Name shown in the Wi-Fi list", text, req | cpy, 1, 32, none,
                    "wifi_waves"),
                  f(2, "PASSWORD", "Password", "", secret, hid | enc | cpy, no, 63, none, "padlock_outline"),
                  f(3, "SECURITY", "Security type", "Usually WPA2 or WPA3", select, 0, no, no, none, "shield",
                    {"WPA3", "WPA2", "WPA", "WEP"}),
                  f(4, "LOCATION", "Location", "e.g. Home, Office, Beach house", text, 0, no, 100, none, "map_pin"),
                  f(5, "ROUTER_ADMIN", "Router admin password", "To manage the router (optional)", secret,
                    hid | enc | cpy, no, 200, none, "router"),
                  f(6, "NOTES", "Notes", "", textArea, enc, no, 4000, none, "text_lines"),
              }),
            t("email", "Email", "Email accounts", "envelope", 0xFFEF4444,
              {
                  f(1, "PROVIDER", "Provider", "", select, 0, no, no, none, "office_building",
                    {"Gmail", "Outlook", "iCloud", "Yahoo", "Proton", "Other"}),
                  f(2, "EMAIL", "Email address", "", email, req | enc | cpy, 3, 254, kEmail, "at_sign"),
                  f(3, "PASSWORD", "Password", "", secret, hid | enc | cpy, no, 500, none, "padlock_outline"),
                  f(4, "RECOVERY_EMAIL", "Recovery email", "Backup address to recover the account", email,
                    enc | cpy, no, 254, kEmailOrEmpty, "envelope_check"),
                  f(5, "RECOVERY_PHONE", "Recovery phone", "", phone, enc, no, 30, kPhone, "telephone"),
                  f(6, "TOTP_KEY", "2FA secret key", "Setup key shown when enabling two-factor authentication",
                    secret, hid | enc | cpy, no, 200, kBase32Key, "shield_check_outline"),
                  f(7, "BACKUP_CODES", "Backup codes", "One code per line", textArea, hid | enc | cpy, no, 2000,
                    none, "pin_box"),
                  f(8, "NOTES", "Notes", "", textArea, enc, no, 4000, none, "text_lines"),
              }),
            t("physical_code", "Physical code", "Safes, alarms, gates, padlocks and key boxes", "padlock_closed",
              0xFF64748B,
              {
                  f(1, "KIND", "Type", "", select, req, no, no, none, "category_shapes",
                    {"Safe", "Alarm", "Gate", "Garage door", "Padlock", "Key box", "Door lock", "Other"}),
                  f(2, "LOCATION", "Location", "e.g. Home basement, Office front door", text, enc, no, 200, none,
                    "map_pin"),
                  f(3, "CODE", "Code", "", secret, req | hid | enc, 1, 50, none, "dial_pad"),
                  f(4, "DURESS_CODE", "Duress code", "Alarm code that silently calls for help", secret, hid | enc,
                    no, 50, none, "warning_triangle"),
                  f(5, "INSTRUCTIONS", "How to use", "e.g. Enter code then #, wait 10 seconds", textArea, enc, no,
                    1000, none, "information"),
                  f(6, "COMPANY", "Monitoring or installer company", "e.g. ADT, with account number", text, 0, no,
                    200, none, "office_building"),
                  f(7, "COMPANY_PHONE", "Company phone", "", phone, 0, no, 30, kPhone, "telephone"),
                  f(8, "NOTES", "Notes", "", textArea, enc, no, 4000, none, "text_lines"),
              }),
            t("secure_note", "Secure note", "Anything else, like instructions for your loved ones", "sticky_note",
              0xFFEC4899,
              {
                  f(1, "TITLE", "Title", "e.g. Instructions for my family", text, req | enc, 1, 150, none,
                    "title_letter"),
                  f(2, "CONTENT", "Content", "Only you can read this note", textArea, req | enc | cpy, 1, 20000, none,
                    "text_lines"),
              }),
        };
    }
};

// Returns the first rule broken, in the order required, length, pattern. For the CVV field "12" is
// too short, "12345" is too long, "12a" fails the pattern and "123" passes.
PwdCheck PwdField::check(const QString &value) const
{
    // Spaces may belong to a secret, so it is judged exactly as typed. Other kinds are judged
    // without outer white space: " 07/29 " counts as 5 characters and passes as an expiry date.
    // Only this local copy is trimmed; the caller's value stays as it was.
    const QString v = kind == pwdkind::secret ? value : value.trimmed();
    // Blank input ends here, before the bounds: an optional SIM PIN may be left empty although its
    // minimum is 4. A text field holding only spaces counts as blank; a secret holding only spaces
    // does not.
    if (v.isEmpty())
        return required ? PwdCheck::required : PwdCheck::ok;
    // Sizes are in UTF-16 units, so most emoji count as two or more towards either bound.
    if (minLength && v.size() < *minLength)
        return PwdCheck::tooShort;
    if (maxLength && v.size() > *maxLength)
        return PwdCheck::tooLong;
    // Needs m_regex to have been compiled from pattern, as f() does. If pattern alone were set,
    // the default empty expression would match any text and the rule would have no effect.
    if (!pattern.isEmpty() && !m_regex.match(v).hasMatch())
        return PwdCheck::pattern;
    return PwdCheck::ok;
}

// The default length, cut to the field's maximum: a limit of 500 gives 20, a limit of 4 gives 4.
// The minimum is not consulted; the largest in the table is 12, so the default meets each of them.
int PwdField::generatedPasswordLength() const
{
    return maxLength ? std::min(*maxLength, kGeneratedPasswordLength) : kGeneratedPasswordLength;
}

QList<PwdField> PwdType::sortedFields() const
{
    // Sorting works on a copy, so the shared table keeps its own order and pointers from field()
    // stay valid.
    QList<PwdField> out = fields;
    // The sort must be stable: fields with equal order keep their table order, so LOGIN stays
    // ahead of USERNAME.
    std::stable_sort(out.begin(), out.end(), [](const PwdField &a, const PwdField &b) { return a.order < b.order; });
    return out;
}

// The pointer leads into this object's own list, so it must not be used after the type is
// destroyed or its fields change. Calling this on a temporary copy would leave it dangling.
const PwdField *PwdType::field(const QString &key) const
{
    for (const PwdField &f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

const QList<PwdType> &pwdTypes()
{
    // Built on the first call and only once, even when several threads make that call together. It
    // is const and lives until the program ends, so references and pointers into it can be kept.
    static const QList<PwdType> table = PwdTypeTable::build();
    return table;
}

// Compares case as well, so "WiFi" does not find "wifi". Callers must handle null for a code the
// table does not have.
const PwdType *findPwdType(const QString &code)
{
    for (const PwdType &t : pwdTypes())
        if (t.code == code)
            return &t;
    return nullptr;
}
