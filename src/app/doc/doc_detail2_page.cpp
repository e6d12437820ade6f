#include "app/doc/doc_detail2_page.h"

#include "app/doc/display_full_text_page.h"
#include "app/doc/doc_detail_widgets.h"
#include "app/doc/doc_editor_kit.h"
#include "app/doc/doc_messages2_page.h"
#include "app/doc/doc_notes.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/image_reorder_page.h"
#include "app/events/analyze_doc_event2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "helpers/secret_key.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/clipboard.h"
#include "services/doc_helpers.h"
#include "services/list_lookup.h"
#include "services/secret_service.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_spinner.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/display_pdf_widget.h"
#include "widgets/full_screen_image_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>

namespace {
using session::store;

const QString kSep = QStringLiteral(" · ");

constexpr DetachedStarter detachedDetail{"DocDetail2"};

QCoro::Task<void> refreshDocsInBackground()
{
    co_await AppService::unattended().refreshDocs();
}

// After a picture order whose result is not known: the documents read again
// through `service` (the change's, with no owner: the page may have gone),
// and whether the service holds the order sent; nothing when they cannot be
// read or no longer list it.
QCoro::Task<std::optional<bool>> orderHeld(DocModel sent, AppService service)
{
    const api::Lookup<DocModel> lookup =
        co_await api::lookFor(service.refreshDocs(),
                              [keyDoc = sent.keyDoc](const DocModel &d) { return d.keyDoc == keyDoc; });
    if (!lookup.found)
        co_return std::nullopt;
    co_return docFileKeys(*lookup.found) == docFileKeys(sent);
}

// The pictures as the service holds them (`held`, as it sent them), in the
// order the member gave (by their keys); a picture the member's order does
// not name keeps its place after them, and one the service no longer holds
// is left out. Each goes as held.
Json heldPicturesInOrder(const Json &held, const QList<DocImageModel> &order)
{
    if (!held.is_array())
        return held;
    Json left = held;
    Json ordered = Json::array();
    for (const DocImageModel &wanted : order) {
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (jsonTextAt(*it, "keyImage") == wanted.keyImage) {
                ordered.push_back(std::move(*it));
                left.erase(it);
                break;
            }
        }
    }
    for (Json &picture : left)
        ordered.push_back(std::move(picture));
    return ordered;
}

// Whether the service holds the document as archived, read again after an
// archiving whose result is not known, through `service` (the page's own
// calls, or calls that end by themselves when the store must learn the
// answer even once the page has gone).
QCoro::Task<api::Lookup<DocModel>> archivedOnService(QString keyDoc, const AppService &service)
{
    return api::lookFor(service.getDocsArchivedChecked(),
                        [keyDoc = std::move(keyDoc)](const DocModel &d) { return d.keyDoc == keyDoc; });
}

// The dark layer of a running archive, delete or reorder save: it covers the
// page and takes every pointer event, and the keyboard focus, so that no
// control under it can be used until the answer has come (the page makes
// them unavailable to screen readers as well). Named, it reads as the wait.
class BusyLayer : public QWidget {
public:
    explicit BusyLayer(const GuestPalette &palette, const QString &name, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("busyLayer"));
        setAccessibleName(name);
        setFocusPolicy(Qt::StrongFocus);
        // The loader in the middle; its way back, once offered, just under it.
        auto *col = new QVBoxLayout(this);
        col->setSpacing(16);
        col->addStretch(1);
        auto *loader = new GuestOrbitLoader(palette.accent, 64);
        col->addWidget(loader, 0, Qt::AlignHCenter);
        col->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 140)); }
public:
    // After a while the wait offers its way back (the page then lets the
    // back keys close it too).
    void offerWayBack(const GuestPalette &palette, const QString &label, std::function<void()> onPressed)
    {
        if (findChild<QWidget *>(QStringLiteral("busyBack")))
            return;
        auto *back = new GuestLinkButton(palette, label, std::move(onPressed));
        back->setObjectName(QStringLiteral("busyBack"));
        back->setAccessibleName(label);
        static_cast<QVBoxLayout *>(layout())->insertWidget(2, back, 0, Qt::AlignHCenter);
        back->show();
        if (hasFocus())
            back->setFocus(Qt::OtherFocusReason);
    }

protected:
    // Tab stays here; other keys go up to the page and the window, where the
    // back keys find the page unwilling to close until the way back shows.
    bool focusNextPrevChild(bool) override { return false; }
};
} // namespace

// ---- derived values ----

QList<DocDetail2Page::Media> DocDetail2Page::mediaOf(const DocModel &doc)
{
    QList<Media> items;
    for (const DocImageModel &picture : doc.pictures)
        items.append(Media{picture.keyImageThumbnail, picture, std::nullopt});
    for (const DocPdfModel &pdf : doc.pdfs)
        if (!pdf.pages.isEmpty())
            items.append(Media{pdf.pages.first().keyImageThumbnail, std::nullopt, pdf});
    return items;
}

QStringList DocDetail2Page::namesOf(const QStringList &keys)
{
    QStringList names;
    for (const QString &key : keys) {
        const QString name = store().getFilterNameByKey(key);
        if (!name.isEmpty() && name != MemoryDataProvider::kUnknownFilterName)
            names.append(name);
    }
    return names;
}

QString DocDetail2Page::titleOf(const DocModel &doc)
{
    const QString type = docTypeLabel(doc);
    if (!type.isEmpty())
        return type;
    const QStringList categories = namesOf(doc.categoriesKey);
    if (!categories.isEmpty())
        return categories.join(kSep);
    return t(QStringLiteral("document_detail"));
}

QString DocDetail2Page::tagOf(const QList<Media> &items, int index)
{
    if (index < 0 || index >= items.size())
        return {};
    const Media &item = items[index];
    if (item.pdf)
        return item.pdf->pdfName.isEmpty() ? QStringLiteral("PDF") : item.pdf->pdfName;
    return QStringLiteral("%1 / %2").arg(index + 1).arg(items.size());
}

bool DocDetail2Page::isMine() const
{
    return m_document.keyAuthor == store().currentUser().keyUser;
}

GuestField *DocDetail2Page::noteField() const
{
    return m_noteField;
}

GalleryPager *DocDetail2Page::pager() const
{
    return m_pager;
}

bool DocDetail2Page::canManage() const
{
    return !m_readOnly && store().isCurrentUserAdmin();
}

// ---- opening and closing ----

