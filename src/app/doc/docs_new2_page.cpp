/*
 * Builds the screen on which a document is made or edited and keeps the working copy its cards
 * change. A change sets members such as m_working, m_images or m_tab and then asks scheduleRebuild
 * for a redraw; rebuild drops the old widgets and makes new ones from those members. The type
 * field is the exception: it is kept and moved into the new content, so typing survives. Pickers
 * and editors open on the navigator and write back into the working copy. Callbacks hold a
 * QPointer to the screen, because they may run after it is gone.
 */
#include "app/doc/docs_new2_page.h"

#include "app/admin/admin_help.h"
#include "app/doc/doc_new_widgets.h"
#include "app/doc/edit_list2_page.h"
#include "app/doc/sensible_data2_page.h"
#include "app/doc/text_editor2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/doc_helpers.h"
#include "ui_base/accessibility.h"
#include "ui_base/motion.h"
#include "widgets/image_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kMaxWideWidth = 1280;
constexpr int kDetailsWidth = 440;
constexpr int kMaxNarrowWidth = 820;
constexpr int kSendWidth = 200;

// Returned without a parent, so the layout it is added to must take it over. The value doubles as
// the accessible name; the object name is set only when given, and some callers rely on it, as
// setDragging finds its line by "dropLine".
GuestText *text(const QString &value, qreal px, int weight, const QColor &color, const QString &name = {},
                bool italic = false)
{
    auto *t = new GuestText(value, guestFont(px, weight, 0, italic), color, 1.4);
    t->setAccessibleName(value);
    if (!name.isEmpty())
        t->setObjectName(name);
    return t;
}

// Reads the number as 0xAARRGGBB with its alpha. The QColor constructor that takes such a number
// would drop the alpha and make the colour opaque.
QColor designColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// A flow of widgets that wraps to the next line.
class FlowRow : public QWidget {
public:
    explicit FlowRow(int gap, QWidget *parent = nullptr) : QWidget(parent), m_gap(gap)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tells the parent layout that the height follows from the width, so it asks
        // heightForWidth and leaves room for the wrapped lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(QWidget *w)
    {
        w->setParent(this);
        m_items.append(w);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // Measured at the present width, with 200 as the least, so that a row not yet laid out does
    // not report one tall column of single items.
    QSize sizeHint() const override { return QSize(200, heightForWidth(qMax(width(), 200))); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // One pass serves both measuring and placing, so the height reported and the places given
    // cannot differ. Example with gap 8 and width 200, items 90, 90 and 60 wide, all 30 high: the
    // first two sit at x 0 and 98, the third would end at 256, so it wraps to y 38 and the height
    // is 68.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            // An item at the start of a line never wraps, even when it is wider than the row;
            // otherwise it would leave an empty line above it. It is narrowed to the row's width
            // when placed.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + m_gap;
                line = 0;
            }
            if (apply)
                w->setGeometry(x, y, qMin(s.width(), width), s.height());
            x += s.width() + m_gap;
            line = qMax(line, s.height());
        }
        return m_items.isEmpty() ? 0 : y + line;
    }
    QList<QWidget *> m_items;
    int m_gap;
};

// A small text button with an icon for the end of a card's title row.
// `context` (the card or group title) joins the label in the accessible
// name: four "Add" buttons must say which they add to.
GuestLinkButton *cardButton(const GuestPalette &palette, const QString &icon, const QString &label,
                            std::function<void()> onTap, const QString &name, const QString &context)
{
    auto *button = new GuestLinkButton(palette, label, std::move(onTap), docNewIcon(icon), true);
    button->setObjectName(name);
    button->setAccessibleName(label + u' ' + context.toLower());
    return button;
}

// A box of the palette's surface colour around a widget.
class SurfaceBox : public QWidget {
public:
    SurfaceBox(const GuestPalette &palette, QWidget *parent = nullptr) : QWidget(parent), m_palette(palette) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(guestcolor::withOpacity(m_palette.line, 0.7), 1));
        p.setBrush(m_palette.surface);
        // The half-pixel inset puts the middle of the one-pixel line on pixel centres, so it is
        // drawn sharp and is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    GuestPalette m_palette;
};

// A tappable surface box (the full-text box).
class TapBox : public GuestTappable {
public:
    TapBox(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent = nullptr)
        : GuestTappable(palette, std::move(onTap), parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // The size comes from the layout that fullTextCard puts into the box. The fixed sizes serve
    // only a box that has no layout.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(100, 48); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(40, 40); }

protected:
    // The fill and outline below use this same path, so what the base class draws or tests by
    // shape agrees with the box that is seen.
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        return path;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(guestcolor::withOpacity(m_palette.line, 0.7), 1));
        p.setBrush(m_palette.surface);
        p.drawPath(shape());
        // The ink and the focus mark are painted after the fill, which would otherwise cover them.
        paintInk(p, m_palette.text);
        paintFocus(p);
    }
};

// A file tile: its picture fills it; a remove button at the top right.
class FileTile : public QWidget {
public:
    // Paints only the frame. What it holds is placed from outside: pdfList gives the tile a
    // layout, imageGrid a TileLayoutFilter.
    explicit FileTile(const GuestPalette &palette, QWidget *parent = nullptr) : QWidget(parent), m_palette(palette) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(guestcolor::withOpacity(m_palette.line, 0.7), 1));
        p.setBrush(m_palette.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    GuestPalette m_palette;
};

// The position badge of an image tile.
class IndexBadge : public QWidget {
public:
    IndexBadge(int n, QWidget *parent) : QWidget(parent), m_n(n)
    {
        setFixedSize(26, 22);
        // Clicks on the badge go through to what lies under it, as the badge itself does nothing.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 160));
        p.drawRoundedRect(QRectF(rect()), 11, 11);
        p.setPen(Qt::white);
        p.setFont(guestFont(12, 800));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n;
};

// Keeps children placed inside a tile: the content fills it, the remove
// button sits at the top right, the badge at the bottom left.
class TileLayoutFilter : public QObject {
public:
    // The tile is the parent, so the filter lives and dies with it and its creator need not keep a
    // pointer. It must be made before the tile is first laid out, since only a resize places the
    // children.
    TileLayoutFilter(QWidget *tile, QWidget *fill, QWidget *remove, QWidget *badge)
        : QObject(tile), m_fill(fill), m_remove(remove), m_badge(badge)
    {
        tile->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *tile = static_cast<QWidget *>(watched);
            if (m_fill)
                m_fill->setGeometry(tile->rect());
            // Six pixels in from the right and the top. The place depends on the button's own
            // width, so the button needs its size before the tile is resized.
            if (m_remove)
                m_remove->move(tile->width() - m_remove->width() - 6, 6);
            if (m_badge)
                m_badge->move(6, tile->height() - m_badge->height() - 6);
        }
        // False lets the tile handle the resize itself as well.
        return false;
    }

private:
    QPointer<QWidget> m_fill;
    QPointer<QWidget> m_remove;
    QPointer<QWidget> m_badge;
};
} // namespace

// ------------------------------------------------------------------ opening and closing

