#pragma once

// A round flat icon button of the top bars: a tinted icon, a faint circle
// under the pointer or while pressed, a tooltip.

#include <QAbstractButton>
#include <QColor>

#include <functional>

class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    IconButton(const QIcon &icon, const QColor &color, const QString &tooltip, std::function<void()> onPressed,
               QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QColor m_color;
    std::function<void()> m_onPressed;
    bool m_hovered = false;
};