DocDetail2Page::DocDetail2Page(QString keyDoc, bool readOnly, std::optional<DocModel> doc, QWidget *parent)
    : Page(parent), m_keyDoc(std::move(keyDoc)), m_readOnly(readOnly), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("DocDetail2Page"));
    setFocusPolicy(Qt::StrongFocus);
    takeDocument();
    // The view, once per opening; nothing waits for it.
    AppService::logActivity(QStringLiteral("[DOC_MSG04]"), QStringLiteral("[DOC]"), m_document.keyDoc);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // Left and Right page through the gallery. A text field that has the
    // focus keeps them: it overrides shortcuts for its own editing keys.
    auto *left = new QShortcut(QKeySequence(Qt::Key_Left), this, [this] { goTo(m_galleryIndex - 1); });
    auto *right = new QShortcut(QKeySequence(Qt::Key_Right), this, [this] { goTo(m_galleryIndex + 1); });
    left->setContext(Qt::WidgetWithChildrenShortcut);
    right->setContext(Qt::WidgetWithChildrenShortcut);

    connect(&DocNotes::instance(), &DocNotes::unsentChanged, this, [this] { rebuildDetails(); });
    // After a lost reply, the notes that the service holds replace ours.
    connect(&DocNotes::instance(), &DocNotes::notesRead, this,
            [this](const QString &keyDoc, const QList<DocMessageModel> &notes) {
                if (keyDoc != m_document.keyDoc)
                    return;
                m_document.messages = notes;
                if (m_doc)
                    m_doc->messages = notes;
                rebuildDetails();
            });
    build();
}

DocDetail2Page::~DocDetail2Page()
{
    dropRevealed();
}

void DocDetail2Page::takeDocument()
{
    m_document = m_doc ? *m_doc : store().getDoc(m_keyDoc);
}

void DocDetail2Page::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void DocDetail2Page::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getDecorationMain(guestDesign()));
}

void DocDetail2Page::dropRevealed()
{
    if (m_revealed) {
        wipeBuffer(*m_revealed);
        m_revealed.reset();
    }
}

// ---- layout ----

int DocDetail2Page::galleryHeight() const
{
    const int bodyWidth = width();
    const int bodyHeight = height() - (m_topBar ? m_topBar->sizeHint().height() + 1 : 72);
    if (m_wide)
        return qBound(320, bodyHeight - 140, 640);
    return qBound(260, int(0.95 * bodyWidth), 460);
}

void DocDetail2Page::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const bool wide = width() >= wideFromWidth;
    const bool compactBar = width() < compactBarBelow;
    if (wide != m_wide) {
        build();
    } else {
        if (compactBar != m_compactBar)
            rebuildTopBar();
        updateGalleryHeight();
    }
    if (m_busyLayer)
        m_busyLayer->setGeometry(rect());
}

void DocDetail2Page::updateGalleryHeight()
{
    if (m_galleryBox)
        m_galleryBox->setFixedHeight(galleryHeight());
}

void DocDetail2Page::build()
{
    const GuestPalette palette = guestPalette();
    m_wide = width() >= wideFromWidth;
    m_compactBar = width() < compactBarBelow;
    const int detailsY = m_detailsScroll ? m_detailsScroll->verticalScrollBar()->value() : 0;

    while (QLayoutItem *item = m_root->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_topBar = nullptr;
    m_gallery = nullptr;
    m_details = nullptr;
    m_galleryScroll = nullptr;
    m_detailsScroll = nullptr;

    m_topBar = topBar();
    m_root->addWidget(m_topBar);
    m_root->addWidget(guestRule(palette.line));

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("detailBody"));
    m_galleryHost = new QWidget;
    m_galleryHost->setObjectName(QStringLiteral("galleryColumn"));
    m_galleryLayout = new QVBoxLayout(m_galleryHost);
    m_detailsHost = new QWidget;
    m_detailsHost->setObjectName(QStringLiteral("detailsColumn"));
    m_detailsLayout = new QVBoxLayout(m_detailsHost);
    m_detailsLayout->setContentsMargins(0, 0, 0, 0);
    if (m_wide) {
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        auto *pair = new QWidget;
        pair->setMaximumWidth(maxWideWidth);
        auto *cols = new QHBoxLayout(pair);
        cols->setContentsMargins(16, 0, 16, 0);
        cols->setSpacing(8);
        m_galleryLayout->setContentsMargins(12, 20, 12, 24);
        m_detailsLayout->setContentsMargins(12, 20, 12, 32);
        m_galleryScroll = plainScrollArea(m_galleryHost, palette);
        m_galleryScroll->setObjectName(QStringLiteral("galleryScroll"));
        m_detailsScroll = plainScrollArea(m_detailsHost, palette);
        m_detailsScroll->setObjectName(QStringLiteral("detailsScroll"));
        cols->addWidget(m_galleryScroll, 5);
        cols->addWidget(m_detailsScroll, 6);
        row->addStretch(0);
        row->addWidget(pair, 1);
        row->addStretch(0);
        m_bodyLayout = row;
    } else {
        auto *col = new QVBoxLayout(m_body);
        col->setContentsMargins(0, 0, 0, 0);
        auto *content = new QWidget;
        auto *inner = new QVBoxLayout(content);
        const int side = width() < 600 ? 14 : 24;
        inner->setContentsMargins(side, 16, side, 32);
        inner->setSpacing(20);
        m_galleryLayout->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(m_galleryHost);
        inner->addWidget(m_detailsHost);
        inner->addStretch(1);
        m_detailsScroll = plainScrollArea(content, palette);
        m_detailsScroll->setObjectName(QStringLiteral("detailsScroll"));
        col->addWidget(m_detailsScroll);
        m_bodyLayout = col;
    }
    m_root->addWidget(m_body, 1);
    rebuildGallery();
    rebuildDetails();
    m_topBar->show();
    m_body->show();
    m_detailsScroll->verticalScrollBar()->setValue(detailsY);
    if (m_busyLayer)
        m_busyLayer->raise();
}

void DocDetail2Page::rebuildTopBar()
{
    if (!m_topBar)
        return;
    m_compactBar = width() < compactBarBelow;
    QWidget *next = topBar();
    delete m_root->replaceWidget(m_topBar, next);
    m_topBar->hide();
    m_topBar->deleteLater();
    m_topBar = next;
    m_topBar->show();
}

void DocDetail2Page::rebuildGallery()
{
    if (!m_galleryLayout)
        return;
    if (m_gallery) {
        m_galleryLayout->removeWidget(m_gallery);
        m_gallery->hide();
        m_gallery->deleteLater();
    }
    m_gallery = gallery(galleryHeight());
    m_galleryLayout->insertWidget(0, m_gallery);
    m_gallery->show();
    if (m_wide)
        m_galleryLayout->addStretch(1);
}

void DocDetail2Page::rebuildDetails()
{
    if (!m_detailsLayout)
        return;
    const bool noteFocus = m_noteField && m_noteField->editor()->hasFocus();
    if (m_details) {
        m_detailsLayout->removeWidget(m_details);
        m_details->hide();
        m_details->deleteLater();
    }
    m_details = details();
    m_detailsLayout->insertWidget(0, m_details);
    m_details->show();
    if (noteFocus && m_noteField)
        m_noteField->editor()->setFocus(Qt::OtherFocusReason);
}

// ---- top bar ----