DocsNew2Page::DocsNew2Page(std::optional<DocModel> doc, QStringList paths, QWidget *parent)
    : Page(parent), m_doc(std::move(doc)), m_paths(std::move(paths))
{
    setObjectName(QStringLiteral("DocsNew2Page"));
    setAutoFillBackground(true);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    m_working = newDocModel();
    if (m_doc) {
        // The edits go into a deep copy, so the document the screen was opened with stays as it
        // was if the member leaves without saving.
        m_working = m_doc->deepCopy();
        // Stored pictures come in with no bytes and only a thumbnail key. imageGrid tells them
        // from newly added ones by the empty bytes and loads them by key.
        for (const DocImageModel &picture : std::as_const(m_working.pictures))
            m_images.append(NewDocImage{QByteArray(), QString(), picture.keyImageThumbnail});
        // A stored PDF is shown by the thumbnail of its first page. One without pages gets an
        // empty key, for which pdfList draws an icon.
        for (const DocPdfModel &pdf : std::as_const(m_working.pdfs))
            m_pdfs.append(NewDocPdf{QByteArray(), pdf.keyPdf, pdf.pdfName,
                                    pdf.pages.isEmpty() ? QString() : pdf.pages.first().keyImageThumbnail});
    } else {
        // A new document starts with the member as one of its persons, when a filter item of that
        // type bears the member's name; case is ignored. The first match is enough, and with no
        // match the list stays empty.
        const QString me = store.currentUser().name.toLower();
        for (const FilterItemModel &item : store.filterItems()) {
            if (item.type == QLatin1String("persons") && item.value.toLower() == me) {
                m_working.personsKey.append(item.keyFilter);
                break;
            }
        }
    }

    // The share service hands later paths to this screen while it is open.
    QPointer<DocsNew2Page> self(this);
    // The handler is kept in a member because the destructor must hand this same one to detach. It
    // holds the screen weakly, so a call that comes late does nothing.
    m_listener = std::make_shared<const IncomingShareService::PathsHandler>([self](const QStringList &shared) {
        if (self)
            self->onSharedPaths(shared);
    });
    IncomingShareService::instance().listener = m_listener;
    // Set on the application rather than on this widget, because a key press goes to whichever
    // child has the focus. eventFilter then narrows it to this window and to the time the screen
    // is on top.
    qApp->installEventFilter(this);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // Called directly, not scheduled, so that the screen has its content before it is first shown.
    // The members it draws from must therefore be filled by now.
    rebuild();
}

DocsNew2Page::~DocsNew2Page()
{
    // Taken off first, while this class's own eventFilter and members still exist.
    qApp->removeEventFilter(this);
    IncomingShareService::instance().detach(m_listener);
}

void DocsNew2Page::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // A screen can be shown more than once, for instance after another one covered it. The flag
    // makes sure the paths it was opened with are taken in a single time.
    if (!m_sharedScheduled) {
        m_sharedScheduled = true;
        if (!m_paths.isEmpty()) {
            // Once the first frame is out.
            QPointer<DocsNew2Page> self(this);
            const QStringList paths = m_paths;
            QTimer::singleShot(0, this, [self, paths] {
                if (self)
                    self->onSharedPaths(paths);
            });
        }
    }
}

// Looks for the nearest Navigator above the screen and asks whether it still lists the screen. An
// object that is alive but no longer among the routes counts as closed, which a QPointer alone
// cannot tell. A screen without a navigator counts as open.
bool DocsNew2Page::isOpen() const
{
    const Navigator *nav = nullptr;
    for (QWidget *w = parentWidget(); w && !nav; w = w->parentWidget())
        nav = qobject_cast<Navigator *>(w);
    if (!nav)
        return true;
    // The cast is there because the list holds non-const pointers; the screen is only looked up,
    // not changed.
    return nav->routes().contains(const_cast<DocsNew2Page *>(this));
}

bool DocsNew2Page::isTopmost() const
{
    // Without a navigator this is false, unlike isOpen, so the paste shortcut does nothing on a
    // screen that stands alone.
    const Navigator *nav = navigator();
    return nav && nav->isOnTop(this);
}

// ------------------------------------------------------------------ state

QString DocsNew2Page::subtitle() const
{
    const qsizetype n = m_images.size() + m_pdfs.size();
    if (n > 0)
        return t(QStringLiteral("files_count")).replace(QStringLiteral("{n}"), QString::number(n));
    return t(QStringLiteral("no_files_short"));
}

bool DocsNew2Page::isAuthor() const
{
    // A document without a key has not been stored yet, so the member making it is its author. The
    // answer decides whether detailsSection shows the privacy card.
    if (m_working.keyDoc.isEmpty())
        return true;
    return m_working.keyAuthor == MemoryDataProvider::instance().currentUser().keyUser;
}

bool DocsNew2Page::mayEditSensitive() const
{
    // Only stored, encrypted text is kept to its author. Plain text, and the text of a document
    // not yet stored, may be edited by whoever has the screen open.
    if (!m_working.keyDoc.isEmpty() && m_working.isDescriptionEncrypted)
        return m_working.keyAuthor == MemoryDataProvider::instance().currentUser().keyUser;
    return true;
}

void DocsNew2Page::setBusy(bool busy, const std::optional<QString> &status)
{
    m_busy = busy;
    // The status is dropped with the busy state, so a later busy phase that gives none does not
    // show the old one.
    m_status = busy ? status : std::nullopt;
    scheduleRebuild();
}

void DocsNew2Page::markDirty()
{
    m_dirty = true;
    scheduleRebuild();
}

void DocsNew2Page::setDragging(bool dragging)
{
    // The state is kept in a member as well, so that a rebuild in the middle of a drag draws the
    // zone as active. The zone itself is changed in place: a rebuild would replace the very widget
    // the drag is over.
    m_dragging = dragging;
    if (m_dropZone) {
        m_dropZone->setDragging(dragging);
        if (auto *line = m_dropZone->findChild<GuestText *>(QStringLiteral("dropLine")))
            line->setText(t(dragging ? QStringLiteral("drop_release") : QStringLiteral("drop_here")));
    }
}

void DocsNew2Page::setTab(int tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    scheduleRebuild();
}

void DocsNew2Page::clearErrors()
{
    m_errors.clear();
    scheduleRebuild();
}

void DocsNew2Page::setPrivate(bool isPrivate)
{
    m_working.isPrivate = isPrivate;
    m_edits.set("isPrivate");
    markDirty();
}

// ------------------------------------------------------------------ pickers

