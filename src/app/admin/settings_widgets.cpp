/*
 * Draws and lays out the tiles of the settings page, finds their icons and runs the password
 * dialog of the account deletion. A tile keeps one number between 0 and 1 for how chosen it looks:
 * changeFrom() and the show event hand it to follow(), which animates it to the target or jumps
 * there, and painting only reads it. The static builders return a paint routine together with the
 * accessible name, which setContent() stores. The grid takes one height from its tallest tile and
 * gives all cells that size. In the dialog, the submit key and the confirm button both lead to
 * check(), which closes it only after a successful sign-in.
 */
#include "app/admin/settings_widgets.h"

#include "app/admin/settings_page.h"
#include "guest/guest_ui/guest_button_row.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "services/auth_service.h"
#include "ui_base/accessibility.h"
#include "ui_base/detached_task.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "ui_base/shared_icon.h"
#include "widgets/app_assets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// Stays outside the unnamed namespace: Q_INIT_RESOURCE declares the resource's init function where
// it is used, and inside a namespace that declaration would name a different function.
static void initSettingsIcons()
{
    // The initialiser of a local static runs once, on the first call, so later icon lookups do not
    // register the resources again.
    static const bool done = [] {
        Q_INIT_RESOURCE(settings_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon settingsIcon(const QString &name)
{
    QIcon icon = guestIcon(name);
    if (icon.isNull())
        icon = appIcon(name);
    if (!icon.isNull())
        return icon;
    // The resources must be registered before the path below is looked up; when they are linked in
    // from a static library, nothing else may have done it.
    initSettingsIcons();
    return sharedIcon(QStringLiteral(":/admin/settings/icons/%1.svg").arg(name));
}

namespace {
// Starts check() from plain callbacks, which cannot await the task they begin.
constexpr DetachedStarter passwordChecks{"SettingsPassword"};
constexpr qreal kTileRadius = 14;
// Has to agree with the 10 that SettingsPage::gridColumns reckons between tiles; a larger gap here
// would make tiles narrower than the minimum that rule keeps.
constexpr int kGap = 10;

QPainterPath roundedPath(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QColor argb(quint32 value, double opacity = 1) { return colorWithOpacity(value, opacity); }
} // namespace

// ---- tiles ----

SettingsTile::SettingsTile(const GuestPalette &palette, bool selected, int height, std::function<void()> onTap,
                           QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_selected(selected), m_height(height),
      m_look(selected ? 1.0 : 0.0)
{
    // The look already equals the target here, so a new tile stands still until changeFrom() gives
    // it another starting point.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleChecked(this, selected);
    setMinimumHeight(height);
}

// Puts the tile at another tile's look and lets follow() lead it back. On a tile not shown yet the
// value just waits, and showEvent() starts the change.
void SettingsTile::changeFrom(qreal look)
{
    m_look = std::clamp(look, 0.0, 1.0);
    // follow() leaves a running animation alone, so the old one must stop first or the new
    // starting look would be overwritten by its next step.
    if (m_change)
        m_change->stop();
    update();
    follow();
}

bool SettingsTile::isChanging() const
{
    return m_change && m_change->state() == QAbstractAnimation::Running;
}

void SettingsTile::follow()
{
    // Comparing reals exactly works here because both ways to finish, finishChange() and the
    // animation's end value, use target() itself.
    if (m_look == target()) {
        if (m_change)
            m_change->stop();
        return;
    }
    // Only the remaining distance is paid for, so the pace stays the same: a chosen tile starting
    // at 0.25 has 0.75 left and takes 120 of the 160 ms.
    const int ms = Motion::animationDuration(int(std::lround(changeMs * std::abs(target() - m_look))));
    if (ms <= 0 || (m_window && m_window->isMinimized())) {
        finishChange();
        return;
    }
    // Not shown yet: the change starts when the tile shows (a tile that
    // hides ends its change).
    if (!isVisible())
        return;
    // A further show event during a change must not start it over; the running animation already
    // heads for the target.
    if (isChanging())
        return;
    // Made on the first real change, so tiles that never change carry no animation. The tile owns
    // it as its parent, and later changes use it again.
    if (!m_change) {
        m_change = new QVariantAnimation(this);
        connect(m_change, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_look = value.toReal();
            update();
        });
        // Reduced motion switched on meanwhile: the change ends at once.
        connect(Motion::instance(), &Motion::changed, this, [this] {
            if (isChanging() && Motion::animationDuration(changeMs) <= 0)
                finishChange();
        });
    }
    m_change->setStartValue(m_look);
    m_change->setEndValue(target());
    m_change->setDuration(ms);
    m_change->start();
}

// Stopping an animation leaves its last value in place, so the look is then set to the target by
// hand.
void SettingsTile::finishChange()
{
    if (m_change)
        m_change->stop();
    m_look = target();
    update();
}

void SettingsTile::showEvent(QShowEvent *e)
{
    GuestTappable::showEvent(e);
    // The tile may have been moved to another window since it was last shown. The filter moves
    // along, so that only the present window's minimising is watched; a tile that is its own
    // window gets no filter.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    follow();
}

// Without this a tile hidden halfway would keep its mixed look and resume the change when it is
// shown again.
void SettingsTile::hideEvent(QHideEvent *e)
{
    GuestTappable::hideEvent(e);
    if (m_look != target())
        finishChange();
}

// Ends the change when the window is minimised. The event is only observed: the result comes from
// the base class, so the window still gets it.
bool SettingsTile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized()
        && m_look != target())
        finishChange();
    return GuestTappable::eventFilter(watched, event);
}

void SettingsTile::setContent(Content content, const QString &accessibleName)
{
    m_content = std::move(content);
    setAccessibleName(accessibleName);
    // The tooltip carries the full name, which helps where the painted label is cut with an
    // ellipsis.
    setToolTip(accessibleName);
    update();
}

// Matches the outline drawn in paintEvent(). The inset of 1 leaves room for the outer half of the
// border, at most 0.8.
QPainterPath SettingsTile::shape() const
{
    return roundedPath(QRectF(rect()).adjusted(1, 1, -1, -1), kTileRadius);
}

void SettingsTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath outline = roundedPath(box, kTileRadius);
    // Between the two looks: the fills laid over each other by their share,
    // the border's colour and width in between, the check mark fading in.
    const qreal t = m_look;
    // At a look of 0.25 the surface is laid on at 0.75 and the accent, itself 12 %, at 0.25, which
    // makes 3 % of accent.
    if (t < 1) {
        p.setOpacity(1 - t);
        p.fillPath(outline, m_palette.surface);
    }
    if (t > 0) {
        p.setOpacity(t);
        p.fillPath(outline, guestcolor::withOpacity(m_palette.accent, 0.12));
    }
    // The border is already mixed by colour, so it is drawn opaque; a leftover opacity would fade
    // it, and the content after it, a second time.
    p.setOpacity(1);
    const QColor border = t <= 0   ? m_palette.line
                          : t >= 1 ? m_palette.accent
                                   : guestcolor::mix(m_palette.line, m_palette.accent, t);
    p.setPen(QPen(border, 1 + 0.6 * t));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    // The order matters: the ink lies under the content, while the check mark and the focus mark
    // come after it and stay visible.
    paintInk(p, m_palette.text);
    if (m_content)
        m_content(p, box.adjusted(12, 8, -12, -8), m_palette);
    if (t > 0) {
        // The circle is 18 wide and starts 22 from the right edge, so 4 stay free at the right as
        // at the top; the 12-wide icon sits 3 inside it.
        const QRectF dot(box.right() - 22, box.top() + 4, 18, 18);
        p.setOpacity(t);
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.accent);
        p.drawEllipse(dot);
        guestDrawIcon(p, guestIcon(QStringLiteral("check")), dot.topLeft() + QPointF(3, 3), 12, m_palette.onButton);
        p.setOpacity(1);
    }
    paintFocus(p);
}

