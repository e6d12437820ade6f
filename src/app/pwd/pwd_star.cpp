#include "app/pwd/pwd_star.h"

#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "services/signal_wait.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"

#include <QPainter>
#include <QPixmap>

const QList<LabelModel> &pwdStarLabelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"favorite_unknown", "Favorite state not known"},
        {"favorite_unknown_add", "Press to add it to favorites."},
        {"favorite_unknown_remove", "Press to remove it from favorites."},
        {"favorite_add_what", "Adding \u201C{name}\u201D to favorites"},
        {"favorite_remove_what", "Removing \u201C{name}\u201D from favorites"},
    });
    return rows;
}

const QList<LabelModel> &pwdStarLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"favorite_unknown", "État du favori inconnu"},
        {"favorite_unknown_add", "Appuyez pour l'ajouter aux favoris."},
        {"favorite_unknown_remove", "Appuyez pour le retirer des favoris."},
        {"favorite_add_what", "L'ajout de «\u00A0{name}\u00A0» aux favoris"},
        {"favorite_remove_what", "Le retrait de «\u00A0{name}\u00A0» des favoris"},
    });
    return rows;
}

const QList<LabelModel> &pwdStarLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"favorite_unknown", "Estado de favorito desconocido"},
        {"favorite_unknown_add", "Pulsa para añadirlo a favoritos."},
        {"favorite_unknown_remove", "Pulsa para quitarlo de favoritos."},
        {"favorite_add_what", "Añadir «{name}» a favoritos"},
        {"favorite_remove_what", "Quitar «{name}» de favoritos"},
    });
    return rows;
}

QString pwdStarT(const QString &key)
{
    return guestScreenT(key, pwdStarLabelsEN(), pwdStarLabelsFR(), pwdStarLabelsES());
}