QCoro::Task<void> DocsNew2Page::editList(QString type)
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    const DesignModel &design = guestDesign();
    QStringList keys;
    QString title;
    quint32 fill = 0;
    // Any type but "persons" and "categories" is taken as locations, here and in the two choices
    // after the picker closes. A new kind of list has to be added in all three places.
    if (type == QLatin1String("persons")) {
        keys = m_working.personsKey;
        title = t(QStringLiteral("persons"));
        fill = design.personsColor;
    } else if (type == QLatin1String("categories")) {
        keys = m_working.categoriesKey;
        title = t(QStringLiteral("categories"));
        fill = design.categoriesColor;
    } else {
        keys = m_working.locationsKey;
        title = t(QStringLiteral("locations"));
        fill = design.locationsColor;
    }
    QPointer<DocsNew2Page> self(this);
    auto *const next = new EditList2Page(title, keys, type, fill, design.chipTextColor);
    // What the member picked or removed in the picker, closed with Done, is
    // the member's edit of the list: those additions and removals (the
    // picker's own acts, from the list it opened on to the one it closed
    // on), which a stored document's send applies to the list as the
    // service then holds it, so that an item another member added or
    // removed meanwhile stays as the service holds it.
    auto picked = std::make_shared<bool>(false);
    // The flag is shared by this connection and the coroutine, since it is read after the picker
    // has closed, when the picker itself may be gone.
    connect(next, &EditList2Page::picked, this, [picked] { *picked = true; });
    const std::optional<QStringList> chosen = co_await nav->push<QStringList>(next, Transition::fade(300));
    // The working copy stays untouched when the screen closed meanwhile, when the picker gave no
    // list, or when it was closed without reporting a pick. Recording an edit in those cases would
    // claim a change the member did not make.
    if (!self || !self->isOpen() || !chosen || !*picked)
        co_return;
    const char *name = type == QLatin1String("persons")      ? "personsKey"
                       : type == QLatin1String("categories") ? "categoriesKey"
                                                             : "locationsKey";
    // Given the list as it was on opening and as it is now, from which the acts follow: from [a,
    // b] to [b, c] means a removed and c added.
    self->m_edits.picked(name, keys, *chosen);
    if (type == QLatin1String("persons"))
        self->m_working.personsKey = *chosen;
    else if (type == QLatin1String("categories"))
        self->m_working.categoriesKey = *chosen;
    else
        self->m_working.locationsKey = *chosen;
    self->markDirty();
}

QCoro::Task<void> DocsNew2Page::openFullText()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<DocsNew2Page> self(this);
    // The text is the member's once the member edited it there.
    auto touched = std::make_shared<bool>(false);
    // The text is written back from inside the editor through this callback, not after the push
    // returns. An editor that was opened and left without an edit changes nothing, so the document
    // does not become dirty merely by being read.
    auto validate = [self, touched](const QString &edited) {
        if (!self || !*touched)
            return;
        self->m_dirty = true;
        self->m_working.fulltext = edited;
        self->m_edits.set("fulltext");
        self->scheduleRebuild();
    };
    auto *const next = new TextEditor2Page(t(QStringLiteral("full_text_title")), m_working.fulltext, validate);
    connect(next, &TextEditor2Page::edited, this, [touched] { *touched = true; });
    co_await nav->push(next, Transition::fade(300));
    if (self && self->isOpen())
        self->scheduleRebuild();
}

QCoro::Task<void> DocsNew2Page::openSensitive()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<DocsNew2Page> self(this);
    // The text and its encryption are the member's once the member edited
    // or switched them there.
    auto touched = std::make_shared<bool>(false);
    // Only the text and its encryption flag are taken from the editor's copy. Taking the whole
    // copy would put back older values of the other fields, had they changed while the editor was
    // open.
    auto save = [self, touched](const DocModel &copy) {
        if (!self || !*touched)
            return;
        self->m_working.description = copy.description;
        self->m_working.isDescriptionEncrypted = copy.isDescriptionEncrypted;
        self->m_edits.set("description");
        self->markDirty();
    };
    auto *const next = new SensibleData2Page(m_working, save);
    connect(next, &SensibleData2Page::edited, this, [touched] { *touched = true; });
    co_await nav->push(next, Transition::fade(300));
    if (self && self->isOpen())
        self->scheduleRebuild();
}

QCoro::Task<void> DocsNew2Page::openHelp()
{
    if (m_busy)
        co_return;
    // No QPointer is needed, as nothing of this screen is touched after the wait.
    if (Navigator *nav = navigator()) {
        auto *const next = new AdminHelp(HelpTopic::importData, true);
        co_await nav->push(next, Transition::fade(300));
    }
}

// ------------------------------------------------------------------ drawing

void DocsNew2Page::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The layout is built anew only when the width crosses one of the two limits. The members are
    // left as they are here, since rebuild sets them from the width it finds when it runs.
    const bool wide = width() >= wideFrom;
    const bool compact = width() < compactMarginsBelow;
    if (wide != m_wide || compact != m_compactMargins) {
        scheduleRebuild();
        return;
    }
    // Within one layout just the fixed width of the columns has to follow: at 1500 pixels they
    // stay at 1280. The row is found by the object name that rebuild gives it.
    if (m_content)
        if (auto *columns = m_content->findChild<QWidget *>(QStringLiteral("wideColumns")))
            columns->setFixedWidth(qMin(width(), kMaxWideWidth));
}

// Joins many changes into one redraw: five files added in a loop, the end of busy and a notice
// cost a single rebuild. It also waits for the event loop, so a button is not removed while its
// own tap is still being handled.
void DocsNew2Page::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QPointer<DocsNew2Page> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->rebuild();
    });
}

// Makes the field on the first call and gives the same one back after that. That keeps its text,
// cursor and undo steps across rebuilds, and it is why rebuild has to take it out of the old
// content before dropping it.
GuestField *DocsNew2Page::typeField()
{
    if (m_typeField)
        return m_typeField;
    const GuestPalette palette = guestPalette();
    QPointer<DocsNew2Page> self(this);
    auto *clear = new GuestIconButton(palette, docNewIcon(QStringLiteral("close")), 18, palette.textMuted, 32,
                                      t(QStringLiteral("doc_type_reset")), [self] {
                                          if (self)
                                              self->setUserType(QString());
                                      });
    clear->setObjectName(QStringLiteral("typeClear"));
    clear->setAccessibleName(t(QStringLiteral("doc_type_reset")));
    m_typeClear = clear;
    GuestFieldOptions options;
    // When m_working.grokTypeDocument yields a label, that label is the hint, so an empty field
    // shows the type that holds as long as none is typed.
    const QString ai = docTypeText(m_working.grokTypeDocument);
    options.hint = ai.isEmpty() ? t(QStringLiteral("doc_type_hint")) : ai;
    options.textInputAction = GuestInputAction::done;
    options.textCapitalization = GuestCapitalization::sentences;
    options.trailing = clear;
    options.onChanged = [self](const QString &typed) {
        if (self)
            self->setUserType(typed);
    };
    m_typeField = new GuestField(palette, t(QStringLiteral("doc_type")), options);
    m_typeField->setObjectName(QStringLiteral("typeField"));
    m_typeField->setText(m_working.userTypeDocument);
    if (QLineEdit *edit = m_typeField->lineEdit())
        edit->setAccessibleName(t(QStringLiteral("doc_type")));
    // Blank text counts as none, by the same test as in updateTypeExtras, which keeps the button
    // in step from then on.
    clear->setVisible(!m_working.userTypeDocument.trimmed().isEmpty());
    return m_typeField;
}

