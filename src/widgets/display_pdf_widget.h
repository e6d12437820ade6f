#pragma once

// A stored PDF shown as the pictures of its pages (the service keeps one
// picture and one thumbnail per page), with a strip of page thumbnails and
// a download button that opens the PDF's signed link with the system.

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

#include "guest/guest_ui/guest_palette.h"
#include "models/doc_model.h"
#include "models/form_models.h"
#include "models/label_model.h"
#include "widgets/image_widget.h"
#include "ui_base/navigation.h"

class GuestNotice;
class PanZoomView;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// One page of the strip: 46 x 46, rounded, its thumbnail cropped to fill.
class PdfThumbnail : public PictureView
{
    Q_OBJECT
public:
    static constexpr int side = 46;
    static constexpr int ring = 1; // room around the box for the selected ring

    PdfThumbnail(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // 0 unselected .. 1 selected, animated over 150 ms.
    qreal selection() const { return m_selection; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    GuestPalette m_palette;
    std::function<void()> m_onTap;
    bool m_selected = false;
    qreal m_selection = 0;
    QVariantAnimation *m_fade;
};

// The download button of the bar: icon and label, icon only when compact.
class PdfDownloadButton : public QWidget
{
    Q_OBJECT
public:
    PdfDownloadButton(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent = nullptr);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void setDownloading(bool downloading);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    GuestPalette m_palette;
    std::function<void()> m_onTap;
    bool m_compact = false;
    bool m_downloading = false;
    QVariantAnimation *m_spin;
};

class DisplayPDFWidget : public Page
{
    Q_OBJECT
public:
    // Below this window width the bar is compact.
    static constexpr int compactBelow = 520;
    // A thumbnail and its gap: the strip's step.
    static constexpr int stripStep = 54;

    explicit DisplayPDFWidget(const DocPdfModel &pdf, QWidget *parent = nullptr);
    ~DisplayPDFWidget() override;

    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The table of the session's language ("en", "fr", "es"); a miss or
    // another language gives "Error: " followed by the key.
    static QString translate(const QString &key);

    const DocPdfModel &pdf() const { return m_pdf; }
    std::optional<DocImageModel> selectedPage() const { return m_selectedPage; }
    int selectedIndex() const { return m_selectedIndex; }
    const QList<ItemKV> &thumbnails() const { return m_thumbnails; }
    bool isDownloading() const { return m_downloading; }
    // The parts of the page, for tests: null when not shown.
    QLabel *indicator() const { return m_indicator; }
    QScrollArea *strip() const { return m_strip; }
    QList<PdfThumbnail *> thumbnailViews() const { return m_thumbViews; }
    ImageWidget *pageView() const { return m_pageView; }
    GuestNotice *emptyNotice() const { return m_empty; }
    PdfDownloadButton *downloadButton() const { return m_downloadButton; }

    // Selects page `index` and scrolls the strip to it.
    void selectPage(int index);
    // Opens the PDF's signed link with the system; a press during a download
    // is ignored.
    QCoro::Task<void> downloadPdf();

signals:
    // The thumbnail links have been applied.
    void thumbnailsReady();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<void> init();
    void buildViewer();
    void buildStrip();
    void updateIndicator();
    void applyThumbnails();

    DocPdfModel m_pdf;
    GuestPalette m_palette;
    std::optional<DocImageModel> m_selectedPage;
    int m_selectedIndex = 0;
    bool m_downloading = false;
    QList<ItemKV> m_thumbnails;

    QVBoxLayout *m_column;
    QWidget *m_viewerHost;
    QVBoxLayout *m_viewerLayout;
    PdfDownloadButton *m_downloadButton;
    QPointer<PanZoomView> m_viewer;
    QPointer<ImageWidget> m_pageView;
    QPointer<GuestNotice> m_empty;
    QWidget *m_stripRow = nullptr;
    QScrollArea *m_strip = nullptr;
    QLabel *m_indicator = nullptr;
    QList<PdfThumbnail *> m_thumbViews;
    QVariantAnimation *m_stripScroll;
};
