// The document detail's label tables: the same keys in the same order in
// each language.
#include "app/doc/doc_detail2_page.h"

#include "guest/guest_ui/guest_labels.h"
#include "providers/memory_data_provider.h"

// The keys are what the page's code passes to t(), so renaming one here means renaming it there
// and in the other two tables. "persons" and "people" read the same but serve different rows of
// details(): the first labels the names found from personsKey, the second the grokPeople text. In
// the analysis card the keys "type", "date", "location" and "people" also form the rows' object
// names, such as "typeRow".
const QList<LabelModel> &DocDetail2Page::labelsEN()
{
    // Built at the first call and kept until the program ends. The page asks for dozens of labels
    // at every rebuild, and this way the rows are not made again for each of them.
    static const QList<LabelModel> rows = labelRows({
        {"document_detail", "Document Detail"},
        {"location", "Location"},
        {"categories", "Categories"},
        {"persons", "People"},
        {"type", "Type"},
        {"people", "People"},
        {"date", "Date"},
        {"edit", "Edit"},
        {"delete_document_title", "Delete this document!"},
        {"delete_document_message",
         "Do you want to delete this document,\nor would you rather archive it?\n\nDeleting the document is final and "
         "cannot be undone."},
        {"empty_text", "—"},
        {"archive_document_title", "Archive this document!"},
        {"archive_document_message",
         "Do you want to archive this document?\n\nThe document will be archived and removed from the main view, but "
         "will still be accessible in the archive section."},
        {"archive_this_document", "Archive this document"},
        {"delete_this_document", "Delete this document"},
        {"create_event", "Create event"},
        {"full_text_title", "Text"},
        {"see_full_text", "See the full text"},
        {"see_description", "See the whole description"},
        {"sensitive_title", "Sensitive data"},
        {"sensitive_hint",
         "Encrypted with the personal key of the person who added it (AES-256). Only that person can read it."},
        {"see_sensitive", "Show sensitive data"},
        {"hide_sensitive", "Hide"},
        {"encrypted_by", "This text was encrypted by {name} and can only be seen by that person."},
        {"unable_decrypt", "Unable to decrypt: either there is no key, or your keys are incorrect."},
        {"added", "Added"},
        {"by", "by"},
        {"ai_analysis", "AI Analysis"},
        {"ai_summary", "AI summary"},
        {"information", "Information"},
        {"private", "Private"},
        {"encrypted", "Encrypted data"},
        {"archived", "Archived"},
        {"notes_title", "Notes"},
        {"no_notes", "No notes yet. Add the first one for your family."},
        {"add_note_label", "New note"},
        {"add_note", "Add a note about this document..."},
        {"send", "Send"},
        {"required", "* required"},
        {"see_notes", "See all"},
        {"copy", "Copy"},
        {"copied", "Copied!"},
        {"more", "More"},
        {"reorder", "Reorder pages"},
        {"tap_enlarge", "Enlarge"},
        {"open_pdf", "Open PDF"},
        {"add_favorite", "Add to favorites"},
        {"remove_favorite", "Remove from favorites"},
        {"favorite_error", "Unable to update the favorite. Check your connection and try again."},
        {"not_sent", "Not sent"},
        {"not_confirmed", "Sending not confirmed"},
        {"previous", "Previous"},
        {"next", "Next"},
        {"please_wait", "Please wait"},
    });
    // Handing out a reference is sound because the list is static; with a plain local it would
    // dangle.
    return rows;
}

// Some texts are joined to others by the page, so they carry no space at their ends. The byline is
// "added", a space, the date, then " · ", "by", a space and the author: "Ajouté le", the date, " ·
// par Anna". The article belongs in "added" for that reason, although the information card shows
// the same label alone in front of its value. "notes_title" gets its count the same way: three
// notes give "Notes · 3".
const QList<LabelModel> &DocDetail2Page::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"document_detail", "Détail du document"},
        {"location", "Lieu"},
        {"categories", "Catégories"},
        {"persons", "Personnes"},
        {"type", "Type"},
        {"people", "Personnes"},
        {"date", "Date"},
        {"edit", "Modifier"},
        {"delete_document_title", "Supprimer ce document\u00A0!"},
        {"delete_document_message",
         "Voulez-vous supprimer ce document,\nou préférez-vous l'archiver\u00A0?\n\nLa suppression du document est "
         "définitive et irréversible."},
        {"empty_text", "—"},
        {"archive_document_title", "Archiver ce document\u00A0!"},
        {"archive_document_message",
         "Voulez-vous archiver ce document\u00A0?\n\nLe document sera archivé et retiré de la vue principale, mais restera "
         "accessible dans la section des archives."},
        {"archive_this_document", "Archiver ce document"},
        {"delete_this_document", "Supprimer ce document"},
        {"create_event", "Créer un événement"},
        {"full_text_title", "Texte"},
        {"see_full_text", "Voir le texte complet"},
        {"see_description", "Voir toute la description"},
        {"sensitive_title", "Données sensibles"},
        {"sensitive_hint",
         "Chiffré avec la clé personnelle de la personne qui l'a ajouté (AES-256). Seule cette personne peut le lire."},
        {"see_sensitive", "Afficher les données sensibles"},
        {"hide_sensitive", "Masquer"},
        {"encrypted_by", "Ce texte a été chiffré par {name} et n'est visible que par cette personne."},
        {"unable_decrypt", "Impossible de déchiffrer\u00A0: soit il n'y a pas de clé, soit vos clés sont incorrectes."},
        {"added", "Ajouté le"},
        {"by", "par"},
        {"ai_analysis", "Analyse IA"},
        {"ai_summary", "Résumé IA"},
        {"information", "Informations"},
        {"private", "Privé"},
        {"encrypted", "Données chiffrées"},
        {"archived", "Archivé"},
        {"notes_title", "Notes"},
        {"no_notes", "Aucune note pour le moment. Ajoutez la première pour votre famille."},
        {"add_note_label", "Nouvelle note"},
        {"add_note", "Ajouter une note sur ce document..."},
        {"send", "Envoyer"},
        {"required", "* obligatoire"},
        {"see_notes", "Tout voir"},
        {"copy", "Copier"},
        {"copied", "Copié !"},
        {"more", "Plus"},
        {"reorder", "Réordonner les pages"},
        {"tap_enlarge", "Agrandir"},
        {"open_pdf", "Ouvrir le PDF"},
        {"add_favorite", "Ajouter aux favoris"},
        {"remove_favorite", "Retirer des favoris"},
        {"favorite_error", "Impossible de mettre à jour le favori. Vérifiez votre connexion et réessayez."},
        {"not_sent", "Non envoyée"},
        {"not_confirmed", "Envoi non confirmé"},
        {"previous", "Précédent"},
        {"next", "Suivant"},
        {"please_wait", "Veuillez patienter"},
    });
    return rows;
}

