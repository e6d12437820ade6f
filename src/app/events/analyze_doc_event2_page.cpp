/*
 * Runs a four-step wizard: choose a document, have the service search it for events, follow the
 * job that does so, then turn the found items into tasks. The step, the run counter and the busy
 * flag decide what is on screen; an action changes these fields and then calls refresh, which
 * rebuilds the bars and, where needed, the content below them. A service call is tied to a wait
 * object that setBusy creates and abandonWait drops. A coroutine that resumes must first check
 * that the page still exists and that its own wait is still the current one, because the member
 * may have left or started something else meanwhile.
 */
#include "app/events/analyze_doc_event2_page.h"

#include "app/doc/doc_editor_kit.h"
#include "app/doc/job_detail_page.h"
#include "app/events/analyze_doc_event2_widgets.h"
#include "app/tasks/task_list_widgets.h"
#include "app/tasks/task_new2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_scroll_bar.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/doc_helpers.h"
#include "services/doc_query.h"
#include "ui_base/accessibility.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "widgets/flow_box.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <exception>

using guestcolor::withOpacity;

namespace {
using session::store;

// Indexed by m_step, so the order must follow the step numbers 0 to 3. topBar reads one entry for
// its step line, and refresh passes the whole list to the stepper on a wide page.
const char *const kStepNames[] = {"step_doc", "step_analyze", "step_job", "step_select"};
const QString kDot = QStringLiteral("  ·  ");

// Button callbacks cannot await, so they hand their coroutine to this starter together with a
// short label for the action.
constexpr DetachedStarter detachedWizard{"AnalyzeDocEvent2"};

QString withN(const QString &text, qsizetype n)
{
    // QString::replace changes the string in place, hence the copy. "{n} images" with 3 gives "3
    // images", and a text without the marker comes back unchanged.
    return QString(text).replace(QLatin1String("{n}"), QString::number(n));
}

// An empty name leaves the object name unset, and a maxLines of 0 sets no line limit. The
// accessible name is the full value, so a screen reader gets the whole text even where the label
// is limited to one or two lines.
GuestText *eventText(const QString &value, qreal px, int weight, const QColor &color, const QString &name = {},
                int maxLines = 0)
{
    auto *t = new GuestText(value, guestFont(px, weight), color, 1.35);
    if (!name.isEmpty())
        t->setObjectName(name);
    if (maxLines > 0)
        t->setMaxLines(maxLines);
    t->setAccessibleName(value);
    return t;
}

// The column of a step: its heading, the text under it and some room.
QVBoxLayout *headedColumn(QWidget *column, const GuestPalette &palette, const QString &heading, const QString &sub)
{
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 12, 0, 24);
    col->setSpacing(8);
    col->addWidget(eventText(heading, 22, 700, palette.text, QStringLiteral("heading")));
    col->addWidget(eventText(sub, 14.5, 400, palette.textMuted, QStringLiteral("subheading")));
    col->addSpacing(8);
    return col;
}

// A column centred in the width it gets, at most `maxWidth` wide.
QWidget *centred(QWidget *child, int maxWidth, int margin)
{
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(margin, 0, margin, 0);
    // The side stretches have factor 0 and the child has factor 1, so the child grows first. The
    // sides share what is left only once the child has reached maxWidth.
    row->addStretch(0);
    child->setMaximumWidth(maxWidth);
    row->addWidget(child, 1);
    row->addStretch(0);
    return host;
}

// The area takes ownership of the content and resizes it with the viewport. That lets a step
// centre its column across the full width and use a closing stretch to keep short content at the
// top.
QScrollArea *scroller(QWidget *content)
{
    auto *area = new QScrollArea;
    guestThinScrollBars(area, guestPalette());
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setWidget(content);
    area->setAutoFillBackground(false);
    return area;
}

// An icon in a small square tinted with its colour.
class IconSquare : public QWidget {
public:
    // The square lets mouse events through, so a press on it reaches the card it lies on.
    IconSquare(const QIcon &icon, const QColor &color, int side, QWidget *parent = nullptr)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, 0.15));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The icon takes 55% of the side and is centred: a 40 px square gives a 22 px icon drawn 9
        // px from each edge.
        const qreal px = width() * 0.55;
        guestDrawIcon(p, m_icon, QPointF((width() - px) / 2, (height() - px) / 2), px, m_color);
    }

private:
    QIcon m_icon;
    QColor m_color;
};

// The snippet of an item: italic text beside a bar in the type colour.
class SnippetBox : public QWidget {
public:
    // Adds the quotation marks itself, so the snippet is passed without them. At most two lines
    // are shown, and the left margin of 12 keeps the text clear of the 3 px bar that paintEvent
    // draws.
    SnippetBox(const GuestPalette &palette, const QString &snippet, const QColor &bar) : m_palette(palette), m_bar(bar)
    {
        setObjectName(QStringLiteral("snippet"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(12, 8, 10, 8);
        auto *t = new GuestText(QStringLiteral("“") + snippet + QStringLiteral("”"), guestFont(13, 400, 0, true),
                                palette.textMuted, 1.35);
        t->setObjectName(QStringLiteral("snippetText"));
        t->setMaxLines(2);
        col->addWidget(t);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_palette.text, 0.04));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // Drawn after the tinted ground so that it lies on top. The radius of 1.5 is half the
        // bar's width, which rounds its ends completely.
        p.setBrush(m_bar);
        p.drawRoundedRect(QRectF(0, 0, 3, height()), 1.5, 1.5);
    }

private:
    GuestPalette m_palette;
    QColor m_bar;
};

// The errors panel's box, tinted with the error colour.
QWidget *tintedBox(const QColor &color)
{
    return new EventBox(withOpacity(color, 0.10), withOpacity(color, 0.45), 14);
}

// The starting item for a task entered by hand: manual() passes it to the task form, with only the
// type filled in.
TaskEventItemModel emptyItem()
{
    TaskEventItemModel item;
    item.type = QStringLiteral("event");
    return item;
}

// The date in local time by the member's format; the time follows unless
// the item lasts all day or the local time is midnight.
QString fmt(const std::optional<DateTime> &date, bool allDay)
{
    // An empty optional must be caught before the dereference below; the member then reads a text
    // in place of a date.
    if (!date)
        return AnalyzeDocEvent2Page::t(QStringLiteral("invalid_date"));
    return allDay ? formatDateOnly(*date) : formatDate(*date);
}
} // namespace

// ------------------------------------------------------------------ rules