// Redraws only what stands under the type field. It runs on each change of the text, and a full
// rebuild there would move the field being typed in.
void DocsNew2Page::updateTypeExtras()
{
    // Done before the early return, because this button belongs to the lasting field and must
    // follow the text even when no extras are on screen.
    if (m_typeClear)
        m_typeClear->setVisible(!m_working.userTypeDocument.trimmed().isEmpty());
    if (!m_typeExtras)
        return;
    const GuestPalette palette = guestPalette();
    auto *layout = qobject_cast<QVBoxLayout *>(m_typeExtras->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once so that old and new chips are not seen together, but deleted later: a
            // tap on a chip leads here, and that chip is still running its handler. Deleting the
            // layout item does not delete its widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QStringList chips = typeSuggestions();
    if (!chips.isEmpty()) {
        auto *row = new FlowRow(8);
        row->setObjectName(QStringLiteral("typeSuggestions"));
        QPointer<DocsNew2Page> self(this);
        for (const QString &chip : chips) {
            // The true marks the text as coming from a chip, so that setUserType writes it into
            // the field. The chip's text is copied into the handler, as the list it comes from is
            // local.
            auto *button = new GuestChipButton(palette, docNewIcon(QStringLiteral("label")), chip, [self, chip] {
                if (self)
                    self->setUserType(chip, true);
            });
            button->setObjectName(QStringLiteral("typeChip"));
            button->setAccessibleName(chip);
            row->add(button);
        }
        layout->addWidget(row);
    }
    // These lines appear only once a type is entered. With an empty field the hint already shows
    // the other type, and there is nothing to reset.
    if (!m_working.userTypeDocument.trimmed().isEmpty()) {
        const QString ai = docTypeText(m_working.grokTypeDocument);
        if (!ai.isEmpty()) {
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(text(t(QStringLiteral("doc_type_ai")).replace(QStringLiteral("{type}"), ai), 13, 500,
                                 palette.textMuted, QStringLiteral("typeAi")),
                            1);
            QPointer<DocsNew2Page> self(this);
            auto *reset = new GuestLinkButton(palette, t(QStringLiteral("doc_type_reset")), [self] {
                if (self)
                    self->setUserType(QString());
            }, QIcon(), true);
            reset->setObjectName(QStringLiteral("typeReset"));
            reset->setAccessibleName(t(QStringLiteral("doc_type_reset")));
            line->addWidget(reset);
            auto *holder = new QWidget;
            holder->setLayout(line);
            line->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(holder);
        }
        layout->addWidget(text(t(QStringLiteral("doc_type_help")), 12.5, 500, palette.textSoft,
                               QStringLiteral("typeHelp")));
    }
}

QScrollArea *DocsNew2Page::scrolling(QWidget *content, int maxWidth, const QString &name)
{
    auto *scroll = new QScrollArea;
    // The name is more than a label: rebuild stores and restores the scroll position by it, so it
    // must stay the same from one rebuild to the next and differ between the two sections.
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    const int side = width() < compactMarginsBelow ? 12 : 24;
    row->setContentsMargins(side, 16, side, 24);
    content->setMaximumWidth(maxWidth);
    row->addWidget(content, 1, Qt::AlignTop);
    // With a real limit the content is centred in the space left over. QWIDGETSIZE_MAX, which the
    // wide files column passes, means no limit, and the content then fills the width.
    if (maxWidth < QWIDGETSIZE_MAX)
        row->setAlignment(content, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(inner);
    docQuietScrollArea(scroll, guestPalette());
    return scroll;
}

// Draws the screen anew from the members. The order matters: the scroll positions and the focus
// are read from the old content, the type field is moved out, and only then is the old content
// dropped and the new one built and shown.
void DocsNew2Page::rebuild()
{
    // Cleared at the start, so that a change made while building asks for another rebuild and is
    // not lost.
    m_rebuildScheduled = false;
    m_wide = width() >= wideFrom;
    m_compactMargins = width() < compactMarginsBelow;
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    pal.setColor(QPalette::WindowText, palette.text);
    setPalette(pal);

    // Keep the scroll positions across the rebuild.
    QHash<QString, int> scrolls;
    if (m_content)
        for (QScrollArea *area : m_content->findChildren<QScrollArea *>())
            scrolls.insert(area->objectName(), area->verticalScrollBar()->value());
    // The type field lives on; take it out of the old content first.
    QWidget *focus = QApplication::focusWidget();
    // Asked before the field is moved and hidden, since either takes the focus away from it.
    const bool typeHadFocus = m_typeField && focus && m_typeField->isAncestorOf(focus);
    if (m_typeField) {
        // The screen becomes the parent, because the old content takes its children with it when
        // it is deleted. The field waits here hidden, with its text, until typeCard puts it in
        // place; while busy or on the files tab it stays here.
        m_typeField->setParent(this);
        m_typeField->hide();
    }
    if (m_content) {
        m_root->removeWidget(m_content);
        // Hidden right away so that it is not drawn beside the new content, and deleted later so
        // that events already under way for its widgets still find them.
        m_content->hide();
        m_content->deleteLater();
    }

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("docsNewContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(topBar(palette));
    col->addWidget(guestRule(palette.line));

    // While busy the whole body gives way to the progress view, so no field, switch or remove
    // button can change the document during the work. The top bar stays, with its buttons enabled
    // or not by the same state.
    if (m_busy) {
        col->addWidget(progressView(palette), 1);
    } else {
        auto *body = new QWidget;
        auto *bodyCol = new QVBoxLayout(body);
        const int side = width() < compactMarginsBelow ? 12 : 24;
        bodyCol->setContentsMargins(0, 0, 0, 0);
        bodyCol->setSpacing(0);
        // The narrow layout shows one section at a time, chosen by these tabs, with the send
        // button in a bar below. The wide one shows both sections side by side and has its send
        // button in the top bar.
        if (!m_wide) {
            auto *tabsHolder = new QWidget;
            auto *tabsRow = new QHBoxLayout(tabsHolder);
            tabsRow->setContentsMargins(side, 12, side, 0);
            QWidget *switcher = tabs(palette);
            switcher->setMaximumWidth(kMaxNarrowWidth);
            tabsRow->addWidget(switcher);
            bodyCol->addWidget(tabsHolder);
        }
        if (!m_errors.isEmpty()) {
            auto *holder = new QWidget;
            auto *row = new QHBoxLayout(holder);
            row->setContentsMargins(side, 12, side, 0);
            QWidget *panel = errorsPanel(palette);
            panel->setMaximumWidth(m_wide ? kMaxWideWidth : kMaxNarrowWidth);
            row->addWidget(panel);
            bodyCol->addWidget(holder);
        }
        // The columns get a fixed width so that the row can be centred in a window wider than the
        // limit. resizeEvent repeats this sum with the same limit when the window changes, so the
        // two must stay alike.
        if (m_wide) {
            auto *columns = new QWidget;
            columns->setObjectName(QStringLiteral("wideColumns"));
            columns->setFixedWidth(qMin(width(), kMaxWideWidth));
            auto *row = new QHBoxLayout(columns);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(scrolling(filesSection(palette), QWIDGETSIZE_MAX, QStringLiteral("filesScroll")), 1);
            QScrollArea *details = scrolling(detailsSection(palette), kDetailsWidth, QStringLiteral("detailsScroll"));
            // The content may be 440 wide and has a margin of 24 on either side, so the column is
            // 488. The files column takes what is left.
            details->setFixedWidth(kDetailsWidth + 48);
            row->addWidget(details);
            auto *centre = new QHBoxLayout;
            centre->addWidget(columns, 1);
            centre->setAlignment(columns, Qt::AlignHCenter);
            bodyCol->addLayout(centre, 1);
        } else {
            // Tab 1 is the details; any other value shows the files. Only the section in view is
            // built, which is why typeField must be able to wait outside the content.
            QWidget *section = m_tab == 1 ? detailsSection(palette) : filesSection(palette);
            bodyCol->addWidget(scrolling(section, kMaxNarrowWidth,
                                         m_tab == 1 ? QStringLiteral("detailsScroll") : QStringLiteral("filesScroll")),
                               1);
            bodyCol->addWidget(guestRule(palette.line));
            bodyCol->addWidget(bottomBar(palette));
        }
        col->addWidget(body, 1);
    }
    m_root->addWidget(m_content);
    // Shown here and not left to the layout, because the focus test at the end needs the field to
    // be visible by then.
    m_content->show();

    // Areas are matched by object name. One that was not on screen before, such as the other tab,
    // has no stored value and starts at the top.
    for (QScrollArea *area : m_content->findChildren<QScrollArea *>()) {
        const int value = scrolls.value(area->objectName(), 0);
        if (value > 0) {
            QPointer<QScrollArea> keep(area);
            // Waits for the next turn of the event loop. Until the new content is laid out the bar
            // has no range, and the value would be cut down to 0.
            QTimer::singleShot(0, area, [keep, value] {
                if (keep)
                    keep->verticalScrollBar()->setValue(value);
            });
        }
    }
    // The field is visible only if typeCard has just placed it. If it is still waiting hidden,
    // during a busy phase for example, the focus is not given.
    if (typeHadFocus && m_typeField && m_typeField->isVisible())
        m_typeField->editor()->setFocus();
}

QWidget *DocsNew2Page::topBar(const GuestPalette &palette)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    const int side = width() < compactMarginsBelow ? 12 : 24;
    row->setContentsMargins(side - 4, 12, side, 12);
    row->setSpacing(10);
    QPointer<DocsNew2Page> self(this);
    const bool busy = m_busy;
    auto *back = new GuestIconButton(palette, docNewIcon(QStringLiteral("arrow_back")), 22, palette.text, 42,
                                     guestT(QStringLiteral("back")), [self] {
                                         if (self)
                                             self->leave();
                                     });
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(guestT(QStringLiteral("back")));
    // During work the way back stays open only for a send that may be left; otherwise the member
    // has to wait for the end.
    back->setEnabled(!m_busy || isLeavableSend());
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    const QString title = t(isNew() ? QStringLiteral("new_document") : QStringLiteral("edit_document"));
    GuestText *heading = text(title, 20, 800, palette.text, QStringLiteral("title"));
    heading->setMaxLines(1);
    titles->addWidget(heading);
    GuestText *sub = text(subtitle(), 13, 500, palette.textMuted, QStringLiteral("subtitle"));
    sub->setMaxLines(1);
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    auto *help = new GuestIconButton(palette, docNewIcon(QStringLiteral("help")), 22, palette.textMuted, 42,
                                     t(QStringLiteral("import_help")), [self, busy] {
                                         if (self && !busy)
                                             self->openHelp();
                                     });
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAccessibleName(t(QStringLiteral("import_help")));
    help->setEnabled(!m_busy);
    row->addWidget(help);
    // Only the wide layout has it here. bottomBar, which only the narrow layout builds, holds it
    // there, so the screen never shows two.
    if (m_wide)
        row->addWidget(sendButton(palette));
    return bar;
}

QWidget *DocsNew2Page::sendButton(const GuestPalette &palette)
{
    QPointer<DocsNew2Page> self(this);
    const QString label = t(isNew() ? QStringLiteral("submit") : QStringLiteral("save"));
    auto *send = new GuestPrimaryButton(palette, label, [self] {
        if (self)
            self->submit();
    });
    send->setObjectName(QStringLiteral("sendButton"));
    send->setAccessibleName(label);
    send->setButtonIcon(docNewIcon(QStringLiteral("send")));
    // In the wide layout the button stays on screen while the progress view is up, so it has to
    // show the busy state itself.
    send->setBusy(m_busy);
    send->setFixedWidth(kSendWidth);
    return send;
}

QWidget *DocsNew2Page::progressView(const GuestPalette &palette)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("progressView"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);
    // One part of stretch above against two below sets the content a little above the middle.
    col->addStretch(1);
    auto *loader = new GuestOrbitLoader(palette.accent, 64, view);
    loader->setObjectName(QStringLiteral("busyLoader"));
    col->addWidget(loader, 0, Qt::AlignHCenter);
    GuestText *status = text(m_status.value_or(QString()), 17, 700, palette.text, QStringLiteral("statusText"));
    status->setAlignment(Qt::AlignHCenter);
    col->addWidget(status);
    const QString phase = m_status.value_or(QString());
    // The bar needs a total above zero, which also keeps the division valid: 3 of 12 draws a
    // quarter and "3 / 12". Importing and saving show no bar even if a count is left from another
    // phase; they are told by their translated text, so the status must be set from these same
    // keys.
    if (m_progressTotal > 0 && phase != t(QStringLiteral("importing_files")) && phase != t(QStringLiteral("saving_doc"))) {
        auto *bar = new DocProgressBar(palette.surface, palette.accent, double(m_progressDone) / m_progressTotal);
        bar->setMaximumWidth(360);
        col->addWidget(bar, 0, Qt::AlignHCenter);
        bar->setFixedWidth(360);
        GuestText *count = text(QStringLiteral("%1 / %2").arg(m_progressDone).arg(m_progressTotal), 14, 600,
                                palette.textMuted, QStringLiteral("progressCount"));
        count->setAlignment(Qt::AlignHCenter);
        col->addWidget(count);
    }
    GuestText *keep = text(t(QStringLiteral("keep_open")), 14, 500, palette.textMuted, QStringLiteral("keepOpen"));
    keep->setAlignment(Qt::AlignHCenter);
    col->addWidget(keep);
    col->addStretch(2);
    return view;
}

QWidget *DocsNew2Page::tabs(const GuestPalette &palette)
{
    QPointer<DocsNew2Page> self(this);
    return new DocTabSwitch(palette, {t(QStringLiteral("tab_files")), t(QStringLiteral("tab_details"))}, m_tab,
                            int(m_images.size() + m_pdfs.size()), [self](int i) {
                                if (self)
                                    self->setTab(i);
                            });
}

QWidget *DocsNew2Page::errorsPanel(const GuestPalette &palette)
{
    auto *panel = new DocsNewCard(palette, docNewIcon(QStringLiteral("error")), t(QStringLiteral("errors_title")),
                              [this, &palette] {
                                  // The enclosing lambda is called on the spot, so its reference
                                  // to the palette is still good. The tap handler inside runs
                                  // later and therefore holds only the weak pointer.
                                  QPointer<DocsNew2Page> self(this);
                                  auto *close = new GuestIconButton(palette, docNewIcon(QStringLiteral("close")), 18,
                                                                    palette.textMuted, 32, t(QStringLiteral("close")),
                                                                    [self] {
                                                                        if (self)
                                                                            self->clearErrors();
                                                                    });
                                  close->setObjectName(QStringLiteral("errorsClose"));
                                  close->setAccessibleName(t(QStringLiteral("close")));
                                  return close;
                              }());
    panel->setObjectName(QStringLiteral("errorsPanel"));
    // An alert: its title the name, the errors its text, announced as the
    // panel shows (it is built anew for each change).
    setAccessibleRole(panel, QAccessible::AlertMessage);
    panel->setAccessibleName(t(QStringLiteral("errors_title")));
    panel->setAccessibleDescription(m_errors.join(u'\n'));
    auto *lines = new QWidget;
    auto *col = new QVBoxLayout(lines);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    for (const QString &error : std::as_const(m_errors))
        col->addWidget(text(QStringLiteral("•  ") + error, 14, 500, palette.error, QStringLiteral("errorLine")));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(lines);
    docQuietScrollArea(scroll, palette);
    scroll->setMaximumHeight(150);
    // Few errors take just the height they need, many stop at 150 and scroll: a content height of
    // 40 gives 40, one of 300 gives 150.
    scroll->setMinimumHeight(qMin(150, lines->sizeHint().height()));
    panel->body()->addWidget(scroll);
    return panel;
}

QWidget *DocsNew2Page::filesSection(const GuestPalette &palette)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("filesSection"));
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    QPointer<DocsNew2Page> self(this);

    DocDropZone::Actions actions;
    actions.dragging = [self](bool on) {
        if (self)
            self->setDragging(on);
    };
    actions.dropped = [self](const QStringList &paths) {
        if (self)
            self->handleDrop(paths);
    };
    actions.click = [self] {
        if (self)
            self->pickFiles();
    };
    auto *zone = new DocDropZone(palette, actions);
    zone->setAccessibleName(t(QStringLiteral("drop_here")));
    // The new zone takes over the running state, so a rebuild during a drag does not make it look
    // idle.
    zone->setDragging(m_dragging);
    // Points setDragging at the zone now on screen. Without this it would go on changing the one
    // from the previous rebuild.
    m_dropZone = zone;
    auto *zoneCol = new QVBoxLayout(zone);
    zoneCol->setContentsMargins(24, 28, 24, 24);
    zoneCol->setSpacing(10);
    auto *icon = new GuestTintedIcon(docNewIcon(QStringLiteral("cloud_upload")), m_dragging ? 54 : 48, palette.accent);
    zoneCol->addWidget(icon, 0, Qt::AlignHCenter);
    // setDragging looks this line up by its object name to change the words during a drag, so the
    // name must match there.
    GuestText *dropLine = text(t(m_dragging ? QStringLiteral("drop_release") : QStringLiteral("drop_here")), 17, 800,
                               palette.text, QStringLiteral("dropLine"));
    dropLine->setAlignment(Qt::AlignHCenter);
    zoneCol->addWidget(dropLine);
    GuestText *formats = text(t(QStringLiteral("drop_formats")).replace(QStringLiteral("{mb}"), QStringLiteral("25")),
                              13.5, 500, palette.textMuted, QStringLiteral("dropFormats"));
    formats->setAlignment(Qt::AlignHCenter);
    zoneCol->addWidget(formats);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto *browse = new DocPillButton(palette, docNewIcon(QStringLiteral("folder")), t(QStringLiteral("browse")), true,
                                     [self] {
                                         if (self)
                                             self->pickFiles();
                                     });
    browse->setObjectName(QStringLiteral("browseButton"));
    buttons->addWidget(browse);
    auto *paste = new DocPillButton(palette, docNewIcon(QStringLiteral("clipboard")), t(QStringLiteral("paste_win")),
                                    false, [self] {
                                        if (self)
                                            self->pasteFromClipboard();
                                    });
    paste->setObjectName(QStringLiteral("pasteButton"));
    buttons->addWidget(paste);
    buttons->addStretch(1);
    zoneCol->addSpacing(4);
    zoneCol->addLayout(buttons);
    GuestText *info = text(t(QStringLiteral("browse_info")), 12.5, 500, palette.textSoft, QStringLiteral("browseInfo"));
    info->setAlignment(Qt::AlignHCenter);
    zoneCol->addWidget(info);
    col->addWidget(zone);

    // The notice stands until setNotice is called with nothing, by its close button or at the
    // start of the next pick or paste.
    if (m_notice) {
        auto *box = new SurfaceBox(palette);
        box->setObjectName(QStringLiteral("noticeBox"));
        box->setAccessibleName(*m_notice);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(14, 10, 8, 10);
        row->setSpacing(10);
        row->addWidget(new GuestTintedIcon(docNewIcon(QStringLiteral("info")), 20, palette.accent), 0, Qt::AlignTop);
        row->addWidget(text(*m_notice, 14, 500, palette.text, QStringLiteral("noticeText")), 1);
        auto *close = new GuestIconButton(palette, docNewIcon(QStringLiteral("close")), 18, palette.textMuted, 32,
                                          t(QStringLiteral("close")), [self] {
                                              if (self)
                                                  self->setNotice(std::nullopt);
                                          });
        close->setObjectName(QStringLiteral("noticeClose"));
        close->setAccessibleName(t(QStringLiteral("close")));
        row->addWidget(close, 0, Qt::AlignTop);
        col->addWidget(box);
    }

    const qsizetype n = m_images.size() + m_pdfs.size();
    if (n > 0) {
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(text(t(QStringLiteral("added_files")), 16, 800, palette.text, QStringLiteral("addedFiles")));
        header->addWidget(text(QString::number(n), 14, 700, palette.accent, QStringLiteral("addedCount")));
        header->addStretch(1);
        col->addLayout(header);
        if (!m_pdfs.isEmpty())
            col->addWidget(pdfList(palette));
        if (!m_images.isEmpty())
            col->addWidget(imageGrid(palette));
    } else {
        auto *box = new SurfaceBox(palette);
        box->setObjectName(QStringLiteral("noFilesBox"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(16, 16, 16, 16);
        row->addWidget(text(t(QStringLiteral("no_files")), 14, 500, palette.textMuted, QStringLiteral("noFiles")));
        col->addWidget(box);
    }
    col->addStretch(1);
    return section;
}

QWidget *DocsNew2Page::pdfList(const GuestPalette &palette)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QPointer<DocsNew2Page> self(this);
    for (int i = 0; i < m_pdfs.size(); ++i) {
        const NewDocPdf &pdf = m_pdfs[i];
        auto *tile = new FileTile(palette);
        tile->setObjectName(QStringLiteral("pdfTile"));
        tile->setAccessibleName(pdf.name);
        tile->setFixedSize(132, 160);
        auto *col = new QVBoxLayout(tile);
        col->setContentsMargins(8, 8, 8, 8);
        col->setSpacing(6);
        // Only a stored PDF can have a thumbnail key. One just added has none, so it gets the
        // large icon.
        if (!pdf.thumbnailKey.isEmpty()) {
            auto *thumb = new ImageWidget(pdf.thumbnailKey, 116, 112, ImageFit::Cover);
            thumb->setFixedSize(116, 112);
            col->addWidget(thumb);
        } else {
            auto *big = new GuestTintedIcon(docNewIcon(QStringLiteral("pdf")), 56, palette.error);
            col->addStretch(1);
            col->addWidget(big, 0, Qt::AlignHCenter);
            col->addStretch(1);
        }
        auto *name = new QHBoxLayout;
        name->setSpacing(4);
        name->addWidget(new GuestTintedIcon(docNewIcon(QStringLiteral("pdf")), 14, palette.error));
        GuestText *label = text(pdf.name, 12, 600, palette.text, QStringLiteral("pdfName"));
        label->setMaxLines(1);
        name->addWidget(label, 1);
        col->addLayout(name);
        // The handler keeps the tile's position in the list. It stays right because addFile and
        // removePdf ask for a rebuild, which makes new tiles with new positions; removePdf also
        // checks the range.
        auto *remove = new DocRemoveButton(palette, t(QStringLiteral("close")), [self, i] {
            if (self && !self->m_busy)
                self->removePdf(i);
        }, tile);
        // The tile has a fixed width, so the place is worked out once, 132 - 28 - 6 = 98 from the
        // left, and no resize filter is needed. The button is outside the layout and is raised to
        // lie above its contents.
        remove->move(132 - 28 - 6, 6);
        remove->raise();
        row->addWidget(tile);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pdfStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(strip);
    docQuietScrollArea(scroll, palette);
    // Eight pixels more than the tiles' 160. Only the sideways direction scrolls, so the strip
    // keeps this height however many files it holds.
    scroll->setFixedHeight(168);
    return scroll;
}

QWidget *DocsNew2Page::imageGrid(const GuestPalette &palette)
{
    auto *grid = new DocTileGrid(170, 10);
    QPointer<DocsNew2Page> self(this);
    for (int i = 0; i < m_images.size(); ++i) {
        // A reference, not a copy, so that the thumbnail made below stays in m_images for the next
        // rebuild.
        NewDocImage &image = m_images[i];
        // A picture is decoded once, when first shown, unless its intake
        // decoded it already; later rebuilds reuse it.
        if (!image.bytes.isEmpty() && image.thumbnail.isNull())
            image.thumbnail = tileThumbnail(image.bytes, devicePixelRatioF());
        auto *tile = new FileTile(palette);
        tile->setObjectName(QStringLiteral("imageTile"));
        // Stored pictures come in without a name, so they are called by the word for image and
        // their position, counted from 1 as on the badge.
        tile->setAccessibleName(image.name.isEmpty() ? t(QStringLiteral("image")) + QLatin1Char(' ') + QString::number(i + 1)
                                                     : image.name);
        QWidget *picture = nullptr;
        // A picture still held as bytes is drawn from memory by its thumbnail; a stored one has no
        // bytes here and is loaded by its key.
        if (!image.bytes.isEmpty())
            picture = new DocBytesPicture(image.thumbnail, tile);
        else
            picture = new ImageWidget(image.thumbnailKey, 170, 170, ImageFit::Cover, tile);
        auto *remove = new DocRemoveButton(palette, t(QStringLiteral("close")), [self, i] {
            if (self && !self->m_busy)
                self->removeImage(i);
        }, tile);
        auto *badge = new IndexBadge(i + 1, tile);
        // The tile owns the filter, so the pointer is not kept. The remove button and the badge
        // are then raised, since the picture fills the whole tile and must lie beneath them.
        new TileLayoutFilter(tile, picture, remove, badge);
        remove->raise();
        badge->raise();
        grid->addTile(tile);
    }
    return grid;
}

QWidget *DocsNew2Page::detailsSection(const GuestPalette &palette)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("detailsSection"));
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(typeCard(palette));
    col->addWidget(fullTextCard(palette));
    col->addWidget(sensitiveCard(palette));
    col->addWidget(categorizeCard(palette));
    // Only the author may make the document private or open, so other members do not get the card
    // at all.
    if (isAuthor())
        col->addWidget(privacyCard(palette));
    auto *notice = new GuestNotice(palette, guestIcon(QStringLiteral("info")), t(QStringLiteral("sending_doc")));
    notice->setObjectName(QStringLiteral("sendingNotice"));
    notice->setAccessibleName(t(QStringLiteral("sending_doc")));
    col->addWidget(notice);
    col->addStretch(1);
    return section;
}

