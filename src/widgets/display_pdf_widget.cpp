/*
 * Shows a stored PDF page by page: a bar on top, the selected page's picture in a pan and zoom
 * view, and a thumbnail strip when there are at least two pages. The constructor picks the first
 * page, builds viewer and strip, then starts the thumbnail requests. Thumbnails and links share
 * the index of `m_pdf.pages`, which ties a tap to its page and a reply to its thumbnail. A tap
 * goes through `selectPage`, which replaces the viewer and scrolls the strip. The download runs as
 * a coroutine that may outlive the page, so it checks for the page before touching its members
 * again.
 */
#include "widgets/display_pdf_widget.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "widgets/assets.h"
#include "widgets/icon_button.h"
#include "ui_base/motion.h"
#include "widgets/pan_zoom_view.h"
#include "ui_base/ui_helpers.h"

using guestcolor::mix;
using guestcolor::withOpacity;

namespace {
constexpr qreal thumbRadius = 8;
constexpr qreal thumbBorder = 1.5;
} // namespace

// --- Thumbnail ------------------------------------------------------------

PdfThumbnail::PdfThumbnail(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent)
    : PictureView(ImageFit::Cover, side + 2 * ring, side + 2 * ring, parent), m_palette(palette),
      m_onTap(std::move(onTap)), m_fade(new QVariantAnimation(this))
{
    // The widget is 48 x 48, the 46 px box plus 1 px of ring on each side, so the ring is painted
    // without leaving the widget.
    setSpinner(14, 2, palette.textSoft);
    setFailureLook(FailureLook::BrokenIcon, palette.textSoft);
    setCursor(Qt::PointingHandCursor);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_selection = v.toReal();
        update();
    });
}

// Fades from the current value of `m_selection`, not from 0 or 1, so a change of mind halfway
// turns back without a jump: deselected at 0.4, it runs from 0.4 down to 0. An unchanged state
// returns early and leaves a running fade alone, which lets `selectPage` call this on the whole
// strip.
void PdfThumbnail::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fade->stop();
    m_fade->setStartValue(m_selection);
    m_fade->setEndValue(selected ? 1.0 : 0.0);
    m_fade->setDuration(Motion::duration(150));
    // A zero duration means no animation: the end value is set at once and the repaint asked for
    // here, since no `valueChanged` is relied on to do it.
    if (m_fade->duration() == 0) {
        m_selection = selected ? 1 : 0;
        update();
    } else {
        m_fade->start();
    }
}

void PdfThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(ring, ring, side, side);
    const qreal s = m_selection;
    // The ring: accent at 35 % spread 1 px around the box, selected only.
    if (s > 0) {
        // Filled before the opacity is lowered, so the ring's strength depends on its own alpha
        // alone. Its radius grows with the spread, 8 + 1 = 9, to stay concentric with the box.
        QPainterPath ringPath;
        ringPath.addRoundedRect(box.adjusted(-ring, -ring, ring, ring), thumbRadius + ring, thumbRadius + ring);
        p.fillPath(ringPath, withOpacity(m_palette.accent, 0.35 * s));
    }
    // An unselected thumbnail is dimmed to 55 %, a selected one is opaque; halfway through the
    // fade, 0.55 + 0.45 * 0.5 gives 77.5 %. This applies to the surface, the picture and the
    // border below.
    p.setOpacity(0.55 + 0.45 * s);
    QPainterPath clip;
    clip.addRoundedRect(box, thumbRadius, thumbRadius);
    p.fillPath(clip, m_palette.surface);
    // The clip rounds the picture's corners and must be lifted before the border is drawn, or it
    // would cut into the border's outer edge.
    p.save();
    p.setClipPath(clip);
    paintContent(p, box);
    p.restore();
    p.setPen(QPen(mix(m_palette.line, m_palette.accent, s), thumbBorder));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle moves in by half the 1.5 px stroke: the
    // border then lies wholly inside the box, with a radius of 8 - 0.75 = 7.25.
    p.drawRoundedRect(box.adjusted(thumbBorder / 2, thumbBorder / 2, -thumbBorder / 2, -thumbBorder / 2),
                      thumbRadius - thumbBorder / 2, thumbRadius - thumbBorder / 2);
}

