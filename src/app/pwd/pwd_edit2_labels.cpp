/*
 * Holds the editor's texts in three parallel tables and answers lookups by key. Each table is
 * joined from the editor's own rows and two shared groups, the field actions and the locked card,
 * taken in the matching language. A lookup hands all three tables to guestScreenT, which picks the
 * text; the overload with a number then fills in the "{n}" placeholder. A key added to one table
 * has to be added to the other two at the same place.
 */
#include "app/pwd/pwd_edit2_labels.h"

#include "app/pwd/pwd_screen_kit.h"
#include "guest/guest_ui/guest_labels.h"

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid and later calls cost nothing. The shared groups sit between the editor's own rows,
// and the other two languages join them in the same order.
const QList<LabelModel> &pwdEditLabelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_new", "New password"},
        {"title_edit", "Edit password"},
        {"choose_type", "What do you want to save?"},
        {"change_type", "Change type"},
        {"encrypted_field", "Encrypted with your personal key"},
        {"save", "Save"},
        {"saved", "Password saved"},
        {"save_error", "Unable to save. Check your connection and try again."},
        {"encrypt_error", "Unable to encrypt with your personal key. Nothing was saved."},
        {"delete", "Delete"},
        {"delete_title", "Delete this password?"},
        {"delete_text", "It will be permanently deleted. This cannot be undone."},
        {"deleted", "Password deleted"},
        {"delete_error", "Unable to delete. Check your connection and try again."},
        {"err_required", "Required"},
        {"err_min", "At least {n} characters"},
        {"err_max", "{n} characters maximum"},
        {"err_format", "Invalid format"},
        {"none", "None"},
    }) + pwdFieldActionLabels(PwdLanguage::en) + labelRows({
        {"generate", "Generate a strong password"},
    }) + pwdLockedLabels(PwdLanguage::en) + labelRows({
        {"discard_title", "Leave without saving?"},
        {"discard_text", "What you entered will be lost."},
        {"keep_editing", "Keep editing"},
        {"discard", "Leave"},
        {"key_unreadable", "The personal key on this device can't be read."},
    });
    return rows;
}

const QList<LabelModel> &pwdEditLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_new", "Nouveau mot de passe"},
        {"title_edit", "Modifier le mot de passe"},
        {"choose_type", "Que voulez-vous enregistrer\u00A0?"},
        {"change_type", "Changer de type"},
        {"encrypted_field", "Chiffré avec votre clé personnelle"},
        {"save", "Enregistrer"},
        {"saved", "Mot de passe enregistré"},
        {"save_error", "Impossible d'enregistrer. Vérifiez votre connexion et réessayez."},
        {"encrypt_error", "Impossible de chiffrer avec votre clé personnelle. Rien n'a été enregistré."},
        {"delete", "Supprimer"},
        {"delete_title", "Supprimer ce mot de passe\u00A0?"},
        {"delete_text", "Il sera supprimé définitivement. Cette action est irréversible."},
        {"deleted", "Mot de passe supprimé"},
        {"delete_error", "Impossible de supprimer. Vérifiez votre connexion et réessayez."},
        {"err_required", "Obligatoire"},
        {"err_min", "Au moins {n} caractères"},
        {"err_max", "{n} caractères maximum"},
        {"err_format", "Format invalide"},
        {"none", "Aucun"},
    }) + pwdFieldActionLabels(PwdLanguage::fr) + labelRows({
        {"generate", "Générer un mot de passe fort"},
    }) + pwdLockedLabels(PwdLanguage::fr) + labelRows({
        {"discard_title", "Quitter sans enregistrer\u00A0?"},
        {"discard_text", "Ce que vous avez saisi sera perdu."},
        {"keep_editing", "Continuer la saisie"},
        {"discard", "Quitter"},
        {"key_unreadable", "La clé personnelle de cet appareil ne peut pas être lue."},
    });
    return rows;
}

// "{n}" may stand anywhere in a sentence, as in "Máximo {n} caracteres", but must be written
// exactly so, or the number is not filled in.
const QList<LabelModel> &pwdEditLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_new", "Nueva contraseña"},
        {"title_edit", "Editar contraseña"},
        {"choose_type", "¿Qué quieres guardar?"},
        {"change_type", "Cambiar de tipo"},
        {"encrypted_field", "Cifrado con tu clave personal"},
        {"save", "Guardar"},
        {"saved", "Contraseña guardada"},
        {"save_error", "No se pudo guardar. Comprueba tu conexión e inténtalo de nuevo."},
        {"encrypt_error", "No se pudo cifrar con tu clave personal. No se guardó nada."},
        {"delete", "Eliminar"},
        {"delete_title", "¿Eliminar esta contraseña?"},
        {"delete_text", "Se eliminará de forma permanente. Esta acción no se puede deshacer."},
        {"deleted", "Contraseña eliminada"},
        {"delete_error", "No se pudo eliminar. Comprueba tu conexión e inténtalo de nuevo."},
        {"err_required", "Obligatorio"},
        {"err_min", "Al menos {n} caracteres"},
        {"err_max", "Máximo {n} caracteres"},
        {"err_format", "Formato no válido"},
        {"none", "Ninguno"},
    }) + pwdFieldActionLabels(PwdLanguage::es) + labelRows({
        {"generate", "Generar una contraseña segura"},
    }) + pwdLockedLabels(PwdLanguage::es) + labelRows({
        {"discard_title", "¿Salir sin guardar?"},
        {"discard_text", "Lo que has introducido se perderá."},
        {"keep_editing", "Seguir editando"},
        {"discard", "Salir"},
        {"key_unreadable", "La clave personal de este dispositivo no se puede leer."},
    });
    return rows;
}

// Returns a finished text that does not follow later language changes: a widget shows what it was
// given until it is built again. The function is also passed as it is to shared builders such as
// pwdLockedCard and pwdRevealButton.
QString pwdEditT(const QString &key)
{
    return guestScreenT(key, pwdEditLabelsEN(), pwdEditLabelsFR(), pwdEditLabelsES());
}

// Used for the length errors in validate: "err_min" with 8 gives "At least 8 characters" in
// English. Every "{n}" in the label is replaced, and a label without one comes back unchanged. The
// number is written in plain digits, without grouping.
QString pwdEditT(const QString &key, int n)
{
    return pwdEditT(key).replace(QStringLiteral("{n}"), QString::number(n));
}