QWidget *DocsNew2Page::typeCard(const GuestPalette &palette)
{
    auto *card = new DocsNewCard(palette, docNewIcon(QStringLiteral("label")), t(QStringLiteral("doc_type")));
    card->setObjectName(QStringLiteral("typeCard"));
    GuestField *field = typeField();
    card->body()->addWidget(field);
    // rebuild hid the field explicitly, and a widget hidden that way does not appear along with
    // its parent. It has to be shown again here.
    field->show();
    auto *extras = new QWidget;
    extras->setObjectName(QStringLiteral("typeExtras"));
    auto *extrasCol = new QVBoxLayout(extras);
    extrasCol->setContentsMargins(0, 0, 0, 0);
    extrasCol->setSpacing(8);
    // Must be set before updateTypeExtras is called, which fills this widget and returns early
    // when there is none.
    m_typeExtras = extras;
    card->body()->addWidget(extras);
    updateTypeExtras();
    return card;
}

QWidget *DocsNew2Page::fullTextCard(const GuestPalette &palette)
{
    QPointer<DocsNew2Page> self(this);
    // One action for both the small button in the title row and the box with the text. The busy
    // test covers a tap that arrives before the progress view has replaced the card.
    auto open = [self] {
        if (self && !self->m_busy)
            self->openFullText();
    };
    // Text made only of spaces or line breaks counts as empty, so the card offers to write rather
    // than show a blank box.
    const bool empty = m_working.fulltext.trimmed().isEmpty();
    auto *button = cardButton(palette, empty ? QStringLiteral("add") : QStringLiteral("edit"),
                              t(empty ? QStringLiteral("write") : QStringLiteral("edit")), open,
                              QStringLiteral("fullTextButton"), t(QStringLiteral("full_text_title")));
    auto *card = new DocsNewCard(palette, docNewIcon(QStringLiteral("notes")), t(QStringLiteral("full_text_title")), button);
    card->setObjectName(QStringLiteral("fullTextCard"));
    auto *box = new TapBox(palette, open);
    box->setObjectName(QStringLiteral("fullTextBox"));
    auto *row = new QVBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    GuestText *shown = empty ? text(t(QStringLiteral("full_text_empty")), 14, 500, palette.textMuted,
                                    QStringLiteral("fullTextShown"), true)
                             : text(m_working.fulltext, 14, 500, palette.text, QStringLiteral("fullTextShown"));
    shown->setMaxLines(4);
    // The text covers most of the box, so taps must pass through it to reach the TapBox
    // underneath.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(shown);
    box->setAccessibleName(empty ? t(QStringLiteral("full_text_empty")) : t(QStringLiteral("full_text_title")));
    card->body()->addWidget(box);
    card->body()->addWidget(text(t(QStringLiteral("full_text_info")), 12.5, 500, palette.textSoft));
    return card;
}