void PdfThumbnail::mouseReleaseEvent(QMouseEvent *e)
{
    // The tap counts on release and only inside the widget, so dragging off before letting go
    // cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        guestInvoke(m_onTap);
}

// --- Download button ------------------------------------------------------

PdfDownloadButton::PdfDownloadButton(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_onTap(std::move(onTap)), m_spin(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(38);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1000);
    // A loop count of -1 repeats until `stop`, which `setDownloading(false)` calls.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The spoken name stays set in compact mode, where the painted label is gone.
    setAccessibleName(label());
}

QString PdfDownloadButton::label() const
{
    return DisplayPDFWidget::translate(QStringLiteral("download_pdf"));
}

// `m_compact` must be set before the width is taken, because `sizeHint` reads it. The tooltip
// stands in for the label while only the icon is shown.
void PdfDownloadButton::setCompact(bool compact)
{
    m_compact = compact;
    setToolTip(compact ? label() : QString());
    setFixedWidth(sizeHint().width());
    update();
}

void PdfDownloadButton::setDownloading(bool downloading)
{
    m_downloading = downloading;
    setCursor(downloading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (downloading)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

QSize PdfDownloadButton::sizeHint() const
{
    if (m_compact)
        return QSize(42, 38);
    const qreal text = QFontMetricsF(guestFont(14, 700)).horizontalAdvance(label());
    // Left margin, icon, gap, text and right margin; a text of 90.3 px gives 146.3, rounded up to
    // 147 so the label is not cut. `paintEvent` uses the same 14, 18 and 8, so the two must change
    // together.
    return QSize(qCeil(14 + 18 + 8 + text + 16), 38);
}

void PdfDownloadButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, m_downloading ? withOpacity(m_palette.button, 0.7 * m_palette.button.alphaF()) : m_palette.button);
    const qreal iconX = m_compact ? (width() - 18) / 2.0 : 14;
    const QRectF iconBox(iconX, (height() - 18) / 2.0, 18, 18);
    if (m_downloading) {
        p.setPen(QPen(m_palette.onButton, 2, Qt::SolidLine, Qt::RoundCap));
        const double t = m_spin->currentValue().toDouble();
        // Qt counts arc angles in sixteenths of a degree from three o'clock, and negative ones run
        // clockwise. At t = 0.25 the arc starts at -1440, which is six o'clock, and spans -4320,
        // three quarters of a circle; one loop is one full turn.
        p.drawArc(iconBox.adjusted(2, 2, -2, -2), int(-t * 360 * 16), int(-270 * 16));
    } else {
        guestDrawIcon(p, widgetIcon(QStringLiteral("download")), iconBox.topLeft(), 18, m_palette.onButton);
    }
    if (!m_compact) {
        p.setFont(guestFont(14, 700));
        p.setPen(m_palette.onButton);
        // The right margin here is 12 px against 16 in `sizeHint`, which leaves the text 4 px more
        // than its measured width.
        p.drawText(QRectF(iconBox.right() + 8, 0, width() - iconBox.right() - 8 - 12, height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label());
    }
}

void PdfDownloadButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && !m_downloading && rect().contains(e->position().toPoint()))
        guestInvoke(m_onTap);
}

// --- The page -------------------------------------------------------------

const QList<LabelModel> &DisplayPDFWidget::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"download_pdf", "Download PDF"},
        {"no_page", "No page found in this PDF."},
        {"download_error", "Unable to download the PDF."},
    });
    return rows;
}

const QList<LabelModel> &DisplayPDFWidget::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"download_pdf", "Télécharger le PDF"},
        {"no_page", "Aucune page trouvée dans ce PDF."},
        {"download_error", "Impossible de télécharger le PDF."},
    });
    return rows;
}