QWidget *DocDetail2Page::topBar()
{
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(m_compactBar ? 6 : 14, 10, m_compactBar ? 8 : 18, 10);
    row->setSpacing(m_compactBar ? 4 : 10);

    auto *back = new GuestIconButton(palette, guestIcon(QStringLiteral("arrow_back")), 22, palette.text, 42,
                                     guestT(QStringLiteral("back")), [this] {
                                         if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
                                             nav->pop();
                                     });
    back->setObjectName(QStringLiteral("back"));
    row->addWidget(back);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new GuestText(titleOf(m_document), guestFont(m_compactBar ? 17 : 19, 700), palette.text);
    title->setObjectName(QStringLiteral("barTitle"));
    title->setMaxLines(1);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    auto *added = new GuestText(t(QStringLiteral("added")) + QLatin1Char(' ') + formatDate(m_document.publishedDate),
                                guestFont(12.5, 500), palette.textMuted);
    added->setObjectName(QStringLiteral("barSubtitle"));
    added->setMaxLines(1);
    added->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(added);
    row->addLayout(titles, 1);

    const bool favorite = store().isDocFavorite(m_document.keyDoc);
    auto *star = new GuestIconButton(palette, docIcon(favorite ? QStringLiteral("star_filled") : QStringLiteral("star")),
                                     22, favorite ? QColor(0xFF, 0xC1, 0x2E) : palette.text, 42,
                                     t(favorite ? QStringLiteral("remove_favorite") : QStringLiteral("add_favorite")),
                                     [this] { detachedDetail(toggleFavorite(), "favourite"); });
    star->setObjectName(QStringLiteral("favorite"));
    star->setToolTip(star->accessibleName());
    star->setEnabled(!m_favoriteBusy);
    row->addWidget(star);

    if (!m_readOnly) {
        const QString eventLabel = t(QStringLiteral("create_event"));
        const QString editLabel = t(QStringLiteral("edit"));
        QWidget *event = nullptr;
        QWidget *edit = nullptr;
        if (m_compactBar) {
            auto *e1 = new GuestIconButton(palette, docIcon(QStringLiteral("event")), 22, palette.text, 42, eventLabel,
                                           [this] { detachedDetail(createEvent(), "create event"); });
            e1->setToolTip(eventLabel);
            auto *e2 = new GuestIconButton(palette, docIcon(QStringLiteral("edit")), 22, palette.text, 42, editLabel,
                                           [this] { detachedDetail(this->edit(), "edit"); });
            e2->setToolTip(editLabel);
            event = e1;
            edit = e2;
        } else {
            event = new BarButton(palette, docIcon(QStringLiteral("event")), eventLabel,
                                  [this] { detachedDetail(createEvent(), "create event"); }, false);
            edit = new BarButton(palette, docIcon(QStringLiteral("edit")), editLabel,
                                 [this] { detachedDetail(this->edit(), "edit"); }, true);
        }
        event->setObjectName(QStringLiteral("createEvent"));
        edit->setObjectName(QStringLiteral("edit"));
        row->addWidget(event);
        row->addWidget(edit);
    }
    if (canManage()) {
        auto *more = new GuestIconButton(palette, docIcon(QStringLiteral("more_vert")), 22, palette.text, 42,
                                         t(QStringLiteral("more")), [this] { openMenu(); });
        more->setObjectName(QStringLiteral("more"));
        more->setToolTip(t(QStringLiteral("more")));
        m_menuButton = more;
        row->addWidget(more);
    }
    return bar;
}

void DocDetail2Page::openMenu()
{
    if (!canManage() || !m_menuButton)
        return;
    const GuestPalette palette = guestPalette();
    QList<DetailMenuEntry> entries;
    if (m_document.archive != QLatin1String("Y"))
        entries.append({QStringLiteral("archive"), t(QStringLiteral("archive_this_document")),
                        docIcon(QStringLiteral("archive")), QColor()});
    entries.append({QStringLiteral("delete"), t(QStringLiteral("delete_this_document")), docIcon(QStringLiteral("delete")),
                    palette.error});
    QPointer<DocDetail2Page> self(this);
    auto *menu = new DetailMenu(palette, entries, [self](const QString &value) {
        if (!self)
            return;
        if (value == QLatin1String("archive"))
            detachedDetail(self->archive(), "archive");
        else if (value == QLatin1String("delete"))
            detachedDetail(self->remove(), "delete");
    }, this);
    menu->popupBelow(m_menuButton);
}

// ---- gallery ----

QWidget *DocDetail2Page::gallery(int height)
{
    const GuestPalette palette = guestPalette();
    const QList<Media> items = mediaOf(m_document);
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("gallery"));
    auto *col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    m_thumbs.clear();
    m_positionTag = nullptr;
    m_openTag = nullptr;
    m_previous = nullptr;
    m_next = nullptr;
    if (items.isEmpty()) {
        m_galleryIndex = 0;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("emptyGallery"));
        box->setFixedHeight(200);
        auto *inner = new QVBoxLayout(box);
        inner->addWidget(new GuestTintedIcon(docIcon(QStringLiteral("document")), 72, palette.textMuted), 0,
                         Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("#emptyGallery{border:1px solid %1;border-radius:16px}")
                               .arg(palette.line.name(QColor::HexArgb)));
        box->setAttribute(Qt::WA_StyledBackground);
        col->addWidget(box);
        m_galleryBox = nullptr;
        m_pager = nullptr;
        return host;
    }

    const int n = int(items.size());
    m_galleryIndex = qBound(0, m_galleryIndex, n - 1);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("galleryBox"));
    box->setFixedHeight(height);
    m_galleryBox = box;
    QStringList keys;
    for (const Media &m : items)
        keys.append(m.thumbnailKey);
    auto *pager = new GalleryPager(palette, keys, m_galleryIndex, box);
    m_pager = pager;
    connect(pager, &GalleryPager::pageTurned, this, [this](int index) {
        m_galleryIndex = index;
        syncGallery();
    });
    connect(pager, &GalleryPager::pageClicked, this, [this](int index) { openMedia(index); });

    const Media &shown = items[m_galleryIndex];
    auto *tag = new GlassTag(tagOf(items, m_galleryIndex),
                             docIcon(shown.pdf ? QStringLiteral("pdf") : QStringLiteral("photo")), {}, box);
    tag->setObjectName(QStringLiteral("positionTag"));
    auto *open = new GlassTag(t(shown.pdf ? QStringLiteral("open_pdf") : QStringLiteral("tap_enlarge")),
                              docIcon(QStringLiteral("open_in_full")), [this] { openMedia(m_galleryIndex); }, box);
    open->setObjectName(QStringLiteral("openTag"));
    m_positionTag = tag;
    m_openTag = open;
    ArrowButton *prev = nullptr;
    ArrowButton *next = nullptr;
    if (n >= 2) {
        prev = new ArrowButton(docIcon(QStringLiteral("chevron_left")), t(QStringLiteral("previous")),
                               [this] { goTo(m_galleryIndex - 1); }, box);
        prev->setObjectName(QStringLiteral("previous"));
        prev->setActive(m_galleryIndex > 0);
        next = new ArrowButton(docIcon(QStringLiteral("chevron_right")), t(QStringLiteral("next")),
                               [this] { goTo(m_galleryIndex + 1); }, box);
        next->setObjectName(QStringLiteral("next"));
        next->setActive(m_galleryIndex < n - 1);
    }
    m_previous = prev;
    m_next = next;
    // The pieces over the pager follow the box's size.
    class Placer : public QObject {
    public:
        Placer(QWidget *box, GalleryPager *pager, QWidget *tag, QWidget *open, QWidget *prev, QWidget *next)
            : QObject(box), m_box(box), m_pager(pager), m_tag(tag), m_open(open), m_prev(prev), m_next(next)
        {
            box->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
                place();
            return false;
        }
        void place()
        {
            const QRect r = m_box->rect();
            m_pager->setGeometry(r);
            m_tag->resize(m_tag->sizeHint());
            m_tag->move(12, 12);
            m_open->resize(m_open->sizeHint());
            m_open->move(r.width() - m_open->width() - 12, r.height() - m_open->height() - 12);
            if (m_prev)
                m_prev->move(10, (r.height() - m_prev->height()) / 2);
            if (m_next)
                m_next->move(r.width() - m_next->width() - 10, (r.height() - m_next->height()) / 2);
        }

    private:
        QWidget *m_box, *m_pager, *m_tag, *m_open, *m_prev, *m_next;
    };
    (new Placer(box, pager, tag, open, prev, next))->place();
    box->setStyleSheet(QStringLiteral("#galleryBox{border-radius:16px}"));
    col->addWidget(box);

    if (n >= 2) {
        auto *strip = new QWidget;
        strip->setObjectName(QStringLiteral("thumbStrip"));
        auto *stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(0, 0, 0, 0);
        stripRow->setSpacing(8);
        for (int i = 0; i < n; ++i) {
            auto *thumb = new GalleryThumb(palette, items[i].thumbnailKey, items[i].pdf.has_value(), i == m_galleryIndex,
                                           [this, i] { goTo(i); });
            thumb->setObjectName(QStringLiteral("thumb"));
            thumb->setAccessibleName(tagOf(items, i));
            m_thumbs.append(thumb);
            stripRow->addWidget(thumb);
        }
        stripRow->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("thumbScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(GalleryThumb::side + 12);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(strip);
        strip->setAutoFillBackground(false);
        col->addWidget(scroll);
    }
    if (!m_readOnly && m_document.pictures.size() >= 2) {
        auto *link = new GuestLinkButton(palette, t(QStringLiteral("reorder")),
                                         [this] { detachedDetail(reorder(), "reorder"); }, QIcon(), true);
        link->setObjectName(QStringLiteral("reorder"));
        col->addWidget(link, 0, Qt::AlignLeft);
    }
    return host;
}