// The flag and the label are captured by value, since the routine is stored in the tile and runs
// long after the arguments are gone.
std::pair<SettingsTile::Content, QString> SettingsTile::flagAndLabel(const QIcon &flag, const QString &label)
{
    return {[flag, label](QPainter &p, const QRectF &r, const GuestPalette &palette) {
                const QRectF f(r.left(), r.center().y() - 11, 30, 22);
                p.save();
                p.setClipPath(roundedPath(f, 4));
                flag.paint(&p, f.toAlignedRect());
                p.restore();
                const QFont font = guestFont(14, 600);
                p.setFont(font);
                p.setPen(palette.text);
                // The last 14 keep the text clear of the check mark: the content ends 12 inside
                // the box, so the text ends 26 inside it, 4 before the circle. A content 200 wide
                // leaves 200 - 30 - 10 - 14 = 146 for the label.
                const QRectF text(f.right() + 10, r.top(), r.right() - f.right() - 10 - 14, r.height());
                p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetricsF(font).elidedText(label, Qt::ElideRight, text.width()));
            },
            label};
}

std::pair<SettingsTile::Content, QString> SettingsTile::titleAndLine(const QString &title, const QString &line)
{
    return {[title, line](QPainter &p, const QRectF &r, const GuestPalette &palette) {
                // The title sits on the bottom of the upper half and the line hangs from the top
                // of the lower one, so the pair stays together around the middle at any tile
                // height.
                const qreal half = r.height() / 2;
                p.setFont(guestFont(15, 700));
                p.setPen(palette.text);
                p.drawText(QRectF(r.left(), r.top(), r.width(), half), Qt::AlignLeft | Qt::AlignBottom, title);
                p.setFont(guestFont(13, 400));
                p.setPen(palette.textMuted);
                p.drawText(QRectF(r.left(), r.top() + half + 2, r.width(), half - 2), Qt::AlignLeft | Qt::AlignTop, line);
            },
            title + QLatin1Char(' ') + line};
}

