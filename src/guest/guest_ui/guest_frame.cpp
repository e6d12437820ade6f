/*
 * Draws and runs the pieces around a guest screen's form: hero texts, heading, back link, footer,
 * and the pill of top controls with its popup menus. A press on the design or language button
 * builds a GuestMenu whose entries paint their own leading picture. The chosen index comes back
 * through a callback to GuestTopControls, which writes the choice to MemoryDataProvider, starts
 * saving the settings and then calls the screen's onChanged. The contact button instead pushes a
 * page made by a factory that must be registered beforehand and is shared by all the controls.
 * Sizes are computed from the same constants that painting uses, so the two must be changed
 * together.
 */
#include "guest/guest_ui/guest_frame.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QtDebug>

#include "constants.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_settings.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "ui_base/navigation.h"
#include "ui_base/paint_bands.h"
#include "ui_base/ui_helpers.h"

using guestcolor::withOpacity;

// --- Hero texts ---------------------------------------------------------------

GuestHeroTitle::GuestHeroTitle(const QString &text, qreal size, int maxLines, QWidget *parent)
    : GuestText(text, guestFont(size, 800, letterSpacingFor(size)), Qt::white, lineHeightFor(size), parent)
{
    // With 0 or less no limit is set here, so the title may wrap freely.
    if (maxLines > 0)
        setMaxLines(maxLines);
}

GuestHeroSubtitle::GuestHeroSubtitle(const QString &text, qreal size, QWidget *parent)
    : GuestText(text, guestFont(size, 400), withOpacity(Qt::white, 0.74), 1.5, parent)
{
    setMaxTextWidth(470);
}

namespace {
constexpr qreal pointSquare = 34, pointIcon = 18, pointGap = 14;
}

GuestHeroPoint::GuestHeroPoint(const QIcon &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_icon(icon),
      m_text(new GuestText(text, guestFont(15, 500), withOpacity(Qt::white, 0.88), 0, this))
{
    // The square is painted, not laid out, so the left margin of 34 + 14 = 48 is what keeps the
    // text clear of it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(pointSquare + pointGap), 0, 0, 0);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // A single line of text is lower than the square, which would be cut off without this minimum.
    setMinimumHeight(int(pointSquare));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void GuestHeroPoint::paintEvent(QPaintEvent *e)
{
    // Painted again with every frame of the backdrop behind it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred on the whole height, so beside a text of several lines the square sits at the
    // middle. The top can fall on a half pixel, hence toAlignedRect() below, which rounds
    // outwards.
    const QRectF sq(0, (height() - pointSquare) / 2, pointSquare, pointSquare);
    // Only the part of the square that needs repainting is drawn, which keeps the cost of each
    // backdrop frame low.
    paintInBands(p, e->rect() & sq.toAlignedRect(), [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Qt::white, 0.1));
        p.drawRoundedRect(sq, 10, 10);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(Qt::white, 0.16), 1));
        // A pen is centred on its path, so the half-pixel inset keeps the 1 px border inside the
        // square; the radius shrinks by the same half to stay parallel to the fill.
        p.drawRoundedRect(sq.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    });
    guestDrawIcon(p, m_icon, sq.center() - QPointF(pointIcon / 2, pointIcon / 2), pointIcon, Qt::white);
}

// --- Heading ----------------------------------------------------------------------