void DocDetail2Page::goTo(int index)
{
    const QList<Media> items = mediaOf(m_document);
    if (items.isEmpty())
        return;
    index = qBound(0, index, int(items.size()) - 1);
    if (index == m_galleryIndex)
        return;
    m_galleryIndex = index;
    if (m_pager)
        m_pager->animateTo(index);
    syncGallery();
}

void DocDetail2Page::syncGallery()
{
    // The pieces over and under the pager follow the gallery index.
    const QList<Media> items = mediaOf(m_document);
    if (items.isEmpty() || !m_galleryBox)
        return;
    const int n = int(items.size());
    const Media &shown = items[m_galleryIndex];
    if (m_positionTag) {
        m_positionTag->setText(tagOf(items, m_galleryIndex));
        m_positionTag->setAccessibleName(m_positionTag->text());
        m_positionTag->setIcon(docIcon(shown.pdf ? QStringLiteral("pdf") : QStringLiteral("photo")));
        m_positionTag->resize(m_positionTag->sizeHint());
    }
    if (m_openTag) {
        m_openTag->setText(t(shown.pdf ? QStringLiteral("open_pdf") : QStringLiteral("tap_enlarge")));
        m_openTag->setAccessibleName(m_openTag->text());
        m_openTag->resize(m_openTag->sizeHint());
        m_openTag->move(m_galleryBox->width() - m_openTag->width() - 12, m_galleryBox->height() - m_openTag->height() - 12);
    }
    if (m_previous)
        m_previous->setActive(m_galleryIndex > 0);
    if (m_next)
        m_next->setActive(m_galleryIndex < n - 1);
    for (int i = 0; i < m_thumbs.size(); ++i)
        if (m_thumbs[i])
            m_thumbs[i]->setSelected(i == m_galleryIndex);
}

void DocDetail2Page::openMedia(int index)
{
    const QList<Media> items = mediaOf(m_document);
    if (index < 0 || index >= items.size())
        return;
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    if (items[index].pdf)
        nav->push(new DisplayPDFWidget(*items[index].pdf), Transition::fade(400));
    else
        nav->push(new FullScreenImagePage(*items[index].picture), Transition::fade(400));
}

// ---- details ----

