#pragma once

// Children side by side, going on to a new line when the width runs out: the
// chips, tags and pills of the list screens, their filter sheets and forms.

#include <QList>
#include <QWidget>

class FlowBox : public QWidget {
    Q_OBJECT
public:
    FlowBox(int hGap, int vGap, QWidget *parent = nullptr);
    void add(QWidget *child);

    // The size hint asks at most `most` wide, and the least size is the
    // widest child up to `least` (and no height): a box among others that
    // gives up its room first. By default the hint is the children on one
    // line and the least size that line's height.
    void setHintWidths(int most, int least);
    // Each child is centred on its line's height; a label is measured on
    // one line and, like any child whose height follows its width, asked
    // its height for the width it gets (a child wider than the row wraps its
    // own text).
    void setTextWraps(bool on);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    QSize childSize(const QWidget *child) const;
    int place(int width, bool apply) const;

    int m_h;
    int m_v;
    int m_mostWidth = 0;
    int m_leastWidth = 0;
    bool m_textWraps = false;
    QList<QWidget *> m_children;
};
