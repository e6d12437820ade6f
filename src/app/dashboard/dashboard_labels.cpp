// The home screen's label tables: the same keys in the same order in each
// language. The documents and passwords tabs, the filter sheet and the create
// menu take their texts from here too.
#include "app/dashboard/dashboard2_page.h"

#include "guest/guest_ui/guest_labels.h"

namespace {
// Builds one language's rows from pairs of key and text, in the order they are written. Nothing is
// checked on the way: a key given twice yields two rows, and since t() stops at the first match,
// the second text would never be shown.
QList<LabelModel> table(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QList<LabelModel> out;
    // The list's size is an unsigned size_t while QList counts in the signed qsizetype, hence the
    // cast. With the room reserved up front, the appends below do not have to grow the list row by
    // row.
    out.reserve(qsizetype(rows.size()));
    // The texts hold characters outside ASCII, such as the ellipsis and accented letters, so the
    // bytes are decoded as UTF-8. This relies on the source being saved and compiled as UTF-8 too;
    // otherwise accents come out garbled. QString makes its own copy of the characters, so no row
    // points back into the literals.
    for (const auto &[code, value] : rows)
        out.append(LabelModel{QString::fromUtf8(code), QString::fromUtf8(value)});
    return out;
}
} // namespace

// English rows, used by t() when the language code is exactly "en". They are no fallback for the
// other languages: a key found here but absent from the French or Spanish table goes to guestT(),
// not to this text. A new key therefore has to be added to each of the three tables.
const QList<LabelModel> &Dashboard2Page::labelsEN()
{
    // Built once, on the first call, and kept until the program ends; C++ makes concurrent first
    // calls wait for that one build. Texts in braces such as {n} and {total} are placeholders
    // filled in after the lookup, so they must be spelled the same in each language. A text split
    // over two source lines is one string to the compiler, and the space before the first closing
    // quote is what separates the words at the join.
    static const QList<LabelModel> rows = table({
        {"hello", "Hello"},
        {"vault_count", "{n} documents in your family vault"},
        {"vault_count_one", "{n} document in your family vault"},
        {"private_ai", "Private AI"},
        {"search_hint", "Search a document, a person, a place…"},
        {"clear_search", "Clear"},
        {"ask_ai", "Ask the AI"},
        {"people", "People"},
        {"filters", "Filters"},
        {"ai_results", "AI results"},
        {"private_docs", "My private"},
        {"archives", "Archives"},
        {"sort", "Sort"},
        {"sort_newest", "Recently added"},
        {"sort_oldest", "Oldest first"},
        {"sort_type", "Document type (A–Z)"},
        {"sort_favorites", "Favorites first"},
        {"documents", "Documents"},
        {"results", "{n} documents"},
        {"results_one", "{n} document"},
        {"results_of", "{n} of {total}"},
        {"clear_all", "Clear all"},
        {"archive_mode", "You are viewing the archives."},
        {"back_to_docs", "Back to my documents"},
        {"updates_available", "New documents are available."},
        {"reload", "Reload"},
        {"processing", "Processing…"},
        {"processing_hint", "The AI is analyzing your document. This may take a few moments."},
        {"empty_title", "Your family vault is ready"},
        {"empty_text", "Add your first document: a photo, a scan or a PDF. The AI sorts it for you."},
        {"add_first", "Add a document"},
        {"no_results_title", "No documents found"},
        {"no_results_text", "Try a different search or clear your filters."},
        {"untitled", "Document"},
        {"private_doc", "Private: only you can see it"},
        {"encrypted_doc", "Encrypted with your personal key"},
        {"filter_title", "Filter documents"},
        {"reset", "Reset"},
        {"categories", "Categories"},
        {"locations", "Places"},
        {"ai_type", "Type (detected by the AI)"},
        {"author", "Added by"},
        {"only_private", "Only my private documents"},
        {"cancel", "Cancel"},
        {"show_n", "Show {n} documents"},
        {"show_n_one", "Show {n} document"},
        {"show_documents", "Show documents"},
        {"tab_passwords", "Passwords"},
        {"pwd_hero", "Only you can see your passwords"},
        {"pwd_pill", "End-to-end encrypted"},
        {"pwd_nokey_title", "Protect your passwords with your personal key"},
        {"pwd_nokey_intro", "Before adding your first password, create your personal key. It encrypts your passwords "
                            "on this device, before anything is sent."},
        {"pwd_sec1_title", "Encrypted on your device"},
        {"pwd_sec1_text", "Your passwords are encrypted before they leave your device. Our servers only store "
                          "unreadable data."},
        {"pwd_sec2_title", "Only you can read them"},
        {"pwd_sec2_text", "Your key and your secret phrase stay with you. Neither Hearthbox nor the other members of "
                          "your family can read your passwords."},
        {"pwd_sec3_title", "Never lose access"},
        {"pwd_sec3_text", "A recovery PDF lets you set up your key on your other devices. Keep it somewhere safe."},
        {"pwd_create_key", "Create my personal key"},
        {"pwd_have_key", "Already have a key on another device? You can import it on the next screen."},
        {"pwd_empty_title", "No passwords yet"},
        {"pwd_empty_text", "Tap the + button to add your first password: a website, a bank card, a Wi-Fi code…"},
        {"pwd_add", "Add a password"},
        {"create", "New"},
        {"new_document", "New document"},
        {"new_document_sub", "Photo, scan or PDF"},
        {"new_password", "New password"},
        {"new_password_sub", "Website, card, Wi-Fi, code…"},
        {"pwd_search_hint", "Search a password…"},
        {"all", "All"},
        {"pwd_untitled", "Untitled"},
        {"pwd_unreadable", "Can't be read on this device"},
        {"pwd_no_results_title", "No passwords found"},
        {"pwd_load_error", "Unable to load your passwords."},
        {"favorites", "Favorites"},
        {"add_favorite", "Add to favorites"},
        {"remove_favorite", "Remove from favorites"},
        {"favorite_error", "Unable to update the favorite. Check your connection and try again."},
        {"export_pwds", "Export my passwords"},
    });
    // The reference stays valid after the return because the list is static. It is also const, so
    // a caller that wants to fill in a placeholder has to work on a copy of the text, as counted()
    // does.
    return rows;
}

