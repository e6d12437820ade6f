#pragma once

// Stored pictures on screen. `PictureView` shows a picture read through the
// picture cache, decoded at the size of its box, with a spinner while it
// loads and a failure look; `ImageWidget` first asks the service for the
// signed link of a stored-file key.

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QPainter;
class QVariantAnimation;

enum class ImageFit {
    Cover,   // cropped to fill the box
    Contain, // the whole picture visible
};

// Decodes picture bytes. With a box size (either side may be absent), the
// picture is decoded no larger than needed to fill the box in that fit mode
// (never larger than it is); without one, at its full size. A null image
// when the bytes are not a picture.
QImage decodePicture(const QByteArray &bytes, std::optional<int> width, std::optional<int> height, ImageFit fit);

class PictureView : public QWidget
{
    Q_OBJECT
public:
    enum class State { Loading, Shown, Failed };
    // What a picture that cannot be shown looks like.
    enum class FailureLook {
        Letters,   // "xx" in the design's warning colour, body text style
        BrokenIcon // a broken-picture icon of 18 px
    };

    PictureView(ImageFit fit, std::optional<int> width, std::optional<int> height, QWidget *parent = nullptr);

    State state() const { return m_state; }
    ImageFit fit() const { return m_fit; }
    // The decoded picture while shown.
    const QImage &image() const { return m_image; }

    // The spinner's side and stroke and the colours of the spinner and the
    // failure look (the design's accent and warning colours unless set).
    void setSpinner(int side, qreal stroke, const QColor &color);
    void setFailureLook(FailureLook look, const QColor &color = QColor());

    // Shows the picture cached under `cacheKey`, reading `url` when it is not
    // cached. A later call wins over an earlier one still running.
    QCoro::Task<void> showPicture(QString cacheKey, QUrl url);
    // Shows the picture cached under `cacheKey` if there is one; true then.
    bool showCached(const QString &cacheKey);
    // Back to the spinner (and forgets any load on its way).
    void showLoading();

    QSize sizeHint() const override;

signals:
    void stateChanged(PictureView::State state);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

    // Starts a new load: replies of older ones are dropped, and a picture
    // that an older one still waits for is no longer waited for.
    quint64 nextGeneration();
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void setState(State state, QImage image = {});
    // Paints the spinner, the picture or the failure look into `box`.
    void paintContent(QPainter &p, const QRectF &box);

private:
    void updateSpinner();

    ImageFit m_fit;
    std::optional<int> m_width;
    std::optional<int> m_height;
    State m_state = State::Loading;
    QImage m_image;
    quint64 m_generation = 0;
    // Stands for this view in the picture cache while it waits for a
    // picture: its end (a newer load, or the view's) ends the wait.
    QPointer<QObject> m_waiting;
    int m_spinnerSide = 36;
    qreal m_spinnerStroke = 2;
    QColor m_spinnerColor;
    FailureLook m_failureLook = FailureLook::Letters;
    QColor m_failureColor;
    QVariantAnimation *m_spin;
};

// One stored picture by its stored-file key (a picture, thumbnail or avatar
// key). It asks the service for a signed link whenever its key is set, and
// shows the picture through the cache under that key, so a picture read
// once is not read again under a later link.
class ImageWidget : public PictureView
{
    Q_OBJECT
public:
    ImageWidget(const QString &imageKey, std::optional<int> width = std::nullopt,
                std::optional<int> height = std::nullopt, ImageFit fit = ImageFit::Cover, QWidget *parent = nullptr);

    QString imageKey() const { return m_imageKey; }
    // The signed link (or the stand-in logo link); "" until known.
    QString url() const { return m_url; }
    // A new key: the spinner shows and the link is asked for again; the same
    // key keeps the picture.
    void setImageKey(const QString &imageKey);

    // The picture that replaces one whose link the service refused.
    static QString fallbackLogoUrl();

private:
    QCoro::Task<void> init();

    QString m_imageKey;
    QString m_url;
};