GuestHeading::GuestHeading(const GuestPalette &palette, const QString &title, const QString &subtitle,
                           QWidget *parent)
    : QWidget(parent), m_title(new GuestText(title, guestFont(28, 800, -0.6), palette.text, 1.15, this))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(m_title);
    // Without a subtitle neither the gap nor the widget is made, and subtitleText() stays null, so
    // callers must check it.
    if (!subtitle.isEmpty()) {
        col->addSpacing(8);
        m_subtitle = new GuestText(subtitle, guestFont(15, 400), palette.textMuted, 1.45, this);
        col->addWidget(m_subtitle);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// --- Back link -----------------------------------------------------------------------

namespace {
constexpr qreal backPadH = 8, backPadV = 6, backIcon = 18, backGap = 6;
}

GuestBackLink::GuestBackLink(const GuestPalette &palette, const QString &label, std::function<void()> onTap,
                             QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent)
{
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GuestBackLink::sizeHint() const
{
    const QFontMetricsF fm(guestFont(14, 600));
    // The parts that paintEvent() lays out from left to right: 8 + 18 + 6 + label + 8, thus 40
    // plus the label's width. The height is at least 18 + 12 = 30. Rounding up keeps a fractional
    // text width from being cut.
    return QSize(qCeil(2 * backPadH + backIcon + backGap + fm.horizontalAdvance(text())),
                 qCeil(qMax(fm.height(), backIcon) + 2 * backPadV));
}

QPainterPath GuestBackLink::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    return path;
}

void GuestBackLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_palette.textMuted;
    guestDrawIcon(p, guestIcon(QStringLiteral("arrow_back")), QPointF(backPadH, (height() - backIcon) / 2), backIcon,
                  c);
    // Must be the font that sizeHint() measures, or the label no longer fits the fixed width.
    p.setFont(guestFont(14, 600));
    p.setPen(c);
    // The label starts at 8 + 18 + 6 = 32, after the arrow and its gap.
    const qreal x = backPadH + backIcon + backGap;
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // Ink and focus come last so that they lie over the arrow and the label.
    paintInk(p, c);
    paintFocus(p);
}

// --- Footer ------------------------------------------------------------------------------

QString GuestFooter::privacyUrl()
{
    // Put together at each call, and the footer's links call it when pressed, so a changed webBase
    // counts without building the footer again.
    return appSettings().webBase + QStringLiteral("/policy/");
}

QString GuestFooter::termsUrl()
{
    return appSettings().webBase + QStringLiteral("/terms/");
}

GuestFooter::GuestFooter(const GuestPalette &palette, QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(2);
    m_privacy = new GuestLinkButton(palette, guestT(QStringLiteral("link_privacy_policy")),
                                    [] { openUrl(GuestFooter::privacyUrl()); }, {}, true, true, this);
    m_terms = new GuestLinkButton(palette, guestT(QStringLiteral("link_terms_of_use")),
                                  [] { openUrl(GuestFooter::termsUrl()); }, {}, true, true, this);
    auto *dot = new GuestText(QStringLiteral("·"), guestFont(13, 500), palette.textSoft, 0, this);
    // A fixed size leaves the spare width to the two stretches, which centre the links as a group.
    dot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    links->addStretch();
    links->addWidget(m_privacy);
    links->addWidget(dot, 0, Qt::AlignVCenter);
    links->addWidget(m_terms);
    links->addStretch();
    col->addLayout(links);
    col->addSpacing(4);
    m_copyright = new GuestText(guestT(QStringLiteral("footer_copyright_prefix")) + constants::appVersion,
                                guestFont(11.5, 400), palette.textSoft, 0, this);
    m_copyright->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_copyright);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString GuestFooter::copyrightText() const
{
    return m_copyright->text();
}

// --- Menu ----------------------------------------------------------------------------------

GuestMenu::GuestMenu(const GuestPalette &palette, QList<GuestMenuEntry> entries, std::function<void(int)> onChosen,
                     QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_palette(palette),
      m_entries(std::move(entries)), m_onChosen(std::move(onChosen))
{
    // The window is larger than the card by the margin on each side; that margin has to be
    // see-through for the shadow to show on what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    // Any close(), whether by a choice, Escape or a press outside, also deletes the menu. Whoever
    // keeps a pointer to it needs a QPointer, as GuestTopControls does.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events arrive only while a button is held, and the highlight would
    // not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
}

QSize GuestMenu::sizeHint() const
{
    // Three entries give 170 + 36 = 206 wide and 3 * 48 + 16 + 36 = 196 high, the shadow's margin
    // included.
    return QSize(entryWidth + 2 * margin, int(m_entries.size()) * entryHeight + 2 * padV + 2 * margin);
}

QRectF GuestMenu::entryRect(int i) const
{
    // In window coordinates: entry 0 starts at y = 18 + 8 = 26, entry 1 at 74. Painting, hit
    // testing and screen readers all use this rectangle.
    return QRectF(margin, margin + padV + i * entryHeight, entryWidth, entryHeight);
}

int GuestMenu::entryAt(const QPointF &pos) const
{
    // QRectF::contains() counts the edges as inside, so a point on the line shared by two entries,
    // such as y = 74, goes to the upper one. The padding and the shadow margin give -1.
    for (int i = 0; i < m_entries.size(); ++i)
        if (entryRect(i).contains(pos))
            return i;
    return -1;
}

void GuestMenu::popupBelow(QWidget *anchor)
{
    // Taking the margin off places the card, not the window, at the anchor's left edge and 8 below
    // it.
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 8)) - QPoint(margin, margin);
    const QSize size = sizeHint();
    if (QScreen *screen = anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        // The bounds are widened by the margin, so only the transparent border may leave the
        // available area while the card stays within it.
        at.setX(qBound(avail.left() - margin, at.x(), avail.right() - size.width() + margin));
        at.setY(qBound(avail.top() - margin, at.y(), avail.bottom() - size.height() + margin));
    }
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);
}