// French rows, used for the code "fr". Only the second string of a pair is translated; the first
// is the lookup key and must match the English one letter for letter, since t() compares keys
// exactly. The texts address the reader as "vous", which new rows should keep to.
const QList<LabelModel> &Dashboard2Page::labelsFR()
{
    // Keys ending in _one are the singular twins that counted() asks for when the number is 1.
    // Here "results_one" gives "{n} document" beside "{n} documents", so dropping a twin breaks
    // only the count of one, which is easy to miss when trying the screen with several documents.
    static const QList<LabelModel> rows = table({
        {"hello", "Bonjour"},
        {"vault_count", "{n} documents dans votre coffre familial"},
        {"vault_count_one", "{n} document dans votre coffre familial"},
        {"private_ai", "IA privée"},
        {"search_hint", "Rechercher un document, une personne, un lieu…"},
        {"clear_search", "Effacer"},
        {"ask_ai", "Demander à l'IA"},
        {"people", "Personnes"},
        {"filters", "Filtres"},
        {"ai_results", "Résultats de l'IA"},
        {"private_docs", "Mes privés"},
        {"archives", "Archives"},
        {"sort", "Trier"},
        {"sort_newest", "Ajoutés récemment"},
        {"sort_oldest", "Les plus anciens d'abord"},
        {"sort_type", "Type de document (A–Z)"},
        {"sort_favorites", "Favoris d'abord"},
        {"documents", "Documents"},
        {"results", "{n} documents"},
        {"results_one", "{n} document"},
        {"results_of", "{n} sur {total}"},
        {"clear_all", "Tout effacer"},
        {"archive_mode", "Vous consultez les archives."},
        {"back_to_docs", "Retour à mes documents"},
        {"updates_available", "De nouveaux documents sont disponibles."},
        {"reload", "Recharger"},
        {"processing", "Analyse en cours…"},
        {"processing_hint", "L'IA analyse votre document. Cela peut prendre quelques instants."},
        {"empty_title", "Votre coffre familial est prêt"},
        {"empty_text", "Ajoutez votre premier document : une photo, un scan ou un PDF. L'IA le classe pour vous."},
        {"add_first", "Ajouter un document"},
        {"no_results_title", "Aucun document trouvé"},
        {"no_results_text", "Essayez une autre recherche ou effacez vos filtres."},
        {"untitled", "Document"},
        {"private_doc", "Privé : vous seul pouvez le voir"},
        {"encrypted_doc", "Chiffré avec votre clé personnelle"},
        {"filter_title", "Filtrer les documents"},
        {"reset", "Réinitialiser"},
        {"categories", "Catégories"},
        {"locations", "Lieux"},
        {"ai_type", "Type (détecté par l'IA)"},
        {"author", "Ajouté par"},
        {"only_private", "Seulement mes documents privés"},
        {"cancel", "Annuler"},
        {"show_n", "Afficher {n} documents"},
        {"show_n_one", "Afficher {n} document"},
        {"show_documents", "Afficher les documents"},
        {"tab_passwords", "Mots de passe"},
        {"pwd_hero", "Vous seul pouvez voir vos mots de passe"},
        {"pwd_pill", "Chiffrés de bout en bout"},
        {"pwd_nokey_title", "Protégez vos mots de passe avec votre clé personnelle"},
        {"pwd_nokey_intro", "Avant d'ajouter votre premier mot de passe, créez votre clé personnelle. Elle chiffre vos "
                            "mots de passe sur cet appareil, avant tout envoi."},
        {"pwd_sec1_title", "Chiffrés sur votre appareil"},
        {"pwd_sec1_text", "Vos mots de passe sont chiffrés avant de quitter votre appareil. Nos serveurs ne stockent "
                          "que des données illisibles."},
        {"pwd_sec2_title", "Vous seul pouvez les lire"},
        {"pwd_sec2_text", "Votre clé et votre phrase secrète restent chez vous. Ni Hearthbox ni les autres membres de "
                          "votre famille ne peuvent lire vos mots de passe."},
        {"pwd_sec3_title", "Ne perdez jamais l'accès"},
        {"pwd_sec3_text", "Un PDF de récupération vous permet d'installer votre clé sur vos autres appareils. "
                          "Conservez-le en lieu sûr."},
        {"pwd_create_key", "Créer ma clé personnelle"},
        {"pwd_have_key", "Vous avez déjà une clé sur un autre appareil ? Vous pourrez l'importer à l'écran suivant."},
        {"pwd_empty_title", "Aucun mot de passe pour l'instant"},
        {"pwd_empty_text", "Touchez le bouton + pour ajouter votre premier mot de passe : un site web, une carte "
                           "bancaire, un code Wi-Fi…"},
        {"pwd_add", "Ajouter un mot de passe"},
        {"create", "Nouveau"},
        {"new_document", "Nouveau document"},
        {"new_document_sub", "Photo, scan ou PDF"},
        {"new_password", "Nouveau mot de passe"},
        {"new_password_sub", "Site web, carte, Wi-Fi, code…"},
        {"pwd_search_hint", "Rechercher un mot de passe…"},
        {"all", "Tous"},
        {"pwd_untitled", "Sans titre"},
        {"pwd_unreadable", "Illisible sur cet appareil"},
        {"pwd_no_results_title", "Aucun mot de passe trouvé"},
        {"pwd_load_error", "Impossible de charger vos mots de passe."},
        {"favorites", "Favoris"},
        {"add_favorite", "Ajouter aux favoris"},
        {"remove_favorite", "Retirer des favoris"},
        {"favorite_error", "Impossible de modifier le favori. Vérifiez votre connexion et réessayez."},
        {"export_pwds", "Exporter mes mots de passe"},
    });
    // Some texts equal the English ones, such as "Archives" and "Documents". Those rows are still
    // needed, because without them the lookup would leave this table and end in guestT().
    return rows;
}

