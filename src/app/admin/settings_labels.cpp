/*
 * Holds the texts of the settings screen in English, French and Spanish and looks them up by key.
 * Each of the three label methods builds its table once, on its first call, and hands out a
 * reference to that one list. The lookup method reads the current language from the shared data
 * store on each call and passes it on with the three tables and the key. Widgets keep the text
 * they were built with, so a change of language shows only after they are rebuilt.
 */
#include "app/admin/settings_page.h"

#include "providers/memory_data_provider.h"

// The English table. The three tables carry the same keys in the same order, and a new key has to
// go into all of them, or its lookup finds no row in some languages. Some keys never appear whole
// at the place that uses them: the design tiles join "theme_" with the design's lower-case name,
// so a design named Mint asks for "theme_mint". A text search for a key is therefore no proof that
// its row can go.
const QList<LabelModel> &SettingsPage::labelsEN()
{
    // A local static is initialised the first time control reaches it, and the language makes that
    // step safe against two threads arriving together. Neighbouring string literals are joined
    // with nothing between them, so a text that runs over several source lines needs its own space
    // at each break: "data and " followed by "passwords" gives "data and passwords".
    static const QList<LabelModel> rows = labelRows({
        {"settings", "Settings"},
        {"language", "Language"},
        {"english", "English"},
        {"spanish", "Spanish"},
        {"french", "French"},
        {"date_format", "Date Format"},
        {"design", "Design"},
        {"delete_account", "Delete the family account"},
        {"delete_account_short", "Delete account"},
        {"export_family", "Export family data"},
        {"export_family_info", "Get all the family's documents and information as ZIP files. Sensitive data and "
                               "passwords are not included."},
        {"export_confirm_title", "Export family data?"},
        {"export_confirm_message",
         "Preparing the export can take up to 24 hours. You will receive an email confirming your request, then a "
         "second email with a code. Enter this code in the app to download the files."},
        {"export_request", "Request export"},
        {"export_requested", "Export requested. Check your emails."},
        {"have_code", "I received my code"},
        {"delete_account_info",
         "Permanently deletes the whole family: all members, documents, passwords and tasks."},
        {"delete_account_title", "Permanently delete the family account?"},
        {"delete_account_message",
         "This action is final. Your family will be deleted along with all its members, documents, passwords and "
         "tasks. No member will be able to sign in anymore. Are you sure you want to continue?"},
        {"important_message_title", "Confirm with your password"},
        {"important_message",
         "Last step. Your family account and all its members are closed immediately. Then all data — documents, "
         "photos, PDFs and every member's passwords — is permanently erased. Nothing can be recovered."},
        {"export_first", "Want to keep a copy? Request a family export first (Settings › Export family data)."},
        {"password", "Password"},
        {"wrong_password", "Incorrect password."},
        {"cancel", "Cancel"},
        {"app_lock", "Lock the app"},
        {"app_lock_desc",
         "Ask for biometrics (Face ID, fingerprint, Windows Hello) or the device code to open Hearthbox."},
        {"app_lock_unavailable", "Not available: no biometrics or device code is set up on this device."},
        {"app_lock_delay", "Lock after"},
        {"delay_now", "Immediately"},
        {"delay_5", "5 minutes"},
        {"delay_15", "15 minutes"},
        {"delay_60", "1 hour"},
        {"delay_open", "Only when opening the app"},
        {"unlock_reason", "Unlock Hearthbox"},
        {"account_deleted", "Your account has been deleted."},
        {"theme_dark", "Dark"},
        {"theme_pink", "Pink"},
        {"theme_light", "Light"},
        {"theme_mint", "Green"},
        {"delete_incomplete",
         "Your account has been deleted, but some of its data could not be removed from this device."},
    });
    // The list lives until the program ends, so callers may keep the reference; as it is const,
    // they cannot alter the rows for others.
    return rows;
}

