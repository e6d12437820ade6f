#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QVarLengthArray>
#include <QWidget>

#include <memory>
#include <utility>

class QTextLayout;

// The kit's two standard curves: ease-out (0, 0, 0.58, 1) and ease-in-out
// (0.42, 0, 0.58, 1).
QEasingCurve guestEaseOut();
QEasingCurve guestEaseInOut();

class QVariantAnimation;
// Sets up `anim` to run from 0 to 1 over `ms` with `curve`; when animations
// are instant (or `ms` is 0) it jumps to the end.
void runProgress(QVariantAnimation *anim, int ms, const QEasingCurve &curve = guestEaseOut());
// Where a 0 -> 1 animation stands: its value while it runs, else 1.
qreal progressOf(const QVariantAnimation *anim);

// A plain-text block: wraps at word boundaries within the width it gets (and
// within `maxWidth` when set), spaces lines by a line-height factor of the
// font size, and with `maxLines` cuts the last shown line with an ellipsis.
// A "\n" breaks the line. Text is never read as HTML.
class GuestText : public QWidget
{
    Q_OBJECT
public:
    GuestText(const QString &text, const QFont &font, const QColor &color, qreal lineHeight = 0,
              QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QFont textFont() const { return m_font; }
    void setTextFont(const QFont &font);
    qreal lineHeight() const { return m_lineHeight; }
    // 0: no limit.
    void setMaxLines(int lines);
    void setMaxTextWidth(qreal width);
    void setAlignment(Qt::Alignment align);
    // The number of lines shown at the current width.
    int shownLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct Laid {
        qreal width = -1;
        qreal height = 0;
        qreal natural = 0;
        int lines = 0;
        bool elided = false;
        std::shared_ptr<QTextLayout> layout;
        QString lastLine; // the cut last line, when elided
        qreal lastLineY = 0;
    };
    const Laid &laidOut(qreal width) const;
    qreal laidWidth(qreal width) const;
    qreal lineBox() const;
    void changed();

    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_lineHeight;
    int m_maxLines = 0;
    qreal m_maxWidth = 0;
    Qt::Alignment m_align = Qt::AlignLeft;
    mutable Laid m_laid;
    // Heights by laid-out width: a layout pass asks for a few widths in turn,
    // and each would otherwise lay the text out anew.
    mutable QVarLengthArray<std::pair<qreal, int>, 6> m_heights;
};