// Spanish rows, used for the code "es". They address the reader as "tú", unlike the formal French.
// Gender matters when a row is reused elsewhere: "all" is the feminine "Todas", which agrees with
// "contraseñas" but not with "documentos".
const QList<LabelModel> &Dashboard2Page::labelsES()
{
    // Placeholders are replaced by name and not by position, so a translation may move them within
    // the sentence as its grammar needs. "results_of" holds two of them, {n} and {total}, and has
    // no _one twin, so it is a text for t() with the caller filling in both numbers, not for
    // counted().
    static const QList<LabelModel> rows = table({
        {"hello", "Hola"},
        {"vault_count", "{n} documentos en tu caja fuerte familiar"},
        {"vault_count_one", "{n} documento en tu caja fuerte familiar"},
        {"private_ai", "IA privada"},
        {"search_hint", "Busca un documento, una persona, un lugar…"},
        {"clear_search", "Borrar"},
        {"ask_ai", "Preguntar a la IA"},
        {"people", "Personas"},
        {"filters", "Filtros"},
        {"ai_results", "Resultados de la IA"},
        {"private_docs", "Mis privados"},
        {"archives", "Archivos"},
        {"sort", "Ordenar"},
        {"sort_newest", "Añadidos recientemente"},
        {"sort_oldest", "Los más antiguos primero"},
        {"sort_type", "Tipo de documento (A–Z)"},
        {"sort_favorites", "Favoritos primero"},
        {"documents", "Documentos"},
        {"results", "{n} documentos"},
        {"results_one", "{n} documento"},
        {"results_of", "{n} de {total}"},
        {"clear_all", "Borrar todo"},
        {"archive_mode", "Estás viendo los archivos."},
        {"back_to_docs", "Volver a mis documentos"},
        {"updates_available", "Hay nuevos documentos disponibles."},
        {"reload", "Recargar"},
        {"processing", "Procesando…"},
        {"processing_hint", "La IA está analizando tu documento. Esto puede tardar unos momentos."},
        {"empty_title", "Tu caja fuerte familiar está lista"},
        {"empty_text", "Añade tu primer documento: una foto, un escaneo o un PDF. La IA lo clasifica por ti."},
        {"add_first", "Añadir un documento"},
        {"no_results_title", "No se encontraron documentos"},
        {"no_results_text", "Prueba otra búsqueda o borra tus filtros."},
        {"untitled", "Documento"},
        {"private_doc", "Privado: solo tú puedes verlo"},
        {"encrypted_doc", "Cifrado con tu clave personal"},
        {"filter_title", "Filtrar documentos"},
        {"reset", "Restablecer"},
        {"categories", "Categorías"},
        {"locations", "Lugares"},
        {"ai_type", "Tipo (detectado por la IA)"},
        {"author", "Añadido por"},
        {"only_private", "Solo mis documentos privados"},
        {"cancel", "Cancelar"},
        {"show_n", "Mostrar {n} documentos"},
        {"show_n_one", "Mostrar {n} documento"},
        {"show_documents", "Mostrar documentos"},
        {"tab_passwords", "Contraseñas"},
        {"pwd_hero", "Solo tú puedes ver tus contraseñas"},
        {"pwd_pill", "Cifrado de extremo a extremo"},
        {"pwd_nokey_title", "Protege tus contraseñas con tu clave personal"},
        {"pwd_nokey_intro", "Antes de añadir tu primera contraseña, crea tu clave personal. Cifra tus contraseñas en "
                            "este dispositivo, antes de enviar nada."},
        {"pwd_sec1_title", "Cifradas en tu dispositivo"},
        {"pwd_sec1_text", "Tus contraseñas se cifran antes de salir de tu dispositivo. Nuestros servidores solo "
                          "guardan datos ilegibles."},
        {"pwd_sec2_title", "Solo tú puedes leerlas"},
        {"pwd_sec2_text", "Tu clave y tu frase secreta se quedan contigo. Ni Hearthbox ni los demás miembros de tu "
                          "familia pueden leer tus contraseñas."},
        {"pwd_sec3_title", "Nunca pierdas el acceso"},
        {"pwd_sec3_text", "Un PDF de recuperación te permite configurar tu clave en tus otros dispositivos. Guárdalo en "
                          "un lugar seguro."},
        {"pwd_create_key", "Crear mi clave personal"},
        {"pwd_have_key", "¿Ya tienes una clave en otro dispositivo? Podrás importarla en la siguiente pantalla."},
        {"pwd_empty_title", "Aún no hay contraseñas"},
        {"pwd_empty_text", "Pulsa el botón + para añadir tu primera contraseña: un sitio web, una tarjeta bancaria, un "
                           "código Wi-Fi…"},
        {"pwd_add", "Añadir una contraseña"},
        {"create", "Nuevo"},
        {"new_document", "Nuevo documento"},
        {"new_document_sub", "Foto, escaneo o PDF"},
        {"new_password", "Nueva contraseña"},
        {"new_password_sub", "Sitio web, tarjeta, Wi-Fi, código…"},
        {"pwd_search_hint", "Buscar una contraseña…"},
        {"all", "Todas"},
        {"pwd_untitled", "Sin título"},
        {"pwd_unreadable", "No se puede leer en este dispositivo"},
        {"pwd_no_results_title", "No se encontraron contraseñas"},
        {"pwd_load_error", "No se pudieron cargar tus contraseñas."},
        {"favorites", "Favoritos"},
        {"add_favorite", "Añadir a favoritos"},
        {"remove_favorite", "Quitar de favoritos"},
        {"favorite_error", "No se pudo actualizar el favorito. Comprueba tu conexión e inténtalo de nuevo."},
        {"export_pwds", "Exportar mis contraseñas"},
    });
    // As with the other tables, the list is built only if its language is asked for, so a session
    // that stays in one language pays for one table.
    return rows;
}