std::pair<SettingsTile::Content, QString> SettingsTile::designPreview(const DesignModel &design, const QString &label)
{
    return {[design, label](QPainter &p, const QRectF &r, const GuestPalette &palette) {
                // The preview's height is fixed and the label gets the rest: after the insets of
                // 18 and the gap of 4, a tile 110 high leaves 24 for it.
                const QRectF preview(r.left(), r.top(), r.width(), 64);
                p.setPen(QPen(argb(design.textColor, 0.15), 1));
                p.setBrush(argb(design.previewColor));
                p.drawPath(roundedPath(preview.adjusted(0.5, 0.5, -0.5, -0.5), 10));
                p.setPen(Qt::NoPen);
                p.setBrush(argb(design.textColor, 0.85));
                p.drawRoundedRect(QRectF(preview.left() + 10, preview.top() + 12, preview.width() * 0.55, 6), 3, 3);
                p.setBrush(argb(design.textColor, 0.40));
                p.drawRoundedRect(QRectF(preview.left() + 10, preview.top() + 24, preview.width() * 0.35, 6), 3, 3);
                p.setBrush(argb(design.buttonColor));
                p.drawRoundedRect(QRectF(preview.left() + 10, preview.bottom() - 20, 34, 12), 6, 6);
                p.setBrush(argb(design.accentColor));
                p.drawEllipse(QRectF(preview.left() + 52, preview.bottom() - 20, 12, 12));
                p.setFont(guestFont(13, 600));
                p.setPen(palette.text);
                p.drawText(QRectF(r.left(), preview.bottom() + 4, r.width(), r.bottom() - preview.bottom() - 4),
                           Qt::AlignCenter, label);
            },
            label};
}

// Used for both painting and measuring; two different fonts would make heightForWidth() reserve
// the wrong room.
QFont SettingsTile::labelFont(bool strong)
{
    return guestFont(13.5, strong ? 700 : 500);
}

