/*
 * Sorts out how a requested change ended, settles it and words the outcome for the member.
 * fateOf() reduces a call's failure, text and acceptance to a Fate; settle() may turn an Unknown
 * one into Done or Refused by reading the record again, then logs the activity entry and, when the
 * screen is gone, speaks through tell(). Texts are built from the inside out: what() puts a name
 * into a label, toldText() puts that label into the sentence for the fate, and t() looks both up
 * in the language tables.
 */
#include "ui_base/left_change.h"

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/ui_helpers.h"

#include <exception>

namespace change {

// `accepted` counts only when the call itself did not fail, and `message` only for NoInternet,
// where it separates a dropped change from a lost connection.
Fate fateOf(api::Failure failure, const QString &message, bool accepted)
{
    switch (failure) {
    case api::Failure::None:
        return accepted ? Fate::Done : Fate::Refused;
    case api::Failure::Unknown:
        return Fate::Unknown;
    case api::Failure::ServerError:
        return Fate::Refused;
    case api::Failure::NoInternet:
        // A change dropped unsent with its screen is told "[NOT_SENT]"
        // (api::ServiceContext::failureMessage), whatever the connection.
        return message == AppService().translate(QStringLiteral("[NOT_SENT]")) ? Fate::NotSent : Fate::Unreached;
    }
    // Reached only by a value that no case lists. Unknown is the cautious answer: settle() then
    // reads the record again if it can, instead of taking the change as not done.
    return Fate::Unknown;
}

AppService Unit::app() const
{
    // Before the first change went out the request belongs to the screen; afterwards it has no
    // owner, so closing the screen cannot leave the unit half done. Check stopped() first: with
    // the screen gone and nothing sent, the owner passed here is null.
    return m_wentOut ? AppService::unattended() : AppService(m_screen.data());
}

// Refused counts because the service received the request, and Unknown because it may have.
// Unit::note() relies on this to decide when the remaining requests must outlive the screen.
bool wentOut(Fate fate)
{
    return fate == Fate::Done || fate == Fate::Partly || fate == Fate::Refused || fate == Fate::Unknown;
}

// The arguments are taken by value because the coroutine can suspend in readAgain() and resume
// after the caller's own variables are gone.
QCoro::Task<Settled> settle(Fate fate, QPointer<QObject> screen, QString what, QString reason,
                            std::optional<LogEntry> log, ReadAgain readAgain, api::SessionMark since)
{
    Settled out{fate, false};
    // A change of a member who has signed out meanwhile: nothing of it is
    // logged, read again or told to whoever uses the window now.
    if (fate == Fate::Ended || !since.current()) {
        // `told` is set although nothing was shown, so that a caller that returns on it stays
        // silent too.
        out.fate = Fate::Ended;
        out.told = true;
        co_return out;
    }
    // Tells a refusal found by reading from one the service answered. Unknown with a read that
    // gives false becomes Refused and is not logged; a change that came in as Refused is logged.
    bool readBack = false;
    try {
        if (fate == Fate::Unknown && readAgain) {
            // An empty result means the record could not be read: the fate stays Unknown and the
            // reason is kept.
            const std::optional<bool> held = co_await readAgain();
            if (held) {
                out.fate = *held ? Fate::Done : Fate::Refused;
                readBack = true;
                // Decided: the lost reply's text no longer applies.
                reason.clear();
            }
        }
    } catch (const std::exception &e) {
        // A read that throws counts like one that gave no answer, so the change is still logged
        // and told as Unknown.
        qWarning("change: the read after a change failed: %s", e.what());
    }
    // Checked a second time because the member may have signed out while the read was awaited.
    if (!since.current()) {
        out.fate = Fate::Ended;
        out.told = true;
        co_return out;
    }
    // The entry goes once the change went out; a lost one that the read
    // found not done records nothing.
    if (log && wentOut(out.fate) && !(readBack && out.fate == Fate::Refused))
        AppService::logActivity(log->action, log->category, log->keyDoc);
    // Tested only after the wait, during which the screen may have closed. While it is alive
    // `told` stays false and the caller shows the outcome itself.
    if (!screen) {
        tell(out.fate, what, reason);
        out.told = true;
    }
    co_return out;
}

QString toldText(Fate fate, const QString &what, const QString &detail)
{
    const char *key = "done";
    switch (fate) {
    case Fate::Done:
        key = "done";
        break;
    case Fate::Partly:
        key = "partly";
        break;
    case Fate::Refused:
    case Fate::Unreached:
        key = "not_done";
        break;
    case Fate::NotSent:
        key = "not_sent";
        break;
    case Fate::Unknown:
    case Fate::Ended:
        key = "not_known";
        break;
    }
    // The detail follows as a sentence of its own: Partly with the detail "Two links saved." gives
    // "X: only partly done. Two links saved."
    QString text = t(QString::fromLatin1(key)).replace(QStringLiteral("{what}"), what);
    // A lost reply's own text says the same as "not known", and the
    // service's word on a change done adds nothing to "done".
    if (!detail.isEmpty() && fate != Fate::Unknown && fate != Fate::NotSent && fate != Fate::Done)
        text += QLatin1Char(' ') + detail;
    return text;
}

void tell(Fate fate, const QString &what, const QString &detail)
{
    const QString text = toldText(fate, what, detail);
    if (fate == Fate::Done)
        displaySuccessMessage(text);
    else
        displayErrorMessage(text);
}

QString named(QString pattern, const QString &name)
{
    // The limit includes the ellipsis: a name of 75 characters keeps at most its first 59 plus the
    // ellipsis, while one of exactly 60 stays whole. Simplifying first turns line breaks and runs
    // of spaces into single spaces, so they do not use up the limit.
    constexpr int longest = 60;
    QString shown = name.simplified();
    if (shown.size() > longest)
        shown = shown.left(longest - 1).trimmed() + QChar(0x2026);
    return pattern.replace(QStringLiteral("{name}"), shown);
}

// what("task_save", "Shopping") gives, in English, The changes to the task “Shopping”, which
// toldText() then puts in place of {what}.
QString what(const char *kind, const QString &name)
{
    return named(t(QString::fromLatin1(kind)), name);
}

const QList<LabelModel> &labelsEN()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // {what} is filled by toldText() and {name} by named(); a translation has to keep them
    // unchanged.
    static const QList<LabelModel> rows = labelRows({
        {"done", "{what}: done."},
        {"partly", "{what}: only partly done."},
        {"not_done", "{what}: not done."},
        {"not_sent", "{what}: not sent, the screen was closed before it went out."},
        {"not_known", "{what}: it is not known whether this was done. Check before trying again."},
        {"task_comment", "The comment on the task \u201C{name}\u201D"},
        {"task_save", "The changes to the task \u201C{name}\u201D"},
        {"task_new", "The new task \u201C{name}\u201D"},
        {"member_save", "The member \u201C{name}\u201D"},
        {"ask_question", "Your question \u201C{name}\u201D"},
        {"doc_new", "The new document \u201C{name}\u201D"},
        {"doc_save", "The changes to the document \u201C{name}\u201D"},
        {"doc_order", "The new picture order of the document \u201C{name}\u201D"},
        {"doc_files_only", "Its files were sent, but the document itself was not."},
    });
    return rows;
}