QWidget *DocsNew2Page::sensitiveCard(const GuestPalette &palette)
{
    QPointer<DocsNew2Page> self(this);
    const bool may = mayEditSensitive();
    const bool hasText = !m_working.description.isEmpty();
    QWidget *button = nullptr;
    // A member who may not edit the text gets a card without a button; the null pointer stands for
    // that.
    if (may)
        button = cardButton(palette, hasText ? QStringLiteral("edit") : QStringLiteral("add"),
                            t(hasText ? QStringLiteral("edit") : QStringLiteral("add")), [self] {
                                if (self && !self->m_busy)
                                    self->openSensitive();
                            },
                            QStringLiteral("sensitiveButton"), t(QStringLiteral("sensitive_title")));
    auto *card = new DocsNewCard(palette, docNewIcon(QStringLiteral("shield")), t(QStringLiteral("sensitive_title")), button);
    card->setObjectName(QStringLiteral("sensitiveCard"));
    auto *box = new SurfaceBox(palette);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    QString shown;
    // Three cases: no text, encrypted text and plain text. Encryption is looked at only when there
    // is text, so an empty text is shown as missing whatever the flag says.
    if (!hasText) {
        row->addWidget(new GuestTintedIcon(docNewIcon(QStringLiteral("block")), 20, palette.textMuted), 0, Qt::AlignTop);
        shown = t(QStringLiteral("no_sensitive"));
        GuestText *line = text(shown, 14, 500, palette.textMuted, QStringLiteral("sensitiveShown"), true);
        line->setMaxLines(2);
        row->addWidget(line, 1);
    } else if (m_working.isDescriptionEncrypted) {
        const QColor green = palette.isDark ? QColor::fromRgba(0xFF4ADE80) : QColor::fromRgba(0xFF15803D);
        row->addWidget(new GuestTintedIcon(docNewIcon(QStringLiteral("lock")), 20, green), 0, Qt::AlignTop);
        // The text itself is not shown, even to its author. The number of dots is always 12, so it
        // says nothing about the length.
        shown = t(QStringLiteral("sensitive_encrypted")) + QStringLiteral("  ") + QString(12, QChar(0x2022));
        GuestText *line = text(shown, 14, 600, palette.text, QStringLiteral("sensitiveShown"));
        line->setMaxLines(2);
        row->addWidget(line, 1);
    } else {
        row->addWidget(new GuestTintedIcon(docNewIcon(QStringLiteral("lock_open")), 20, palette.textMuted), 0,
                       Qt::AlignTop);
        shown = m_working.description;
        GuestText *line = text(shown, 14, 500, palette.text, QStringLiteral("sensitiveShown"));
        line->setMaxLines(2);
        row->addWidget(line, 1);
    }
    // The accessible name repeats what is seen, so a screen reader is given the dots and not the
    // text when it is encrypted.
    box->setAccessibleName(shown);
    card->body()->addWidget(box);
    QString info;
    // A member barred from editing learns who encrypted the text. Everyone else gets the general
    // line for the present state.
    if (!m_working.keyDoc.isEmpty() && m_working.isDescriptionEncrypted && !may)
        info = t(QStringLiteral("sensitive_encrypted_by"))
                   .replace(QStringLiteral("{name}"), MemoryDataProvider::instance().getUser(m_working.keyAuthor).name);
    else
        info = t(m_working.isDescriptionEncrypted ? QStringLiteral("sensitive_info_on") : QStringLiteral("sensitive_info"));
    card->body()->addWidget(text(info, 12.5, 500, palette.textSoft, QStringLiteral("sensitiveInfo")));
    return card;
}