QStringList AnalyzeDocEvent2Page::names(const QStringList &keys)
{
    // Keys without a known name are dropped, so the result can be shorter than the input, or empty
    // although keys were given. docTitle and docCard rely on the empty case to move on to the next
    // list.
    QStringList out;
    for (const QString &key : keys) {
        const QString name = store().getFilterNameByKey(key);
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

// The first list that yields a known name makes the whole title, in the order categories, persons,
// locations; lists are not mixed. A document without a known category but with persons A and B is
// titled "A · B". With no names at all the type label is used, and then the text for an untitled
// document.
QString AnalyzeDocEvent2Page::docTitle(const DocModel &doc)
{
    for (const QStringList *keys : {&doc.categoriesKey, &doc.personsKey, &doc.locationsKey}) {
        const QStringList n = names(*keys);
        if (!n.isEmpty())
            return n.join(QStringLiteral(" · "));
    }
    const QString type = docTypeLabel(doc);
    return type.isEmpty() ? t(QStringLiteral("untitled_doc")) : type;
}

// Avoids saying the same thing twice: when docTitle had to fall back to the type label, the type
// is skipped here and the first line of the description is used. An encrypted description is not
// shown. The result may be empty, and fillDocList then adds no subtitle.
QString AnalyzeDocEvent2Page::docSubtitle(const DocModel &doc)
{
    const QString type = docTypeLabel(doc);
    if (!type.isEmpty() && type != docTitle(doc))
        return type;
    if (!doc.description.isEmpty() && !doc.isDescriptionEncrypted)
        return doc.description.section(QLatin1Char('\n'), 0, 0);
    return {};
}

// Pictures come first, then the first page of each PDF. Entries without a thumbnail key are
// skipped, so the list can be shorter than the pictures and PDFs together, or empty.
QStringList AnalyzeDocEvent2Page::thumbs(const DocModel &doc)
{
    QStringList out;
    for (const auto &picture : doc.pictures)
        if (!picture.keyImageThumbnail.isEmpty())
            out.append(picture.keyImageThumbnail);
    for (const auto &pdf : doc.pdfs)
        if (!pdf.pages.isEmpty() && !pdf.pages.first().keyImageThumbnail.isEmpty())
            out.append(pdf.pages.first().keyImageThumbnail);
    return out;
}

// The keyword must already be trimmed and in lower case, as setKeyword makes it, because only the
// document's fields are lowered here. An empty keyword lets every visible document through.
QList<DocModel> AnalyzeDocEvent2Page::docsFor(const QString &keyword)
{
    const QString me = store().currentUser().keyUser;
    QList<DocModel> out;
    for (const DocModel &doc : store().docs()) {
        // The store may hold private documents of other members; they are left out before the
        // keyword is looked at, so a search cannot bring them up.
        if (doc.isPrivate && doc.keyAuthor != me)
            continue;
        if (!keyword.isEmpty()) {
            // One matching field is enough. The description takes part only when it is not
            // encrypted, the same rule docSubtitle follows for showing it.
            const bool found = docTitle(doc).toLower().contains(keyword)
                || (!doc.isDescriptionEncrypted && doc.description.toLower().contains(keyword))
                || doc.grokLocation.toLower().contains(keyword) || doc.grokPeople.toLower().contains(keyword)
                || docTypeLabel(doc).toLower().contains(keyword);
            if (!found)
                continue;
        }
        out.append(doc);
    }
    // The swapped comparison puts the newest document first. The stable sort keeps the store's
    // order among equal dates, so rows do not change places between two fills of the list.
    std::stable_sort(out.begin(), out.end(),
                     [](const DocModel &a, const DocModel &b) { return b.publishedDate < a.publishedDate; });
    return out;
}

// The order of the tests decides what is shown. A task with a due date shows that date even when
// it also has a start and an end. Otherwise a full range wins over a lone start, and an item with
// neither a start nor a due date gets the "no_date" text, even if it has an end.
QString AnalyzeDocEvent2Page::dateLine(const TaskEventItemModel &item)
{
    const bool allDay = item.isAllDay;
    if (item.isTask() && item.hasDue())
        return t(QStringLiteral("due")) + fmt(item.dueDate(), allDay);
    if (item.hasStart() && item.hasEnd())
        return fmt(item.startDate(), allDay) + QStringLiteral(" → ") + fmt(item.endDate(), allDay);
    if (item.hasStart())
        return fmt(item.startDate(), allDay);
    if (!item.hasDue())
        return t(QStringLiteral("no_date"));
    // Reached only by an item that is not a task and has a due date but no start; a task with a
    // due date has returned at the top.
    return t(QStringLiteral("due")) + fmt(item.dueDate(), allDay);
}

// Flags a low but present confidence: 0.59 is flagged, 0.6 is not. A value of 0 or below is not
// flagged either, so an item without a score carries no warning.
bool AnalyzeDocEvent2Page::isToCheck(double confidence)
{
    return confidence > 0 && confidence < 0.6;
}

// ------------------------------------------------------------------ life

AnalyzeDocEvent2Page::AnalyzeDocEvent2Page(std::optional<DocModel> doc, QWidget *parent)
    : Page(parent), m_given(std::move(doc))
{
    setObjectName(QStringLiteral("AnalyzeDocEvent2Page"));
    m_doc = newDocModel();
    // With a document given, the wizard opens at step 1 and does not offer the choice of document:
    // canPop then leaves from step 1, and docCard hides the link for changing it. The deep copy
    // keeps the wizard's document apart from the caller's.
    if (m_given) {
        m_doc = m_given->deepCopy();
        m_docDate = m_given->publishedDate;
        m_step = 1;
    }
    setAutoFillBackground(true);
    // The edit belongs to the page and not to step 0, so the typed text survives each rebuild of
    // that step. selectDocStep places it in a new field, and refresh takes it out again.
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("search"));
    m_searchEdit->hide();
    connect(m_searchEdit, &QLineEdit::textChanged, this, &AnalyzeDocEvent2Page::setKeyword);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_bar = new QWidget;
    m_stepper = new QWidget;
    m_errorsPanel = new QWidget;
    m_content = new QWidget;
    m_root->addWidget(m_bar);
    m_root->addWidget(guestRule(guestPalette().line));
    m_root->addSpacing(12);
    m_root->addWidget(m_stepper);
    m_root->addWidget(m_errorsPanel);
    m_root->addWidget(m_content, 1);
    // The first build. Nothing has been shown yet, so refresh makes the content whatever its key
    // is, and without a fade.
    refresh(true);
}

AnalyzeDocEvent2Page::~AnalyzeDocEvent2Page() = default;

// Null unless the job step is on screen: refresh clears the pointer before it builds new content,
// and only jobStep sets it.
JobDetailPage *AnalyzeDocEvent2Page::jobView() const
{
    return m_jobView.data();
}

bool AnalyzeDocEvent2Page::narrow() const
{
    return width() < wideFrom;
}

bool AnalyzeDocEvent2Page::optionsStacked() const
{
    if (narrow())
        return true;
    // Side by side only while each box holds its button's label whole.
    GuestPrimaryButton probe(guestPalette(), t(QStringLiteral("analyze_button")), {});
    // The probe must be set up like the real analyze button, icon included, or its size hint would
    // not tell the width that button needs.
    probe.setButtonIcon(eventIcon(QStringLiteral("sparkles")));
    // Repeats the layout's own numbers: 24 for each page margin, 12 between the boxes and 16 for
    // each box margin. At 800 px, if contentMaxWidth is no smaller, the column is 752, each box
    // 370 and the room for the button 338. Changing those margins in analyzeStep means changing
    // them here too.
    const int column = std::min(width(), contentMaxWidth) - 2 * 24;
    return (column - 12) / 2 - 2 * 16 < probe.sizeHint().width();
}

// True only on the wizard's first step, which is 0, or 1 when a document was given, and not during
// a wait. topBar uses the same answer to choose between a close button and a back arrow.
bool AnalyzeDocEvent2Page::canPop() const
{
    return !m_busy && (m_step == 0 || (m_step == 1 && m_given));
}

// Takes the same path as the lead button in the top bar: one step back, or out of the wizard from
// its first step.
void AnalyzeDocEvent2Page::backRefused()
{
    back();
}

void AnalyzeDocEvent2Page::back()
{
    // A wait under way never holds the member here: leaving drops it.
    abandonWait();
    // The wait has been dropped above, so m_busy no longer makes canPop false and the step alone
    // decides. During a search on a given document, this press therefore leaves the wizard.
    if (canPop()) {
        closeWizard();
        return;
    }
    // Steps 2 and 3 both return to step 1, so going back from the results does not show the
    // finished job again. Step 1 returns to the choice of document.
    goTo(m_step >= 2 ? 1 : 0);
}

// Errors belong to the step where they arose, so they are cleared with the move.
void AnalyzeDocEvent2Page::goTo(int step)
{
    m_step = step;
    m_errors.clear();
    refresh(true);
}

// The wait is dropped before the pop, so an answer that arrives while the page is on its way out
// finds stillWaiting false and changes nothing. Without a navigator there is nothing to pop.
void AnalyzeDocEvent2Page::closeWizard()
{
    abandonWait();
    if (Navigator *nav = navigator())
        nav->pop();
}

void AnalyzeDocEvent2Page::selectDoc(const DocModel &doc)
{
    m_doc = doc.deepCopy();
    m_docDate = doc.publishedDate;
    // Items, created marks and job key belong to the document chosen before. createFrom passes an
    // item together with m_doc, so a leftover item would be attached to the wrong document.
    m_items.clear();
    m_created.clear();
    m_jobKey.clear();
    goTo(1);
}

// Starts a wait and shows the busy view. The caller must copy m_wait right after this call, since
// that object is what tells its wait from a later one.
void AnalyzeDocEvent2Page::setBusy(const QString &text)
{
    m_errors.clear();
    m_busy = true;
    delete m_wait.data();
    // A child of the page, so it is destroyed with it, and the guarded pointers that coroutines
    // hold then turn null. A new object for each wait gives each its own identity.
    m_wait = new QObject(this);
    m_busyText = text;
    // No forced rebuild is needed when a wait begins: the busy flag is part of the content key, so
    // its change alone brings up the busy view.
    refresh(false);
}

// Does nothing when no wait is under way, so callers need not check. It does not redraw; whoever
// calls it must refresh, change step or close the page afterwards.
void AnalyzeDocEvent2Page::abandonWait()
{
    if (!m_busy)
        return;
    m_busy = false;
    // Its read, if any, ends with it (later, not inside this call).
    if (m_wait)
        m_wait->deleteLater();
    // Cleared at once because the object itself lives on until the event loop deletes it. Until
    // then a coroutine's copy is not null, but it no longer equals m_wait.
    m_wait = nullptr;
}

// The busy flag alone is not enough. If search A is left and search B started, m_busy is true
// again when A's answer comes, but A's wait differs from m_wait and the answer is dropped. The
// null test is needed because two null pointers would compare equal.
bool AnalyzeDocEvent2Page::stillWaiting(const QPointer<QObject> &wait) const
{
    return m_busy && wait && wait == m_wait;
}

// Ends the wait but keeps the step, so the member sees the message above the step where the action
// began and can try again from there. A new failure replaces the earlier messages.
void AnalyzeDocEvent2Page::fail(const QString &message)
{
    abandonWait();
    m_errors = QStringList{message};
    refresh(false);
}

// Sends the search for the current document and moves to the job step when the service accepts it.
// It is started from step 1 and, to search again, from the results. On a refusal or an error the
// step, the items and the created marks stay as they were.
QCoro::Task<void> AnalyzeDocEvent2Page::analyze()
{
    if (m_busy)
        co_return;
    // The page can be destroyed during any co_await below. This pointer then turns null, so it has
    // to be tested before any member is used.
    QPointer<AnalyzeDocEvent2Page> self(this);
    setBusy(t(QStringLiteral("being_sent")));
    const QPointer<QObject> wait = m_wait;
    // Copied because the member can go back and choose another document while this coroutine is
    // suspended; m_doc would then name the wrong one.
    const QString keyDoc = m_doc.keyDoc;
    // The search is a change the member makes: its session is the press's,
    // it is the wait's (leaving before it went out sends nothing), and it
    // goes after an earlier change of the document has ended.
    change::Change change(QStringLiteral("doc:") + keyDoc, change::what("event_search", docTitle(m_doc)), wait);
    try {
        // The wizard's busy line says that it waits.
        const auto say = [this](const QString &waiting) {
            m_busyText = waiting;
            refresh(false);
        };
        // The order of the tests matters: the turn is awaited first, then the page is checked, and
        // only then is a method called on it.
        if (!co_await change.turn(say) || !self || !self->stillWaiting(wait)) {
            co_return;
        }
        if (m_busyText != t(QStringLiteral("being_sent"))) {
            m_busyText = t(QStringLiteral("being_sent"));
            refresh(false);
        }
        const QString offline = co_await change.app().offlineText();
        if (!self || !self->stillWaiting(wait)) {
            co_return;
        }
        if (!offline.isEmpty()) {
            // The change is settled before the page is told, so it ends properly even if the
            // wizard has gone meanwhile. No log entry is passed, as nothing was sent. Settling
            // suspends again, hence the repeated check before fail.
            co_await change::settle(change, change::Fate::Unreached, offline, std::nullopt);
            if (self && self->stillWaiting(wait))
                fail(offline);
            co_return;
        }
        // Sent once: it starts a job on the service, which goes on when the
        // member leaves meanwhile (its answer is then dropped). A lost
        // answer is told as a result not known. It ends with the wait: left
        // before it went out, it is never sent; left after, its answer is
        // awaited no longer than the silence time-out, so that searches of
        // closed wizards cannot hold the connections to the service.
        const api::Checked<ApiKeyMessageModel> searched = co_await change.app().findAllEvents2Checked(keyDoc);
        // A reference into `searched`, which lives in the coroutine's frame, so it stays valid
        // across the await that follows.
        const ApiKeyMessageModel &reply = searched.value;
        const change::Fate fate = change.note(searched, !reply.error);
        // Logged once the service answered the search: nothing can tell
        // afterwards whether a search whose answer was lost (or cut with its
        // wizard) reached it. Left meanwhile, its end is told by name.
        const bool answered = fate == change::Fate::Done || fate == change::Fate::Refused;
        const change::Settled end = co_await change::settle(
            change, fate, reply.message,
            answered ? std::optional<change::LogEntry>(
                           change::LogEntry{QStringLiteral("[TASK_MSG04]"), QStringLiteral("[TASK]"), keyDoc})
                     : std::nullopt);
        if (!self || !self->stillWaiting(wait) || end.told)
            co_return;
        if (reply.error) {
            fail(reply.message);
            co_return;
        }
        // The wait ends before the step changes; with m_busy still set, refresh would build the
        // busy view in place of the job step.
        abandonWait();
        m_jobKey = reply.key;
        // A new run number makes the content key differ from that of an earlier search. The job
        // step needs this, because refresh ignores a forced rebuild there and goes by the key
        // alone.
        ++m_run;
        m_items.clear();
        m_created.clear();
        m_step = 2;
        refresh(true);
    } catch (const std::exception &e) {
        // An exception may arrive after the member has left; it is then dropped, because its
        // message would appear on a step it has nothing to do with.
        if (self && self->stillWaiting(wait))
            fail(QString::fromUtf8(e.what()));
    }
}

// Started by the job view's button for viewing the tasks. It reads the items of the job in
// m_jobKey and opens step 3; the busy view takes the place of the job view meanwhile.
QCoro::Task<void> AnalyzeDocEvent2Page::loadResults()
{
    QPointer<AnalyzeDocEvent2Page> self(this);
    setBusy(t(QStringLiteral("loading_results")));
    const QPointer<QObject> wait = m_wait;
    try {
        // The read ends with the wait: leaving drops it.
        const TaskEventModel result = co_await AppService(wait.data()).getTaskJob(m_jobKey);
        if (!self || !self->stillWaiting(wait))
            co_return;
        if (result.error) {
            // Step 2 stays: a new job view polls the job again.
            fail(result.message);
            co_return;
        }
        abandonWait();
        m_items = result.items;
        // m_created holds positions in m_items, so the two must change together. Old positions
        // would mark the wrong items as created.
        m_created.clear();
        m_step = 3;
        refresh(true);
    } catch (const std::exception &e) {
        if (self && self->stillWaiting(wait))
            fail(QString::fromUtf8(e.what()));
    }
}

// Opens the task form with an empty item and the current document, from step 1 or from the empty
// results. The form's answer is not used, as a task entered by hand matches no entry in m_items.
QCoro::Task<void> AnalyzeDocEvent2Page::manual()
{
    if (m_busy)
        co_return;
    QPointer<AnalyzeDocEvent2Page> self(this);
    m_errors.clear();
    // Only the errors have changed, so the bars are redrawn and the content is left alone.
    refresh(false);
    try {
        Navigator *nav = navigator();
        if (!nav)
            co_return;
        auto *const next = new TaskNew2Page(emptyItem(), m_doc);
        co_await nav->push<bool>(next, Transition::fade(newTaskFadeMs));
        if (self)
            refresh(true);
    } catch (const std::exception &e) {
        if (self)
            fail(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> AnalyzeDocEvent2Page::createFrom(int index)
{
    // The index was fixed when the card was built, so it is checked against the list as it is now.
    if (index < 0 || index >= m_items.size())
        co_return;
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<AnalyzeDocEvent2Page> self(this);
    auto *const next = new TaskNew2Page(m_items.at(index), m_doc);
    // Resumes when the form closes. A form closed without an answer gives an empty optional, which
    // value_or below counts as not created.
    const std::optional<bool> created = co_await nav->push<bool>(next, Transition::fade(newTaskFadeMs));
    if (!self)
        co_return;
    // The range is tested again because m_items may have been replaced while the form was open.
    if (created.value_or(false) && index < m_items.size())
        m_created.insert(index);
    // Forced, because the created mark is not part of the content key: step, run and busy flag are
    // the same as before the form opened.
    refresh(true);
}

// Brings the typed text into the form docsFor expects. "Invoice " and "invoice" give the same
// keyword, so a trailing space does not rebuild the list.
void AnalyzeDocEvent2Page::setKeyword(const QString &value)
{
    const QString keyword = value.trimmed().toLower();
    if (keyword == m_keyword)
        return;
    m_keyword = keyword;
    // Only the rows are made again, not the step, so the field being typed in stays as it is.
    // m_docList is null whenever the choice of document is not on screen.
    if (m_step == 0 && m_docList)
        fillDocList();
}

// ------------------------------------------------------------------ building

void AnalyzeDocEvent2Page::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Rebuilds only when a layout rule gives another answer than at the last build, not for each
    // pixel. optionsStacked creates a probe button, so it is asked last and only on step 1, the
    // step that uses it.
    if (narrow() != m_builtNarrow || (m_step == 1 && optionsStacked() != m_builtStacked))
        refresh(m_step != 2);
}

// Brings the page in line with its fields. `content` asks for new content even when the key is
// unchanged, which is needed when something outside the key changed, such as a created mark. The
// job step ignores the request, so a live job view is not thrown away.
void AnalyzeDocEvent2Page::refresh(bool content)
{
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    setPalette(pal);
    const int margin = narrow() ? 12 : 24;
    // Remembers the answers this build is based on; resizeEvent compares against them.
    m_builtNarrow = narrow();
    m_builtStacked = optionsStacked();

    // The bars are cheap: they are made again every time.
    auto replace = [this](QWidget *&slot, QWidget *next) {
        QWidget *old = slot;
        // replaceWidget returns the old layout item, which then belongs to the caller, hence the
        // delete. The old widget is not deleted by this and is dealt with below.
        delete m_root->replaceWidget(old, next);
        old->hide();
        // Deleted later because refresh often runs inside a click on a button of the very widget
        // being replaced, such as the one that closes the errors panel. Deleting it here would
        // destroy the button during its own signal.
        old->deleteLater();
        next->show(); // at once, not at the next turn of the event loop
        slot = next;
    };
    replace(m_bar, topBar(palette));

    // A narrow page passes no names to the stepper; the current step's name can still be read in
    // the top bar.
    QStringList names;
    if (!narrow())
        for (const char *key : kStepNames)
            names.append(t(QLatin1String(key)));
    auto *stepper = new EventStepper(palette, m_step, names);
    stepper->setAccessibleName(t(QStringLiteral("step")) + QStringLiteral(" %1/4").arg(m_step + 1));
    QWidget *stepperHost = centred(stepper, contentMaxWidth, margin);
    stepperHost->setContentsMargins(0, 0, 0, 8);
    replace(m_stepper, stepperHost);

    // Without errors an empty widget fills the slot, so there is always something for the next
    // call to replace.
    QWidget *errors = m_errors.isEmpty() ? new QWidget : centred(errorsPanel(palette), contentMaxWidth, margin);
    if (!m_errors.isEmpty())
        errors->setContentsMargins(0, 0, 0, 8);
    replace(m_errorsPanel, errors);

    // The job view does not depend on the width: it stays when the width rule changes.
    const ContentKey key{m_step, m_run, m_busy, m_step != 2 && narrow()};
    // A negative step in m_shown means that no content has been built yet.
    const bool first = m_shown.step < 0;
    if (first || !(key == m_shown) || (content && m_step != 2)) {
        // Fades for a new step or run, but not when only the busy flag or the width rule changed.
        // It must come before the replacement below, because it takes a picture of the content
        // still on screen.
        if (!first && (key.step != m_shown.step || key.run != m_shown.run))
            crossFade();
        // The edit is used again by later builds of step 0, so it is taken out of its field before
        // the field is deleted with the old content.
        if (m_searchField) {
            static_cast<TaskSearchField *>(m_searchField)->release(this);
            m_searchEdit->hide();
            m_searchField = nullptr;
        }
        // Both pointers lead into the content about to be replaced. They are cleared before the
        // new content is built, since fillDocList and jobStep set or use them during that build.
        m_docList = nullptr;
        m_jobView = nullptr;
        QWidget *next = nullptr;
        // The busy flag is tested before the step, so a wait covers whichever step started it
        // while m_step remembers where to return.
        if (m_busy)
            next = busyView(palette);
        else if (m_step == 0)
            next = selectDocStep(palette);
        else if (m_step == 1)
            next = analyzeStep(palette);
        else if (m_step == 2)
            next = jobStep(palette);
        else
            next = resultsStep(palette);
        replace(m_content, next);
        m_root->setStretchFactor(next, 1);
        m_shown = key;
        // The new content was added after the layer and would cover it, so the layer is raised
        // again.
        if (m_fadeLayer)
            m_fadeLayer->raise();
    }
}

// Lays a picture of the old content over the page and fades it out, while the new content is
// already in place and usable beneath it.
void AnalyzeDocEvent2Page::crossFade()
{
    const int ms = Motion::duration(fadeMs);
    // Without a positive duration there is no animation, and content that is not visible has
    // nothing to fade; the step then changes at once.
    if (ms <= 0 || !m_content->isVisible() || !isVisible())
        return;
    // A quick second change of step may find the previous layer still fading, so that one is
    // removed first.
    if (m_fadeLayer)
        m_fadeLayer->deleteLater();
    auto *layer = new QLabel(this);
    layer->setObjectName(QStringLiteral("fadeLayer"));
    // The layer covers the new content until the fade ends, so clicks must pass through it.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    layer->setPixmap(m_content->grab());
    layer->setGeometry(m_content->geometry());
    auto *effect = new QGraphicsOpacityEffect(layer);
    effect->setOpacity(1);
    layer->setGraphicsEffect(effect);
    layer->show();
    layer->raise();
    m_fadeLayer = layer;
    // A child of the layer, so removing a layer early also ends its animation, and the animation
    // cannot outlive the effect it drives.
    auto *anim = new QVariantAnimation(layer);
    anim->setDuration(ms);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    anim->setEasingCurve(guestEaseInOut());
    connect(anim, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
    connect(anim, &QVariantAnimation::finished, layer, &QObject::deleteLater);
    m_fade = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// On the first step the lead button closes the wizard and stands alone. On later steps it is a
// back arrow, and a separate close button is added at the right. So step 1 shows only the close
// button for a given document, but arrow and close button for one chosen in the list.
QWidget *AnalyzeDocEvent2Page::topBar(const GuestPalette &palette)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(narrow() ? 8 : 16, 10, narrow() ? 8 : 16, 10);
    row->setSpacing(8);
    const bool pops = canPop();
    auto *lead = new EditorIconButton(pops ? editorIcon(QStringLiteral("close")) : editorIcon(QStringLiteral("arrow_back")),
                                      palette.text, pops ? t(QStringLiteral("close")) : guestT(QStringLiteral("back")));
    lead->setObjectName(QStringLiteral("leadButton"));
    connect(lead, &QAbstractButton::clicked, this, [this] { back(); });
    row->addWidget(lead, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = eventText(t(QStringLiteral("title")), 17, 700, palette.text, QStringLiteral("title"), 1);
    // Steps count from 0 inside and from 1 on screen: m_step 2 reads "3/4" followed by the name at
    // index 2.
    const QString stepLine = t(QStringLiteral("step")) + QStringLiteral(" %1/4 · ").arg(m_step + 1)
        + t(QLatin1String(kStepNames[m_step]));
    auto *sub = eventText(stepLine, 13, 500, palette.textMuted, QStringLiteral("stepLine"), 1);
    titles->addWidget(title);
    titles->addWidget(sub);
    row->addLayout(titles, 1);

    if (!pops) {
        auto *closeButton = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.text, t(QStringLiteral("close")));
        closeButton->setObjectName(QStringLiteral("closeButton"));
        connect(closeButton, &QAbstractButton::clicked, this, [this] { closeWizard(); });
        row->addWidget(closeButton, 0, Qt::AlignVCenter);
    }
    return bar;
}

QWidget *AnalyzeDocEvent2Page::errorsPanel(const GuestPalette &palette)
{
    QWidget *box = tintedBox(palette.error);
    box->setObjectName(QStringLiteral("errorsPanel"));
    // An alert: its title the name, the errors its text.
    setAccessibleRole(box, QAccessible::AlertMessage);
    box->setAccessibleName(t(QStringLiteral("errors_title")));
    box->setAccessibleDescription(m_errors.join(u'\n'));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 10, 8, 12);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GuestTintedIcon(eventIcon(QStringLiteral("error")), 20, palette.error));
    head->addWidget(eventText(t(QStringLiteral("errors_title")), 14.5, 700, palette.error, QStringLiteral("errorsTitle")), 1);
    // Closing only empties the messages; the content below is not rebuilt, so the member keeps
    // their place in it.
    auto *closeButton = new GuestIconButton(palette, editorIcon(QStringLiteral("close")), 18, palette.error, 32,
                                            t(QStringLiteral("close")), [this] {
                                                m_errors.clear();
                                                refresh(false);
                                            });
    closeButton->setObjectName(QStringLiteral("errorsClose"));
    closeButton->setAccessibleName(t(QStringLiteral("close")));
    head->addWidget(closeButton, 0, Qt::AlignTop);
    col->addLayout(head);
    for (const QString &line : m_errors) {
        auto *l = eventText(QStringLiteral("•  ") + line, 13.5, 500, palette.text, QStringLiteral("errorLine"));
        col->addWidget(l);
    }
    return box;
}

// Takes the place of the whole step, so its buttons cannot be pressed a second time during a wait.
// The top bar stays, and with it the way out.
QWidget *AnalyzeDocEvent2Page::busyView(const GuestPalette &palette)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("busyView"));
    auto *col = new QVBoxLayout(view);
    col->addStretch(1);
    auto *loader = new GuestOrbitLoader(palette.accent, 72);
    loader->setObjectName(QStringLiteral("busyLoader"));
    col->addWidget(loader, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    auto *label = eventText(m_busyText, 15, 500, palette.textMuted, QStringLiteral("busyText"));
    label->setAlignment(Qt::AlignHCenter);
    col->addWidget(label);
    col->addStretch(1);
    return view;
}

// ---- step 0 ----

QWidget *AnalyzeDocEvent2Page::selectDocStep(const GuestPalette &palette)
{
    auto *column = new QWidget;
    QVBoxLayout *col =
        headedColumn(column, palette, t(QStringLiteral("select_doc_first")), t(QStringLiteral("select_doc_sub")));
    m_searchEdit->setPlaceholderText(t(QStringLiteral("search")));
    m_searchEdit->setAccessibleName(t(QStringLiteral("search")));
    // A new field is built around the page's lasting edit, so text typed earlier is still there,
    // and fillDocList below filters by the same m_keyword.
    auto *field = new TaskSearchField(palette, m_searchEdit, t(QStringLiteral("clear_search")), false);
    field->setObjectName(QStringLiteral("searchField"));
    m_searchEdit->show();
    m_searchField = field;
    col->addWidget(field);
    col->addSpacing(6);
    auto *list = new QWidget;
    // Must be set before fillDocList runs, which writes into this layout. It is kept in a member
    // so that setKeyword can refill the rows alone.
    m_docList = new QVBoxLayout(list);
    m_docList->setContentsMargins(0, 0, 0, 0);
    m_docList->setSpacing(10);
    col->addWidget(list);
    col->addStretch(1);
    fillDocList();
    auto *area = scroller(centred(column, contentMaxWidth, narrow() ? 12 : 24));
    area->setObjectName(QStringLiteral("selectDocStep"));
    return area;
}

void AnalyzeDocEvent2Page::fillDocList()
{
    // takeAt hands over the layout item but not the widget, so both are disposed of here. The
    // widget is hidden first, because leaving the layout does not take it off the screen.
    while (QLayoutItem *item = m_docList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const GuestPalette palette = guestPalette();
    const QList<DocModel> docs = docsFor(m_keyword);
    if (docs.isEmpty()) {
        QWidget *box = new EventBox(palette.card, palette.line, 16);
        box->setObjectName(QStringLiteral("emptyDocs"));
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(20, 28, 20, 28);
        col->setSpacing(10);
        col->addWidget(new GuestTintedIcon(eventIcon(QStringLiteral("search_off")), 36, palette.textSoft), 0,
                       Qt::AlignHCenter);
        // Tells an empty store from a search without a match, so the member knows whether another
        // keyword could help.
        auto *message = eventText(t(store().docs().isEmpty() ? QStringLiteral("no_docs") : QStringLiteral("no_match")), 14.5,
                             500, palette.textMuted, QStringLiteral("emptyText"));
        message->setAlignment(Qt::AlignHCenter);
        col->addWidget(message);
        m_docList->addWidget(box);
        box->show();
        return;
    }
    for (const DocModel &doc : docs) {
        const QString title = docTitle(doc);
        // The callback holds its own copy of the document, because `docs` is local and gone by the
        // time the row is clicked.
        auto *row = new EventCardButton(palette, title, palette.line, [this, doc] { selectDoc(doc); });
        row->setObjectName(QStringLiteral("docRow"));
        // Read by the document's title (as home names its card), then what
        // the card shows first: two documents of one category differ.
        const QString docName = docCardTitle(doc, t(QStringLiteral("untitled_doc")));
        row->setAccessibleName(docName == title ? title : docName + QStringLiteral(", ") + title);
        row->setProperty("keyDoc", doc.keyDoc);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(12);
        line->addWidget(new EventThumb(palette, thumbs(doc), 64), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(eventText(title, 15.5, 700, palette.text, QStringLiteral("docTitle"), 2));
        const QString subtitle = docSubtitle(doc);
        if (!subtitle.isEmpty())
            texts->addWidget(eventText(subtitle, 13.5, 500, palette.textMuted, QStringLiteral("docSubtitle"), 1));
        QString meta = formatDate(doc.publishedDate.toLocal());
        if (!doc.pictures.isEmpty())
            meta += kDot + withN(t(QStringLiteral("n_images")), doc.pictures.size());
        if (!doc.pdfs.isEmpty())
            meta += kDot + withN(t(QStringLiteral("n_pdfs")), doc.pdfs.size());
        texts->addWidget(eventText(meta, 12.5, 500, palette.textSoft, QStringLiteral("docMeta"), 1));
        line->addLayout(texts, 1);
        line->addWidget(new GuestTintedIcon(eventIcon(QStringLiteral("chevron_right")), 20, palette.textSoft), 0,
                        Qt::AlignVCenter);
        // Clicks on the texts, the thumbnail or the arrow must reach the row, which is the button.
        // This has to come after the last addLayout, since widgets become children of the row only
        // when their layout is attached to it.
        for (QWidget *child : row->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_docList->addWidget(row);
        row->show();
    }
}

// ---- step 1 ----

QWidget *AnalyzeDocEvent2Page::docCard(const GuestPalette &palette)
{
    QWidget *card = new EventBox(palette.card, palette.line, 18);
    card->setObjectName(QStringLiteral("docCard"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 14);
    col->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    const QStringList keys = thumbs(m_doc);
    row->addWidget(new EventThumb(palette, keys, narrow() ? 76 : 96), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(eventText(docTitle(m_doc), 17, 700, palette.text, QStringLiteral("docTitle"), 2));
    QString published = t(QStringLiteral("published_date")) + QLatin1Char(' ') + formatDate(m_docDate.toLocal());
    if (keys.size() >= 2)
        published += kDot + withN(t(QStringLiteral("n_pages")), keys.size());
    texts->addWidget(eventText(published, 13, 500, palette.textMuted, QStringLiteral("publishedLine")));
    // Pairs each label's translation key with its list in m_doc. A list without a known name adds
    // no line, so the card grows only with what can be shown.
    const std::pair<const char *, const QStringList *> lists[] = {
        {"categories", &m_doc.categoriesKey}, {"persons", &m_doc.personsKey}, {"location", &m_doc.locationsKey}};
    for (const auto &[label, keyList] : lists) {
        const QStringList n = names(*keyList);
        if (n.isEmpty())
            continue;
        texts->addWidget(eventText(t(QLatin1String(label)) + QStringLiteral("  ") + n.join(QStringLiteral(", ")), 13, 500,
                              palette.textSoft, QStringLiteral("namesLine_") + QLatin1String(label)));
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    col->addLayout(row);
    // Offered only when the document was chosen within the wizard; with a given one there is no
    // step 0 to return to.
    if (!m_given) {
        auto *change = new GuestLinkButton(palette, t(QStringLiteral("change_doc")), [this] { goTo(0); },
                                           eventIcon(QStringLiteral("swap")), true);
        change->setObjectName(QStringLiteral("changeDoc"));
        change->setAccessibleName(t(QStringLiteral("change_doc")));
        col->addWidget(change, 0, Qt::AlignLeft);
    }
    return card;
}

QWidget *AnalyzeDocEvent2Page::analyzeStep(const GuestPalette &palette)
{
    auto *column = new QWidget;
    QVBoxLayout *col =
        headedColumn(column, palette, t(QStringLiteral("will_be_analyzed")), t(QStringLiteral("analyze_sub")));
    col->addWidget(docCard(palette));
    col->addSpacing(8);

    // Builds either box, so both keep the same margins and structure. It captures by reference,
    // which holds only because it is called within this method; the button callbacks capture just
    // the page.
    auto option = [&](bool ai) {
        const QColor accent = palette.accent;
        QWidget *box = ai ? new EventBox(withOpacity(accent, 0.08), withOpacity(accent, 0.55), 18)
                          : new EventBox(palette.card, palette.line, 18);
        box->setObjectName(ai ? QStringLiteral("aiBox") : QStringLiteral("manualBox"));
        auto *c = new QVBoxLayout(box);
        c->setContentsMargins(16, 16, 16, 16);
        c->setSpacing(8);
        c->addWidget(new IconSquare(eventIcon(ai ? QStringLiteral("sparkles") : QStringLiteral("add_task")),
                                    ai ? accent : palette.link, 40));
        c->addWidget(eventText(t(ai ? QStringLiteral("ai_title") : QStringLiteral("manual_title")), 16.5, 700, palette.text));
        c->addWidget(eventText(t(ai ? QStringLiteral("sent_to_ai") : QStringLiteral("manual_text")), 13.5, 400,
                          palette.textMuted),
                     1);
        // Pushes the button to the bottom, so the two buttons line up when the boxes stand side by
        // side with texts of different length.
        c->addStretch(1);
        if (ai) {
            auto *button = new GuestPrimaryButton(palette, t(QStringLiteral("analyze_button")),
                                                  [this] { detachedWizard(analyze(), "analysis"); });
            button->setButtonIcon(eventIcon(QStringLiteral("sparkles")));
            button->setObjectName(QStringLiteral("analyzeButton"));
            button->setAccessibleName(t(QStringLiteral("analyze_button")));
            c->addWidget(button);
        } else {
            auto *button = new GuestSecondaryButton(palette, eventIcon(QStringLiteral("add_task")),
                                                    t(QStringLiteral("manuellement")),
                                                    [this] { detachedWizard(manual(), "manual entry"); });
            button->setObjectName(QStringLiteral("manualButton"));
            button->setAccessibleName(t(QStringLiteral("manuellement")));
            c->addWidget(button);
        }
        return box;
    };
    // The cast gives both branches one type, as pointers to the two layout classes do not convert
    // to each other. refresh has stored the answer of the same rule, so resizeEvent knows when
    // this choice no longer holds.
    QBoxLayout *options = optionsStacked() ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
    options->setSpacing(12);
    options->addWidget(option(true), 1);
    options->addWidget(option(false), 1);
    col->addLayout(options);
    col->addStretch(1);
    auto *area = scroller(centred(column, contentMaxWidth, narrow() ? 12 : 24));
    area->setObjectName(QStringLiteral("analyzeStep"));
    return area;
}

// ---- step 2 ----

QWidget *AnalyzeDocEvent2Page::jobStep(const GuestPalette &palette)
{
    QWidget *card = new EventBox(palette.card, palette.line, 18);
    card->setObjectName(QStringLiteral("jobCard"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(8, 8, 8, 8);
    // The first callback loads the finished job's items and leads to step 3; the second returns to
    // step 1, where the search can be started again.
    auto *job = new JobDetailPage(
        m_jobKey, false, t(QStringLiteral("view_tasks")), [this] { detachedWizard(loadResults(), "results"); },
        [this] { goTo(1); });
    job->setObjectName(QStringLiteral("jobView"));
    col->addWidget(job, 1);
    m_jobView = job;
    QWidget *host = centred(card, contentMaxWidth, narrow() ? 12 : 24);
    host->setObjectName(QStringLiteral("jobStep"));
    // centred leaves no room above and below, and this step has no scroll area or headed column to
    // supply it, so the margins are set again here.
    host->layout()->setContentsMargins(narrow() ? 12 : 24, 8, narrow() ? 12 : 24, 16);
    return host;
}

// ---- step 3 ----

QWidget *AnalyzeDocEvent2Page::nothingFound(const GuestPalette &palette)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("nothingFound"));
    // Limited here because resultsStep places this view with its own row of stretches and not with
    // centred().
    view->setMaximumWidth(nothingFoundMaxWidth);
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 32, 0, 24);
    col->setSpacing(12);
    col->addWidget(new GuestIconBadge(palette, eventIcon(QStringLiteral("event_busy"))), 0, Qt::AlignHCenter);
    auto *title = eventText(t(QStringLiteral("nothing_found_title")), 20, 700, palette.text, QStringLiteral("nothingTitle"));
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title);
    auto *body = eventText(t(QStringLiteral("nothing_found")), 14.5, 400, palette.textMuted, QStringLiteral("nothingText"));
    body->setAlignment(Qt::AlignHCenter);
    col->addWidget(body);
    col->addSpacing(6);
    auto *button = new GuestSecondaryButton(palette, eventIcon(QStringLiteral("note")), t(QStringLiteral("manuellement")),
                                            [this] { detachedWizard(manual(), "manual entry"); });
    button->setObjectName(QStringLiteral("manualButton"));
    button->setAccessibleName(t(QStringLiteral("manuellement")));
    col->addWidget(button);
    col->addStretch(1);
    return view;
}

// Shows the item cards, or the view for an empty result, above a bar with the two closing actions.
// The bar lies outside the scroll area, so it stays in sight however long the list is.
QWidget *AnalyzeDocEvent2Page::resultsStep(const GuestPalette &palette)
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("resultsStep"));
    auto *outer = new QVBoxLayout(step);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const int margin = narrow() ? 12 : 24;

    if (m_items.isEmpty()) {
        auto *host = new QWidget;
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(margin, 0, margin, 0);
        row->addStretch(1);
        // With factors 1, 100 and 1 the view takes nearly all the width until it reaches its
        // maximum; the sides then share the rest equally.
        row->addWidget(nothingFound(palette), 100);
        row->addStretch(1);
        outer->addWidget(scroller(host), 1);
    } else {
        auto *column = new QWidget;
        QVBoxLayout *col = headedColumn(column, palette, withN(t(QStringLiteral("select_events")), m_items.size()),
                                        t(QStringLiteral("click_item")));
        // An item is known by its position in m_items: the card's callback, its index property and
        // m_created all use i. Sorting or filtering the cards here would break that link unless
        // the original position is kept.
        for (int i = 0; i < m_items.size(); ++i) {
            const TaskEventItemModel &item = m_items.at(i);
            const bool done = m_created.contains(i);
            const QColor typeColor = item.isTask() ? eventcolors::task(palette.isDark) : eventcolors::event(palette.isDark);
            const QColor ok = eventcolors::ok(palette.isDark);
            const QString title = item.title.isEmpty() ? t(QStringLiteral("untitled")) : item.title;
            // Captures the index and not the item, since `item` refers into a list that may be
            // replaced later. A card already marked as created stays clickable and opens the form
            // again.
            auto *card = new EventCardButton(palette, title, done ? withOpacity(ok, 0.45) : palette.line,
                                             [this, i] { detachedWizard(createFrom(i), "create from item"); });
            card->setObjectName(QStringLiteral("itemCard"));
            card->setProperty("index", i);
            card->setProperty("created", done);
            auto *line = new QHBoxLayout(card);
            line->setContentsMargins(14, 14, 14, 14);
            line->setSpacing(12);
            line->addWidget(new IconSquare(eventIcon(item.isTask() ? QStringLiteral("task") : QStringLiteral("event")),
                                           typeColor, 40),
                            0, Qt::AlignTop);
            auto *mid = new QVBoxLayout;
            mid->setSpacing(8);
            mid->addWidget(eventText(title, 15.5, 700, palette.text, QStringLiteral("itemTitle"), 2));
            // The tags wrap onto further lines when the card is too narrow for them in one row.
            auto *tags = new FlowBox(6, 6);
            tags->setObjectName(QStringLiteral("tags"));
            auto tag = [&](const QString &value, const QColor &color, const QString &icon, bool filled,
                           const QString &name) {
                auto *w = new EventTag(palette, value, color, icon.isEmpty() ? QIcon() : eventIcon(icon), filled);
                w->setObjectName(name);
                tags->add(w);
            };
            tag(t(item.isTask() ? QStringLiteral("task") : QStringLiteral("event")), typeColor, {}, true,
                QStringLiteral("typeTag"));
            // Added to every card, as dateLine has a text for an item without dates too.
            tag(dateLine(item), palette.textMuted, QStringLiteral("clock"), false, QStringLiteral("dateTag"));
            if (isToCheck(item.confidence))
                tag(t(QStringLiteral("low_confidence")), eventcolors::warn(palette.isDark), QStringLiteral("help"),
                    false, QStringLiteral("checkTag"));
            // A page of 0 or less means that no page is known, so no tag is added; a page of 3
            // puts 3 into the "page_n" text.
            if (item.sourcePage > 0)
                tag(withN(t(QStringLiteral("page_n")), item.sourcePage), palette.textMuted, QStringLiteral("page"),
                    false, QStringLiteral("pageTag"));
            mid->addWidget(tags);
            // These persons are joined as they stand, unlike a document's person keys, which
            // names() has to look up first.
            if (!item.persons.isEmpty()) {
                auto *people = new QHBoxLayout;
                people->setSpacing(6);
                people->addWidget(new GuestTintedIcon(eventIcon(QStringLiteral("group")), 16, palette.textMuted));
                people->addWidget(eventText(item.persons.join(QStringLiteral(", ")), 13, 500, palette.textMuted,
                                       QStringLiteral("persons"), 1),
                                  1);
                mid->addLayout(people);
            }
            if (!item.sourceSnippet.isEmpty())
                mid->addWidget(new SnippetBox(palette, item.sourceSnippet, typeColor));
            line->addLayout(mid, 1);
            auto *mark = new GuestTintedIcon(done ? eventIcon(QStringLiteral("check_circle")) : editorIcon(QStringLiteral("add_circle")), 26,
                                             done ? ok : palette.link);
            mark->setObjectName(done ? QStringLiteral("createdMark") : QStringLiteral("addMark"));
            if (done)
                mark->setToolTip(t(QStringLiteral("created")));
            line->addWidget(mark, 0, Qt::AlignVCenter);
            // As with the document rows, the card must get the clicks. The search goes through all
            // levels, so the tags inside the flow box are covered too, and it has to follow the
            // last widget added.
            for (QWidget *child : card->findChildren<QWidget *>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            col->addWidget(card);
        }
        col->addSpacing(4);
        auto *finished = eventText(t(QStringLiteral("when_finished")), 12.5, 500, palette.textSoft, QStringLiteral("whenFinished"));
        finished->setAlignment(Qt::AlignHCenter);
        col->addWidget(finished);
        col->addStretch(1);
        outer->addWidget(scroller(centred(column, contentMaxWidth, margin)), 1);
    }

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 10, 0, 14);
    buttons->setSpacing(12);
    // Searches the same document again. The present items stay until the service accepts the new
    // search, so after a failure this list comes back with its created marks.
    auto *again = new GuestSecondaryButton(palette, eventIcon(QStringLiteral("refresh")),
                                           t(QStringLiteral("reanalyze_button")),
                                           [this] { detachedWizard(analyze(), "analysis"); });
    again->setObjectName(QStringLiteral("reanalyzeButton"));
    again->setAccessibleName(t(QStringLiteral("reanalyze_button")));
    // Only closes the wizard. Tasks are made one at a time through createFrom, so nothing is left
    // to save here, and items without a mark are simply dropped.
    auto *done = new GuestPrimaryButton(palette, t(QStringLiteral("done")), [this] { closeWizard(); });
    done->setButtonIcon(eventIcon(QStringLiteral("check")));
    done->setObjectName(QStringLiteral("doneButton"));
    done->setAccessibleName(t(QStringLiteral("done")));
    buttons->addWidget(again, 1);
    buttons->addWidget(done, 1);
    outer->addWidget(guestRule(palette.line));
    outer->addWidget(centred(bottom, contentMaxWidth, margin));
    return step;
}