// Looks up the text for a key in the current language. With "fr", the key "reload" gives
// "Recharger"; with a code that has no table here, such as "de", the same key goes straight to
// guestT(). The result is the raw text, with placeholders such as {n} still in it.
QString Dashboard2Page::t(const QString &key)
{
    // The language is read on each call and not remembered, so the next lookup after a change
    // already uses the new one. Texts fetched earlier are plain strings and stay as they were
    // until their owner asks again.
    const QString &language = MemoryDataProvider::instance().language();
    // The match is exact and case-sensitive: "EN" or "en_US" would select no table. Only the
    // chosen branch is evaluated, so the other languages' tables are not built by this line. The
    // pointer may be kept because it refers to a static list.
    const QList<LabelModel> *rows = language == QLatin1String("en")   ? &labelsEN()
                                    : language == QLatin1String("fr") ? &labelsFR()
                                    : language == QLatin1String("es") ? &labelsES()
                                                                      : nullptr;
    // A null pointer means the language has no table here, and the search is skipped.
    if (rows) {
        // A plain scan from the top, comparing strings until one matches, so a key near the end of
        // the table costs the most. The returned QString shares its characters with the row until
        // one of the two is changed, which keeps the copy cheap.
        for (const LabelModel &row : *rows)
            if (row.code == key)
                return row.value;
    }
    // Reached in two cases: the language has no table above, or its table lacks the key. This lets
    // callers use t() for the shared guest labels as well, but it also means that a mistyped key
    // is not reported here.
    return guestT(key);
}

// Gives a text with its number filled in, choosing between the singular and the plural row. In
// English, counted("results", 1) looks up "results_one" and gives "1 document", while 3 uses
// "results" and gives "3 documents". The key passed in is the plural one, without the suffix, and
// it needs a _one twin in the tables.
QString Dashboard2Page::counted(const QString &key, int n)
{
    // Only exactly 1 selects the twin, so 0 takes the plural row in each language. The replacement
    // works on the copy returned by t(), which detaches from the table's row when changed, so {n}
    // is still there for the next call. The number is written without digit grouping, 1200 as
    // "1200", and other placeholders are left untouched.
    return t(n == 1 ? key + QStringLiteral("_one") : key).replace(QStringLiteral("{n}"), QString::number(n));
}
