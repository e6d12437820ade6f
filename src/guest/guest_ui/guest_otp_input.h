#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"

class QVariantAnimation;

// The blinking bar of the active code box: 2 wide, `height` high, radius 1.
// Its opacity runs 0 -> 1 -> 0 over 1,060 ms through ease-in-out, again and
// again; it stays lit while animations are off.
class GuestBlinkingCaret : public QWidget
{
    Q_OBJECT
public:
    GuestBlinkingCaret(const QColor &color, qreal height, QWidget *parent = nullptr);
    qreal caretHeight() const { return m_height; }
    void setCaretHeight(qreal height);
    QColor color() const { return m_color; }
    qreal opacityNow() const;
    bool isBlinking() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void follow();

    QColor m_color;
    qreal m_height;
    QVariantAnimation *m_c;
};

class GuestCodeRow;

// A six-digit code input: six painted boxes over one invisible, digits-only
// input, and a paste chip under them. The code is reported once each time
// the text goes from fewer than six characters to six (typed, pasted or
// set), after the frame that shows the sixth digit.
class GuestOtpInput : public QWidget
{
    Q_OBJECT
public:
    static constexpr int digits = 6;

    GuestOtpInput(const GuestPalette &palette, std::function<void(const QString &)> onCompleted = {},
                  QWidget *parent = nullptr);

    // The code, read and set by the caller at any time.
    QString text() const;
    void setText(const QString &text);
    void clear() { setText(QString()); }
    // The invisible input (the code's holder; it takes the keyboard focus).
    QLineEdit *input() const { return m_input; }

    void setOnCompleted(std::function<void(const QString &)> onCompleted) { m_onCompleted = std::move(onCompleted); }
    void setHasError(bool hasError);
    bool hasError() const { return m_hasError; }
    void setGuestPalette(const GuestPalette &palette);
    const GuestPalette &guestPalette() const { return m_palette; }

    // The paste chip's action: the clipboard's digits, at most six.
    void paste();

    // Box width and height for an available width.
    static QSizeF boxSizeFor(qreal available);
    QSizeF boxSize() const;
    // The box with the focus mark, or -1.
    int activeBox() const;
    bool isFocused() const;
    // What box i is heading to (the end of a running animation).
    QColor boxBorderColor(int i) const;
    qreal boxBorderWidth(int i) const;
    // Transparent when the box has no ring.
    QColor boxRingColor(int i) const;
    QRectF boxRect(int i) const; // in this widget's coordinates
    GuestBlinkingCaret *caret() const;
    GuestChipButton *pasteChip() const { return m_chip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *) override;

private:
    friend class GuestCodeRow;
    void onChanged(const QString &text);
    void rebuild();

    GuestPalette m_palette;
    std::function<void(const QString &)> m_onCompleted;
    bool m_hasError = false;
    bool m_shownOnce = false;
    QString m_lastText;
    GuestCodeRow *m_row;
    QLineEdit *m_input;
    GuestChipButton *m_chip;
};