// The French table, with the keys of the English one. Texts address the reader as "vous", which
// new rows should follow. The "export_first" text quotes two other rows, "settings" and
// "export_family", as the path to the export; whoever rewords one of those has to reword the path
// too, here and in the other two tables.
const QList<LabelModel> &SettingsPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"settings", "Réglages"},
        {"language", "Langue"},
        {"english", "Anglais"},
        {"spanish", "Espagnol"},
        {"french", "Français"},
        {"date_format", "Format de date"},
        {"design", "Apparence"},
        {"delete_account", "Supprimer le compte familial"},
        {"delete_account_short", "Supprimer le compte"},
        {"export_family", "Exporter les données de la famille"},
        {"export_family_info", "Recevez tous les documents et informations de la famille sous forme de fichiers "
                               "ZIP. Les données sensibles et les mots de passe ne sont pas inclus."},
        {"export_confirm_title", "Exporter les données de la famille\u00A0?"},
        {"export_confirm_message",
         "La préparation de l'export peut prendre jusqu'à 24 heures. Vous recevrez un e-mail confirmant votre "
         "demande, puis un second e-mail avec un code. Saisissez ce code dans l'application pour télécharger les "
         "fichiers."},
        {"export_request", "Demander l'export"},
        {"export_requested", "Export demandé. Consultez vos e-mails."},
        {"have_code", "J'ai reçu mon code"},
        {"delete_account_info",
         "Supprime définitivement toute la famille\u00A0: tous les membres, documents, mots de passe et tâches."},
        {"delete_account_title", "Supprimer définitivement le compte familial\u00A0?"},
        {"delete_account_message",
         "Cette action est définitive. Votre famille sera supprimée avec tous ses membres, documents, mots de passe "
         "et tâches. Plus aucun membre ne pourra se connecter. Voulez-vous vraiment continuer\u00A0?"},
        {"important_message_title", "Confirmez avec votre mot de passe"},
        {"important_message",
         "Dernière étape. Votre compte familial et tous ses membres sont fermés immédiatement. Ensuite, toutes les "
         "données — documents, photos, PDF et mots de passe de chaque membre — sont effacées définitivement. Rien ne "
         "pourra être récupéré."},
        {"export_first",
         "Vous voulez en garder une copie\u00A0? Demandez d'abord un export de la famille (Réglages › Exporter les "
         "données de la famille)."},
        {"password", "Mot de passe"},
        {"wrong_password", "Mot de passe incorrect."},
        {"cancel", "Annuler"},
        {"app_lock", "Verrouiller l'application"},
        {"app_lock_desc", "Demander la biométrie (Face ID, empreinte digitale, Windows Hello) ou le code de "
                          "l'appareil pour ouvrir Hearthbox."},
        {"app_lock_unavailable",
         "Indisponible\u00A0: aucune biométrie ni aucun code d'appareil n'est configuré sur cet appareil."},
        {"app_lock_delay", "Verrouiller après"},
        {"delay_now", "Immédiatement"},
        {"delay_5", "5 minutes"},
        {"delay_15", "15 minutes"},
        {"delay_60", "1 heure"},
        {"delay_open", "Seulement à l'ouverture de l'application"},
        {"unlock_reason", "Déverrouiller Hearthbox"},
        {"account_deleted", "Votre compte a été supprimé."},
        {"theme_dark", "Sombre"},
        {"theme_pink", "Rose"},
        {"theme_light", "Clair"},
        {"theme_mint", "Vert"},
        {"delete_incomplete",
         "Votre compte a été supprimé, mais certaines de ses données n'ont pas pu être effacées de cet appareil."},
    });
    return rows;
}

