/*
 * Lays out the guest page as a replaceable tree of widgets under one root, wide or compact, around
 * a form and a compact hero that outlive it. build() takes those two out of the old root,
 * schedules that root for deletion, clears the pointers into it and fills a new root for the
 * current width. A resize builds again only when nothing is built yet or the width crosses the
 * threshold; otherwise it moves the existing parts. A palette change builds again at any width.
 * The wide hero comes from a callback that a slot widget runs when its size changes.
 */
#include "guest/guest_ui/guest_shell.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "constants.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_text.h"

using guestcolor::withOpacity;

namespace {
// The design's logo at a given height.
class LogoView : public QWidget
{
public:
    LogoView(const QIcon &icon, int side, QWidget *parent) : QWidget(parent), m_icon(icon)
    {
        setFixedSize(side, side);
        // The logo is only painted, so this name is what assistive tools can read of it.
        setAccessibleName(constants::appName);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal dpr = devicePixelRatioF();
        // Asking with the device pixel ratio keeps the logo sharp on scaled screens; the result is
        // then fitted to the widget's logical rect.
        const QPixmap pm = m_icon.pixmap(size(), dpr);
        p.drawPixmap(QRectF(rect()), pm, QRectF(pm.rect()));
    }

private:
    QIcon m_icon;
};

// A column that centres its one widget and keeps it within a width.
QWidget *limitedColumn(QWidget *child, qreal maxWidth, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *box = new QWidget(holder);
    // The limit sits on the box around the child, so the child's own size settings stay untouched.
    box->setMaximumWidth(int(maxWidth));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    if (child) {
        child->setParent(box);
        col->addWidget(child);
        // build() hid the child explicitly, and that state survives a change of parent, so it has
        // to be shown again here.
        child->show();
    }
    row->addStretch(0);
    // The box takes the width first, up to its maximum; the two zero-stretch spacers share what is
    // left. With a limit of 420 in a width of 700, 140 stay free on either side.
    row->addWidget(box, 1);
    row->addStretch(0);
    return holder;
}

// Makes a frameless, see-through area that scrolls vertically only. The caller supplies the
// content and must switch off its background after setWidget.
QScrollArea *plainScrollArea(const GuestPalette &palette, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // A thin bar in the line colour, over nothing.
    const QColor handle = palette.line;
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px;"
                       " margin: 0 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.name(QColor::HexArgb)));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and grows to at least its height, which gives the
    // stretches inside it room to work with.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    // The viewport is a widget of its own with its own background; were it filled, the compact
    // backdrop would not show through.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The compact scroll content: transparent above the sheet, where the sheet's
// shadow falls on the backdrop.
class CompactContent : public QWidget
{
public:
    using QWidget::QWidget;
    // Set by buildCompact once the sheet exists; until then, and after the sheet is deleted,
    // nothing is painted.
    QPointer<QWidget> sheet;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!sheet)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painted here because a widget's painting is clipped to its own rect, and the shadow lies
        // outside the sheet, shifted 6 px upwards.
        guestPaintBoxShadow(p, QRectF(sheet->geometry()), 30, QColor(0, 0, 0, 56), 24, 0, QPointF(0, -6));
    }
};

// The compact sheet: the page background with rounded top corners.
class Sheet : public QWidget
{
public:
    Sheet(const QColor &background, QWidget *parent) : QWidget(parent), m_background(background) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        // Under the default odd-even rule the overlap of the two shapes would become a hole. The
        // plain rectangle from y = 30 down squares off the lower corners, leaving only the top
        // ones round.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(r, 30, 30);
        path.addRect(r.adjusted(0, 30, 0, 0));
        p.fillPath(path.simplified(), m_background);
    }

private:
    QColor m_background;
};
} // namespace

