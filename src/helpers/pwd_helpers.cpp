/*
 * Finds an entry's type, picks its title and subtitle from its values, and builds the text of a
 * Wi-Fi QR code. The values arrive already in clear.
 */
#include "helpers/pwd_helpers.h"

#include "helpers/pwd_texts.h"

namespace {

QString escapeWifi(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // An unescaped ";" would end its field early, so "a;b" is written as "a\;b".
        if (c == u'\\' || c == u';' || c == u',' || c == u':' || c == u'"')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

} // namespace

const PwdType *pwdTypeOf(const PwdModel &entry) { return findPwdType(entry.keyPwdType); }

QList<PwdField> pwdSortedFields(const PwdType &type) { return type.sortedFields(); }

QPair<QString, QString> pwdTitles(const PwdType *type, const PwdValues &values)
{
    if (!type)
        return {};
    QStringList found;
    for (const PwdField &field : pwdSortedFields(*type)) {
        if (field.hidden)
            continue;
        const QString value = values.value(field.key).trimmed();
        if (value.isEmpty())
            continue;
        // The translation lookup matches whole texts, so a select value is not cut at a line feed.
        if (field.kind == pwdkind::select)
            found.append(pwdTr(value));
        else
            found.append(value.section(u'\n', 0, 0));
        if (found.size() == 2)
            break;
    }
    // value() gives an empty text past the end, so a single find leaves the subtitle empty.
    return {found.value(0), found.value(1)};
}

QString pwdWifiQrPayload(const QString &ssid, const QString &password, const QString &security, bool hidden)
{
    const QString kind = security.trimmed().toUpper();
    QString auth;
    // The password is tested before the kind, so "WEP" without a password still gives "nopass".
    if (kind == QLatin1String("NONE") || password.isEmpty())
        auth = QStringLiteral("nopass");
    else if (kind == QLatin1String("WEP"))
        auth = QStringLiteral("WEP");
    else
        auth = QStringLiteral("WPA");
    QString out = QStringLiteral("WIFI:T:") + auth + QStringLiteral(";S:") + escapeWifi(ssid) + u';';
    if (auth != QLatin1String("nopass"))
        out += QStringLiteral("P:") + escapeWifi(password) + u';';
    if (hidden)
        out += QStringLiteral("H:true;");
    // Closes the whole payload after the last field's own semicolon: "WIFI:T:WPA;S:Home;P:abc;;".
    out += u';';
    return out;
}