QWidget *DocDetail2Page::details()
{
    const GuestPalette palette = guestPalette();
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("details"));
    auto *col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);

    auto *heading = new GuestText(titleOf(m_document), guestFont(m_wide ? 28 : 24, 800), palette.text, 1.15);
    heading->setObjectName(QStringLiteral("heading"));
    col->addWidget(heading);

    const QStringList categories = namesOf(m_document.categoriesKey);
    QList<QWidget *> pills;
    for (const QString &c : categories)
        pills.append(new Pill(c, palette.link, docIcon(QStringLiteral("label"))));
    if (m_document.isPrivate)
        pills.append(new Pill(t(QStringLiteral("private")), palette.textMuted, guestIcon(QStringLiteral("lock"))));
    if (m_document.isDescriptionEncrypted)
        pills.append(new Pill(t(QStringLiteral("encrypted")), palette.accent, guestIcon(QStringLiteral("key"))));
    if (m_document.archive == QLatin1String("Y"))
        pills.append(new Pill(t(QStringLiteral("archived")), QColor(0xE0, 0x8A, 0x1E), docIcon(QStringLiteral("archive"))));
    if (!pills.isEmpty()) {
        auto *tags = new QWidget;
        tags->setObjectName(QStringLiteral("tags"));
        auto *flow = new EditorFlowLayout(tags, 6, 6);
        for (QWidget *pill : pills) {
            pill->setObjectName(QStringLiteral("pill"));
            flow->addWidget(pill);
        }
        col->addWidget(tags);
    }

    QString byline = t(QStringLiteral("added")) + QLatin1Char(' ') + formatDate(m_document.publishedDate);
    const QString author = store().getUser(m_document.keyAuthor).name;
    if (!author.isEmpty())
        byline += kSep + t(QStringLiteral("by")) + QLatin1Char(' ') + author;
    auto *by = guestTextLabel(byline, guestFont(13.5, 500), palette.textMuted);
    by->setObjectName(QStringLiteral("byline"));
    by->setAccessibleName(byline);
    col->addWidget(by);

    if (!m_document.grokSummary.isEmpty()) {
        auto *summary = selectableText(m_document.grokSummary, guestFont(14.5, 400), palette.text);
        auto *card = new DetailCard(palette, docIcon(QStringLiteral("sparkles")), t(QStringLiteral("ai_summary")), summary,
                                    nullptr, true);
        card->setObjectName(QStringLiteral("summaryCard"));
        col->addWidget(card);
    }

    {
        auto *rows = new QWidget;
        auto *rc = new QVBoxLayout(rows);
        rc->setContentsMargins(0, 0, 0, 0);
        rc->setSpacing(0);
        const QString empty = t(QStringLiteral("empty_text"));
        auto *persons = new ChipsRow(palette, t(QStringLiteral("persons")), namesOf(m_document.personsKey),
                                     docIcon(QStringLiteral("person")), empty);
        persons->setObjectName(QStringLiteral("personsRow"));
        auto *cats = new ChipsRow(palette, t(QStringLiteral("categories")), categories, docIcon(QStringLiteral("label")), empty);
        cats->setObjectName(QStringLiteral("categoriesRow"));
        auto *places = new ChipsRow(palette, t(QStringLiteral("location")), namesOf(m_document.locationsKey),
                                    docIcon(QStringLiteral("place")), empty);
        places->setObjectName(QStringLiteral("locationsRow"));
        auto *added = new InfoRow(palette, t(QStringLiteral("added")), formatDate(m_document.publishedDate), empty, {},
                                  QString(), true);
        added->setObjectName(QStringLiteral("addedRow"));
        rc->addWidget(persons);
        rc->addWidget(cats);
        rc->addWidget(places);
        rc->addWidget(added);
        auto *card = new DetailCard(palette, docIcon(QStringLiteral("info")), t(QStringLiteral("information")), rows);
        card->setObjectName(QStringLiteral("informationCard"));
        col->addWidget(card);
    }

    {
        auto *rows = new QWidget;
        auto *rc = new QVBoxLayout(rows);
        rc->setContentsMargins(0, 0, 0, 0);
        rc->setSpacing(0);
        const QString empty = t(QStringLiteral("empty_text"));
        const QList<std::pair<QString, QString>> values{
            {QStringLiteral("type"), docTypeLabel(m_document)},
            {QStringLiteral("date"), m_document.grokDocDate},
            {QStringLiteral("location"), m_document.grokLocation},
            {QStringLiteral("people"), m_document.grokPeople},
        };
        for (int i = 0; i < values.size(); ++i) {
            const QString value = values[i].second;
            auto *row = new InfoRow(palette, t(values[i].first), value, empty, [this, value] { copy(value); },
                                    t(QStringLiteral("copy")), i == values.size() - 1);
            row->setObjectName(values[i].first + QStringLiteral("Row"));
            rc->addWidget(row);
        }
        auto *card = new DetailCard(palette, docIcon(QStringLiteral("sparkles")), t(QStringLiteral("ai_analysis")), rows);
        card->setObjectName(QStringLiteral("analysisCard"));
        col->addWidget(card);
    }

    if (!m_document.fulltext.isEmpty() || !m_document.description.isEmpty())
        col->addWidget(textCard());
    col->addWidget(notesCard());
    return host;
}

QWidget *DocDetail2Page::textCard()
{
    const GuestPalette palette = guestPalette();
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    const bool hasText = !m_document.fulltext.isEmpty();
    const bool hasDescription = !m_document.description.isEmpty();
    auto openText = [this](QString text) {
        if (Navigator *nav = Navigator::of(this))
            nav->push(new DisplayFullTextPage(std::move(text)), Transition::fade(400));
    };
    if (hasText) {
        auto *text = new GuestText(previewText(m_document.fulltext, 4), guestFont(14, 400), palette.text, 1.4);
        text->setObjectName(QStringLiteral("fulltext"));
        text->setMaxLines(4);
        col->addWidget(text);
        auto *link = new GuestLinkButton(palette, t(QStringLiteral("see_full_text")),
                                         [openText, full = m_document.fulltext] { openText(full); }, QIcon(), true);
        link->setObjectName(QStringLiteral("seeFullText"));
        col->addWidget(link, 0, Qt::AlignLeft);
    }
    if (hasText && hasDescription)
        col->addWidget(guestRule(palette.line));
    if (hasDescription && m_document.isDescriptionEncrypted) {
        col->addWidget(sensitiveBlock());
    } else if (hasDescription) {
        auto *text = new GuestText(previewText(m_document.description, 4), guestFont(14, 400), palette.text, 1.4);
        text->setObjectName(QStringLiteral("description"));
        text->setMaxLines(4);
        col->addWidget(text);
        auto *link = new GuestLinkButton(palette, t(QStringLiteral("see_description")),
                                         [openText, d = m_document.description] { openText(d); }, QIcon(), true);
        link->setObjectName(QStringLiteral("seeDescription"));
        col->addWidget(link, 0, Qt::AlignLeft);
    }
    QWidget *copyText = nullptr;
    if (hasText) {
        copyText = new CopyButton(palette, t(QStringLiteral("copy")), [this, full = m_document.fulltext] { copy(full); });
        copyText->setObjectName(QStringLiteral("copyFullText"));
    }
    auto *card = new DetailCard(palette, docIcon(QStringLiteral("text")), t(QStringLiteral("full_text_title")), content,
                                copyText);
    card->setObjectName(QStringLiteral("textCard"));
    return card;
}