const QList<LabelModel> &DisplayPDFWidget::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"download_pdf", "Descargar el PDF"},
        {"no_page", "No se encontró ninguna página en este PDF."},
        {"download_error", "No se pudo descargar el PDF."},
    });
    return rows;
}

QString DisplayPDFWidget::translate(const QString &key)
{
    // The language is read on each call: text painted through here follows a change at the next
    // paint, while text handed to a widget keeps the language it was made in.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

DisplayPDFWidget::DisplayPDFWidget(const DocPdfModel &pdf, QWidget *parent)
    : Page(parent), m_pdf(pdf), m_palette(guestPalette()), m_stripScroll(new QVariantAnimation(this))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The bar: back, the PDF's name, the download button.
    auto *bar = new QWidget;
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(new IconButton(guestIcon(QStringLiteral("arrow_back")), m_palette.text, guestT(QStringLiteral("back")),
                                  [this] {
                                      // Pops only while this page is on top, so a late press
                                      // cannot remove some other page.
                                      if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
                                          nav->pop();
                                  }));
    auto *name = new QLabel;
    name->setObjectName(QStringLiteral("pdfName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(guestFont(16, 800));
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, m_palette.text);
    name->setPalette(namePalette);
    // Ignored lets the layout shrink the label below its text width, so a long PDF name cannot
    // force the bar wider than the window; the tooltip holds the full name.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setText(pdf.pdfName);
    name->setToolTip(pdf.pdfName);
    row->addWidget(name, 1);
    m_downloadButton = new PdfDownloadButton(m_palette, [this] { downloadPdf(); });
    row->addWidget(m_downloadButton);
    m_column->addWidget(bar);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, m_palette.line);
    divider->setPalette(dividerPalette);
    m_column->addWidget(divider);

    m_viewerHost = new QWidget;
    m_viewerLayout = new QVBoxLayout(m_viewerHost);
    m_viewerLayout->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_viewerHost, 1);

    m_stripScroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_stripScroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // `m_strip` stays null for a PDF with fewer than two pages.
        if (m_strip)
            m_strip->horizontalScrollBar()->setValue(v.toInt());
    });

    // The selection must be set before `buildViewer` and `buildStrip`, which both read it. With no
    // pages it stays empty, and the viewer shows the notice instead.
    if (!m_pdf.pages.isEmpty()) {
        m_selectedPage = m_pdf.pages.first();
        m_selectedIndex = 0;
    }
    for (const DocImageModel &page : std::as_const(m_pdf.pages))
        m_thumbnails.append(ItemKV{page.keyImageThumbnail, QString()});

    buildViewer();
    buildStrip();
    m_downloadButton->setCompact(width() < compactBelow);
    // Comes last because its replies are applied to the thumbnails made by `buildStrip`. The
    // returned task is dropped, and the coroutine carries on without it.
    init();
}

DisplayPDFWidget::~DisplayPDFWidget()
{
    m_stripScroll->stop();
}

void DisplayPDFWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_palette.background);
}

void DisplayPDFWidget::resizeEvent(QResizeEvent *)
{
    m_downloadButton->setCompact(width() < compactBelow);
}

void DisplayPDFWidget::buildViewer()
{
    if (m_viewer)
        m_viewer->deleteLater();
    if (m_empty)
        m_empty->deleteLater();
    // Deleting a layout item frees the item or stretch, not the widget it held; the widgets go
    // through `deleteLater` above. Without this loop, old stretches would pile up around the new
    // view.
    while (m_viewerLayout->count() > 0)
        delete m_viewerLayout->takeAt(0);
    if (m_selectedPage) {
        // A fresh view per page: its own link request, never the last page's.
        m_pageView = new ImageWidget(m_selectedPage->keyImage, std::nullopt, std::nullopt, ImageFit::Contain);
        m_viewer = new PanZoomView(m_pageView);
        m_viewerLayout->addWidget(m_viewer, 1);
    } else {
        m_pageView = nullptr;
        m_empty = new GuestNotice(m_palette, widgetIcon(QStringLiteral("pdf")), translate(QStringLiteral("no_page")));
        m_empty->setMaximumWidth(440);
        m_viewerLayout->addStretch(1);
        m_viewerLayout->addWidget(m_empty, 0, Qt::AlignHCenter);
        m_viewerLayout->addStretch(1);
    }
}

