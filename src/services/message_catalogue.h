#pragma once

// The two catalogues of server-message keys ("[MSG013]", "[NO_INTERNET]"...)
// with their texts in English, French and Spanish, and the rule that
// replaces the keys of a text by their texts.

#include "models/label_model.h"

#include <QHash>
#include <QList>
#include <QString>

class MessageCatalogue {
public:
    // The table of one UI language ("en", "fr", "es"); nullptr for any other.
    const QList<LabelModel> *table(const QString &language) const;

    // Replaces every bracketed key of `text` by its text in `language`. A key
    // without a row, and every key when the language has no table, stays as
    // it is. Never fails.
    QString translate(const QString &text, const QString &language) const;

    const QList<LabelModel> &english() const { return m_en; }
    const QList<LabelModel> &french() const { return m_fr; }
    const QList<LabelModel> &spanish() const { return m_es; }

    // The catalogue of AppService (119 keys) and of AuthService (44 keys);
    // built once, never changed.
    static const MessageCatalogue &app();
    static const MessageCatalogue &auth();

    // One key with its three texts (UTF-8).
    struct Row {
        const char *key;
        const char *en;
        const char *fr;
        const char *es;
    };

private:
    template <size_t N>
    explicit MessageCatalogue(const Row (&rows)[N]);

    QList<LabelModel> m_en;
    QList<LabelModel> m_fr;
    QList<LabelModel> m_es;
    // Code -> text of each table, for the lookups of translate().
    QHash<QString, QString> m_enIndex;
    QHash<QString, QString> m_frIndex;
    QHash<QString, QString> m_esIndex;

    // The text of `key` in `language`'s table, or nullptr.
    const QString *lookup(const QString &language, QStringView key) const;
};
