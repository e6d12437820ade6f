/*
 * Frames a line edit that it only borrows: the constructor makes the edit its child, restyles it
 * and lays it out beside a clear button, and paintEvent draws the border, fill and search icon
 * behind them. An event filter on the edit repaints the border when the focus changes. An edit
 * that is to outlive the field must be handed back with release() first, since a child is
 * destroyed with its parent.
 */
#include "widgets/search_field.h"

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_style.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

SearchField::SearchField(const GuestPalette &palette, QLineEdit *edit, const SearchFieldLook &look,
                         const QString &clearTooltip, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_look(look), m_edit(edit)
{
    setObjectName(QStringLiteral("searchField"));
    setFixedHeight(look.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(look.margins);
    m_row->setSpacing(look.spacing);
    edit->setParent(this);
    edit->setFrame(false);
    edit->setFont(guestFont(15, 500));
    QPalette pal = edit->palette();
    // Transparent, so that the fill painted by the field shows behind the text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, palette.text);
    pal.setColor(QPalette::PlaceholderText, palette.textMuted);
    pal.setColor(QPalette::Highlight, guestcolor::withOpacity(palette.accent, 0.35));
    pal.setColor(QPalette::HighlightedText, palette.text);
    edit->setPalette(pal);
    // The native focus ring of macOS would show on top of the border drawn here.
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Changing the parent hides a widget, so an edit taken over from an earlier field has to be
    // shown again.
    edit->show();
    edit->installEventFilter(this);
    m_row->addWidget(edit, 1);
    m_clear = new GuestIconButton(palette, look.clearIcon, 18, palette.textMuted, look.clearSide, clearTooltip,
                                  [this] {
                                      if (m_edit)
                                          m_edit->clear();
                                  });
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_row->addWidget(m_clear);
}

void SearchField::release(QWidget *keeper)
{
    if (!m_edit)
        return;
    // Cuts only the edit's connections to this field; those to other objects stay.
    disconnect(m_edit, nullptr, this, nullptr);
    m_edit->removeEventFilter(this);
    m_edit->hide();
    m_edit->setParent(keeper);
}

bool SearchField::isClearShown() const
{
    // Asked relative to the field, so the answer does not depend on whether the screen itself is
    // showing.
    return m_clear->isVisibleTo(this);
}

bool SearchField::eventFilter(QObject *watched, QEvent *event)
{
    // The border shows the focus of the text.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit && m_edit->hasFocus();
    // A pen is centred on its line: at 0.5 the thin border fills exactly the outermost pixel, and
    // at 1 the focus border of 2 lies wholly inside the widget. At 0.5 the outer half pixel of the
    // focus border is cut off.
    const qreal inset = focused && m_look.focusInside ? 1 : 0.5;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(focused ? m_palette.focus : m_look.border, focused ? 2 : 1));
    p.setBrush(m_look.fill);
    guestDrawRoundedRect(p, r, m_look.radius);
    // The icon is 20 high and centred: a field of 48 puts it at y = 14.
    guestDrawIcon(p, m_look.searchIcon, QPointF(m_look.iconX, (height() - 20) / 2.0), 20, m_palette.textMuted);
}
