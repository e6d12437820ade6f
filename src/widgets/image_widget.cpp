/*
 * Loads, decodes and paints pictures as a small state machine: loading, shown or failed. Each load
 * takes a number from nextGeneration, and a coroutine that resumes with an outdated number leaves
 * without touching the view. ImageWidget adds a step in front, asking the service for a link and
 * then loading under the stored key; when refused, it tries the cached picture and then a logo.
 * State and picture change together in setState, which also updates the spinner, repaints and
 * signals.
 */
#include "widgets/image_widget.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QVariantAnimation>
#include <QtDebug>

#include <cmath>

#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "models/design_model.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/image_cache.h"
#include "widgets/assets.h"

// Reads the picture's size first, so that a large one can be scaled while it is decoded rather
// than afterwards. For a 4000x3000 picture in a 400x400 box the ratios are 0.1 and 0.133: Contain
// takes the smaller and gives 400x300, Cover the larger and gives 533x400.
QImage decodePicture(const QByteArray &bytes, std::optional<int> width, std::optional<int> height, ImageFit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if ((width || height) && full.isValid() && !full.isEmpty()) {
        // An EXIF rotation swaps the sides that the box is compared with.
        QSize source = full;
        // The 90-degree bit is also part of the 270-degree and the mirrored sideways values, so
        // this one test covers them all.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            source.transpose();
        double scale = 1;
        const double sx = width ? double(*width) / source.width() : 0;
        const double sy = height ? double(*height) / source.height() : 0;
        if (width && height)
            scale = fit == ImageFit::Cover ? std::max(sx, sy) : std::min(sx, sy);
        else
            scale = width ? sx : sy;
        // A scale of 1 or more would only enlarge, and a side of 0 gives a scale of 0; both leave
        // the decoding at full size.
        if (scale > 0 && scale < 1) {
            // The reader scales before it applies the rotation, so the unrotated sides are used
            // here. The floor of 1 keeps a very thin picture from rounding to an empty size: 2 px
            // at scale 0.1 would give 0.
            const QSize scaled(std::max(1, int(std::lround(full.width() * scale))),
                               std::max(1, int(std::lround(full.height() * scale))));
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    return image;
}

// --- PictureView ---------------------------------------------------------

PictureView::PictureView(ImageFit fit, std::optional<int> width, std::optional<int> height, QWidget *parent)
    : QWidget(parent), m_fit(fit), m_width(width), m_height(height), m_spin(new QVariantAnimation(this))
{
    if (width)
        setFixedWidth(std::max(0, *width));
    if (height)
        setFixedHeight(std::max(0, *height));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1333);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void PictureView::setSpinner(int side, qreal stroke, const QColor &color)
{
    m_spinnerSide = side;
    m_spinnerStroke = stroke;
    m_spinnerColor = color;
    update();
}

void PictureView::setFailureLook(FailureLook look, const QColor &color)
{
    m_failureLook = look;
    m_failureColor = color;
    update();
}

void PictureView::setState(State state, QImage image)
{
    m_state = state;
    // A caller that passes no image clears the former one. Both fields are set before the signal,
    // so a slot reads the new state and picture.
    m_image = std::move(image);
    updateSpinner();
    update();
    emit stateChanged(state);
}

quint64 PictureView::nextGeneration()
{
    // The generation moves on first: a load that the waiter's end resumes
    // at once finds itself stale.
    ++m_generation;
    delete m_waiting.data();
    return m_generation;
}

void PictureView::showLoading()
{
    nextGeneration();
    setState(State::Loading);
}

bool PictureView::showCached(const QString &cacheKey)
{
    const auto bytes = ImageCache::instance().cached(cacheKey);
    if (!bytes)
        return false;
    QImage image = decodePicture(*bytes, m_width, m_height, m_fit);
    if (image.isNull())
        return false;
    // The older load is dropped only once there is a picture to show; the two early returns above
    // leave it running.
    nextGeneration();
    setState(State::Shown, std::move(image));
    return true;
}

QCoro::Task<void> PictureView::showPicture(QString cacheKey, QUrl url)
{
    const quint64 generation = nextGeneration();
    if (m_state != State::Loading)
        setState(State::Loading);
    QPointer<PictureView> self(this);
    // As a child of the view, the waiter also ends when the view is destroyed, not just when a
    // newer load deletes it.
    m_waiting = new QObject(this);
    const std::optional<QByteArray> bytes = co_await ImageCache::instance().load(cacheKey, url, m_waiting);
    // The pointer is tested first, since the generation is a member and cannot be read once the
    // view is gone.
    if (!self || !self->isCurrent(generation))
        co_return;
    // The generation is still current, so no newer load has replaced the waiter and this one
    // belongs to the load just finished.
    delete m_waiting.data();
    // Missing bytes and bytes that do not decode both end as a null image, and so as Failed.
    QImage image = bytes ? decodePicture(*bytes, m_width, m_height, m_fit) : QImage();
    if (image.isNull())
        setState(State::Failed);
    else
        setState(State::Shown, std::move(image));
}

QSize PictureView::sizeHint() const
{
    if (m_width && m_height)
        return QSize(*m_width, *m_height);
    if (!m_image.isNull()) {
        const QSizeF logical = QSizeF(m_image.size()) / m_image.devicePixelRatio();
        // Each side is capped on its own, so the hint may lose the picture's proportions:
        // 4000x1000 becomes 1600x1000.
        return logical.toSize().boundedTo(QSize(1600, 1600));
    }
    return QSize(m_width.value_or(m_spinnerSide), m_height.value_or(m_spinnerSide));
}

void PictureView::updateSpinner()
{
    // A hidden view stops the endless animation, which would otherwise keep asking for repaints;
    // showEvent starts it again if the picture is still loading.
    const bool wanted = m_state == State::Loading && isVisible();
    if (wanted && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!wanted && m_spin->state() == QAbstractAnimation::Running)
        m_spin->stop();
}

void PictureView::showEvent(QShowEvent *)
{
    updateSpinner();
}

void PictureView::hideEvent(QHideEvent *)
{
    updateSpinner();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintContent(p, QRectF(rect()));
}

void PictureView::paintContent(QPainter &p, const QRectF &box)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const DesignModel &design = guestDesign();
    switch (m_state) {
    case State::Loading: {
        const qreal side = std::min<qreal>({qreal(m_spinnerSide), box.width(), box.height()});
        if (side <= m_spinnerStroke * 2)
            return;
        const qreal t = m_spin->currentValue().toDouble();
        // The pen is centred on the arc, so the ring is inset by half a stroke to stay inside the
        // square: side 36 and stroke 2 give a ring 34 wide.
        const QRectF ring(box.center().x() - side / 2 + m_spinnerStroke / 2,
                          box.center().y() - side / 2 + m_spinnerStroke / 2, side - m_spinnerStroke,
                          side - m_spinnerStroke);
        const QColor color = m_spinnerColor.isValid() ? m_spinnerColor : QColor::fromRgba(design.accentColor);
        p.setPen(QPen(color, m_spinnerStroke, Qt::SolidLine, Qt::RoundCap));
        // The arc grows from 40 degrees at t = 0 to 270 at t = 0.5 and shrinks back to 40 at t =
        // 1, while its start makes two whole turns. Both ends of the cycle thus look alike and the
        // loop shows no jump. drawArc counts in sixteenths of a degree, and negative values run
        // clockwise.
        const double sweep = 40 + 230 * (0.5 - 0.5 * std::cos(2 * M_PI * t));
        const int start = int(-(t * 720.0) * 16);
        p.drawArc(ring, start, int(-sweep * 16));
        return;
    }
    case State::Shown: {
        const QSizeF picture = QSizeF(m_image.size());
        if (picture.isEmpty() || box.isEmpty())
            return;
        // Unlike the decoding, this may enlarge. A 400x200 picture in a 100x100 box is drawn
        // 200x100 for Cover, its sides cut by the clip below, and 100x50 for Contain.
        const double scale = m_fit == ImageFit::Cover
                                 ? std::max(box.width() / picture.width(), box.height() / picture.height())
                                 : std::min(box.width() / picture.width(), box.height() / picture.height());
        const QSizeF drawn = picture * scale;
        const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        p.drawImage(target, m_image);
        p.restore();
        return;
    }
    case State::Failed: {
        if (m_failureLook == FailureLook::Letters) {
            const AppTextStyle style = appBodyText(design.warningColor);
            p.setFont(style.apply(font()));
            p.setPen(m_failureColor.isValid() ? m_failureColor : style.color);
            p.drawText(box, Qt::AlignCenter, QStringLiteral("xx"));
        } else {
            const QColor color = m_failureColor.isValid() ? m_failureColor : QColor::fromRgba(design.warningColor);
            guestDrawIcon(p, widgetIcon(QStringLiteral("broken_image")), box.center() - QPointF(9, 9), 18, color);
        }
        return;
    }
    }
}

// --- ImageWidget ----------------------------------------------------------

ImageWidget::ImageWidget(const QString &imageKey, std::optional<int> width, std::optional<int> height, ImageFit fit,
                         QWidget *parent)
    : PictureView(fit, width, height, parent), m_imageKey(imageKey)
{
    init();
}

QString ImageWidget::fallbackLogoUrl()
{
    return appSettings().webBase + QStringLiteral("/assets/images/logo.png");
}

void ImageWidget::setImageKey(const QString &imageKey)
{
    if (imageKey == m_imageKey)
        return;
    m_imageKey = imageKey;
    m_url.clear();
    // Must come before init, which does not reset the state itself: this removes the old key's
    // picture while the new link is on its way.
    showLoading();
    init();
}

QCoro::Task<void> ImageWidget::init()
{
    const QString key = m_imageKey;
    const quint64 generation = nextGeneration();
    if (key.isEmpty())
        co_return;
    QPointer<ImageWidget> self(this);
    bool refused = false;
    try {
        // The signed link is read for this widget only: it is dropped with it.
        const ApiKeyMessageModel reply = co_await AppService(this).getImageOrPdf(key);
        // The reply is dropped if the widget is gone, if the key has changed, or if another load
        // has started meanwhile, so a late reply cannot overwrite a newer link.
        if (!self || self->m_imageKey != key || !self->isCurrent(generation))
            co_return;
        refused = reply.error;
        m_url = refused ? fallbackLogoUrl() : reply.key;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("IMG: EXCEPTION key=%1 -> %2").arg(key, QString::fromUtf8(e.what()));
        co_return;
    }
    if (!refused) {
        co_await showPicture(key, QUrl(m_url));
        co_return;
    }
    // The service gave no link: a picture cached under the key still shows;
    // otherwise the logo, cached under its own link so that it never stands
    // for this key once the service answers again.
    if (showCached(key))
        co_return;
    co_await showPicture(m_url, QUrl(m_url));
}