void DisplayPDFWidget::buildStrip()
{
    // Leaves `m_strip` and `m_indicator` null and `m_thumbViews` empty; the methods that use them
    // allow for that.
    if (!m_selectedPage || m_pdf.pages.size() < 2)
        return;
    m_stripRow = new QWidget;
    m_stripRow->setObjectName(QStringLiteral("pageStrip"));
    auto *row = new QHBoxLayout(m_stripRow);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(12);

    m_strip = new QScrollArea;
    m_strip->setFrameShape(QFrame::NoFrame);
    // The bars are only hidden: the horizontal one still holds the range and value that
    // `selectPage` scrolls by.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(false);
    m_strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    m_strip->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    auto *thumbs = new QHBoxLayout(list);
    thumbs->setContentsMargins(0, 0, 0, 0);
    // 8 px between the 46 px boxes; each thumbnail keeps 1 px for its ring.
    thumbs->setSpacing(stripStep - PdfThumbnail::side - 2 * PdfThumbnail::ring);
    for (int i = 0; i < m_pdf.pages.size(); ++i) {
        // `i` is captured by value, so each thumbnail keeps its own page index.
        auto *thumb = new PdfThumbnail(m_palette, [this, i] { selectPage(i); });
        thumb->setSelected(i == m_selectedIndex);
        thumbs->addWidget(thumb);
        m_thumbViews.append(thumb);
    }
    // The scroll area does not resize its content, so the list must take its full width here,
    // after the thumbnails are in: three of them need 3 * 48 + 2 * 6 = 156 px.
    list->adjustSize();
    m_strip->setWidget(list);
    // Must follow `setWidget`, which turns the background filling on; before it, this call would
    // be undone.
    list->setAutoFillBackground(false);
    m_strip->setFixedHeight(PdfThumbnail::side + 2 * PdfThumbnail::ring);
    row->addWidget(m_strip, 1);

    m_indicator = new QLabel;
    m_indicator->setTextFormat(Qt::PlainText);
    QFont f = guestFont(13, 600);
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    m_indicator->setFont(f);
    QPalette ip = m_indicator->palette();
    ip.setColor(QPalette::WindowText, m_palette.textMuted);
    m_indicator->setPalette(ip);
    row->addWidget(m_indicator);
    updateIndicator();

    // The strip's top border.
    auto *border = new QWidget;
    border->setFixedHeight(1);
    border->setAutoFillBackground(true);
    QPalette bp = border->palette();
    bp.setColor(QPalette::Window, m_palette.line);
    border->setPalette(bp);
    m_column->addWidget(border);
    m_column->addWidget(m_stripRow);
}

void DisplayPDFWidget::updateIndicator()
{
    // The index counts from 0 and the display from 1: index 0 of five pages reads "1 / 5".
    if (m_indicator)
        m_indicator->setText(QStringLiteral("%1 / %2").arg(m_selectedIndex + 1).arg(m_pdf.pages.size()));
}

