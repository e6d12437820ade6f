#pragma once

#include "models/doc_model.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QList>

class QLabel;
class ReorderList;
class QAbstractButton;

// Reorders a document's pictures by dragging or from the keyboard; closes
// with the reordered copy (DocModel), or nothing.
//
// The whole row of a picture is its drag handle: pressing it and moving the
// pointer lifts it at once. The first row is the document's default image.
// "Save New Order" sets the session's processing marker and closes with a
// copy of the document whose pictures are in the new order; Cancel and back
// leave everything as it was.
class ImageReorderPage : public Page {
    Q_OBJECT
public:
    explicit ImageReorderPage(DocModel doc, bool flag = true, QWidget *parent = nullptr);
    ~ImageReorderPage() override;

    const DocModel &doc() const { return m_doc; }
    bool flag() const { return m_flag; }

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language, else "Error: " followed by the key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);

    // The order being edited, as positions in the document's picture list.
    const QList<int> &order() const { return m_order; }
    // The pictures in the order being edited.
    QList<DocImageModel> orderedPictures() const;
    bool isOrderChanged() const;
    ReorderList *list() const { return m_list; }

    // A drop: `newPos` is the gap before which the row was dropped, counted
    // before the row is taken out.
    void onReorder(int oldPos, int newPos);
    void resetOrder();
    void saveNewOrder();
    void cancel();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();

    DocModel m_doc;
    bool m_flag;
    QList<int> m_order;
    ReorderList *m_list = nullptr;
    QAbstractButton *m_reset = nullptr;
    QLabel *m_line = nullptr;
};

// The list of the reorder screen: one row per picture, each the whole drag
// handle; a drop reports the old position and the gap it was dropped before.
// A row also takes the focus and moves by Ctrl+Up / Ctrl+Down or by its
// accessible actions ("Move up", "Move down"), reported the same way.
class ReorderList : public QWidget {
    Q_OBJECT
public:
    static constexpr int thumbSize = 150;
    static constexpr int rowPadding = 8;
    static constexpr int rowSpacing = 8;
    static constexpr int rowHeight = thumbSize + 2 * rowPadding;

    ReorderList(const QList<DocImageModel> &pictures, const QString &defaultLabel,
                std::function<void(int, int)> onReorder, QWidget *parent = nullptr);

    // Shows the rows in `order` (positions in the picture list); rows keep
    // their widgets while they move.
    void setOrder(const QList<int> &order);
    // The row widget shown at `position`.
    QWidget *rowAt(int position) const;
    // Whether a row is lifted, and its elevation (0 to 8).
    bool isDragging() const { return m_dragRow >= 0; }
    qreal dragElevation() const { return m_elevation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void arrange();
    int gapAt(int y) const;
    void lift(int position);
    void drop();
    void moveRow(QWidget *row, int delta);

    QList<QWidget *> m_rows;      // by picture index
    QList<QWidget *> m_labels;    // the default-image label of each row
    QList<int> m_order;
    std::function<void(int, int)> m_onReorder;
    int m_pressRow = -1;          // position pressed, before a drag starts
    QPoint m_pressAt;
    int m_dragRow = -1;           // position lifted
    int m_dragOffset = 0;
    int m_dragY = 0;
    qreal m_elevation = 0;
    class QVariantAnimation *m_lift;
};