// The wide hero's content area: builds the hero for its own size.
class GuestHeroSlot : public QWidget
{
public:
    GuestHeroSlot(GuestShell *shell, QWidget *parent) : QWidget(parent), m_shell(shell)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Null until the first resize, and when the builder is absent, fails or returns null.
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        // Content deleted elsewhere also leads here, since the QPointer is then null. For the same
        // reason a builder that returned null is asked again at the next resize.
        if (size() != m_builtFor || !m_content) {
            m_builtFor = size();
            if (m_content)
                m_content->deleteLater();
            m_content = nullptr;
            if (m_shell->m_options.heroBuilder) {
                QWidget *hero = nullptr;
                // An exception from the builder ends in guestInvoke and leaves `hero` null, so the
                // slot stays empty and nothing is thrown through Qt's event handling.
                guestInvoke([&] { hero = m_shell->m_options.heroBuilder(size()); });
                m_content = hero;
            }
            if (m_content) {
                m_content->setParent(this);
                m_content->show();
            }
        }
        // No layout manages the hero, so its geometry is set by hand.
        if (m_content)
            m_content->setGeometry(rect());
    }

private:
    // Not owned: the slot lives inside the shell's widget tree and reads its options there.
    GuestShell *m_shell;
    QPointer<QWidget> m_content;
    // Starts as the invalid size (-1, -1), which differs from the size of any laid-out slot.
    QSize m_builtFor;
};

// Takes over the two lasting widgets and keeps them hidden. The frame itself waits for the first
// resizeEvent, when the width is known. m_compactHero is initialised from m_options, so it must
// stay declared after it.
GuestShell::GuestShell(const GuestPalette &palette, GuestAmbientAnimation *animation, QWidget *child,
                       GuestShellOptions options, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_animation(animation), m_options(std::move(options)), m_child(child),
      m_compactHero(m_options.compactHero)
{
    if (m_child) {
        m_child->setParent(this);
        m_child->hide();
    }
    if (m_compactHero) {
        m_compactHero->setParent(this);
        m_compactHero->hide();
    }
    setMinimumSize(320, 400);
}

GuestShell::~GuestShell() = default;

QString GuestShell::heroCopyright()
{
    return QStringLiteral("© ") + constants::appName + QStringLiteral(" · France");
}

// Looked up at each build, so a new language takes effect with the next frame. A label that is set
// wins, even when it is empty.
QString GuestShell::backText() const
{
    return m_options.backLabel.value_or(guestT(QStringLiteral("back")));
}

QWidget *GuestShell::heroContent() const
{
    // The cast holds because buildWide stores nothing but a GuestHeroSlot in m_heroSlot.
    if (m_wide)
        return m_heroSlot ? static_cast<GuestHeroSlot *>(m_heroSlot.data())->content() : nullptr;
    return m_compactHero;
}

void GuestShell::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    // The frame's widgets receive the palette when they are constructed, so new colours reach them
    // only through new widgets.
    build();
    update();
}

void GuestShell::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Going from 939 to 940 builds the wide frame, while 1000 to 1200 only stretches it. m_built
    // covers a first size below 940, where m_wide is already false and no change would be seen.
    if (!m_built || (width() >= wideFrom) != m_wide) {
        build();
        return;
    }
    if (m_root)
        m_root->setGeometry(rect());
    placeCompactBackdrop();
}

void GuestShell::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_palette.background);
}

void GuestShell::build()
{
    // The form and the compact hero outlive the frame around them.
    if (m_child) {
        m_child->hide();
        // Moving it to the shell takes it out of the old root, which would otherwise delete it
        // with its other children.
        m_child->setParent(this);
    }
    if (m_compactHero) {
        m_compactHero->hide();
        m_compactHero->setParent(this);
    }
    if (m_root) {
        // Hidden at once, because the root lives on until the event loop deletes it and would show
        // beside the new frame.
        m_root->hide();
        // Later: the call may come from a control inside the old frame.
        m_root->deleteLater();
    }
    // The old widgets still exist at this point, so the QPointers have not cleared themselves.
    // Resetting them keeps the accessors from returning parts of the old frame, and leaves null
    // what the new layout lacks, such as the sheet when it is wide.
    m_top = nullptr;
    m_footer = nullptr;
    m_backdrop = nullptr;
    m_back = nullptr;
    m_logo = nullptr;
    m_heroSlot = nullptr;
    m_scroll = nullptr;
    m_sheet = nullptr;

    // Decided before the parts are built, since placeCompactBackdrop and heroContent go by it.
    m_wide = width() >= wideFrom;
    m_built = true;
    auto *root = new QWidget(this);
    m_root = root;
    root->setGeometry(rect());
    if (m_wide)
        buildWide(root);
    else
        buildCompact(root);
    // A child added to a parent that is already visible stays hidden until it is shown.
    root->show();
    placeCompactBackdrop();
}