// Fetches the thumbnail links for the strip. With fewer than two pages there is no strip, so
// nothing is requested and `thumbnailsReady` is not emitted.
QCoro::Task<void> DisplayPDFWidget::init()
{
    if (m_pdf.pages.size() < 2)
        co_return;
    QPointer<DisplayPDFWidget> self(this);
    // All the requests go out together (tasks start at once), then are
    // awaited in page order; they end with the page.
    QList<QString> keys;
    std::vector<QCoro::Task<ApiKeyMessageModel>> requests;
    for (const DocImageModel &page : std::as_const(m_pdf.pages)) {
        keys.append(page.keyImageThumbnail);
        requests.push_back(AppService(this).getImageOrPdf(page.keyImageThumbnail));
    }
    QList<ItemKV> links;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A failed request leaves an empty link but still adds its row, so row i keeps matching
        // thumbnail i and one failure does not lose the others. The loop uses only locals, which
        // live in the coroutine's frame even if the page goes during a wait.
        QString link;
        try {
            const ApiKeyMessageModel reply = co_await std::move(requests[size_t(i)]);
            link = reply.error ? QString() : reply.key;
        } catch (const std::exception &) {
            link.clear();
        }
        links.append(ItemKV{keys[i], link});
    }
    // The page may have been destroyed during the awaits; its members are touched only past this
    // check.
    if (!self)
        co_return;
    m_thumbnails = links;
    applyThumbnails();
    emit thumbnailsReady();
}

void DisplayPDFWidget::applyThumbnails()
{
    for (int i = 0; i < m_thumbViews.size() && i < m_thumbnails.size(); ++i) {
        const ItemKV &pair = m_thumbnails[i];
        // No link yet (or a failed request): the small spinner keeps turning.
        if (pair.value.isEmpty())
            continue;
        m_thumbViews[i]->showPicture(pair.key, QUrl(pair.value));
    }
}

// An index out of range changes nothing. Choosing the current page again still rebuilds the
// viewer, which also gives it a new view.
void DisplayPDFWidget::selectPage(int index)
{
    if (index < 0 || index >= m_pdf.pages.size())
        return;
    m_selectedIndex = index;
    m_selectedPage = m_pdf.pages[index];
    for (int i = 0; i < m_thumbViews.size(); ++i)
        m_thumbViews[i]->setSelected(i == index);
    updateIndicator();
    buildViewer();
    if (m_strip) {
        QScrollBar *bar = m_strip->horizontalScrollBar();
        // Aims 46 px before the thumbnail so that part of the previous one stays visible: index 5
        // gives 5 * 54 - 46 = 224. Index 0 gives -46, clamped to 0, and a strip that fits entirely
        // has a maximum of 0 and stays put.
        const int target = std::clamp(index * stripStep - PdfThumbnail::side, 0, bar->maximum());
        m_stripScroll->stop();
        // Starts from where the bar is now, so a tap during a scroll continues from there.
        m_stripScroll->setStartValue(bar->value());
        m_stripScroll->setEndValue(target);
        m_stripScroll->setDuration(Motion::duration(220));
        if (m_stripScroll->duration() == 0)
            bar->setValue(target);
        else
            m_stripScroll->start();
    }
}

QCoro::Task<void> DisplayPDFWidget::downloadPdf()
{
    if (m_downloading)
        co_return;
    QPointer<DisplayPDFWidget> self(this);
    m_downloading = true;
    m_downloadButton->setDownloading(true);
    // Copied into the coroutine's frame, so the key outlasts the page during the wait.
    const QString keyPdf = m_pdf.keyPdf;
    try {
        // The download goes on when the page is left, and ends within the
        // silence time-out however its reply comes.
        const ApiKeyMessageModel reply = co_await AppService::unattended().getImageOrPdf(keyPdf);
        // Success is judged by the presence of a link; an empty one shows the error message.
        // `translate` is static, so it works even when the page is gone.
        if (!reply.key.isEmpty())
            openUrl(reply.key);
        else
            displayErrorMessage(translate(QStringLiteral("download_error")));
    } catch (const std::exception &) {
        displayErrorMessage(translate(QStringLiteral("download_error")));
    }
    // Reached after success and failure alike, so the button becomes usable again either way,
    // provided the page still exists.
    if (self) {
        self->m_downloading = false;
        self->m_downloadButton->setDownloading(false);
    }
}
