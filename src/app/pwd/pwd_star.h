#pragma once

// A vault entry's favourite star as home's passwords tab and the entry's page
// show it, and the end of its change told where the member is.
//
// A star whose flag is not known (its change's reply was lost and the vault
// could not be read again) asserts neither flag: it shows the outline dimmed
// with a "?" in it, is named "Favorite state not known", and its description
// and tooltip say what a press asks for (the flag the member last chose).

#include "models/label_model.h"
#include "services/pwd_vault.h"

#include <QCoroTask>
#include <QIcon>
#include <QPointer>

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

// The end of a star's change by the rule of a change whose screen may have
// gone (ui_base/left_change.h): when `screen` is gone, the member is told on
// the screen now showing what became of it (done, not done, not sent, not
// known); nothing of a signed-out member's change is told. `title` names the
// entry. Whether it was told there (the screen that asked need say nothing).
QCoro::Task<bool> pwdSettleStar(PwdFavoriteChange end, QPointer<QObject> screen, QString title);
template <typename Screen>
QCoro::Task<bool> pwdSettleStar(PwdFavoriteChange end, const QPointer<Screen> &screen, QString title)
{
    return pwdSettleStar(std::move(end), QPointer<QObject>(screen.data()), std::move(title));
}
