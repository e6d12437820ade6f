#include "app/pwd/pwd_star.h"

#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/left_change.h"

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

QCoro::Task<bool> pwdSettleStar(PwdFavoriteChange end, QPointer<QObject> screen, QString title)
{
    change::Fate fate = change::fateOf(end.sent, end.save == FavoriteSave::Saved);
    QString reason = end.sent.message;
    if (fate == change::Fate::Unknown && end.reread) {
        // The vault read again tells which flag the service holds.
        fate = end.isFavorite == end.asked ? change::Fate::Done : change::Fate::Refused;
        reason.clear();
    }
    const QString what = change::named(
        pwdStarT(end.asked ? QStringLiteral("favorite_add_what") : QStringLiteral("favorite_remove_what")), title);
    const change::Settled settled = co_await change::settle(fate, screen, what, reason, std::nullopt);
    co_return settled.told;
}