// Builds the logo and name for either layout and records the logo in m_logo. The compact row also
// carries the back button and the top controls, which the wide layout places in its form panel.
QWidget *GuestShell::brandRow(bool compact, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    const bool hasBack = compact && bool(m_options.onBack);
    if (hasBack) {
        // The button's lambda keeps its own copy of the action and so needs no access to the
        // shell.
        auto onBack = m_options.onBack;
        auto *back = new GuestIconButton(m_palette, guestIcon(QStringLiteral("arrow_back")), 22, Qt::white, 40,
                                         backText(), [onBack] { guestInvoke(onBack); }, row);
        m_back = back;
        lay->addWidget(back);
        lay->addSpacing(2);
    }
    // 40 in the wide layout, 36 in the compact one, and 30 when a back button shares the compact
    // row.
    const int logoSide = compact ? (hasBack ? 30 : 36) : 40;
    auto *logo = new LogoView(guestLogo(guestDesign()), logoSide, row);
    m_logo = logo;
    lay->addWidget(logo);
    lay->addSpacing(compact ? 10 : 12);
    auto *name = new GuestText(constants::appName, guestFont(compact ? 18 : 20, 700, -0.2), Qt::white, 0, row);
    // A fixed width policy keeps the name at its hint, so the stretch after it takes the spare
    // width.
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    lay->addWidget(name, 0, Qt::AlignVCenter);
    lay->addStretch(1);
    if (compact) {
        auto *top = new GuestTopControls(m_palette, true, m_options.showContact, m_options.onChanged, row);
        m_top = top;
        lay->addWidget(top, 0, Qt::AlignVCenter);
    }
    return row;
}

void GuestShell::buildWide(QWidget *root)
{
    auto *row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Hero panel.
    auto *heroPanel = new QWidget(root);
    auto *heroLay = new QVBoxLayout(heroPanel);
    heroLay->setContentsMargins(14, 14, 14, 14);
    auto *backdrop = new GuestBackdrop(m_animation, m_palette, heroPanel);
    backdrop->setCornerRadius(28);
    m_backdrop = backdrop;
    heroLay->addWidget(backdrop);
    auto *heroCol = new QVBoxLayout(backdrop);
    heroCol->setContentsMargins(40, 34, 40, 28);
    heroCol->setSpacing(0);
    heroCol->addWidget(brandRow(false, backdrop));
    heroCol->addSpacing(16);
    auto *slot = new GuestHeroSlot(this, backdrop);
    m_heroSlot = slot;
    // The only stretch in the column: the slot gets the height the other rows leave, and the
    // resulting resize makes it build the hero.
    heroCol->addWidget(slot, 1);
    heroCol->addSpacing(16);
    auto *copyright = new GuestText(heroCopyright(), guestFont(12, 500), withOpacity(Qt::white, 0.6), 0, backdrop);
    heroCol->addWidget(copyright);

    // Form panel.
    auto *formPanel = new QWidget(root);
    auto *formLay = new QVBoxLayout(formPanel);
    formLay->setContentsMargins(28, m_options.tight ? 6 : 18, 24, m_options.tight ? 6 : 18);
    formLay->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    if (m_options.onBack) {
        auto onBack = m_options.onBack;
        auto *back = new GuestBackLink(m_palette, backText(), [onBack] { guestInvoke(onBack); }, formPanel);
        m_back = back;
        top->addWidget(back, 0, Qt::AlignVCenter);
    }
    top->addStretch(1);
    auto *controls = new GuestTopControls(m_palette, false, m_options.showContact, m_options.onChanged, formPanel);
    m_top = controls;
    top->addWidget(controls, 0, Qt::AlignVCenter);
    formLay->addLayout(top);

    auto *scroll = plainScrollArea(m_palette, formPanel);
    m_scroll = scroll;
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(8, m_options.tight ? 4 : 24, 8, m_options.tight ? 4 : 24);
    // Equal stretches above and below centre a short form vertically; a form taller than the
    // viewport uses them up and scrolls.
    contentCol->addStretch(1);
    contentCol->addWidget(limitedColumn(m_child, m_options.maxFormWidth, content));
    contentCol->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    formLay->addWidget(scroll, 1);
    if (m_options.showFooter) {
        auto *footer = new GuestFooter(m_palette, formPanel);
        m_footer = footer;
        formLay->addWidget(footer);
    }

    // Stretches of 11 and 12 split a 940-px window into about 450 and 490, as long as no minimum
    // width demands more.
    row->addWidget(heroPanel, 11);
    row->addWidget(formPanel, 12);
}