void SettingsTile::setCentredLabel(const QString &label, bool strong)
{
    // A label that is not empty is what switches hasHeightForWidth() on.
    m_wrapped = label;
    m_strong = strong;
    setContent([label, strong](QPainter &p, const QRectF &r, const GuestPalette &palette) {
        p.setFont(labelFont(strong));
        p.setPen(palette.text);
        // The tile's own padding, a little less above and below.
        const QRectF box = r.adjusted(0, labelPadV - 8, 0, 8 - labelPadV);
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, label);
    }, label);
    // The needed height may have changed with the text, so the layout has to ask again.
    updateGeometry();
}

// Must mirror the insets of the painting. At a width of 200 the text has 200 - 2 - 24 = 174; if it
// needs 40 in height, the tile asks for 40 + 2 + 12 = 54, or its set height if that is larger.
int SettingsTile::heightForWidth(int width) const
{
    if (m_wrapped.isEmpty())
        return m_height;
    const int room = std::max(1, width - 2 - 2 * labelPadH);
    const QRect needed =
        QFontMetrics(labelFont(m_strong)).boundingRect(QRect(0, 0, room, 100000), Qt::AlignCenter | Qt::TextWordWrap, m_wrapped);
    return std::max(m_height, needed.height() + 2 + 2 * labelPadV);
}

// ---- grid ----

SettingsGrid::SettingsGrid(int minTile, int columns, QWidget *parent)
    : GuestItemBox(QSizePolicy::Preferred, parent), m_minTile(minTile), m_columns(columns)
{
}

int SettingsGrid::columns() const { return SettingsPage::gridColumns(width(), m_minTile, m_columns); }

// One height serves the whole grid, so a single long label makes all rows taller. Cutting the
// width's fraction off measures the text at no more than the computed width.
int SettingsGrid::rowHeight(qreal tileWidth) const
{
    int h = 0;
    for (QWidget *tile : m_items)
        h = std::max(h, tile->hasHeightForWidth() ? tile->heightForWidth(int(tileWidth)) : tile->sizeHint().height());
    return h;
}

int SettingsGrid::heightForWidth(int width) const
{
    const int n = SettingsPage::gridColumns(width, m_minTile, m_columns);
    // Rounds up: 5 tiles in 2 columns give (5 + 1) / 2 = 3 rows, and an empty grid gives 0 rows
    // and so no height. The column count must be at least 1.
    const int rows = (int(m_items.size()) + n - 1) / n;
    const qreal w = (width - kGap * (n - 1.0)) / n;
    return rows <= 0 ? 0 : rows * rowHeight(w) + (rows - 1) * kGap;
}

// At the width of one minimum tile a second column does not fit, so this is the height of the
// tiles stacked in one column.
QSize SettingsGrid::sizeHint() const { return QSize(m_minTile, heightForWidth(m_minTile)); }

QSize SettingsGrid::minimumSizeHint() const { return QSize(std::min(m_minTile, 100), rowHeight(m_minTile)); }

void SettingsGrid::place()
{
    const int n = columns();
    const qreal w = (width() - kGap * (n - 1.0)) / n;
    const int h = rowHeight(w);
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / n;
        const int col = i % n;
        // Both edges are rounded from the exact position, so errors do not add up. At a width of
        // 220 with 3 columns the tiles span 0-67, 77-143 and 153-220; three tiles rounded to 67
        // would need 221.
        const int x = qRound(col * (w + kGap));
        const int right = qRound(col * (w + kGap) + w);
        m_items[i]->setGeometry(x, row * (h + kGap), right - x, h);
    }
}

// ---- password dialog ----