QRect GuestMenu::accessibleEntryRect(int entry) const
{
    return entryRect(entry).toAlignedRect();
}

void GuestMenu::choose(int i)
{
    // Enter or Space with nothing highlighted arrives here as -1 and leaves the menu open.
    if (i < 0 || i >= m_entries.size())
        return;
    // Copied to a local because close() sets off the deletion of this menu, and the handler may
    // rebuild the screen that owns it. Nothing after close() may rely on members.
    auto chosen = m_onChosen;
    close();
    if (chosen)
        guestInvoke([&] { chosen(i); });
}

void GuestMenu::mouseMoveEvent(QMouseEvent *e)
{
    const int at = entryAt(e->position());
    if (at != m_hover) {
        m_hover = at;
        update();
    }
}

void GuestMenu::leaveEvent(QEvent *)
{
    m_hover = -1;
    update();
}

void GuestMenu::mouseReleaseEvent(QMouseEvent *e)
{
    const int at = entryAt(e->position());
    // A release on the padding or the margin chooses nothing and keeps the menu open.
    if (at >= 0)
        choose(at);
}

void GuestMenu::keyPressEvent(QKeyEvent *e)
{
    const int n = int(m_entries.size());
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Down:
        // From no highlight (-1) this goes to entry 0, and from the last entry it wraps to 0. The
        // check for n avoids a remainder by zero in an empty menu.
        m_hover = n ? (m_hover + 1) % n : -1;
        update();
        menuEntryFocused(this, m_hover);
        return;
    case Qt::Key_Up:
        m_hover = n ? (m_hover - 1 + n) % n : -1;
        update();
        menuEntryFocused(this, m_hover);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(m_hover);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void GuestMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card is the window without its shadow margin; the top and bottom padding belong to it.
    const QRectF card(margin, margin, entryWidth, int(m_entries.size()) * entryHeight + 2 * padV);
    // Elevation 10: a soft key shadow and a wider ambient one.
    guestPaintBoxShadow(p, card, 16, QColor(0, 0, 0, 51), 12, 0, QPointF(0, 6));
    guestPaintBoxShadow(p, card, 16, QColor(0, 0, 0, 30), 20, 1, QPointF(0, 2));
    p.setPen(Qt::NoPen);
    p.setBrush(m_palette.card);
    p.drawRoundedRect(card, 16, 16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_palette.line, 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 15.5, 15.5);

    for (int i = 0; i < m_entries.size(); ++i) {
        const GuestMenuEntry &entry = m_entries[i];
        const QRectF r = entryRect(i);
        if (i == m_hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_palette.text, 0.06));
            p.drawRect(r);
        }
        const QRectF lead(r.left() + 16, r.center().y() - 11, 22, 22);
        if (entry.leading) {
            // The picture's painter function may change the painter at will: paintFlag() sets a
            // round clip, which without the restore would hide the label and the entries after it.
            p.save();
            entry.leading(p, lead);
            p.restore();
        }
        const qreal x = lead.right() + 12;
        const qreal checkX = r.right() - 16 - 18;
        // Set before the text is measured, since the elision below reads p.font() and the bolder
        // weight of a selected entry is wider.
        p.setFont(guestFont(14.5, entry.selected ? 700 : 500));
        p.setPen(m_palette.text);
        // A selected label must end 6 before the check mark. In a 170 wide entry the text starts
        // at 50, which leaves 154 - 50 = 104 for a plain entry and 130 - 50 = 80 for a selected
        // one.
        const qreal room = (entry.selected ? checkX - 6 : r.right() - 16) - x;
        p.drawText(QRectF(x, r.top(), room, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(p.font()).elidedText(entry.label, Qt::ElideRight, room));
        if (entry.selected)
            guestDrawIcon(p, guestIcon(QStringLiteral("check")), QPointF(checkX, r.center().y() - 9), 18,
                          m_palette.focus);
    }
}

