/*
 * Lays out a set of buttons either side by side at equal widths or one above another at full
 * width, choosing by the width it is given. One test, stacksAt(), makes that choice for both the
 * height computed for a width and the actual placement, so the two agree. A row keeps the order in
 * which buttons were added, while a stack is sorted by rank. Items that report themselves empty,
 * such as explicitly hidden buttons, take neither room nor spacing.
 */
#include "guest/guest_ui/guest_button_row.h"

#include <QWidget>

#include <algorithm>

GuestButtonRow::GuestButtonRow(int spacing, QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

GuestButtonRow::~GuestButtonRow()
{
    // QLayout does not delete its items, so the entries are freed here; takeAt() returns null once
    // the list is empty, which ends the loop. Deleting a QWidgetItem leaves its button alive.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void GuestButtonRow::addButton(QWidget *button, int stackedRank)
{
    // Gives the button the parent widget of this layout; the entry below only wraps it for
    // geometry.
    addChildWidget(button);
    m_entries.append({new QWidgetItem(button), stackedRank});
    invalidate();
}

void GuestButtonRow::setAlwaysStacked(bool stacked)
{
    if (m_alwaysStacked == stacked)
        return;
    m_alwaysStacked = stacked;
    invalidate();
}

void GuestButtonRow::addItem(QLayoutItem *item)
{
    // Items that arrive through the general QLayout interface get rank 0.
    m_entries.append({item, 0});
    invalidate();
}

QLayoutItem *GuestButtonRow::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

QLayoutItem *GuestButtonRow::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    // The entry leaves the list, and the caller now owns the item.
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int GuestButtonRow::widestHint() const
{
    int widest = 0;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty())
            continue;
        // The widget's own hint: a size policy that ignores it must not hide
        // what its label needs.
        const QWidget *w = e.item->widget();
        widest = std::max(widest, w ? w->sizeHint().width() : e.item->sizeHint().width());
    }
    return widest;
}

int GuestButtonRow::itemHeight(const QLayoutItem *item, int width) const
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QList<GuestButtonRow::Entry> GuestButtonRow::stackedOrder() const
{
    QList<Entry> shown;
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty())
            shown.append(e);
    // Lowest rank goes on top, and the stable sort keeps equal ranks in the order they were added:
    // ranks 1, 0, 0 show the second, third, then first button.
    std::stable_sort(shown.begin(), shown.end(), [](const Entry &a, const Entry &b) { return a.rank < b.rank; });
    return shown;
}

bool GuestButtonRow::stacksAt(int width) const
{
    if (m_alwaysStacked)
        return true;
    const QList<Entry> shown = stackedOrder();
    if (shown.size() < 2)
        return false;
    const int n = int(shown.size());
    const QMargins m = contentsMargins();
    // With two buttons, spacing 10 and no margins, a width of 300 gives 145 each: a widest hint of
    // 150 stacks them, while a width of 310 gives exactly 150 and keeps the row.
    const int each = (width - m.left() - m.right() - (n - 1) * spacing()) / n;
    return each < widestHint();
}

QSize GuestButtonRow::sizeHint() const
{
    const QList<Entry> shown = stackedOrder();
    const int n = int(shown.size());
    const QMargins m = contentsMargins();
    const int widest = widestHint();
    int height = 0;
    for (const Entry &e : shown)
        height = std::max(height, itemHeight(e.item, widest));
    if (m_alwaysStacked) {
        height = 0;
        for (const Entry &e : shown)
            height += itemHeight(e.item, widest);
        height += std::max(0, n - 1) * spacing();
        return QSize(widest + m.left() + m.right(), height + m.top() + m.bottom());
    }
    // At this width each share equals the widest hint, so stacksAt() keeps the row.
    return QSize(n * widest + std::max(0, n - 1) * spacing() + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize GuestButtonRow::minimumSize() const
{
    int width = 0;
    int height = 0;
    for (const Entry &e : m_entries) {
        if (e.item->isEmpty())
            continue;
        // The widest single item sets the minimum, not the sum, so the parent can shrink below the
        // row's width and let the buttons stack.
        width = std::max(width, e.item->minimumSize().width());
        height += e.item->minimumSize().height();
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

int GuestButtonRow::heightForWidth(int width) const
{
    const QList<Entry> shown = stackedOrder();
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    int height = 0;
    if (stacksAt(width)) {
        for (const Entry &e : shown)
            height += itemHeight(e.item, inner);
        height += std::max(0, int(shown.size()) - 1) * spacing();
    } else if (!shown.isEmpty()) {
        const int each = (inner - (int(shown.size()) - 1) * spacing()) / int(shown.size());
        for (const Entry &e : shown)
            height = std::max(height, itemHeight(e.item, each));
    }
    return height + m.top() + m.bottom();
}

void GuestButtonRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect r = rect.marginsRemoved(contentsMargins());
    // Takes the full width, since stacksAt() subtracts the margins itself.
    if (stacksAt(rect.width())) {
        int y = r.top();
        for (const Entry &e : stackedOrder()) {
            const int h = itemHeight(e.item, r.width());
            e.item->setGeometry(QRect(r.left(), y, r.width(), h));
            y += h + spacing();
        }
        return;
    }
    QList<Entry> shown;
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty())
            shown.append(e);
    if (shown.isEmpty())
        return;
    const int n = int(shown.size());
    const int room = r.width() - (n - 1) * spacing();
    int x = r.left();
    for (int i = 0; i < n; ++i) {
        // Equal widths; the last takes the pixels left by the division.
        const int w = i == n - 1 ? r.right() + 1 - x : room / n;
        shown[i].item->setGeometry(QRect(x, r.top(), w, r.height()));
        x += w + spacing();
    }
}
