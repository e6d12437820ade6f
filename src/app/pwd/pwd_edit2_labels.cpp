#include "app/pwd/pwd_edit2_labels.h"

#include "guest/guest_ui/guest_labels.h"
#include "providers/memory_data_provider.h"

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
        {"show", "Show"},
        {"hide", "Hide"},
        {"copy", "Copy"},
        {"copied", "Copied"},
        {"copied_secret", "Copied. The clipboard will be cleared in 30 seconds."},
        {"generate", "Generate a strong password"},
        {"nokey_title", "Personal key required"},
        {"nokey_text",
         "Your passwords are encrypted with your personal key. Create or import it on this device to continue."},
        {"setup_key", "Set up my key"},
        {"wrongkey_title", "This password can't be read on this device"},
        {"wrongkey_text",
         "The key on this device is not the one used to encrypt it. Restore the original key to view or edit it. "
         "Nothing has been changed."},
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
        {"choose_type", "Que voulez-vous enregistrer ?"},
        {"change_type", "Changer de type"},
        {"encrypted_field", "Chiffré avec votre clé personnelle"},
        {"save", "Enregistrer"},
        {"saved", "Mot de passe enregistré"},
        {"save_error", "Impossible d'enregistrer. Vérifiez votre connexion et réessayez."},
        {"encrypt_error", "Impossible de chiffrer avec votre clé personnelle. Rien n'a été enregistré."},
        {"delete", "Supprimer"},
        {"delete_title", "Supprimer ce mot de passe ?"},
        {"delete_text", "Il sera supprimé définitivement. Cette action est irréversible."},
        {"deleted", "Mot de passe supprimé"},
        {"delete_error", "Impossible de supprimer. Vérifiez votre connexion et réessayez."},
        {"err_required", "Obligatoire"},
        {"err_min", "Au moins {n} caractères"},
        {"err_max", "{n} caractères maximum"},
        {"err_format", "Format invalide"},
        {"none", "Aucun"},
        {"show", "Afficher"},
        {"hide", "Masquer"},
        {"copy", "Copier"},
        {"copied", "Copié"},
        {"copied_secret", "Copié. Le presse-papiers sera vidé dans 30 secondes."},
        {"generate", "Générer un mot de passe fort"},
        {"nokey_title", "Clé personnelle requise"},
        {"nokey_text",
         "Vos mots de passe sont chiffrés avec votre clé personnelle. Créez-la ou importez-la sur cet appareil pour "
         "continuer."},
        {"setup_key", "Configurer ma clé"},
        {"wrongkey_title", "Ce mot de passe ne peut pas être lu sur cet appareil"},
        {"wrongkey_text",
         "La clé de cet appareil n'est pas celle qui a servi à le chiffrer. Restaurez la clé d'origine pour le voir "
         "ou le modifier. Rien n'a été modifié."},
        {"discard_title", "Quitter sans enregistrer ?"},
        {"discard_text", "Ce que vous avez saisi sera perdu."},
        {"keep_editing", "Continuer la saisie"},
        {"discard", "Quitter"},
        {"key_unreadable", "La clé personnelle de cet appareil ne peut pas être lue."},
    });
    return rows;
}

const QList<LabelModel> &pwdEditLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title_new", "Nueva contraseña"},
        {"title_edit", "Editar contraseña"},
        {"choose_type", "¿Qué quiere guardar?"},
        {"change_type", "Cambiar de tipo"},
        {"encrypted_field", "Cifrado con su clave personal"},
        {"save", "Guardar"},
        {"saved", "Contraseña guardada"},
        {"save_error", "No se pudo guardar. Compruebe su conexión e inténtelo de nuevo."},
        {"encrypt_error", "No se pudo cifrar con su clave personal. No se guardó nada."},
        {"delete", "Eliminar"},
        {"delete_title", "¿Eliminar esta contraseña?"},
        {"delete_text", "Se eliminará de forma permanente. Esta acción no se puede deshacer."},
        {"deleted", "Contraseña eliminada"},
        {"delete_error", "No se pudo eliminar. Compruebe su conexión e inténtelo de nuevo."},
        {"err_required", "Obligatorio"},
        {"err_min", "Al menos {n} caracteres"},
        {"err_max", "Máximo {n} caracteres"},
        {"err_format", "Formato no válido"},
        {"none", "Ninguno"},
        {"show", "Mostrar"},
        {"hide", "Ocultar"},
        {"copy", "Copiar"},
        {"copied", "Copiado"},
        {"copied_secret", "Copiado. El portapapeles se vaciará en 30 segundos."},
        {"generate", "Generar una contraseña segura"},
        {"nokey_title", "Se requiere la clave personal"},
        {"nokey_text",
         "Sus contraseñas están cifradas con su clave personal. Créela o impórtela en este dispositivo para "
         "continuar."},
        {"setup_key", "Configurar mi clave"},
        {"wrongkey_title", "Esta contraseña no se puede leer en este dispositivo"},
        {"wrongkey_text",
         "La clave de este dispositivo no es la que se usó para cifrarla. Restaure la clave original para verla o "
         "editarla. No se ha cambiado nada."},
        {"discard_title", "¿Salir sin guardar?"},
        {"discard_text", "Lo que ha introducido se perderá."},
        {"keep_editing", "Seguir editando"},
        {"discard", "Salir"},
        {"key_unreadable", "La clave personal de este dispositivo no se puede leer."},
    });
    return rows;
}

QString pwdEditT(const QString &key)
{
    const QList<LabelModel> *rows = labelTableFor(MemoryDataProvider::instance().language(), pwdEditLabelsEN(),
                                                  pwdEditLabelsFR(), pwdEditLabelsES());
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    return guestT(key);
}

QString pwdEditT(const QString &key, int n)
{
    return pwdEditT(key).replace(QStringLiteral("{n}"), QString::number(n));
}
