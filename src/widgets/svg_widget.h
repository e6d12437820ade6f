#pragma once

// A named vector picture of the application's assets ("assets/svg/<name>"),
// drawn `size` wide with its height following its proportions, every drawn
// pixel in one colour (its own colours replaced, its transparency kept).

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class SvgWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal defaultSize = 26;

    SvgWidget(const QString &name, quint32 color, std::optional<qreal> size = std::nullopt, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    // The drawn width and height in logical pixels.
    QSizeF drawnSize() const { return m_drawn; }
    // The tinted picture at a device pixel ratio.
    QImage render(qreal dpr = 1) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    QColor m_color;
    QSizeF m_drawn;
};