QWidget *DocDetail2Page::sensitiveBlock()
{
    const GuestPalette palette = guestPalette();
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("sensitiveBlock"));
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("#sensitiveBlock{border:1px solid %1;border-radius:12px;background:%2}")
                             .arg(guestcolor::withOpacity(palette.accent, 0.5).name(QColor::HexArgb),
                                  guestcolor::withOpacity(palette.accent, 0.06).name(QColor::HexArgb)));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GuestTintedIcon(guestIcon(QStringLiteral("key")), 18, palette.accent));
    auto *title = guestTextLabel(t(QStringLiteral("sensitive_title")), guestFont(14.5, 700), palette.text);
    title->setWordWrap(false);
    head->addWidget(title, 1);
    if (m_revealed) {
        auto *copyButton = new CopyButton(palette, t(QStringLiteral("copy")), [this] {
            if (m_revealed)
                copy(*m_revealed);
        });
        copyButton->setObjectName(QStringLiteral("copySensitive"));
        head->addWidget(copyButton);
    }
    col->addLayout(head);
    auto *hint = guestTextLabel(t(QStringLiteral("sensitive_hint")), guestFont(12.5, 400), palette.textMuted);
    col->addWidget(hint);

    QLabel *content = m_revealed ? selectableText(*m_revealed, guestFont(14.5, 500), palette.text)
                                 : guestTextLabel(QString(maskLength, QChar(0x2022)), guestFont(16, 700), palette.text);
    content->setObjectName(QStringLiteral("sensitiveText"));
    if (!m_revealed)
        content->setAccessibleName(t(QStringLiteral("sensitive_title")));
    // The change between mask and text fades in over 200 ms.
    if (const int ms = Motion::duration(200); ms > 0) {
        auto *effect = new QGraphicsOpacityEffect(content);
        effect->setOpacity(0);
        content->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", content);
        fade->setDuration(ms);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, content, [content] { content->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    col->addWidget(content);

    if (m_decrypting) {
        auto *spinner = new AppSpinner(palette.accent, 18);
        spinner->setObjectName(QStringLiteral("decrypting"));
        col->addWidget(spinner, 0, Qt::AlignLeft);
    } else {
        const bool shown = m_revealed.has_value();
        auto *link = new GuestLinkButton(
            palette, t(shown ? QStringLiteral("hide_sensitive") : QStringLiteral("see_sensitive")),
            [this] { detachedDetail(toggleSensitive(), "sensitive"); },
            guestIcon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility")), true);
        link->setObjectName(QStringLiteral("toggleSensitive"));
        col->addWidget(link, 0, Qt::AlignLeft);
    }
    return block;
}

QWidget *DocDetail2Page::notesCard()
{
    const GuestPalette palette = guestPalette();
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    QList<DocMessageModel> newest = m_document.messages;
    std::stable_sort(newest.begin(), newest.end(), [](const DocMessageModel &a, const DocMessageModel &b) {
        return a.publishedDate > b.publishedDate;
    });
    const int count = int(m_document.messages.size());
    if (count == 0) {
        auto *none = guestTextLabel(t(QStringLiteral("no_notes")), guestFont(14, 400), palette.textMuted);
        none->setObjectName(QStringLiteral("noNotes"));
        col->addWidget(none);
    }
    for (int i = 0; i < qMin(3, count); ++i) {
        const DocMessageModel &note = newest[i];
        const QString markKey = DocNotes::instance().markKey(m_document.keyDoc, note);
        col->addWidget(new NoteTile(palette, store().getUser(note.keyUser).name, note.message,
                                    formatDate(note.publishedDate), markKey.isEmpty() ? QString() : t(markKey),
                                    markKey == QLatin1String("sending")));
    }

    GuestFieldOptions options;
    options.hint = t(QStringLiteral("add_note"));
    options.errorText = m_noteError;
    options.textCapitalization = GuestCapitalization::sentences;
    options.textInputAction = GuestInputAction::send;
    QPointer<DocDetail2Page> self(this);
    options.onChanged = [self](const QString &text) {
        if (!self)
            return;
        self->m_noteText = text;
        if (self->m_noteError) {
            self->m_noteError.reset();
            if (self->m_noteField)
                self->m_noteField->setErrorText(std::nullopt);
        }
    };
    options.onSubmitted = [self](const QString &) {
        if (self)
            self->addNote();
    };
    auto *send = new GuestIconButton(palette, docIcon(QStringLiteral("send")), 20, palette.link, 38,
                                     t(QStringLiteral("send")), [this] { addNote(); });
    send->setObjectName(QStringLiteral("sendNote"));
    send->setToolTip(t(QStringLiteral("send")));
    options.trailing = send;
    auto *field = new GuestField(palette, t(QStringLiteral("add_note_label")), options);
    field->setObjectName(QStringLiteral("noteField"));
    field->setText(m_noteText);
    field->editor()->setAccessibleName(t(QStringLiteral("add_note_label")));
    m_noteField = field;
    col->addSpacing(4);
    col->addWidget(field);

    QString title = t(QStringLiteral("notes_title"));
    if (count > 0)
        title += kSep + QString::number(count);
    QWidget *seeAll = nullptr;
    if (count > 0) {
        auto *link = new GuestLinkButton(palette, t(QStringLiteral("see_notes")),
                                         [this] { detachedDetail(openNotes(), "notes"); }, QIcon(), true);
        link->setObjectName(QStringLiteral("seeNotes"));
        seeAll = link;
    }
    auto *card = new DetailCard(palette, docIcon(QStringLiteral("forum")), title, content, seeAll);
    card->setObjectName(QStringLiteral("notesCard"));
    return card;
}

// ---- actions ----

void DocDetail2Page::copy(const QString &text)
{
    Clipboard::instance().setText(text);
    displaySuccessMessage(t(QStringLiteral("copied")), 2);
}

void DocDetail2Page::addNote()
{
    const QString text = (m_noteField ? m_noteField->text() : m_noteText).trimmed();
    if (text.isEmpty()) {
        m_noteError = t(QStringLiteral("required"));
        if (m_noteField)
            m_noteField->setErrorText(m_noteError);
        return;
    }
    // The page's copy only shows the note: the store's copy gets the note
    // alone, since it may hold changes read after the page opened.
    keepNote(DocNotes::instance().add(m_document, text));
    m_noteText.clear();
    m_noteError.reset();
    rebuildDetails();
}

void DocDetail2Page::keepNote(const DocMessageModel &note)
{
    // A given document (archived, or a task's) is what the page takes again
    // after the editor closes: it keeps the notes added here too.
    if (m_doc)
        m_doc->messages.append(note);
}

QCoro::Task<void> DocDetail2Page::openNotes()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<DocDetail2Page> self(this);
    auto *thread = new DocMessages2Page(m_document);
    // The thread adds to its copy; the detail's document follows it.
    connect(thread, &DocMessages2Page::noteAdded, this, [this](const DocMessageModel &note) {
        m_document.messages.append(note);
        keepNote(note);
    });
    co_await nav->push(thread, Transition::fade(300));
    if (!self)
        co_return;
    rebuildDetails();
}

QCoro::Task<void> DocDetail2Page::toggleFavorite()
{
    if (m_favoriteBusy)
        co_return;
    QPointer<DocDetail2Page> self(this);
    const QString keyDoc = m_document.keyDoc;
    // The star is a change of the document: its session is the press's, and
    // it waits for an earlier change of the document to end.
    change::Change change(QStringLiteral("doc:") + keyDoc, change::what("doc_favorite", titleOf(m_document)),
                          QPointer<QObject>(this));
    m_favoriteBusy = true;
    if (change.waiting()) {
        rebuildTopBar();
    }
    if (!co_await change.turn() || !self) {
        if (!self)
            co_return;
        m_favoriteBusy = false;
        rebuildTopBar();
        co_return;
    }
    const bool value = !store().isDocFavorite(keyDoc);
    QCoro::Task<FavoriteEnd> call = saveDocFavorite(keyDoc, value, change.app(), change.session());
    rebuildTopBar();
    // A lost reply ends once the service's flags are read again: the star
    // shows what it holds before it can be pressed again, and that read
    // decides the change's end (told by name when the page has gone).
    const FavoriteEnd saved = co_await std::move(call);
    const change::Settled end =
        co_await change::settle(change, change.note(saved.sent, saved.save == FavoriteSave::Saved),
                                saved.sent.message, std::nullopt,
                                [held = saved.held]() -> QCoro::Task<std::optional<bool>> { co_return held; });
    if (!self || end.told)
        co_return;
    // Told as the change ended: a lost reply that the flags read again
    // found done says nothing more, the star shows it.
    displayErrorMessage(change::endText(end.fate, AppService().failureText(api::Failure::Unknown),
                                        t(QStringLiteral("favorite_error"))));
    m_favoriteBusy = false;
    rebuildTopBar();
}

QCoro::Task<void> DocDetail2Page::edit()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || m_readOnly)
        co_return;
    QPointer<DocDetail2Page> self(this);
    auto *const next = new DocsNew2Page(m_document);
    co_await nav->push(next, Transition::fade(400));
    if (!self)
        co_return;
    takeDocument();
    build();
}

