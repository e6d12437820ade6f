#pragma once

// The rounded search box of the list screens: a search icon, the line edit
// (owned by the screen, which keeps it with its text and focus across
// rebuilds) and a clear button; a screen adds what is its own at the end of
// the row. The border takes the focus colour while the edit has the focus.

#include "guest/guest_ui/guest_palette.h"

#include <QIcon>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class GuestIconButton;
class QHBoxLayout;

// How a screen draws its search box.
struct SearchFieldLook {
    int height = 48;
    // Of the row; the left one leaves room for the search icon.
    QMargins margins;
    int spacing = 4;
    // Where the search icon starts.
    int iconX = 14;
    int clearSide = 34;
    qreal radius = 14;
    // The border at rest and the fill.
    QColor border;
    QColor fill;
    // The thicker focus border is drawn inside the edge rather than on it.
    bool focusInside = false;
    QIcon searchIcon;
    QIcon clearIcon;
};

class SearchField : public QWidget {
    Q_OBJECT
public:
    SearchField(const GuestPalette &palette, QLineEdit *edit, const SearchFieldLook &look,
                const QString &clearTooltip, QWidget *parent = nullptr);
    // Gives the line edit back to `keeper` before the field goes.
    void release(QWidget *keeper);
    bool isClearShown() const;
    QLineEdit *edit() const { return m_edit; }

protected:
    QHBoxLayout *row() const { return m_row; }
    GuestIconButton *clearButton() const { return m_clear; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    SearchFieldLook m_look;
    QPointer<QLineEdit> m_edit;
    QHBoxLayout *m_row;
    GuestIconButton *m_clear;
};