// --- Top controls ----------------------------------------------------------------------------

namespace {
std::function<QWidget *()> &contactFactory()
{
    // A static inside the function is built at first use, so a factory can be registered at any
    // moment, even before the first controls exist.
    static std::function<QWidget *()> factory;
    return factory;
}

constexpr int roundButton = 40, pillPad = 3, pillGap = 2;

// Shows a design as a disc running from its background through its accent to its button colour,
// top left to bottom right. The ring is inset by half its 1.5 px pen so that it stays within the
// square.
void paintSwatch(QPainter &p, const QRectF &r, const DesignModel &design, const QColor &ring)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor::fromRgba(design.backgroundColor));
    g.setColorAt(0.5, QColor::fromRgba(design.accentColor));
    g.setColorAt(1, QColor::fromRgba(design.buttonColor));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 1.5));
    p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
}

void paintFlag(QPainter &p, const QRectF &r, const QString &language)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The flag is rendered for the device's pixel ratio, so it stays sharp on dense screens.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = guestFlag(language).pixmap(r.size().toSize(), dpr);
    QPainterPath circle;
    circle.addEllipse(r);
    // Intersecting keeps a clip that is already set. The clip is not undone here, so the caller
    // has to save and restore the painter.
    p.setClipPath(circle, Qt::IntersectClip);
    // The source rectangle is in the pixmap's own pixels, which at ratio 2 can be 44 x 44 for a 22
    // x 22 target.
    p.drawPixmap(r, pm, QRectF(pm.rect()));
}
} // namespace

QString guestDesignLabel(int index)
{
    static const char *keys[] = {"theme_dark", "theme_pink", "theme_light", "theme_green"};
    // The first four designs have translated labels, which depend on the order of the keys
    // matching that of designs(). Later ones show their own name, and an index outside the list
    // gives an empty string.
    if (index >= 0 && index < 4)
        return guestT(QString::fromLatin1(keys[index]));
    if (index >= 0 && index < designs().size())
        return designs()[index].name;
    return {};
}

void GuestTopControls::setContactPageFactory(std::function<QWidget *()> factory)
{
    contactFactory() = std::move(factory);
}

