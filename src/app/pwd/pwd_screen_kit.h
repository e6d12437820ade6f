#pragma once

// What the vault's entry viewer and entry editor share: the label rows both
// of their tables hold, the top bar, the spinner while checking, the
// scrolling body, the locked card, the type header, the names of a field
// row's widgets, closing, the reading of the personal key and the key set-up.

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "guest/guest_ui/guest_card.h"
#include "helpers/secret_key.h"
#include "models/label_model.h"
#include "models/pwd_types.h"

class GuestIconButton;
class GuestText;
class Page;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

enum class PwdLanguage { en, fr, es };

// The labels of a field's actions, in this order: "show", "hide", "copy",
// "copied", "copied_secret".
QList<LabelModel> pwdFieldActionLabels(PwdLanguage language);
// The labels of the locked card, in this order: "nokey_title", "nokey_text",
// "setup_key", "wrongkey_title", "wrongkey_text".
QList<LabelModel> pwdLockedLabels(PwdLanguage language);

// The name of a field row's widget: `what` and the field's key, e.g.
// "copy_PASSWORD".
QString pwdRowName(const QString &what, const QString &key);

// The show/hide button of a hidden field's row, named "reveal_<key>": the eye
// while the value is `masked`, the crossed eye once shown; its tooltip is
// `t("show")` or `t("hide")`.
GuestIconButton *pwdRevealButton(const QString &key, bool masked, QString (*t)(const QString &),
                                 std::function<void()> onTap, QWidget *parent = nullptr);

// Lays out `bar` (named "topBar") as a vault screen's top bar: a back button
// that runs `onBack`, then `title` on one line. The screen adds its own
// buttons at the right end of the row returned.
QHBoxLayout *pwdTopBar(QWidget *bar, const QString &title, std::function<void()> onBack);

// The body while the key and the entry are read: a 64-px spinner in the
// middle, named `accessibleName`.
QWidget *pwdCheckingView(QWidget *parent, const QString &accessibleName);

// The scrolling body of a vault screen on the design's background: `content`
// with the layout `column` on it. The screen fills the column, then puts the
// content in with finish().
struct PwdBody {
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;

    explicit PwdBody(QWidget *parent);
    QScrollArea *finish();
};

// The card shown when this machine cannot open the vault: no personal key
// (`noKey`), or a key that does not open the entry. Its texts come from `t`
// ("nokey_title" and "nokey_text", or "wrongkey_title" and "wrongkey_text";
// "setup_key" on the button, which runs `onSetup`).
GuestCard *pwdLockedCard(bool noKey, QString (*t)(const QString &), std::function<void()> onSetup);

// The card at the head of an entry, tinted with its type's colour: the
// type's icon and name. A screen adds its own lines under the name (texts())
// and its own widgets at the right end (row()).
class PwdTypeHeader : public GuestCard {
    Q_OBJECT
public:
    PwdTypeHeader(const PwdType &type, QWidget *parent = nullptr);
    QHBoxLayout *row() const { return m_row; }
    QVBoxLayout *texts() const { return m_texts; }
    GuestText *name() const { return m_name; }

private:
    QHBoxLayout *m_row;
    QVBoxLayout *m_texts;
    GuestText *m_name;
};

// Closes `page` with `result` (without one when empty) if it is the top route.
void pwdClose(Page *page, std::optional<bool> result);

// The personal key as a vault screen reads it: no key and not `unreadable`
// when this machine has none; `unreadable` when the store cannot be read or
// holds a key of the wrong size (logged as "<screen>: the personal key could
// not be read: <reason>").
struct PwdKeyRead {
    std::optional<SecretKey> key;
    bool unreadable = false;
};
QCoro::Task<PwdKeyRead> pwdReadKey(const char *screen);

// Pushes the personal key set-up over `page` and waits until it closes,
// whatever its result. False when `page` has no navigator or is gone by then.
QCoro::Task<bool> pwdKeySetup(Page *page);
