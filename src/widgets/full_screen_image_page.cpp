/*
 * Builds a page of a top bar above a stack that holds the pan-and-zoom viewer and a loading page,
 * with the loading page in front while a download runs. The image widget's state signal drives an
 * alert laid over the picture, present just as long as the state is Failed. The download makes no
 * use of the picture on screen: it asks the service for a link from the stored key, fetches the
 * bytes and writes them to a folder, and each outcome ends in a message. Texts are looked up by
 * key in one table per language.
 */
#include "widgets/full_screen_image_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QtDebug>

#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/download_files.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/media_fetch.h"
#include "services/user_folders.h"
#include "widgets/assets.h"
#include "widgets/common_widgets.h"
#include "widgets/icon_button.h"
#include "widgets/image_widget.h"
#include "widgets/pan_zoom_view.h"
#include "ui_base/accessibility.h"
#include "ui_base/ui_helpers.h"

namespace {
// Laid over a picture that cannot be shown, as large as the picture view
// whatever the zoom: it paints nothing (the view's "xx" is the sighted
// look) and is an alert that reads the reason, announced as it shows.
// Presses go through to the viewer, which pans.
class ImageFailureAlert : public QWidget
{
public:
    // The picture is both parent and watched object, so the alert ends with it at the latest. The
    // geometry is set here as well as in the filter, because no resize need follow the alert's
    // creation.
    ImageFailureAlert(const QString &text, QWidget *picture) : QWidget(picture)
    {
        setObjectName(QStringLiteral("imageFailure"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
        setAccessibleRole(this, QAccessible::AlertMessage);
        setGeometry(picture->rect());
        picture->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // No layout manages the alert, so it copies the picture's size by hand. A resize event
        // arrives after the new geometry is in place, so the parent's rect is already the new one.
        // Returning false lets the picture handle the event too.
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};
} // namespace

const QList<LabelModel> &FullScreenImagePage::labelsEN()
{
    // Built on the first call and kept for the run, so the returned reference stays valid. The
    // three tables must hold the same keys, and downloadImage replaces {name} and {code}
    // literally, so a translation has to keep them as they are.
    static const QList<LabelModel> rows = labelRows({
        {"title", "Full Screen Image"},
        {"download_tooltip", "Download this image"},
        {"image_downloaded", "Your image {name} has been downloaded to your Downloads folder."},
        {"download_error", "Download failed (error {code})."},
        {"image_not_shown", "This image could not be shown."},
    });
    return rows;
}

const QList<LabelModel> &FullScreenImagePage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Image en plein écran"},
        {"download_tooltip", "Télécharger cette image"},
        {"image_downloaded", "Votre image {name} a été téléchargée dans votre dossier Téléchargements."},
        {"download_error", "Échec du téléchargement (erreur {code})."},
        {"image_not_shown", "Cette image n'a pas pu être affichée."},
    });
    return rows;
}

const QList<LabelModel> &FullScreenImagePage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Imagen a pantalla completa"},
        {"download_tooltip", "Descargar esta imagen"},
        {"image_downloaded", "La imagen {name} se ha descargado en la carpeta Descargas."},
        {"download_error", "Error en la descarga (error {code})."},
        {"image_not_shown", "No se ha podido mostrar esta imagen."},
    });
    return rows;
}

QString FullScreenImagePage::translate(const QString &key)
{
    // The language is read at each call. The title and the tooltip are translated once, in the
    // constructor, while the download messages take the language in force when they are shown.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

FullScreenImagePage::FullScreenImagePage(const DocImageModel &picture, QWidget *parent)
    : Page(parent), m_picture(picture)
{
    const DesignModel &design = guestDesign();
    const QColor text = QColor::fromRgba(design.textColor);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    // A plain child widget paints no background of its own by default; without this the page's
    // decoration would show through the bar and the palette colour set below would have no effect.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(design.backgroundColor));
    bar->setPalette(barPalette);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    // Pops only while this page is the top one, so a press that comes when another page is already
    // on top does not remove that page instead.
    row->addWidget(new IconButton(guestIcon(QStringLiteral("arrow_back")), text, guestT(QStringLiteral("back")), [this] {
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
    }));
    auto *title = new QLabel(translate(QStringLiteral("title")));
    title->setTextFormat(Qt::PlainText);
    const AppTextStyle headline = appHeadline1(design.textColor);
    title->setFont(headline.apply(title->font()));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, text);
    title->setPalette(titlePalette);
    // Ignored drops the text's width from the layout's reckoning, so a long title is cut rather
    // than widening the page. With stretch 1 it takes the room that is left and keeps the download
    // button at the right edge.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    m_download = new IconButton(widgetIcon(QStringLiteral("download")), QColor::fromRgba(design.buttonColor),
                                translate(QStringLiteral("download_tooltip")), [this] { downloadImage(); });
    row->addWidget(m_download);
    column->addWidget(bar);

    auto *body = new QWidget;
    m_body = new QStackedLayout(body);
    // With no box size the picture is decoded at its full size, which leaves the viewer real
    // pixels to zoom into.
    m_image = new ImageWidget(picture.keyImage, std::nullopt, std::nullopt, ImageFit::Contain);
    m_viewer = new PanZoomView(m_image);
    connect(m_image, &PictureView::stateChanged, this, &FullScreenImagePage::pictureStateChanged);
    m_loading = new LoadingPage;
    m_body->addWidget(m_viewer);
    m_body->addWidget(m_loading);
    m_body->setCurrentWidget(m_viewer);
    column->addWidget(body, 1);
}

