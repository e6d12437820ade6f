/*
 * Holds the guest screens' common texts as three key-to-text tables and finds a text by walking
 * the chosen table from the top. Both guestT() and guestScreenT() take the language from the
 * MemoryDataProvider singleton and end in guestLabel(), which picks the table. A screen's own
 * table is tried first in guestScreenT(), so a screen can override a common label by reusing its
 * key. A key found nowhere comes back as visible error text, not as an empty string.
 */
#include "guest/guest_ui/guest_labels.h"

#include "providers/memory_data_provider.h"

namespace {
// The copyright line of the guest footer; the version text follows it. The
// same in every language.
constexpr const char *copyrightPrefix = "© Hearthbox · France · v";
} // namespace

const QList<LabelModel> &guestLabelsEN()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers. A key added here has to be added to the French and Spanish tables
    // too: guestLabel() does not fall back to English for a missing key.
    static const QList<LabelModel> rows = labelRows({
        {"paste_code", "Paste code"},
        {"back", "Back"},
        {"or", "or"},
        {"tooltip_theme", "Theme"},
        {"tooltip_language", "Language"},
        {"tooltip_contact", "Contact us"},
        {"theme_dark", "Dark"},
        {"theme_pink", "Pink"},
        {"theme_light", "Light"},
        {"theme_green", "Green"},
        {"your_password", "Your Password"},
        {"8_characters_minimum", "At least 8 characters, with upper and lower case letters, a number and a symbol."},
        {"generate_strong_password", "Generate a strong password"},
        {"copied", "Copied to clipboard"},
        {"copy", "Copy"},
        {"show_password", "Show password"},
        {"hide_password", "Hide password"},
        {"very_weak", "Very weak"},
        {"weak", "Weak"},
        {"good", "Good"},
        {"strong", "Strong"},
        {"verystrong", "Very strong"},
        {"link_privacy_policy", "Privacy Policy"},
        {"link_terms_of_use", "Terms of Use"},
        {"footer_copyright_prefix", copyrightPrefix},
    });
    return rows;
}

const QList<LabelModel> &guestLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"paste_code", "Coller le code"},
        {"back", "Retour"},
        {"or", "ou"},
        {"tooltip_theme", "Thème"},
        {"tooltip_language", "Langue"},
        {"tooltip_contact", "Nous contacter"},
        {"theme_dark", "Sombre"},
        {"theme_pink", "Rose"},
        {"theme_light", "Clair"},
        {"theme_green", "Vert"},
        {"your_password", "Votre mot de passe"},
        {"8_characters_minimum", "Au moins 8 caractères, avec majuscules, minuscules, un chiffre et un symbole."},
        {"generate_strong_password", "Générer un mot de passe fort"},
        {"copied", "Copié dans le presse-papiers"},
        {"copy", "Copier"},
        {"show_password", "Afficher le mot de passe"},
        {"hide_password", "Masquer le mot de passe"},
        {"very_weak", "Très faible"},
        {"weak", "Faible"},
        {"good", "Bon"},
        {"strong", "Fort"},
        {"verystrong", "Très fort"},
        {"link_privacy_policy", "Confidentialité"},
        {"link_terms_of_use", "Conditions d'utilisation"},
        {"footer_copyright_prefix", copyrightPrefix},
    });
    return rows;
}

const QList<LabelModel> &guestLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"paste_code", "Pegar código"},
        {"back", "Atrás"},
        {"or", "o"},
        {"tooltip_theme", "Tema"},
        {"tooltip_language", "Idioma"},
        {"tooltip_contact", "Contáctanos"},
        {"theme_dark", "Oscuro"},
        {"theme_pink", "Rosa"},
        {"theme_light", "Claro"},
        {"theme_green", "Verde"},
        {"your_password", "Tu contraseña"},
        {"8_characters_minimum", "Al menos 8 caracteres, con mayúsculas, minúsculas, un número y un símbolo."},
        {"generate_strong_password", "Generar una contraseña segura"},
        {"copied", "Copiado al portapapeles"},
        {"copy", "Copiar"},
        {"show_password", "Mostrar contraseña"},
        {"hide_password", "Ocultar contraseña"},
        {"very_weak", "Muy débil"},
        {"weak", "Débil"},
        {"good", "Buena"},
        {"strong", "Fuerte"},
        {"verystrong", "Muy fuerte"},
        {"link_privacy_policy", "Privacidad"},
        {"link_terms_of_use", "Términos"},
        {"footer_copyright_prefix", copyrightPrefix},
    });
    return rows;
}

QString guestLabel(const QString &language, const QString &key)
{
    // The comparison is exact and case-sensitive, so "FR" or "fr-CA" reads the English table. With
    // the key "back", "fr" gives "Retour", "es" gives "Atrás" and "de" gives "Back".
    const QList<LabelModel> &rows = language == QLatin1String("fr")   ? guestLabelsFR()
                                    : language == QLatin1String("es") ? guestLabelsES()
                                                                      : guestLabelsEN();
    // If a table held the same key twice, the earlier row would win.
    for (const LabelModel &row : rows)
        if (row.code == key)
            return row.value;
    // An unknown key stays readable on screen: "foo" gives "Error: foo".
    return QStringLiteral("Error: ") + key;
}

QString guestT(const QString &key)
{
    return guestLabel(MemoryDataProvider::instance().language(), key);
}

QString guestScreenT(const QString &key, const QList<LabelModel> &en, const QList<LabelModel> &fr,
                     const QList<LabelModel> &es)
{
    // Read once, so that the screen's table and the common fallback are searched for the same
    // language.
    const QString language = MemoryDataProvider::instance().language();
    // The test is on the optional, not on the text: an empty label found in the screen's table is
    // returned as it is and does not fall through to the common labels.
    if (const std::optional<QString> text = labelValue(labelTableFor(language, en, fr, es), key))
        return *text;
    return guestLabel(language, key);
}