DeletePasswordDialog::DeletePasswordDialog(const GuestPalette &palette, QString email, QWidget *parent)
    : QWidget(parent), m_email(std::move(email))
{
    setObjectName(QStringLiteral("deletePasswordDialog"));
    const auto t = [](const char *key) { return SettingsPage::translate(QString::fromLatin1(key)); };
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 22);
    col->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GuestTintedIcon(guestIcon(QStringLiteral("lock")), 22, palette.error));
    QLabel *title = guestTextLabel(t("important_message_title"), guestFont(18, 800), palette.text);
    // Plain text keeps the label from reading a translation as markup.
    title->setTextFormat(Qt::PlainText);
    head->addWidget(title, 1);
    col->addLayout(head);
    QLabel *message = guestTextLabel(t("important_message"), guestFont(14, 400), palette.textMuted);
    message->setTextFormat(Qt::PlainText);
    col->addWidget(message);
    col->addWidget(new GuestNotice(palette, settingsIcon(QStringLiteral("archive")), t("export_first")));

    GuestPasswordFieldOptions options;
    options.autofillHints = {QStringLiteral("password")};
    options.textInputAction = GuestInputAction::done;
    // The callbacks hold a guarded pointer, because one of them may still be called when the
    // dialog is gone.
    QPointer<DeletePasswordDialog> self(this);
    options.onSubmitted = [self](const QString &) {
        if (self)
            passwordChecks(self->check(), "password check");
    };
    m_password = new GuestPasswordField(
        palette, t("password"),
        [self](const QString &) {
            // Typing takes back the error of the last attempt.
            if (self)
                self->m_password->setErrorText(std::nullopt);
        },
        options);
    m_password->setObjectName(QStringLiteral("password"));
    col->addWidget(m_password);
    // The dialog opens with the keys going to the password.
    setFocusProxy(m_password);

    auto *buttons = new GuestButtonRow(12);
    m_cancel = new GuestSecondaryButton(palette, QIcon(), t("cancel"), [self] {
        // Refused during a check as well as through the disabled button, so the dialog does not
        // close under a pending sign-in. The pop carries no result, unlike the one in check().
        if (self && !self->m_checking)
            if (Navigator *nav = Navigator::of(self))
                nav->pop();
    });
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAccessibleName(t("cancel"));
    m_confirm = new GuestPrimaryButton(palette, t("delete_account_short"), [self] {
        if (self)
            passwordChecks(self->check(), "password check");
    });
    m_confirm->setObjectName(QStringLiteral("confirmDelete"));
    m_confirm->setAccessibleName(t("delete_account_short"));
    m_confirm->setColor(palette.error);
    m_confirm->setTextColor(QColor(Qt::white));
    buttons->addButton(m_cancel, 1);
    buttons->addButton(m_confirm, 0);
    col->addLayout(buttons);
}

// Ends in one of three ways: the error under the field, the dialog closed with true, or silently
// when it was destroyed meanwhile.
QCoro::Task<void> DeletePasswordDialog::check()
{
    // The submit key can come again while the sign-in runs; this keeps a second request from
    // starting.
    if (m_checking)
        co_return;
    const auto wrong = SettingsPage::translate(QStringLiteral("wrong_password"));
    // Taken as typed: a blank may belong to the password.
    const QString password = m_password->text();
    if (password.isEmpty()) {
        m_password->setErrorText(wrong);
        emit checkFinished();
        co_return;
    }
    QPointer<DeletePasswordDialog> self(this);
    m_password->setErrorText(std::nullopt);
    m_checking = true;
    m_confirm->setBusy(true);
    m_cancel->setEnabled(false);
    // The dialog can be destroyed during this wait, so no member may be touched before the guarded
    // pointer has been tested.
    const ApiAuthModel answer = co_await AuthService(this).signInEmailPwd(m_email, password);
    if (!self)
        co_return;
    // Both conditions must hold; an answer without an error but with no token is treated as a
    // wrong password too.
    const bool confirmed = !answer.error && !answer.token.isEmpty();
    m_checking = false;
    m_confirm->setBusy(false);
    m_cancel->setEnabled(true);
    if (confirmed) {
        // Emitted before the pop, since the dialog may not outlive it; for the same reason nothing
        // of the dialog is used afterwards.
        emit checkFinished();
        if (Navigator *nav = Navigator::of(this))
            nav->pop(true);
        co_return;
    }
    // The dialog stays open with its buttons released, so the member can try again.
    m_password->setErrorText(wrong);
    emit checkFinished();
}
