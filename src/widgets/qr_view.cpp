/*
 * Encodes a text with libqrencode into a grid of booleans and paints the dark ones as a single
 * black path. The constructor encodes once; path() scales the grid to the side asked for, and
 * paintEvent builds that path anew at each repaint.
 */
#include "widgets/qr_view.h"

#include <QPainter>

#include <cmath>

#include <qrencode.h>

QList<QList<bool>> qrModules(const QString &data)
{
    const QByteArray bytes = data.toUtf8();
    QList<QList<bool>> out;
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_L);
    // Text that cannot be encoded gives an empty grid, which path() turns into an empty picture.
    if (!code)
        return out;
    const int width = code->width;
    for (int y = 0; y < width; ++y) {
        QList<bool> row;
        row.reserve(width);
        // The library stores one byte per module, row after row; the lowest bit tells dark from
        // light and the others are masked off.
        for (int x = 0; x < width; ++x)
            row.append(code->data[y * width + x] & 1);
        out.append(row);
    }
    QRcode_free(code);
    return out;
}

QrView::QrView(const QString &data, qreal size, QWidget *parent)
    : QWidget(parent), m_data(data), m_size(size), m_modules(qrModules(data))
{
    // Rounded up so that a fractional size fits: 99.5 makes a widget of 100, while the code itself
    // is still drawn 99.5 wide.
    const int side = qCeil(size);
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("QR code"));
}

QSize QrView::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

QPainterPath QrView::path(qreal side) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int n = int(m_modules.size());
    if (n == 0)
        return path;
    // With 21 modules on a side of 210 a module is 10 wide, and a run of seven becomes one
    // rectangle of 70 by 10.
    const qreal m = side / n;
    // One rectangle per run of dark modules in a row. Runs of adjacent rows
    // share their edges exactly; drawn without antialiasing, no seam shows.
    for (int y = 0; y < n; ++y) {
        int x = 0;
        while (x < n) {
            if (!m_modules[y][x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < n && m_modules[y][end])
                ++end;
            path.addRect(QRectF(x * m, y * m, (end - x) * m, m));
            x = end;
        }
    }
    return path;
}

void QrView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path(m_size), QColor(0, 0, 0));
}