QCoro::Task<void> DocDetail2Page::createEvent()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || m_readOnly)
        co_return;
    QPointer<DocDetail2Page> self(this);
    auto *const next = new AnalyzeDocEvent2Page(m_document);
    co_await nav->push(next, Transition::fade(400));
    if (!self)
        co_return;
    build();
}

void DocDetail2Page::setBusy(bool busy)
{
    m_busy = busy;
    // What lies under the layer is out of reach of the mouse; it is out of
    // reach of a screen reader's actions too (a "Back" pressed mid-way would
    // leave the work unfinished).
    auto setUnderEnabled = [this](bool enabled) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child != m_busyLayer && !child->isWindow())
                child->setEnabled(enabled);
    };
    if (!busy)
        m_wayOut.end();
    if (busy && !m_busyLayer) {
        auto *layer = new BusyLayer(guestPalette(), t(QStringLiteral("please_wait")), this);
        m_busyLayer = layer;
        // After a while the layer offers the way back, and the request is
        // left to end with the page.
        m_wayOut.begin(layer, [this, layer] {
            layer->offerWayBack(guestPalette(), guestT(QStringLiteral("back")), [this] {
                if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
                    nav->pop();
            });
        });
        m_busyLayer->setGeometry(rect());
        m_busyLayer->show();
        m_busyLayer->raise();
        m_busyLayer->setFocus(Qt::OtherFocusReason);
        setUnderEnabled(false);
    } else if (!busy && m_busyLayer) {
        setUnderEnabled(true);
        const bool hadFocus = m_busyLayer->hasFocus();
        m_busyLayer->hide();
        m_busyLayer->deleteLater();
        m_busyLayer = nullptr;
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<void> DocDetail2Page::reorder()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || m_readOnly || m_busy)
        co_return;
    QPointer<DocDetail2Page> self(this);
    // The reorder screen's Save marks a document as being processed; the
    // marker goes once the save has an answer, so that home never shows a
    // processing card for a save that failed or that is over.
    const QString marker = store().inProgress();
    auto *const next = new ImageReorderPage(m_document, true);
    const std::optional<DocModel> result = co_await nav->push<DocModel>(next);
    if (!self || !result)
        co_return;
    setBusy(true);
    // The member's edit is the order of the pictures; the rest of the
    // document sent is what the service holds.
    const DocModel picked = *result;
    const QString keyDoc = picked.keyDoc;
    // A change of the document: its session is the save's, and it waits for
    // an earlier change of the document to end.
    change::Change change(QStringLiteral("doc:") + keyDoc, change::what("doc_order", titleOf(picked)),
                          QPointer<QObject>(this));
    const QString what = change.what();
    if (!co_await change.turn() || !self) {
        if (change.current())
            store().setInProgress(marker);
        if (self)
            setBusy(false);
        co_return;
    }
    // The save sends the whole document: it is built on the document as the
    // service holds it now, so that a change another member made meanwhile,
    // or one of the member's own answered without the document, is kept.
    // When it cannot be read nothing is sent (the change piece has ended the
    // change; left meanwhile, it tells the order where the member is as not
    // sent) and the reason shows; when the service no longer holds it,
    // nothing is sent and the member is told by name that it was not done.
    // What goes is the document as the service sent it with the member's
    // order of its pictures and the date of the send written over it:
    // every other key, unknown ones too, goes back as held.
    const change::Built<DocModel> built = co_await change::buildBody(
        change, change::docReader(keyDoc), [&picked](RecordBody &body, const DocModel &) {
            body.set("pictures", heldPicturesInOrder(body.at("pictures"), picked.pictures));
            body.set("publishedDate", jw::date(picked.publishedDate));
        });
    if (!built.record) {
        // Nothing was sent: the document could not be read (the reason
        // shows), it is no longer held (the change piece told it), or the
        // page was left during the read (told where the member is as not
        // sent).
        if (change.current())
            store().setInProgress(marker);
        if (!self)
            co_return;
        setBusy(false);
        displayErrorMessage(built.message);
        co_return;
    }
    const DocModel sent = *built.record;
    const api::Checked<ApiKeyMessageModel> posted = co_await change.app().postDocEdit2Checked(built.body);
    const bool accepted = !posted.value.error;
    const change::Fate fate = change.note(posted, accepted);
    if (!change.current()) {
        // Signed out meanwhile: the store is no longer this member's.
    } else if (!accepted) {
        store().setInProgress(marker);
    } else {
        // Home shows the new cover once the documents are read again (which
        // clears the marker); the page does not wait for that read, which
        // nobody waits for, to leave.
        detachedDetail(refreshDocsInBackground(), "documents read");
    }
    // The save sends the whole document: after a lost reply the documents
    // are read again, so that a later save starts from what the service
    // holds, and their order of the pictures says whether it was done. Left
    // meanwhile, the end is told where the member is.
    const AppService after = change.app();
    const change::Settled end = co_await change::settle(change, fate, posted.value.message, std::nullopt,
                                                        [sent, after] { return orderHeld(sent, after); });
    if (!self || end.told)
        co_return;
    setBusy(false);
    if (end.fate != change::Fate::Done) {
        // Read back and not held: the lost reply's "may have been done" no
        // longer applies.
        const bool readBack = posted.failure == api::Failure::Unknown && end.fate == change::Fate::Refused;
        displayErrorMessage(readBack ? change::toldText(end.fate, what) : posted.value.message);
        co_return;
    }
    if (Navigator *n = Navigator::of(this); n && n->top() == this)
        n->pop();
}

QCoro::Task<void> DocDetail2Page::archive()
{
    return archiveOrDelete(false);
}

QCoro::Task<void> DocDetail2Page::remove()
{
    return archiveOrDelete(true);
}