// A key left out of this table alone would go unnoticed in English and French, while a Spanish
// session would get whatever guestT() gives for it. A new label therefore goes into the three
// tables together.
const QList<LabelModel> &DocDetail2Page::labelsES()
{
    // "{name}" in "encrypted_by" is a placeholder, not a word to translate: toggleSensitive()
    // replaces that exact text with the author's name, and a changed spelling would show as it
    // stands. "unable_decrypt" is put where the decrypted text would be, so it has to read well
    // alone. "empty_text" is what the information and analysis rows are given to show for a
    // missing value.
    static const QList<LabelModel> rows = labelRows({
        {"document_detail", "Detalle del documento"},
        {"location", "Lugar"},
        {"categories", "Categorías"},
        {"persons", "Personas"},
        {"type", "Tipo"},
        {"people", "Personas"},
        {"date", "Fecha"},
        {"edit", "Editar"},
        {"delete_document_title", "¡Eliminar este documento!"},
        {"delete_document_message",
         "¿Quieres eliminar este documento,\no prefieres archivarlo?\n\nLa eliminación del documento es definitiva e "
         "irreversible."},
        {"empty_text", "—"},
        {"archive_document_title", "¡Archivar este documento!"},
        {"archive_document_message",
         "¿Quieres archivar este documento?\n\nEl documento se archivará y se quitará de la vista principal, pero "
         "seguirá accesible en la sección de archivo."},
        {"archive_this_document", "Archivar este documento"},
        {"delete_this_document", "Eliminar este documento"},
        {"create_event", "Crear evento"},
        {"full_text_title", "Texto"},
        {"see_full_text", "Ver el texto completo"},
        {"see_description", "Ver toda la descripción"},
        {"sensitive_title", "Datos sensibles"},
        {"sensitive_hint",
         "Cifrado con la clave personal de la persona que lo añadió (AES-256). Solo esa persona puede leerlo."},
        {"see_sensitive", "Mostrar los datos sensibles"},
        {"hide_sensitive", "Ocultar"},
        {"encrypted_by", "Este texto fue cifrado por {name} y solo esa persona puede verlo."},
        {"unable_decrypt", "No se puede descifrar: o no hay clave, o tus claves son incorrectas."},
        {"added", "Añadido el"},
        {"by", "por"},
        {"ai_analysis", "Análisis IA"},
        {"ai_summary", "Resumen IA"},
        {"information", "Información"},
        {"private", "Privado"},
        {"encrypted", "Datos cifrados"},
        {"archived", "Archivado"},
        {"notes_title", "Notas"},
        {"no_notes", "Aún no hay notas. Añade la primera para tu familia."},
        {"add_note_label", "Nueva nota"},
        {"add_note", "Añade una nota sobre este documento..."},
        {"send", "Enviar"},
        {"required", "* obligatorio"},
        {"see_notes", "Ver todas"},
        {"copy", "Copiar"},
        {"copied", "¡Copiado!"},
        {"more", "Más"},
        {"reorder", "Reordenar las páginas"},
        {"tap_enlarge", "Ampliar"},
        {"open_pdf", "Abrir el PDF"},
        {"add_favorite", "Añadir a favoritos"},
        {"remove_favorite", "Quitar de favoritos"},
        {"favorite_error", "No se pudo actualizar el favorito. Comprueba tu conexión e inténtalo de nuevo."},
        {"not_sent", "No enviada"},
        {"not_confirmed", "Envío no confirmado"},
        {"previous", "Anterior"},
        {"next", "Siguiente"},
        {"please_wait", "Espera, por favor"},
    });
    return rows;
}

// Looks a key up in two steps: first in the page's table for the session's language, then among
// the common guest labels. A key present in both places thus gets the page's wording. The language
// is read at each call, so a new language shows in the widgets built after the change, and those
// already made keep their text until they are rebuilt.
QString DocDetail2Page::t(const QString &key)
{
    // The three tables are arguments, so the first call builds them all whatever the language.
    // They are static and outlive the pointer, which owns nothing and must not be deleted.
    const QList<LabelModel> *rows =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    // The test is whether a value was found, not whether its text is empty.
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    // Reached when the page's table gives no value, including for a language other than the three.
    // Some keys depend on this step: archiveOrDelete() asks for "already_archived", which is in
    // none of the tables above, so its text comes from the common labels. The same goes for the
    // note mark "sending", which notesCard() passes on from DocNotes.
    return guestT(key);
}
