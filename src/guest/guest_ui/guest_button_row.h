#pragma once

#include <QLayout>
#include <QList>

// A dialog's or card's buttons: side by side and equally wide while each
// label fits whole at that width, else one above the other across the whole
// width. Its size hint is the side-by-side row in which the widest button
// has its natural width, so that a dialog sized from its content takes the
// width its buttons need.
class GuestButtonRow : public QLayout
{
public:
    explicit GuestButtonRow(int spacing = 10, QWidget *parent = nullptr);
    ~GuestButtonRow() override;

    // `button` takes the next place from the left; once stacked, the buttons
    // stand from the top in the order of `stackedRank` (lowest first; equal
    // ranks keep their order from the left).
    void addButton(QWidget *button, int stackedRank = 0);
    // Stacked whatever the width (a compact layout that always stacks).
    void setAlwaysStacked(bool stacked);
    // Whether the buttons stand one above the other at `width`.
    bool stacksAt(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_entries.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    struct Entry {
        QLayoutItem *item;
        int rank;
    };
    int widestHint() const;
    int itemHeight(const QLayoutItem *item, int width) const;
    QList<Entry> stackedOrder() const;

    QList<Entry> m_entries;
    bool m_alwaysStacked = false;
};