GuestTopControls::GuestTopControls(const GuestPalette &palette, bool onDark, bool showContact,
                                   std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_onDark(onDark), m_onChanged(std::move(onChanged))
{
    const QColor iconColor = onDark ? QColor(Qt::white) : palette.text;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(pillPad, pillPad, pillPad, pillPad);
    row->setSpacing(pillGap);

    m_design = new GuestIconButton(palette, guestIcon(QStringLiteral("palette")), 20, iconColor, roundButton,
                                   guestT(QStringLiteral("tooltip_theme")), [this] { openDesignMenu(); }, this);
    m_buttons.append(m_design);

    const QString language = MemoryDataProvider::instance().language();
    // Read once: the flag does not follow a later change of language by itself. The screen has to
    // build new controls when onChanged is called.
    m_flagAsset = guestFlagAsset(language);
    m_language = new GuestIconButton(palette, guestFlag(language), 22, iconColor, roundButton,
                                     guestT(QStringLiteral("tooltip_language")), [this] { openLanguageMenu(); }, this);
    // Keeps the flag in its own colours instead of the icon colour passed above.
    m_language->setTinted(false);
    m_buttons.append(m_language);

    if (showContact) {
        m_contact = new GuestIconButton(palette, guestIcon(QStringLiteral("mail")), 20, iconColor, roundButton,
                                        guestT(QStringLiteral("tooltip_contact")), [this] { openContact(); }, this);
        m_buttons.append(m_contact);
    }
    for (GuestIconButton *b : m_buttons)
        row->addWidget(b);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GuestTopControls::sizeHint() const
{
    const int n = int(m_buttons.size());
    // Follows the row's margins and spacing: three buttons need 6 + 120 + 4 = 130 x 46, two
    // without contact 6 + 80 + 2 = 88 x 46.
    return QSize(2 * pillPad + n * roundButton + (n - 1) * pillGap, 2 * pillPad + roundButton);
}

void GuestTopControls::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    p.setPen(QPen(m_onDark ? withOpacity(Qt::white, 0.18) : m_palette.line, 1));
    p.setBrush(m_onDark ? withOpacity(Qt::white, 0.12) : m_palette.surface);
    p.drawRoundedRect(r, radius, radius);
}

void GuestTopControls::openDesignMenu()
{
    // Closing also deletes the old menu, so at most one of the two menus is open at a time.
    if (m_menu)
        m_menu->close();
    // Brings a stored index that is out of range to the nearest design, so that the menu still has
    // a checked entry.
    const int current = qBound(0, MemoryDataProvider::instance().designIndex(), int(designs().size()) - 1);
    QList<GuestMenuEntry> entries;
    const QColor ring = m_palette.line;
    for (int i = 0; i < designs().size(); ++i) {
        // Copied, as the painter function below keeps it for as long as the menu lives, long after
        // this loop has ended.
        const DesignModel design = designs()[i];
        entries.append({guestDesignLabel(i), i == current,
                        [design, ring](QPainter &p, const QRectF &r) { paintSwatch(p, r, design, ring); }});
    }
    // The handler runs after the menu has closed; the guarded pointer makes it do nothing if the
    // controls are gone by then.
    QPointer<GuestTopControls> self(this);
    m_menu = new GuestMenu(m_palette, entries,
                           [self](int i) {
                               if (self)
                                   self->chooseDesign(i);
                           },
                           this);
    m_menu->popupBelow(m_design);
}

void GuestTopControls::openLanguageMenu()
{
    if (m_menu)
        m_menu->close();
    const QString current = MemoryDataProvider::instance().language();
    static const QList<std::pair<const char *, const char *>> languages{
        {"en", "English"}, {"fr", "Français"}, {"es", "Español"}};
    QList<GuestMenuEntry> entries;
    QStringList codes;
    // Codes and entries are filled in the same pass, so the menu's index i finds its language in
    // codes. A new language needs only a line in the list above, provided guestFlag() knows its
    // code.
    for (const auto &[code, name] : languages) {
        const QString c = QString::fromLatin1(code);
        codes.append(c);
        entries.append({QString::fromUtf8(name), c == current,
                        [c](QPainter &p, const QRectF &r) { paintFlag(p, r, c); }});
    }
    QPointer<GuestTopControls> self(this);
    m_menu = new GuestMenu(m_palette, entries,
                           [self, codes](int i) {
                               if (self)
                                   self->chooseLanguage(codes.value(i));
                           },
                           this);
    m_menu->popupBelow(m_language);
}

void GuestTopControls::chooseDesign(int index)
{
    // Stored before changed(), so that both the saving and the rebuilt screen see the new design.
    // Choosing the current design again is not filtered out here and goes the same way.
    MemoryDataProvider::instance().setDesignIndex(index);
    changed();
}

void GuestTopControls::chooseLanguage(const QString &code)
{
    MemoryDataProvider::instance().setLanguage(code);
    changed();
}

void GuestTopControls::changed()
{
    // Saved without waiting; a failure stays in the log.
    [[maybe_unused]] auto saving = guestSaveSettings();
    auto onChanged = m_onChanged; // the screen may rebuild and drop these controls
    guestInvoke(onChanged);
}

void GuestTopControls::openContact()
{
    const auto &factory = contactFactory();
    // With no factory registered the press only leaves a warning in the log.
    if (!factory) {
        qWarning("guest kit: no contact screen is registered");
        return;
    }
    Navigator *nav = Navigator::of(this);
    // Controls that are not inside a Navigator have nowhere to push the page, so it is not even
    // built.
    if (!nav)
        return;
    QWidget *page = nullptr;
    guestInvoke([&] { page = factory(); });
    // The page stays null when the factory yields none, and then the current screen remains.
    if (page)
        nav->push(page, Transition::fade(500));
}