QCoro::Task<void> DocDetail2Page::archiveOrDelete(bool del)
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !canManage() || m_busy)
        co_return;
    if (!del && m_document.archive == QLatin1String("Y"))
        co_return;
    QPointer<DocDetail2Page> self(this);
    QPointer<Navigator> navigator(nav);
    // The setting switches the document between archived and not: after an
    // archiving whose result is not known, the archive is read first, so
    // that a second press never takes the document out of it.
    if (!del && m_archiveUnsure) {
        const QString keyDoc = m_document.keyDoc;
        setBusy(true);
        const api::Lookup<DocModel> lookup = co_await archivedOnService(keyDoc, AppService(this));
        if (!self) {
            if (lookup.found)
                removeFromMemory(keyDoc);
            co_return;
        }
        setBusy(false);
        if (!lookup.read) {
            displayErrorMessage(lookup.message);
            co_return;
        }
        m_archiveUnsure = false;
        if (lookup.found) {
            // The earlier archiving was done: nothing is sent, and the
            // member is told so, as for another member's archiving.
            displaySuccessMessage(change::named(t(QStringLiteral("already_archived")), titleOf(m_document)));
            removed(keyDoc);
            co_return;
        }
    }
    auto *confirm = new ConfirmMessageWidget(
        t(del ? QStringLiteral("delete_document_title") : QStringLiteral("archive_document_title")),
        t(del ? QStringLiteral("delete_document_message") : QStringLiteral("archive_document_message")), del,
        std::nullopt, guestDesign().logo, [navigator] {
            if (navigator)
                navigator->pop(true);
        });
    confirm->setObjectName(del ? QStringLiteral("confirmDelete") : QStringLiteral("confirmArchive"));
    const std::optional<bool> confirmed = co_await nav->push<bool>(confirm, Transition::fade(300));
    if (!self || !confirmed.value_or(false))
        co_return;
    const QString keyDoc = m_document.keyDoc;
    const bool inArchive = m_document.archive == QLatin1String("Y");
    // The change: its session is the confirmation's, and it waits for an
    // earlier change of the document to end.
    change::Change change(QStringLiteral("doc:") + keyDoc,
                          change::what(del ? "doc_delete" : "doc_archive", titleOf(m_document)),
                          QPointer<QObject>(this));
    setBusy(true);
    if (!co_await change.turn() || !self) {
        if (self)
            setBusy(false);
        co_return;
    }
    // The service flips the archive (the request names no state): before
    // every archiving the document is read as the service holds it, so that
    // one archived meanwhile (by another member, or by an earlier archiving
    // of the member's whose result stayed unknown) is never taken out of
    // the archive. Not read: nothing is sent, the reason shows. No longer
    // held: nothing is sent, told not done. Already archived: nothing is
    // sent, the member is told so and home follows.
    if (!del) {
        const QString title = titleOf(m_document);
        const change::Held<DocModel> held = co_await change::heldRecord(change, change::docReader(keyDoc));
        if (held.record && held.record->archive == QLatin1String("Y")) {
            const bool current = change.current() && !api::sessionRefused(change.session().epoch());
            change.end(change::Fate::Done);
            if (!current)
                co_return;
            removeFromMemory(keyDoc);
            displaySuccessMessage(change::named(t(QStringLiteral("already_archived")), title));
            if (!self)
                co_return;
            setBusy(false);
            removed(keyDoc);
            co_return;
        }
        if (!held.record) {
            if (!self)
                co_return;
            setBusy(false);
            if (!held.read)
                displayErrorMessage(held.message);
            co_return;
        }
    }
    const api::Checked<ApiMessageModel> sent = del ? co_await change.app().deleteDocChecked(keyDoc)
                                                   : co_await change.app().setDocArchiveChecked(keyDoc);
    const change::Fate fate = change.note(sent);
    // A result not known is decided by what the service holds, read again
    // without the page (it may have gone): for a deletion the list the
    // document was in, for an archiving the archive.
    const AppService after = change.app();
    change::ReadAgain readAgain;
    if (del)
        readAgain = [keyDoc, inArchive, after]() -> QCoro::Task<std::optional<bool>> {
            const auto match = [keyDoc](const DocModel &d) { return d.keyDoc == keyDoc; };
            const api::Lookup<DocModel> lookup = inArchive
                ? co_await api::lookFor(after.getDocsArchivedChecked(), match)
                : co_await api::lookFor(after.refreshDocs(), match);
            if (!lookup.read)
                co_return std::nullopt;
            co_return !lookup.found;
        };
    else
        readAgain = [keyDoc, after]() -> QCoro::Task<std::optional<bool>> {
            const api::Lookup<DocModel> lookup = co_await archivedOnService(keyDoc, after);
            if (!lookup.read)
                co_return std::nullopt;
            co_return lookup.found.has_value();
        };
    // Logged once the service holds the change (a refusal too: it reached
    // the service); a lost reply that the read finds not done records
    // nothing. Left meanwhile, the end is told by name where the member is.
    const change::Settled end = co_await change::settle(
        change, fate, sent.value.message,
        change::LogEntry{del ? QStringLiteral("[DOC_MSG03]") : QStringLiteral("[DOC_MSG05]"), QStringLiteral("[DOC]"),
                         keyDoc},
        readAgain);
    // Home must not list the document as it was, also when the page has gone.
    if (end.fate == change::Fate::Done)
        removeFromMemory(keyDoc);
    if (!self || end.told)
        co_return;
    setBusy(false);
    if (end.fate == change::Fate::Done) {
        removed(keyDoc);
        co_return;
    }
    if (!del && end.fate == change::Fate::Unknown)
        m_archiveUnsure = true;
    // Read back and not held: the lost reply's "may have been done" no
    // longer applies.
    const bool readBack = fate == change::Fate::Unknown && end.fate == change::Fate::Refused;
    displayErrorMessage(readBack ? change::toldText(end.fate, change.what()) : sent.value.message);
}

void DocDetail2Page::removed(const QString &keyDoc)
{
    removeFromMemory(keyDoc);
    if (Navigator *n = Navigator::of(this); n && n->top() == this)
        n->pop(QVariant::fromValue(m_document));
}

void DocDetail2Page::removeFromMemory(const QString &keyDoc)
{
    QList<DocModel> docs = store().docs();
    const qsizetype before = docs.size();
    docs.removeIf([&](const DocModel &d) { return d.keyDoc == keyDoc; });
    if (docs.size() != before)
        store().setDocs(std::move(docs));
}

QCoro::Task<void> DocDetail2Page::toggleSensitive()
{
    if (m_decrypting)
        co_return;
    if (m_revealed) {
        dropRevealed();
        rebuildDetails();
        co_return;
    }
    if (!isMine()) {
        displayErrorMessage(t(QStringLiteral("encrypted_by"))
                                .replace(QStringLiteral("{name}"), store().getUser(m_document.keyAuthor).name));
        co_return;
    }
    QPointer<DocDetail2Page> self(this);
    m_decrypting = true;
    rebuildDetails();
    const QString description = m_document.description;
    QString shown;
    try {
        SecretService secrets;
        if (co_await secrets.canDecrypt(description)) {
            std::optional<QString> plain = co_await secrets.decrypt(description);
            shown = plain ? *plain : QString();
            if (!plain)
                shown = t(QStringLiteral("unable_decrypt"));
        } else {
            shown = t(QStringLiteral("unable_decrypt"));
        }
    } catch (...) {
        shown = t(QStringLiteral("unable_decrypt"));
    }
    if (!self) {
        wipeBuffer(shown);
        co_return;
    }
    m_decrypting = false;
    m_revealed = shown;
    wipeBuffer(shown);
    rebuildDetails();
}
