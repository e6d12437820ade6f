// Server-message translation over any text: never crashes, and the one-pass
// translation gives what replacing key after key does.

#include "services/message_catalogue.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {
// The slow reference that translate() is compared with: the keys are gathered first, then replaced
// one after another. An unknown key, or a language without a table, leaves the key as it stands.
QString keyByKey(const MessageCatalogue &c, const QString &text, const QString &language)
{
    // "[]" is no key, as at least one character must stand between the brackets, while "[[a]" is
    // matched whole.
    static const QRegularExpression keyPattern(QStringLiteral("\\[[^\\]]+\\]"));
    QStringList keys;
    for (auto it = keyPattern.globalMatch(text); it.hasNext();)
        keys.append(it.next().captured(0));
    const QList<LabelModel> *rows = c.table(language);
    QString out = text;
    // The list comes from the original text, so a bracketed text that a replacement brings in is
    // not looked up unless it was a key there too.
    for (const QString &key : std::as_const(keys)) {
        QString replacement = key;
        if (rows)
            for (const LabelModel &row : *rows)
                if (row.code == key) {
                    replacement = row.value;
                    break;
                }
        out.replace(key, replacement);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0;
    // Invalid UTF-8 becomes replacement characters, so any bytes make a usable text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QString languages[] = {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")};
    for (const MessageCatalogue *c : {&MessageCatalogue::app(), &MessageCatalogue::auth()})
        for (const QString &language : languages)
            if (c->translate(text, language) != keyByKey(*c, text, language))
                std::abort();
    return 0;
}