QIcon pwdStarNotKnownIcon()
{
    // The outline star, smaller, with a bold "?" over its lower right, drawn
    // once in black (the button tints it).
    static const QIcon icon = [] {
        constexpr int side = 96;
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        pwdIcon(QStringLiteral("star")).paint(&p, QRect(0, 0, 78, 78));
        // The "?" stands clear of the outline: what is under it goes first.
        const QRect mark(44, 36, 52, 60);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(mark.adjusted(6, 4, -6, -2), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(guestFont(60, 900));
        p.setPen(Qt::black);
        p.drawText(mark, Qt::AlignCenter, QStringLiteral("?"));
        p.end();
        return QIcon(pm);
    }();
    return icon;
}

void pwdShowStarNotKnown(GuestIconButton *star, bool asks)
{
    if (!star)
        return;
    const QString name = pwdStarT(QStringLiteral("favorite_unknown"));
    const QString press = pwdStarT(asks ? QStringLiteral("favorite_unknown_add") : QStringLiteral("favorite_unknown_remove"));
    // Neither the muted outline of "no" nor the amber fill of "yes".
    QColor dimmed = QColor(0xF5, 0x9E, 0x0B);
    dimmed.setAlphaF(0.6);
    star->setButtonIcon(pwdStarNotKnownIcon());
    star->setIconColor(dimmed);
    star->setTooltipText(name + QStringLiteral(". ") + press);
    star->setAccessibleName(name);
    star->setAccessibleDescription(press);
}

QString pwdStarWhat(bool asked, const QString &title)
{
    return change::named(
        pwdStarT(asked ? QStringLiteral("favorite_add_what") : QStringLiteral("favorite_remove_what")), title);
}

PwdFavoriteChanges &PwdFavoriteChanges::instance()
{
    static PwdFavoriteChanges *const changes = new PwdFavoriteChanges;
    return *changes;
}

QString PwdFavoriteChanges::inSession(const QString &keyPwd, std::optional<quint64> epoch)
{
    return QString::number(epoch.value_or(api::sessionEpoch())) + QLatin1Char('/') + keyPwd;
}

void PwdFavoriteChanges::forgetEndedSessions()
{
    const QString prefix = inSession(QString());
    for (auto it = m_endedWith.begin(); it != m_endedWith.end();)
        it = it.key().startsWith(prefix) ? std::next(it) : m_endedWith.erase(it);
    for (auto it = m_notKnown.begin(); it != m_notKnown.end();)
        it = it.key().startsWith(prefix) ? std::next(it) : m_notKnown.erase(it);
}

QCoro::Task<std::optional<PwdStarEnd>> PwdFavoriteChanges::change(change::Change &change, PwdModel entry,
                                                                  bool favorite)
{
    forgetEndedSessions();
    const QString keyPwd = entry.keyPwd;
    const QString key = inSession(keyPwd, change.session().epoch());
    if (m_underWay.contains(key))
        co_return std::nullopt;
    m_underWay.insert(key);
    emit started(keyPwd);
    PwdStarEnd out;
    out.change.isFavorite = entry.isFavorite;
    out.change.asked = favorite;
    try {
        out = co_await run(change, std::move(entry), favorite);
    } catch (const std::exception &e) {
        qWarning("Vault: the favourite could not be changed: %s", e.what());
    }
    m_underWay.remove(key);
    // The end of a change of an ended session means nothing to the next.
    if (!change.current())
        co_return out;
    m_endedWith.insert(key, out.change);
    // A change that did not reach the service leaves the flag as known (or
    // not) as it was.
    if (!out.change.known())
        m_notKnown.insert(key, out.change.asked);
    else if (out.change.save != FavoriteSave::NotSaved)
        m_notKnown.remove(key);
    emit ended(keyPwd, out.change.isFavorite);
    co_return out;
}

QCoro::Task<PwdStarEnd> PwdFavoriteChanges::run(change::Change &change, PwdModel entry, bool favorite)
{
    PwdStarEnd out;
    out.change.isFavorite = entry.isFavorite;
    out.change.asked = favorite;
    const bool waited = change.waiting();
    if (waited)
        displaySuccessMessage(change::t(QStringLiteral("waiting")));
    if (!co_await change.turn()) {
        // Its screen went, or its session ended, while it waited: nothing
        // was sent.
        const change::Settled end = co_await change::settle(change, change::Fate::NotSent, {}, std::nullopt);
        out.told = end.told;
        out.fate = end.fate;
        co_return out;
    }
    // The whole entry goes with its flag, so the flag is set on the entry as
    // the service holds it now, read first: the screen's copy may be behind
    // it (another member's change of a shared entry, an earlier change whose
    // answer did not bring the entry), and sending it would write that
    // change away. Read as every whole-record save reads its record: when
    // the vault cannot be read, or no longer lists the entry, nothing is
    // sent and the change piece ends the change (not sent; not done, told
    // by name, the entry dropped from the lists).
    const QString keyPwd = entry.keyPwd;
    const change::Held<PwdModel> onService = co_await change::heldRecord(change, change::pwdReader(keyPwd));
    if (!onService.record) {
        out.told = onService.told;
        out.fate = onService.read ? change::Fate::Refused : change::Fate::NotSent;
        if (!onService.read)
            out.unread = onService.message;
        co_return out;
    }
    if (change.stopped()) {
        // Its screen went during the read: nothing was sent.
        const change::Settled end = co_await change::settle(change, change::Fate::NotSent, {}, std::nullopt);
        out.told = end.told;
        out.fate = end.fate;
        co_return out;
    }
    entry = onService.record->deepCopy();
    out.change.isFavorite = entry.isFavorite;
    heardFromService(keyPwd);
    out.change = co_await pwdSaveFavorite(std::move(entry), favorite, change.app(), change.session());
    const change::Fate fate = change.note(out.change.sent, out.change.save == FavoriteSave::Saved);
    // A lost reply is decided by the vault read again: the flag the service
    // holds says whether it was done.
    const std::optional<bool> held =
        out.change.reread ? std::optional<bool>(out.change.isFavorite == favorite) : std::nullopt;
    const change::Settled end =
        co_await change::settle(change, fate, out.change.sent.message, std::nullopt,
                                [held]() -> QCoro::Task<std::optional<bool>> { co_return held; });
    out.told = end.told;
    out.fate = end.fate;
    co_return out;
}

QCoro::Task<std::optional<PwdFavoriteChange>> PwdFavoriteChanges::whenEnded(QString keyPwd)
{
    const QString key = inSession(keyPwd);
    if (!m_underWay.contains(key))
        co_return std::nullopt;
    // The wait resumes from the event loop: the end of another entry's
    // change, or this one's already over by then (its end kept).
    while (co_await nextEmission(this, &PwdFavoriteChanges::ended)) {
        if (!m_underWay.contains(key))
            co_return m_endedWith.value(key);
    }
    co_return std::nullopt;
}