// The root gets no layout, because the backdrop and the scroll area overlap; placeCompactBackdrop
// positions both.
void GuestShell::buildCompact(QWidget *root)
{
    // The backdrop does not scroll; it reaches 48 under the sheet's rounded top.
    auto *backdrop = new GuestBackdrop(m_animation, m_palette, root);
    m_backdrop = backdrop;

    auto *scroll = plainScrollArea(m_palette, root);
    m_scroll = scroll;
    auto *content = new CompactContent;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *band = new QWidget(content);
    band->setFixedHeight(qRound(m_options.compactHeroHeight));
    auto *bandCol = new QVBoxLayout(band);
    bandCol->setContentsMargins(16, 12, 16, 12);
    bandCol->setSpacing(8);
    bandCol->addWidget(brandRow(true, band));
    if (m_compactHero) {
        auto *heroRow = new QHBoxLayout;
        heroRow->setContentsMargins(m_options.onBack ? 12 : 0, 0, 0, 0);
        m_compactHero->setParent(band);
        heroRow->addWidget(m_compactHero);
        // Undoes the hide() from build().
        m_compactHero->show();
        bandCol->addLayout(heroRow, 1);
    } else {
        bandCol->addStretch(1);
    }
    col->addWidget(band);

    auto *sheet = new Sheet(m_palette.background, content);
    m_sheet = sheet;
    content->sheet = sheet;
    // Together with the stretch of 1 below, this carries the sheet's background down to the bottom
    // of the viewport even when the form is short.
    sheet->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *sheetCol = new QVBoxLayout(sheet);
    sheetCol->setContentsMargins(22, 30, 22, 24);
    sheetCol->setSpacing(0);
    // The limit here is a fixed 480; maxFormWidth applies to the wide layout only.
    sheetCol->addWidget(limitedColumn(m_child, 480, sheet));
    if (m_options.showFooter) {
        sheetCol->addSpacing(36);
        auto *footer = new GuestFooter(m_palette, sheet);
        m_footer = footer;
        sheetCol->addWidget(footer);
    }
    sheetCol->addStretch(1);
    col->addWidget(sheet, 1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
}

// Positions the two overlapping compact parts after a build and after a resize. With the default
// band height of 224 the backdrop is 272 high.
void GuestShell::placeCompactBackdrop()
{
    if (m_wide || !m_root)
        return;
    if (m_backdrop)
        m_backdrop->setGeometry(0, 0, width(), qRound(m_options.compactHeroHeight) + 48);
    if (m_scroll) {
        m_scroll->setGeometry(m_root->rect());
        // The scroll area must lie above the backdrop, both to receive the input and to let the
        // backdrop show through its transparent band.
        m_scroll->raise();
    }
}
