#pragma once

// A vault entry's favourite star as home's passwords tab and the entry's page
// show it, and the change of its flag, from the press to what the member is
// told.
//
// A star whose flag is not known (its change's reply was lost and the vault
// could not be read again) asserts neither flag: it shows the outline dimmed
// with a "?" in it, is named "Favorite state not known", and its description
// and tooltip say what a press asks for (the flag the member last chose).

#include "ui_base/change.h"
#include "models/label_model.h"
#include "services/pwd_vault.h"

#include <QCoroTask>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>

#include <optional>

namespace change {
class Change;
}

class GuestIconButton;

// The label tables (the same keys in the same order) and the lookup in the
// table of the session's language (guestScreenT).
const QList<LabelModel> &pwdStarLabelsEN();
const QList<LabelModel> &pwdStarLabelsFR();
const QList<LabelModel> &pwdStarLabelsES();
QString pwdStarT(const QString &key);

// The icon of a star whose flag is not known.
QIcon pwdStarNotKnownIcon();

// Shows on `star` that the flag is not known; `asks` is the flag a press
// sets (true: it adds the entry to the favourites).
void pwdShowStarNotKnown(GuestIconButton *star, bool asks);

// The name of the change for the member ("Adding “{title}” to favorites"):
// `asked` is the flag asked for, `title` names the entry.
QString pwdStarWhat(bool asked, const QString &title);

// How a star's change ended: the flag it ended with (PwdFavoriteChange), and
// whether its end was told on the screen now showing (its own screen had
// gone, or its session ended): the screen that asked then says nothing.
struct PwdStarEnd {
    PwdFavoriteChange change;
    bool told = false;
    // What became of it, as the change piece decided (a lost reply the
    // vault read again decided is done or not done, no longer not known).
    change::Fate fate = change::Fate::NotSent;
    // Nothing was sent because the vault could not be read: why (the screen
    // that asked shows it, as for any save whose record could not be read).
    QString unread;

    // What the screen that asked tells of the end ("" for nothing): why the
    // vault could not be read, else the change's end as the piece words it,
    // `notDone` for a change the service did not make.
    QString toldText(const QString &notDone) const
    {
        return !unread.isEmpty() ? unread : change::endText(fate, change.message, notDone);
    }
};

// The stars' changes under way on this device. A star's change is a
// change::Change of the entry ("vault:" + key), made at the member's press:
// its session is the press's, it waits its turn behind an earlier change of
// the entry (the editor's save or deletion, the other screen's star) and is
// then built on what the service holds, and its end goes through
// change::settle. What the change does not give is kept here, whichever
// screen asked: an entry's star shows as waiting (and takes no press) from
// the press until its change has ended, and screens hear when one starts and
// when one ends, with the flag it ended with; an entry whose last change
// ended with its flag not known (the reply lost and the vault not read)
// keeps that mark until a change of it ends known or a vault read made after
// it lists the entry.
class PwdFavoriteChanges : public QObject {
    Q_OBJECT
public:
    static PwdFavoriteChanges &instance();

    // What is kept here belongs to the session now current: a change of an
    // ended session is neither under way nor remembered in the next.
    bool isUnderWay(const QString &keyPwd) const { return m_underWay.contains(inSession(keyPwd)); }
    // The flag the member last asked for, when the entry's flag is not
    // known; nothing when it is. A press on such a star asks for it again.
    std::optional<bool> notKnown(const QString &keyPwd) const
    {
        const auto it = m_notKnown.constFind(inSession(keyPwd));
        return it == m_notKnown.cend() ? std::nullopt : std::optional<bool>(*it);
    }
    // A vault read sent after the entry's last change ended listed it: its
    // flag is known again.
    void heardFromService(const QString &keyPwd) { m_notKnown.remove(inSession(keyPwd)); }

    // Runs `change` (made at the press, record "vault:" + the entry's key):
    // sets `entry`'s flag to `favorite` through pwdSaveFavorite on the
    // change's service, once its turn came (the screen says when it waits),
    // on the entry as the service then holds it, read first from the vault
    // (`entry` names it and gives the flag it had when the vault cannot be
    // read or no longer lists it: nothing is sent then), and settles it
    // (the vault read after a lost reply
    // decides it). Nothing when a change of the entry's star is already
    // under way: nothing is sent then. started() is emitted before anything
    // is sent and ended() once the change is over, with the flag it ended
    // with, whether the asking screen is still there or not. A change that
    // fails by an exception ends as not saved (logged without secrets).
    QCoro::Task<std::optional<PwdStarEnd>> change(change::Change &change, PwdModel entry, bool favorite);

    // How the entry's change under way ends; nothing when none is under
    // way.
    QCoro::Task<std::optional<PwdFavoriteChange>> whenEnded(QString keyPwd);

signals:
    void started(const QString &keyPwd);
    void ended(const QString &keyPwd, bool isFavorite);

private:
    PwdFavoriteChanges() = default;
    QCoro::Task<PwdStarEnd> run(change::Change &change, PwdModel entry, bool favorite);

    // An entry's key in the session `epoch` (by default the current one):
    // the containers below are keyed so, and what belongs to ended sessions
    // is dropped as changes end.
    static QString inSession(const QString &keyPwd, std::optional<quint64> epoch = std::nullopt);
    void forgetEndedSessions();

    QSet<QString> m_underWay;
    QHash<QString, PwdFavoriteChange> m_endedWith; // how each entry's last change ended
    QHash<QString, bool> m_notKnown;               // entries whose flag is not known: the flag last asked for
};
