/*
 * Holds the wording of the family export page in English, French and Spanish and picks one text by
 * its key. Each table is built on first use and then kept for the life of the program, so callers
 * get a reference and later calls rebuild nothing. The three tables carry the same keys in the
 * same order, and t hands them all to the lookup together with the language that
 * MemoryDataProvider holds.
 */
#include "app/admin/family_export_page.h"

#include "providers/memory_data_provider.h"

const QList<LabelModel> &FamilyExportPage::labelsEN()
{
    // {file} in leave_message is a placeholder: askLeave replaces it with the name of the file
    // being downloaded, so every translation has to keep it spelled this way. The downloading text
    // serves twice, as the running button's label and as the start of the progress line.
    static const QList<LabelModel> rows = labelRows({
        {"title", "Download the family export"},
        {"code_intro", "Enter the code you received by email. It is valid for 7 days."},
        {"code_label", "Download code"},
        {"verify", "Verify"},
        {"files_ready", "Your files are ready"},
        {"files_intro", "Download each file. Keep the app open until the download is complete."},
        {"download", "Download"},
        {"downloading", "Downloading…"},
        {"downloaded", "Downloaded"},
        {"saved_downloads", "The file is in your Downloads folder."},
        {"open_folder", "Open the folder"},
        {"download_error", "The download failed. Please try again."},
        {"paste", "Paste"},
        {"back", "Back"},
        {"leave_title", "Stop the download?"},
        {"leave_message", "{file} is still downloading. If you leave now, the download stops and nothing is saved."},
        {"keep_downloading", "Keep downloading"},
        {"stop_and_leave", "Stop and leave"},
    });
    return rows;
}

const QList<LabelModel> &FamilyExportPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Télécharger l'export de la famille"},
        {"code_intro", "Saisissez le code reçu par e-mail. Il est valable 7 jours."},
        {"code_label", "Code de téléchargement"},
        {"verify", "Vérifier"},
        {"files_ready", "Vos fichiers sont prêts"},
        {"files_intro", "Téléchargez chaque fichier. Gardez l'application ouverte jusqu'à la fin du téléchargement."},
        {"download", "Télécharger"},
        {"downloading", "Téléchargement…"},
        {"downloaded", "Téléchargé"},
        {"saved_downloads", "Le fichier se trouve dans votre dossier Téléchargements."},
        {"open_folder", "Ouvrir le dossier"},
        {"download_error", "Le téléchargement a échoué. Veuillez réessayer."},
        {"paste", "Coller"},
        {"back", "Retour"},
        {"leave_title", "Arrêter le téléchargement\u00A0?"},
        {"leave_message", "{file} est encore en cours de téléchargement. Si vous partez maintenant, le téléchargement s'arrête et rien n'est enregistré."},
        {"keep_downloading", "Continuer le téléchargement"},
        {"stop_and_leave", "Arrêter et partir"},
    });
    return rows;
}

const QList<LabelModel> &FamilyExportPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Descargar la exportación de la familia"},
        {"code_intro", "Introduce el código que recibiste por correo. Es válido durante 7 días."},
        {"code_label", "Código de descarga"},
        {"verify", "Verificar"},
        {"files_ready", "Tus archivos están listos"},
        {"files_intro", "Descarga cada archivo. Mantén la aplicación abierta hasta que termine la descarga."},
        {"download", "Descargar"},
        {"downloading", "Descargando…"},
        {"downloaded", "Descargado"},
        {"saved_downloads", "El archivo está en tu carpeta Descargas."},
        {"open_folder", "Abrir la carpeta"},
        {"download_error", "La descarga ha fallado. Inténtalo de nuevo."},
        {"paste", "Pegar"},
        {"back", "Atrás"},
        {"leave_title", "¿Detener la descarga?"},
        {"leave_message", "{file} todavía se está descargando. Si sales ahora, la descarga se detiene y no se guarda nada."},
        {"keep_downloading", "Seguir descargando"},
        {"stop_and_leave", "Detener y salir"},
    });
    return rows;
}

QString FamilyExportPage::t(const QString &key)
{
    // The language is read at each call. A text already placed in a widget keeps its language
    // until that widget is built again, which redraw does for the steps but not for the top bar.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}