QWidget *DocsNew2Page::categorizeCard(const GuestPalette &palette)
{
    auto *card = new DocsNewCard(palette, docNewIcon(QStringLiteral("category")), t(QStringLiteral("categorize")));
    card->setObjectName(QStringLiteral("categorizeCard"));
    const DesignModel &design = guestDesign();
    struct Group {
        QString type;
        QString title;
        QString empty;
        QStringList keys;
        quint32 fill;
        QString icon;
    };
    // The type strings must be those editList compares with, since they are passed to it
    // unchanged. They also end the object names, as in "edit_persons" and "chips_persons".
    const QList<Group> groups = {
        {QStringLiteral("persons"), t(QStringLiteral("persons")), t(QStringLiteral("no_persons")), m_working.personsKey,
         design.personsColor, QStringLiteral("person")},
        {QStringLiteral("categories"), t(QStringLiteral("categories")), t(QStringLiteral("no_categories")),
         m_working.categoriesKey, design.categoriesColor, QStringLiteral("category")},
        {QStringLiteral("locations"), t(QStringLiteral("locations")), t(QStringLiteral("no_locations")),
         m_working.locationsKey, design.locationsColor, QStringLiteral("place")},
    };
    QPointer<DocsNew2Page> self(this);
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    for (int g = 0; g < groups.size(); ++g) {
        const Group &group = groups[g];
        if (g > 0)
            card->body()->addWidget(guestRule(palette.line));
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(new GuestTintedIcon(docNewIcon(group.icon), 16, palette.textMuted));
        head->addWidget(text(group.title, 14.5, 700, palette.text), 1);
        const bool empty = group.keys.isEmpty();
        // Copied for the handler, which runs long after this method has returned and its list of
        // groups is gone.
        const QString type = group.type;
        head->addWidget(cardButton(palette, empty ? QStringLiteral("add") : QStringLiteral("edit"),
                                   t(empty ? QStringLiteral("add") : QStringLiteral("edit")), [self, type] {
                                       if (self && !self->m_busy)
                                           self->editList(type);
                                   },
                                   QStringLiteral("edit_") + type, group.title));
        card->body()->addLayout(head);
        if (empty) {
            card->body()->addWidget(text(group.empty, 13.5, 500, palette.textMuted, QStringLiteral("empty_") + type, true));
        } else {
            auto *chips = new FlowRow(8);
            chips->setObjectName(QStringLiteral("chips_") + type);
            for (const QString &key : group.keys)
                chips->add(new DocChip(store.getFilterNameByKey(key), designColor(group.fill),
                                       designColor(design.chipTextColor)));
            card->body()->addWidget(chips);
        }
    }
    return card;
}

