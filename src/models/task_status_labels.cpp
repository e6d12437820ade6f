/*
 * Supplies the display names of the task statuses as one table per language. Each function builds
 * its table through labelRows on the first call, keeps it in a local static and returns a
 * reference to that same list from then on. The three tables hold the same codes in the same
 * order, so index 3 is INPROGRESS in each; a new status needs a row at the same place in all
 * three.
 */
#include "models/task_status_labels.h"

const QList<LabelModel> &taskStatusLabelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"DRAFT", "Draft"},
        {"TODO", "To Do"},
        {"PENDING", "Pending"},
        {"INPROGRESS", "In Progress"},
        {"BLOCKED", "Blocked"},
        {"INREVIEW", "In Review"},
        {"TESTING", "Testing"},
        {"COMPLETED", "Completed"},
        {"CANCELLED", "Cancelled"},
        {"ARCHIVED", "Archived"},
    });
    return rows;
}

const QList<LabelModel> &taskStatusLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"DRAFT", "Brouillon"},
        {"TODO", "À faire"},
        {"PENDING", "En attente"},
        {"INPROGRESS", "En cours"},
        {"BLOCKED", "Bloqué"},
        {"INREVIEW", "En révision"},
        {"TESTING", "En test"},
        {"COMPLETED", "Terminé"},
        {"CANCELLED", "Annulé"},
        {"ARCHIVED", "Archivé"},
    });
    return rows;
}

const QList<LabelModel> &taskStatusLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"DRAFT", "Borrador"},
        {"TODO", "Por hacer"},
        {"PENDING", "Pendiente"},
        {"INPROGRESS", "En progreso"},
        {"BLOCKED", "Bloqueado"},
        {"INREVIEW", "En revisión"},
        {"TESTING", "En pruebas"},
        {"COMPLETED", "Completado"},
        {"CANCELLED", "Cancelado"},
        {"ARCHIVED", "Archivado"},
    });
    return rows;
}
