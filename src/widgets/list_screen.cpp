/*
 * Builds the parts of a scrolling list page as free functions, plus one event filter that turns
 * wheel movement into a refresh. listScrollArea makes the area that showListContent fills, and
 * centredColumn or listMessage can build the widget that goes in. PullToRefresh sits on the
 * viewport of such an area and keeps the only lasting state here, the sum of the upward turns.
 */
#include "widgets/list_screen.h"

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_scroll_bar.h"
#include "guest/guest_ui/guest_style.h"
#include "widgets/app_assets.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

QScrollArea *listScrollArea(const QString &objectName, const GuestPalette &palette)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    guestThinScrollBars(scroll, palette);
    return scroll;
}

QWidget *centredColumn(QWidget *inner, int maxWidth, const QString &outerName)
{
    auto *outer = new QWidget;
    outer->setObjectName(outerName);
    outer->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    // The column is the one item with a stretch, so it takes the full width until it meets this
    // cap, and the two spacers then share the rest. In a row 1000 wide, a cap of 600 leaves 200 on
    // each side.
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(0);
    row->addWidget(inner, 1);
    row->addStretch(0);
    return outer;
}

QWidget *listMessage(const QString &name, const QIcon &icon, const QString &title, const QString &text,
                     const QString &link, const QString &linkName, std::function<void()> onLink)
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 40, 16, 24);
    col->setSpacing(10);
    col->addWidget(new GuestTintedIcon(icon, 48, palette.textMuted), 0, Qt::AlignHCenter);
    // A title that stands alone is set smaller (16) than one that heads a detail text (19).
    auto *heading = guestTextLabel(title, guestFont(text.isEmpty() ? 16 : 19, 800), palette.text, Qt::AlignHCenter);
    heading->setObjectName(name + QStringLiteral("Text"));
    col->addWidget(heading);
    if (!text.isEmpty()) {
        auto *detail = guestTextLabel(text, guestFont(14.5, 500), palette.textMuted, Qt::AlignHCenter);
        detail->setObjectName(name + QStringLiteral("Detail"));
        col->addWidget(detail);
    }
    auto *button = new GuestLinkButton(palette, link, std::move(onLink));
    button->setObjectName(linkName);
    button->setAccessibleName(link);
    col->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

QIcon loadErrorIcon()
{
    return appIcon(QStringLiteral("cloud_off"));
}

void showListContent(QScrollArea *scroll, QWidget *content, int scrollY)
{
    // QScrollArea deletes the widget it held when another is set, so a caller that still needs the
    // old content must take it out first. The call also turns on the content's background fill,
    // which is why that is switched off after it and not before.
    scroll->setWidget(content);
    // The frame's background shows through.
    content->setAutoFillBackground(false);
    // A widget put into an area that is already visible stays hidden until it is shown explicitly.
    content->show();
    // The bar clamps the value to its range, so a position past the end of shorter content lands
    // at the end.
    scroll->verticalScrollBar()->setValue(scrollY);
}

bool isSearchShortcut(const QKeyEvent *event)
{
    // Shift, Alt and the keypad flag are masked away, so Ctrl+Shift+K counts too, while Ctrl and
    // Meta held together match neither case.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return event->key() == Qt::Key_K && (mods == Qt::ControlModifier || mods == Qt::MetaModifier);
}

void takeKeyboardFocus(QWidget *page)
{
    // This is the child that last took the focus within the page, even while the window is
    // inactive, so such a child keeps its claim.
    QWidget *focused = page->focusWidget();
    if (!focused || focused == page || !page->isAncestorOf(focused))
        page->setFocus(Qt::OtherFocusReason);
}

// The scroll area is the parent and deletes this object with itself. `onPull` is called without a
// test, so it must not be empty.
PullToRefresh::PullToRefresh(QScrollArea *scroll, int delta, std::function<void()> onPull)
    : QObject(scroll), m_scroll(scroll), m_viewport(scroll->viewport()), m_delta(delta), m_onPull(std::move(onPull))
{
    m_viewport->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched == m_viewport) {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // The filter runs before the area scrolls, so the turn that brings the list to its top
        // does not count yet. With a delta of 240, two notches of 120 made at the top run the
        // refresh.
        if (dy > 0 && bar->value() == bar->minimum()) {
            m_pull += dy;
            if (m_pull >= m_delta) {
                // Cleared before the call, so that wheel events handled during the refresh count
                // from zero; any surplus over the delta is dropped.
                m_pull = 0;
                m_onPull();
            }
        } else if (dy < 0) {
            m_pull = 0;
        }
    }
    // The event is passed on, so the list scrolls as usual.
    return QObject::eventFilter(watched, event);
}
