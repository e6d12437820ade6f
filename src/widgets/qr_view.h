#pragma once

// A QR code of a text, drawn as a square vector picture: dark modules in
// black, light modules and the surround transparent, no quiet zone.

#include <QList>
#include <QPainterPath>
#include <QWidget>

// The modules of the QR code of `data` (UTF-8 bytes, byte mode,
// error-correction level L, the smallest version that holds them): one row
// of booleans (true: dark) per line; empty when the text cannot be encoded.
QList<QList<bool>> qrModules(const QString &data);

class QrView : public QWidget
{
    Q_OBJECT
public:
    QrView(const QString &data, qreal size, QWidget *parent = nullptr);

    QString data() const { return m_data; }
    // Modules per side (0 when the text could not be encoded).
    int moduleCount() const { return int(m_modules.size()); }
    // The dark modules as one path, scaled to a square of `side`.
    QPainterPath path(qreal side) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_data;
    qreal m_size;
    QList<QList<bool>> m_modules;
};