void FullScreenImagePage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getDecorationMain(guestDesign()));
}

void FullScreenImagePage::pictureStateChanged()
{
    // The alert's existence is compared with the wanted state, so a change such as Loading to
    // Shown does nothing, and a repeated Failed does not add a second alert.
    const bool failed = m_image->state() == PictureView::State::Failed;
    if (failed == bool(m_failure))
        return;
    if (m_failure) {
        // Deletion waits for the event loop, so the alert is hidden first to vanish at once.
        // Clearing the pointer lets a new failure create a fresh alert before the old one is gone.
        m_failure->hide();
        m_failure->deleteLater();
        m_failure = nullptr;
        return;
    }
    m_failure = new ImageFailureAlert(translate(QStringLiteral("image_not_shown")), m_image);
    m_failure->show();
}

void FullScreenImagePage::setDownloading(bool downloading)
{
    m_downloading = downloading;
    // The cast gives both branches of the conditional one common type, as the two page classes do
    // not convert to each other.
    m_body->setCurrentWidget(downloading ? static_cast<QWidget *>(m_loading) : m_viewer);
}

QCoro::Task<void> FullScreenImagePage::downloadImage()
{
    // The flag is set before the first co_await, so a second press finds it already true.
    if (m_downloading)
        co_return;
    // The page may be destroyed while the coroutine is suspended. The key is therefore copied
    // beforehand, and after a co_await the code uses locals, static functions and this pointer,
    // never a member directly.
    QPointer<FullScreenImagePage> self(this);
    setDownloading(true);
    const QString key = m_picture.keyImage;
    try {
        // The download goes on when the page is left (its message still
        // shows); the link read ends within the silence time-out however its
        // reply comes.
        const ApiKeyMessageModel reply = co_await AppService::unattended().getImageOrPdf(key);
        // On an error the reply's message is shown; otherwise its key field holds the link to
        // fetch, not the stored-file key that was sent.
        if (reply.error) {
            displayErrorMessage(reply.message);
        } else {
            const QUrl link(reply.key);
            const media::Fetched fetched = co_await media::fetch(link);
            if (fetched.ok()) {
                const QString name = downloads::pictureFileName(link);
                QString folder = UserFolders::instance().downloads();
                if (folder.isEmpty())
                    folder = UserFolders::instance().documents();
                // An empty result means the file was saved; anything else is the text shown to the
                // member.
                const QString error = downloads::saveInFolder(folder, name, fetched.bytes);
                if (error.isEmpty())
                    displaySuccessMessage(translate(QStringLiteral("image_downloaded")).replace(QStringLiteral("{name}"), name));
                else
                    displayErrorMessage(error);
            } else if (fetched.status != 0 && fetched.status != 200) {
                // A status such as 404 gives "Download failed (error 404)." in the session's
                // language.
                displayErrorMessage(
                    translate(QStringLiteral("download_error")).replace(QStringLiteral("{code}"), QString::number(fetched.status)));
            } else {
                // Reached with status 0, or with 200 when the fetch still did not succeed. The
                // number would explain nothing there, so the fetch's own text is shown.
                displayErrorMessage(fetched.errorText);
            }
        }
    } catch (const std::exception &e) {
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
    // The outcomes above, caught exceptions included, all fall through to here. An early return
    // among them would leave the loading page up and make later presses be ignored.
    if (self)
        self->setDownloading(false);
}
