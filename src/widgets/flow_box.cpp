#include "widgets/flow_box.h"

#include <QLabel>

FlowBox::FlowBox(int hGap, int vGap, QWidget *parent) : QWidget(parent), m_h(hGap), m_v(vGap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowBox::add(QWidget *child)
{
    child->setParent(this);
    m_children.append(child);
    child->show();
    updateGeometry();
}

void FlowBox::setHintWidths(int most, int least)
{
    m_mostWidth = most;
    m_leastWidth = least;
    updateGeometry();
}

void FlowBox::setTextWraps(bool on)
{
    m_textWraps = on;
    updateGeometry();
}

// A child's size as a layout would give it: its hint within its own minimum
// and maximum (a button holding a layout of its own has a fixed size but the
// hint of an empty button); a label's one-line width where texts wrap.
QSize FlowBox::childSize(const QWidget *c) const
{
    QSize size = c->sizeHint().expandedTo(c->minimumSize()).boundedTo(c->maximumSize());
    if (m_textWraps)
        if (auto *label = qobject_cast<const QLabel *>(c))
            size.setWidth(label->fontMetrics().horizontalAdvance(label->text()) + 2);
    return size;
}

QSize FlowBox::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (const QWidget *c : m_children) {
        const QSize size = childSize(c);
        w += size.width() + (w ? m_h : 0);
        h = qMax(h, size.height());
    }
    return QSize(m_mostWidth > 0 ? qMin(w, m_mostWidth) : w, h);
}

QSize FlowBox::minimumSizeHint() const
{
    if (m_leastWidth <= 0)
        return QSize(0, sizeHint().height());
    int w = 0;
    for (const QWidget *c : m_children)
        w = qMax(w, qMin(childSize(c).width(), m_leastWidth));
    return QSize(w, 0);
}

int FlowBox::place(int width, bool apply) const
{
    // Lines first, then each child on its line.
    struct Item {
        QWidget *w;
        int x, width, height;
    };
    QList<QList<Item>> lines(1);
    int x = 0;
    for (QWidget *c : m_children) {
        const QSize size = childSize(c);
        const int w = qMin(size.width(), qMax(1, width));
        const int h = m_textWraps && c->hasHeightForWidth() ? c->heightForWidth(w) : size.height();
        if (x > 0 && x + w > width) {
            lines.append(QList<Item>());
            x = 0;
        }
        lines.last().append(Item{c, x, w, h});
        x += w + m_h;
    }
    int y = 0;
    for (const QList<Item> &line : std::as_const(lines)) {
        int lineH = 0;
        for (const Item &i : line)
            lineH = qMax(lineH, i.height);
        if (apply)
            for (const Item &i : line)
                i.w->setGeometry(i.x, y + (m_textWraps ? (lineH - i.height) / 2 : 0), i.width, i.height);
        y += lineH + m_v;
    }
    return y - m_v;
}