const QList<LabelModel> &labelsFR()
{
    // The no-break spaces keep the colon and the quotation marks on the same line as the words
    // they belong to.
    static const QList<LabelModel> rows = labelRows({
        {"done", "{what}\u00A0: effectué."},
        {"partly", "{what}\u00A0: effectué en partie seulement."},
        {"not_done", "{what}\u00A0: non effectué."},
        {"not_sent", "{what}\u00A0: non envoyé, l'écran a été fermé avant l'envoi."},
        {"not_known",
         "{what}\u00A0: on ne sait pas si l'opération a été effectuée. Vérifiez avant de réessayer."},
        {"task_comment", "Le commentaire sur la tâche «\u00A0{name}\u00A0»"},
        {"task_save", "Les modifications de la tâche «\u00A0{name}\u00A0»"},
        {"task_new", "La nouvelle tâche «\u00A0{name}\u00A0»"},
        {"member_save", "Le membre «\u00A0{name}\u00A0»"},
        {"ask_question", "Votre question «\u00A0{name}\u00A0»"},
        {"doc_new", "Le nouveau document «\u00A0{name}\u00A0»"},
        {"doc_save", "Les modifications du document «\u00A0{name}\u00A0»"},
        {"doc_order", "Le nouvel ordre des images du document «\u00A0{name}\u00A0»"},
        {"doc_files_only", "Ses fichiers ont été envoyés, mais pas le document lui-même."},
    });
    return rows;
}

const QList<LabelModel> &labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"done", "{what}: hecho."},
        {"partly", "{what}: hecho solo en parte."},
        {"not_done", "{what}: no se hizo."},
        {"not_sent", "{what}: no enviado, la pantalla se cerró antes del envío."},
        {"not_known", "{what}: no se sabe si se hizo. Compruébalo antes de volver a intentarlo."},
        {"task_comment", "El comentario de la tarea «{name}»"},
        {"task_save", "Los cambios de la tarea «{name}»"},
        {"task_new", "La nueva tarea «{name}»"},
        {"member_save", "El miembro «{name}»"},
        {"ask_question", "Tu pregunta «{name}»"},
        {"doc_new", "El nuevo documento «{name}»"},
        {"doc_save", "Los cambios del documento «{name}»"},
        {"doc_order", "El nuevo orden de las imágenes del documento «{name}»"},
        {"doc_files_only", "Se enviaron sus archivos, pero no el documento en sí."},
    });
    return rows;
}

QString t(const QString &key)
{
    const QList<LabelModel> *table =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    // A key missing from the language's table falls back to English, and one missing there too is
    // returned as it is, so a mistyped key shows up on screen.
    return labelValue(&labelsEN(), key).value_or(key);
}

} // namespace change