// The Spanish table, again with the same keys. Texts address the reader as "tú", and questions
// need the opening mark as well as the closing one.
const QList<LabelModel> &SettingsPage::labelsES()
{
    // The delay rows spell out in words the minutes that the settings page keeps in its own table
    // of choices: "delay_15" stands beside the number 15 there. Changing a number there without
    // the text in all three languages would make the tile promise a different delay from the one
    // stored.
    static const QList<LabelModel> rows = labelRows({
        {"settings", "Ajustes"},
        {"language", "Idioma"},
        {"english", "Inglés"},
        {"spanish", "Español"},
        {"french", "Francés"},
        {"date_format", "Formato de fecha"},
        {"design", "Diseño"},
        {"delete_account", "Eliminar la cuenta familiar"},
        {"delete_account_short", "Eliminar cuenta"},
        {"export_family", "Exportar los datos de la familia"},
        {"export_family_info", "Obtén todos los documentos e información de la familia en archivos ZIP. Los datos "
                               "sensibles y las contraseñas no se incluyen."},
        {"export_confirm_title", "¿Exportar los datos de la familia?"},
        {"export_confirm_message",
         "Preparar la exportación puede tardar hasta 24 horas. Recibirás un correo que confirma tu solicitud y "
         "después un segundo correo con un código. Introduce ese código en la aplicación para descargar los "
         "archivos."},
        {"export_request", "Solicitar exportación"},
        {"export_requested", "Exportación solicitada. Revisa tu correo."},
        {"have_code", "He recibido mi código"},
        {"delete_account_info",
         "Elimina definitivamente toda la familia: todos los miembros, documentos, contraseñas y tareas."},
        {"delete_account_title", "¿Eliminar definitivamente la cuenta familiar?"},
        {"delete_account_message",
         "Esta acción es definitiva. Tu familia se eliminará junto con todos sus miembros, documentos, contraseñas "
         "y tareas. Ningún miembro podrá volver a iniciar sesión. ¿Seguro que quieres continuar?"},
        {"important_message_title", "Confirma con tu contraseña"},
        {"important_message",
         "Último paso. Tu cuenta familiar y todos sus miembros se cierran de inmediato. Después, todos los datos "
         "— documentos, fotos, PDF y las contraseñas de cada miembro — se borran definitivamente. No se podrá "
         "recuperar nada."},
        {"export_first",
         "¿Quieres conservar una copia? Solicita primero una exportación de la familia (Ajustes › Exportar los "
         "datos de la familia)."},
        {"password", "Contraseña"},
        {"wrong_password", "Contraseña incorrecta."},
        {"cancel", "Cancelar"},
        {"app_lock", "Bloquear la aplicación"},
        {"app_lock_desc", "Pedir la biometría (Face ID, huella digital, Windows Hello) o el código del dispositivo "
                          "para abrir Hearthbox."},
        {"app_lock_unavailable",
         "No disponible: no hay biometría ni código de dispositivo configurados en este dispositivo."},
        {"app_lock_delay", "Bloquear después de"},
        {"delay_now", "Inmediatamente"},
        {"delay_5", "5 minutos"},
        {"delay_15", "15 minutos"},
        {"delay_60", "1 hora"},
        {"delay_open", "Solo al abrir la aplicación"},
        {"unlock_reason", "Desbloquear Hearthbox"},
        {"account_deleted", "Tu cuenta ha sido eliminada."},
        {"theme_dark", "Oscuro"},
        {"theme_pink", "Rosa"},
        {"theme_light", "Claro"},
        {"theme_mint", "Verde"},
        {"delete_incomplete",
         "Tu cuenta ha sido eliminada, pero algunos de sus datos no se pudieron borrar de este dispositivo."},
    });
    return rows;
}

// Static, so code without a page at hand can use it, such as a coroutine that goes on after its
// page has gone. The language is not cached here: two calls with the same key can give different
// texts if the language changed in between.
QString SettingsPage::translate(const QString &key)
{
    // The order of the tables is English, French, Spanish, which differs from the order of the
    // language tiles on the page. All three have the same type, so the compiler would not notice
    // two of them swapped. As arguments, all three are evaluated, so the first lookup builds every
    // table, whatever the language.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}
