#pragma once

// The pieces of the new- and edit-document screen: its icons, the dashed
// drop zone, the cards of the details section, the file tiles, chips, the
// switch and the tab switch.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;
class QVBoxLayout;
class GuestText;

// An icon of the screen's own set (":/docnew/icons/<name>.svg"): add,
// arrow_back, block, category, clipboard, close, cloud_upload, description,
// edit, error, folder, help, info, label, lock, lock_open, notes, pdf,
// person, place, send, shield. An unknown name gives a null icon.
QIcon docNewIcon(const QString &name);

class QScrollArea;

// Lets a scroll area show its parent's background (the area, its viewport
// and its content do not fill themselves) and gives it thin scroll bars.
void docQuietScrollArea(QScrollArea *area, const GuestPalette &palette);

// The dashed outline of a rounded rectangle: the rectangle of `area` with
// corner radius `radius`, moved inwards by half the stroke; along each
// contour from its start a stroke of 7 every 12 units (5 left free), the
// last one cut at the contour's end.
struct DashedBorderPainter {
    QColor color;
    qreal radius = 20;
    qreal strokeWidth = 1.4;
    void paint(QPainter &p, const QRectF &area) const;
};

// The drop zone: a drop target for files dragged from the system, always
// enabled; a click on it (outside its buttons) runs `onClick`.
class DocDropZone : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(bool)> dragging;          // entering (true) and leaving (false)
        std::function<void(const QStringList &)> dropped; // local paths, in order
        std::function<void()> click;
    };
    DocDropZone(const GuestPalette &palette, Actions actions, QWidget *parent = nullptr);
    void setDragging(bool dragging);
    bool isDragging() const { return m_dragging; }
    // The local files of a drop's data, in order.
    static QStringList localPaths(const QMimeData *data);

protected:
    void paintEvent(QPaintEvent *) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GuestPalette m_palette;
    Actions m_actions;
    bool m_dragging = false;
    double m_t = 0; // 0 at rest, 1 while dragging (animated over 200 ms)
    QVariantAnimation *m_anim;
};

// A rounded pill button: filled in the accent colour, or outlined.
class DocPillButton : public GuestTappable {
    Q_OBJECT
public:
    DocPillButton(const GuestPalette &palette, const QIcon &icon, const QString &label, bool filled,
                  std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    bool m_filled;
};

// A card of the details section: an icon, a title, an optional button at
// the end of the title row, then its body.
class DocsNewCard : public QWidget {
    Q_OBJECT
public:
    DocsNewCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *button = nullptr,
            QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QVBoxLayout *m_body;
};

// A chip filled with a colour, its text in another.
class DocChip : public QWidget {
    Q_OBJECT
public:
    DocChip(const QString &text, const QColor &fill, const QColor &textColor, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QColor m_fill;
    QColor m_textColor;
};

// An on/off switch.
class DocsNewSwitch : public QAbstractButton {
    Q_OBJECT
public:
    DocsNewSwitch(const GuestPalette &palette, bool on, std::function<void(bool)> onToggled, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(46, 26); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
};

// A round remove button (a cross) laid over a tile.
class DocRemoveButton : public GuestTappable {
    Q_OBJECT
public:
    DocRemoveButton(const GuestPalette &palette, const QString &tooltip, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
};

// Square tiles at most `maxTile` wide, `gap` apart, in rows that fill the
// width; the grid is as high as its rows.
class DocTileGrid : public QWidget {
    Q_OBJECT
public:
    DocTileGrid(int maxTile, int gap, QWidget *parent = nullptr);
    void addTile(QWidget *tile);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    int tileSide(int width) const;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int columns(int width) const;
    QList<QWidget *> m_tiles;
    int m_maxTile;
    int m_gap;
};

// A picture in memory, decoded beforehand, cropped to fill, with rounded
// corners; a grey square when it could not be decoded.
class DocBytesPicture : public QWidget {
    Q_OBJECT
public:
    DocBytesPicture(const QImage &image, QWidget *parent = nullptr);
    bool isDecoded() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
};

// The two segments of the narrow layout: Files (with a count badge) and
// Details.
class DocTabSwitch : public QWidget {
    Q_OBJECT
public:
    DocTabSwitch(const GuestPalette &palette, const QStringList &labels, int selected, int badge,
                 std::function<void(int)> onSelect, QWidget *parent = nullptr);
};

// A rounded progress bar of a value 0..1.
class DocProgressBar : public QWidget {
    Q_OBJECT
public:
    DocProgressBar(const QColor &track, const QColor &fill, double value, QWidget *parent = nullptr);
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_track;
    QColor m_fill;
    double m_value;
};
