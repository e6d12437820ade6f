#pragma once

#include <QList>
#include <QSizePolicy>
#include <QWidget>

// Children placed by hand for the width the box gets, its height following
// from that width (a grid of cards, a row of chips that wraps). A subclass
// places the children in place() and answers heightForWidth().
class GuestItemBox : public QWidget
{
    Q_OBJECT
public:
    explicit GuestItemBox(QSizePolicy::Policy horizontal = QSizePolicy::Preferred, QWidget *parent = nullptr);
    QList<QWidget *> items() const { return m_items; }
    bool hasHeightForWidth() const override { return true; }

protected:
    // Takes `item` in as the last child and asks for a new layout.
    void append(QWidget *item);
    // Sets the children's geometry for the current width.
    virtual void place() = 0;
    void resizeEvent(QResizeEvent *) override { place(); }

    QList<QWidget *> m_items;
};