QWidget *DocsNew2Page::privacyCard(const GuestPalette &palette)
{
    QPointer<DocsNew2Page> self(this);
    // setPrivate stores the choice and asks for a rebuild, which is what brings the line under the
    // switch into step with it.
    auto *toggle = new DocsNewSwitch(palette, m_working.isPrivate, [self](bool on) {
        if (self)
            self->setPrivate(on);
    });
    toggle->setObjectName(QStringLiteral("privateSwitch"));
    toggle->setAccessibleName(t(QStringLiteral("is_doc_private")));
    auto *card = new DocsNewCard(palette, docNewIcon(QStringLiteral("lock")), t(QStringLiteral("is_doc_private")), toggle);
    card->setObjectName(QStringLiteral("privacyCard"));
    card->body()->addWidget(text(t(m_working.isPrivate ? QStringLiteral("private_on") : QStringLiteral("private_off")),
                                 13, 500, palette.textSoft, QStringLiteral("privateInfo")));
    return card;
}

QWidget *DocsNew2Page::bottomBar(const GuestPalette &palette)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *row = new QHBoxLayout(bar);
    const int side = width() < compactMarginsBelow ? 12 : 24;
    row->setContentsMargins(side, 10, side, 12);
    row->setSpacing(10);
    row->addStretch(1);
    // On the files tab this leads on to the details. On the details tab it would lead nowhere, so
    // only the send button remains.
    if (m_tab == 0) {
        QPointer<DocsNew2Page> self(this);
        auto *details = new GuestSecondaryButton(palette, docNewIcon(QStringLiteral("description")),
                                                 t(QStringLiteral("add_details")), [self] {
                                                     if (self)
                                                         self->setTab(1);
                                                 });
        details->setObjectName(QStringLiteral("detailsButton"));
        details->setAccessibleName(t(QStringLiteral("add_details")));
        details->setFixedWidth(170);
        row->addWidget(details);
    }
    row->addWidget(sendButton(palette));
    return bar;
}
