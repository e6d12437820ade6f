#pragma once

// One picture of a document, full size, with pan and zoom and a download
// into the member's Downloads folder.

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include "models/doc_model.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

class IconButton;
class ImageWidget;
class LoadingPage;
class PanZoomView;
class QStackedLayout;

class FullScreenImagePage : public Page
{
    Q_OBJECT
public:
    explicit FullScreenImagePage(const DocImageModel &picture, QWidget *parent = nullptr);

    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The table of the session's language ("en", "fr", "es"); a miss or
    // another language gives "Error: " followed by the key.
    static QString translate(const QString &key);

    bool isDownloading() const { return m_downloading; }
    ImageWidget *imageWidget() const { return m_image; }
    PanZoomView *viewer() const { return m_viewer; }
    IconButton *downloadButton() const { return m_download; }

    // Saves the picture into the Downloads folder (the documents folder when
    // the system has none) and says so. A press during a download is ignored.
    QCoro::Task<void> downloadImage();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setDownloading(bool downloading);
    // The picture view's state: a picture that cannot be shown is told to
    // screen readers, the "xx" alone says nothing to them.
    void pictureStateChanged();

    DocImageModel m_picture;
    bool m_downloading = false;
    QStackedLayout *m_body;
    LoadingPage *m_loading;
    PanZoomView *m_viewer;
    ImageWidget *m_image;
    IconButton *m_download;
    QPointer<QWidget> m_failure;
};
