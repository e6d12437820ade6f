/*
 * Shows one task in full and lets the member comment on it, change its status and, for an admin,
 * edit or delete it. The constructor builds a status card that lives as long as the page, while
 * the hero, document and history cards are thrown away and built again from m_current whenever the
 * task changes. placeCards() then puts the four cards into one or two columns by width. Sending
 * and deleting are coroutines: they lock the controls through m_submitting and m_deleting, talk to
 * the service through a change::Change, bring the store up to date and then refresh or leave the
 * page. The page can be destroyed during any co_await, so code after one looks at a QPointer
 * before touching members.
 */
#include "app/tasks/task_detail2_page.h"

#include <algorithm>
#include <utility>

#include "app/doc/doc_detail2_page.h"
#include "app/doc/doc_editor_kit.h"
#include "app/tasks/task_edit_page.h"
#include "app/tasks/task_form_kit.h"
#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/clipboard.h"
#include "services/doc_helpers.h"
#include "services/task_dates.h"
#include "services/task_list_rules.h"
#include "widgets/app_spinner.h"
#include "widgets/image_widget.h"
#include "ui_base/accessibility.h"
#include "ui_base/change.h"
#include "ui_base/shared_icon.h"
#include "widgets/flow_box.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {
// Stands in for the current date when set. It is shared by all pages in the process, so a test
// that sets it must reset it with std::nullopt to get the system clock back.
std::optional<QDate> g_detailToday;

QDate todayDate()
{
    return g_detailToday ? *g_detailToday : QDate::currentDate();
}

using session::store;

QColor overdueColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFF8A4C : 0xFFD9480F);
}

// A chip of a list-item name, in the design's chip colours.
QLabel *nameChip(const QString &text, const QColor &fill)
{
    // Returned without a parent; the layout or box that takes the chip becomes its owner.
    auto *l = new QLabel(text);
    // The name is data, so characters such as < or & must show as typed and not be read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAccessibleName(text);
    l->setFont(guestFont(12.5, 600));
    // Both colours go in as #AARRGGBB, which Qt style sheets understand. The text is black at
    // alpha 0xD3, that is 211 of 255 or about 83 %, so a little of the chip's fill comes through.
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; padding: 3px 10px; }")
                         .arg(fill.name(QColor::HexArgb), QColor::fromRgba(0xD3000000).name(QColor::HexArgb)));
    return l;
}

QScrollArea *plainScroll(const QString &name)
{
    auto *s = new QScrollArea;
    guestThinScrollBars(s, guestPalette());
    s->setObjectName(name);
    // The body follows the viewport's width, and with the horizontal bar off below, long text has
    // to wrap: anything wider than the column could not be scrolled to with a bar.
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->viewport()->setAutoFillBackground(false);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return s;
}

// After a deletion whose result is not known: whether the service no longer
// holds the task, read with no owner in the deletion's `session` (the store
// follows what it holds while that session is current); nothing when the
// tasks could not be read.
QCoro::Task<std::optional<bool>> taskGoneAgain(TaskModel target, api::SessionMark session)
{
    // Both parameters are taken by value, so they live in this coroutine's frame and stay valid
    // even if the page that asked is destroyed while the read is under way.
    const api::ListResult<TaskModel> tasks = co_await change::readBack(session).getTasksChecked();
    // A failed read proves nothing about the task, and after a change of session the store belongs
    // to someone else. Both give "not known" and leave the store untouched.
    if (!tasks.ok || !session.current())
        co_return std::nullopt;
    // Finding the key means the deletion did not take effect. The store then takes the fresh
    // record, since the service's copy may have moved on since the page was opened.
    for (const TaskModel &task : tasks.items) {
        if (task.keyTask == target.keyTask) {
            store().updateTask(task);
            co_return false;
        }
    }
    // Reached only after a successful read of the list in which no key matched, so the missing key
    // can be taken as proof that the task is gone.
    store().removeTask(target);
    co_return true;
}

} // namespace

// Affects texts made from now on. A page already on screen keeps its due texts until its hero card
// is built again.
void TaskDetail2Page::setTodayForTests(std::optional<QDate> today)
{
    g_detailToday = today;
}

// Looks the key up in this page's own table for the store's current language, and falls back to
// the guest texts when the table has no entry. A key may therefore live in either place, and the
// page's own wording wins.
QString TaskDetail2Page::t(const QString &key)
{
    const auto *table = labelTableFor(store().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return guestT(key);
}

// m_current and m_newStatus are initialised from the member before them, and C++ initialises in
// the order of declaration, so the class must declare m_given, m_current and m_newStatus in that
// order. The status is upper-cased because it is compared with the upper-case codes of the chips.
TaskDetail2Page::TaskDetail2Page(TaskModel task, QWidget *parent)
    : Page(parent), m_given(std::move(task)), m_current(m_given.deepCopy()), m_newStatus(m_current.status.toUpper())
{
    setObjectName(QStringLiteral("TaskDetail2Page"));
    const GuestPalette palette = guestPalette();
    fillTaskPage(this, palette);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *back = new EditorIconButton(editorIcon(QStringLiteral("arrow_back")), palette.text, guestT("back"));
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Pops only while this page is on top. A click that arrives when another page already
        // covers it would otherwise close that other page.
        if (Navigator *nav = navigator(); nav && nav->top() == this)
            nav->pop();
    });
    // taskTopBar() fills this in with the row that holds the bar's buttons, so the call below has
    // to come before the addWidget() calls on it.
    QHBoxLayout *bar = nullptr;
    col->addWidget(taskTopBar(palette, back, t("task_detail_title"), nullptr, &bar));
    // For other members the edit and delete buttons and the spinner are never made. Code that
    // touches them must check first, as refreshBar() does with m_editButton.
    if (store().isCurrentUserAdmin()) {
        m_editButton = new EditorIconButton(sharedIcon(QStringLiteral(":/doc/icons/edit.svg")), palette.link, t("edit"));
        m_editButton->setObjectName(QStringLiteral("edit"));
        connect(m_editButton, &QAbstractButton::clicked, this, [this] { edit(); });
        m_deleteButton =
            new EditorIconButton(sharedIcon(QStringLiteral(":/doc/icons/delete.svg")), palette.error, t("delete"));
        m_deleteButton->setObjectName(QStringLiteral("delete"));
        connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { deleteTask(); });
        m_deleteSpinner = new AppSpinner(palette.error, 20);
        m_deleteSpinner->setObjectName(QStringLiteral("deleteSpinner"));
        m_deleteSpinner->hide();
        bar->addWidget(m_editButton);
        bar->addWidget(m_deleteButton);
        bar->addWidget(m_deleteSpinner);
    }
    col->addWidget(taskDivider(palette));

    // Two scrolling columns; the right one only holds the document card in
    // the wide layout.
    m_columns = new QWidget;
    m_columns->setObjectName(QStringLiteral("columns"));
    auto *row = new QHBoxLayout(m_columns);
    row->setSpacing(20);
    m_leftScroll = plainScroll(QStringLiteral("leftScroll"));
    m_rightScroll = plainScroll(QStringLiteral("rightScroll"));
    m_leftBody = new QWidget;
    m_leftCol = new QVBoxLayout(m_leftBody);
    m_leftCol->setContentsMargins(0, 0, 0, 0);
    m_leftCol->setSpacing(16);
    m_leftScroll->setWidget(m_leftBody);
    auto *rightBody = new QWidget;
    m_rightCol = new QVBoxLayout(rightBody);
    m_rightCol->setContentsMargins(0, 0, 0, 0);
    m_rightScroll->setWidget(rightBody);
    m_rightScroll->setFixedWidth(400);
    row->addWidget(m_leftScroll, 1);
    row->addWidget(m_rightScroll);
    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_columns);
    col->addLayout(centre, 1);

    // This must come before rebuildTask(), which shows m_status and ends in refreshStatusCard(),
    // and that uses the chips holder, the comment box and the main button made here.
    m_status = buildStatusCard();
    m_snack = new EditorSnack(this);
    rebuildTask();
    placeCards();
    refreshBar();
}

// ---- rules ----

std::optional<int> TaskDetail2Page::daysLeft() const
{
    // No due date gives no number at all, which callers must keep apart from 0, the task being due
    // today.
    if (!m_current.dateNeedToBeDone)
        return std::nullopt;
    // Counts calendar days and not hours: a task due tomorrow gives 1 however late in the evening
    // it is, and one due yesterday gives -1.
    return calendarDaysFrom(todayDate(), localDate(*m_current.dateNeedToBeDone));
}

// Turns daysLeft() into words. With -3 the late text gets n = 3, since the sign is dropped; 0 and
// 1 have their own texts; 5 gives the "due in" text with n = 5.
QString TaskDetail2Page::relativeDue() const
{
    const std::optional<int> d = daysLeft();
    if (!d)
        return t("finish_by_default");
    if (*d < 0)
        return t("late_days").replace(QStringLiteral("{n}"), QString::number(-*d));
    if (*d == 0)
        return t("due_today");
    if (*d == 1)
        return t("due_tomorrow");
    return t("due_in_days").replace(QStringLiteral("{n}"), QString::number(*d));
}

// These are the statuses in which lateness no longer counts, which includes DRAFT and TESTING and
// not just finished ones. A task in TESTING that is three days past its date gets no overdue pill
// and no relative text beside its date.
bool TaskDetail2Page::isClosed() const
{
    static const QStringList closed = {"DRAFT", "TESTING", "CANCELLED", "ARCHIVED", "COMPLETED"};
    return closed.contains(m_current.status.toUpper());
}

bool TaskDetail2Page::isOverdue() const
{
    const std::optional<int> d = daysLeft();
    return d && *d < 0 && !isClosed();
}

// Empty in two cases: the task names no document, or it names one the store does not hold, which
// the store reports as a model with an empty key. buildDoc() looks at m_current.keyDoc again to
// tell the two apart.
std::optional<DocModel> TaskDetail2Page::linkedDoc() const
{
    if (m_current.keyDoc.isEmpty())
        return std::nullopt;
    DocModel doc = store().getDoc(m_current.keyDoc);
    if (doc.keyDoc.isEmpty())
        return std::nullopt;
    return doc;
}

// Never returns an empty text, so avatars and labels have something to show even for a person the
// store has no name for.
QString TaskDetail2Page::name(const QString &keyUser) const
{
    const QString n = store().getUser(keyUser).name;
    return n.isEmpty() ? t("unknown_person") : n;
}

// ---- building ----

void TaskDetail2Page::rebuildTask()
{
    // The old cards are hidden at once because deleteLater() frees them only when control returns
    // to the event loop; until then they would still be drawn. The status card is left out of the
    // list on purpose, so that a comment being typed survives a rebuild.
    for (QWidget **w : {&m_hero, &m_doc, &m_history}) {
        if (*w) {
            (*w)->hide();
            (*w)->deleteLater();
        }
    }
    // The builders read m_current and m_compact, so both must hold their new values before this
    // method is called. The cards come back without a parent, and placeCards() gives them one.
    m_hero = buildHero();
    m_doc = buildDoc();
    m_history = buildHistory();
    placeCards();
    refreshStatusCard();
}

// Takes the cards out of both columns and puts them in again for the present width. It may be
// called at any time after the cards exist, and it is also what sets m_twoColumns and m_compact.
void TaskDetail2Page::placeCards()
{
    const int width = this->width();
    m_twoColumns = width >= twoColumnsFrom;
    m_compact = width < compactBelow;
    const int margin = m_compact ? 12 : 24;
    // In the wide layout the left column gets at most 1240 - 2 × 24 margin - 20 spacing - 400 for
    // the right column = 772 pixels. The single column comes to the same: 820 - 2 × 24 = 772.
    m_columns->setMaximumWidth(m_twoColumns ? 1240 : 820);
    m_columns->layout()->setContentsMargins(margin, 16, margin, 16);
    // From here until addWidget() below the cards belong to nobody, so nothing in between may
    // return early.
    for (QWidget *w : {m_hero, m_status, m_doc, m_history})
        if (w)
            w->setParent(nullptr);
    // takeAt() hands over the layout item, and deleting it frees neither the widget nor its
    // contents. This also clears the stretch at the end, which would otherwise pile up with each
    // call.
    while (m_leftCol->count())
        delete m_leftCol->takeAt(0);
    while (m_rightCol->count())
        delete m_rightCol->takeAt(0);
    m_leftCol->addWidget(m_hero);
    m_leftCol->addWidget(m_status);
    if (m_twoColumns) {
        m_leftCol->addWidget(m_history);
        m_rightCol->addWidget(m_doc);
        m_rightCol->addStretch(1);
    } else {
        m_leftCol->addWidget(m_doc);
        m_leftCol->addWidget(m_history);
    }
    m_leftCol->addStretch(1);
    // Qt hides a widget whose parent changes, so without this the cards would be in their columns
    // but not visible.
    for (QWidget *w : {m_hero, m_status, m_doc, m_history})
        w->show();
    m_rightScroll->setVisible(m_twoColumns);
    if (m_shortcut)
        m_shortcut->setVisible(!m_compact);
    fitMainButton();
}

// Has to run again whenever the button's label or the compact layout changes. For example, a label
// that needs 300 gives 300 in either layout, while one that needs 180 gives 220 when compact and
// 260 otherwise.
void TaskDetail2Page::fitMainButton()
{
    // Its usual width, or what its label needs when that is more.
    if (m_main)
        m_main->setFixedWidth(std::max(m_compact ? 220 : 260, m_main->sizeHint().width()));
}

// Does nothing more than the base class until the width crosses one of the two limits, so that
// dragging the window's edge does not rebuild cards at each step.
void TaskDetail2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    const bool two = width() >= twoColumnsFrom;
    const bool compact = width() < compactBelow;
    if (two != m_twoColumns || compact != m_compact) {
        // The hero's label column and title follow the compact layout.
        if (compact != m_compact) {
            // Set before the rebuild because buildHero() picks its title size and label width from
            // it, and placeCards() would set it only after the hero had been built.
            m_compact = compact;
            rebuildTask();
        }
        placeCards();
    }
}

// Builds the main card from m_current as it is now. Nothing in it updates itself, so a change of
// the task, the date or the compact layout shows only after a rebuild.
QWidget *TaskDetail2Page::buildHero()
{
    const GuestPalette palette = guestPalette();
    const QString code = m_current.status.toUpper();
    QFrame *card = taskCardFrame(palette, withOpacity(taskStatusColorNow(code), 0.35), QStringLiteral("heroCard"));
    // A screen reader gets the same dash as the visible title when the task has none, so the card
    // is never nameless.
    card->setAccessibleName(m_current.title.isEmpty() ? QStringLiteral("—") : m_current.title);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(12);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    auto *status = new TaskPill(palette, t(code), taskStatusColorNow(code), true, {}, true);
    status->setObjectName(QStringLiteral("statusPill"));
    pills->addWidget(status);
    // isOverdue() is already false for closed statuses, so relativeDue() gives the late text here
    // and never a date still to come.
    if (isOverdue()) {
        auto *late = new TaskPill(palette, relativeDue(), overdueColor(palette.isDark), false,
                                  taskIcon(QStringLiteral("clock")));
        late->setObjectName(QStringLiteral("overduePill"));
        pills->addWidget(late);
    }
    if (m_current.isImportant) {
        auto *imp = new TaskPill(palette, t("is_important"), taskImportantColor(palette.isDark), false,
                                 taskIcon(QStringLiteral("star")));
        imp->setObjectName(QStringLiteral("importantPill"));
        pills->addWidget(imp);
    }
    pills->addStretch(1);
    col->addLayout(pills);

    QLabel *title = taskLabel(m_current.title.isEmpty() ? QStringLiteral("—") : m_current.title, m_compact ? 20 : 24,
                              800, palette.text, QStringLiteral("heroTitle"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(title);
    const QString description = m_current.description.trimmed();
    if (!description.isEmpty()) {
        QLabel *d = taskLabel(description, 15, 400, palette.textMuted, QStringLiteral("heroDescription"));
        d->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(d);
    }
    col->addWidget(taskDivider(palette));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const int labelWidth = m_compact ? 104 : 130;
    int r = 0;
    // Adds one line of icon, label and value. The icon and label are pinned to the top, so that
    // they stay beside the first line when the value is taller, as with several persons. It counts
    // up r, which it holds by reference.
    auto addRow = [&](const QString &iconName, const QString &labelKey, QWidget *value) {
        grid->addWidget(taskIconLabel(taskIcon(iconName), 18, palette.textMuted), r, 0, Qt::AlignTop);
        QLabel *l = taskLabel(t(labelKey), 13.5, 600, palette.textMuted);
        l->setFixedWidth(labelWidth);
        grid->addWidget(l, r, 1, Qt::AlignTop);
        grid->addWidget(value, r, 2);
        ++r;
    };

    // Due date, with the relative text while open.
    QString due = m_current.dateNeedToBeDone ? formatDate(*m_current.dateNeedToBeDone) : t("finish_by_default");
    QLabel *dueLabel = taskLabel(QString(), 14.5, 500, palette.text, QStringLiteral("dueValue"));
    // Rich text is needed to colour just the relative part. Everything that is not markup is
    // therefore escaped before it goes in.
    dueLabel->setTextFormat(Qt::RichText);
    // The same content without markup. It becomes the accessible name and a property, since the
    // label's own text would give the tags as well.
    QString plain = due;
    if (m_current.dateNeedToBeDone && !isClosed()) {
        const QColor c = isOverdue() ? overdueColor(palette.isDark) : palette.textMuted;
        plain += QStringLiteral("  ·  ") + relativeDue();
        // arg() applies to the second literal alone and not to the joined text, so a percent sign
        // in the formatted date cannot be taken for a placeholder.
        dueLabel->setText(due.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;·&nbsp;&nbsp;<b style=\"color:%1\">%2</b>")
                                                    .arg(c.name(), relativeDue().toHtmlEscaped()));
    } else {
        dueLabel->setText(due.toHtmlEscaped());
    }
    dueLabel->setAccessibleName(plain);
    dueLabel->setProperty("plainText", plain);
    addRow(QStringLiteral("calendar"), QStringLiteral("finish_by_label"), dueLabel);

    auto *people = new QWidget;
    people->setObjectName(QStringLiteral("peopleValue"));
    auto *pcol = new QVBoxLayout(people);
    pcol->setContentsMargins(0, 0, 0, 0);
    pcol->setSpacing(6);
    if (m_current.listKeyPerson.isEmpty()) {
        QLabel *none = taskLabel(t("no_person"), 14.5, 400, palette.textSoft, QStringLiteral("noPerson"));
        none->setFont(guestFont(14.5, 400, 0, true));
        pcol->addWidget(none);
    }
    for (const QString &key : m_current.listKeyPerson) {
        auto *pr = new QHBoxLayout;
        pr->setSpacing(8);
        const QString n = name(key);
        pr->addWidget(new TaskAvatar(n, 22));
        pr->addWidget(taskLabel(n, 14.5, 500, palette.text, QStringLiteral("person")), 1);
        pcol->addLayout(pr);
    }
    addRow(QStringLiteral("person"), QStringLiteral("persons_label"), people);
    // A dash means the task records no author. An author whose key the store cannot name shows as
    // the unknown person instead.
    addRow(QStringLiteral("person"), QStringLiteral("author"),
           taskLabel(m_current.keyAuthor.isEmpty() ? QStringLiteral("—") : name(m_current.keyAuthor), 14.5, 500,
                     palette.text, QStringLiteral("authorValue")));
    addRow(QStringLiteral("calendar_today"), QStringLiteral("date_created"),
           taskLabel(formatDate(m_current.dateCreated), 14.5, 500, palette.text, QStringLiteral("createdValue")));
    addRow(QStringLiteral("refresh"), QStringLiteral("date_updated"),
           taskLabel(formatDate(m_current.dateLatUpdated), 14.5, 500, palette.text, QStringLiteral("updatedValue")));
    // The value column takes all the spare width, which keeps icons and labels close together at
    // the left.
    grid->setColumnStretch(2, 1);
    col->addLayout(grid);
    return card;
}

// Called once, from the constructor. The widgets it stores in members are used for the whole life
// of the page; later changes go through refreshStatusCard() and refreshCommentFrame().
QWidget *TaskDetail2Page::buildStatusCard()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("statusCard"));
    card->setAccessibleName(t("update_title"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(10);
    col->addWidget(taskLabel(t("update_title"), 17, 800, palette.text, QStringLiteral("updateTitle")));
    col->addWidget(taskLabel(t("update_subtitle"), 13.5, 400, palette.textMuted, QStringLiteral("updateSubtitle")));
    m_chipsHolder = new QWidget;
    m_chipsHolder->setObjectName(QStringLiteral("chips"));
    auto *holderCol = new QVBoxLayout(m_chipsHolder);
    holderCol->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_chipsHolder);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("comment"));
    m_comment->setPlaceholderText(t("comment_label"));
    m_comment->setAccessibleName(t("comment_label"));
    // Tab moves on to the next control instead of typing a tab, so that the keyboard can leave the
    // box.
    m_comment->setTabChangesFocus(true);
    m_comment->setFont(guestFont(15, 400));
    const int line = QFontMetrics(m_comment->font()).lineSpacing();
    // The box may grow from two lines to six and scrolls beyond that. With a line spacing of 20
    // this gives 66 to 146 pixels.
    m_comment->setMinimumHeight(line * 2 + 26);
    m_comment->setMaximumHeight(line * 6 + 26);
    // Leads the box's key and focus events through eventFilter(), which sends on Ctrl+Enter and
    // redraws the frame as the focus comes and goes.
    m_comment->installEventFilter(this);
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        // The error goes as soon as there is something other than blanks, the same test that
        // submitStatus() makes. Typing a space alone leaves it standing.
        if (m_commentError && !m_comment->toPlainText().trimmed().isEmpty()) {
            m_commentError.reset();
            refreshCommentFrame();
        }
    });
    // A move of the caret counts as the member's own only while the box has the focus; clear(),
    // for one, also moves it from code. paste() passes the flag on.
    connect(m_comment, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_comment->hasFocus())
            m_caretSet = true;
    });
    fieldRow->addWidget(m_comment, 1);
    m_pasteButton = new EditorIconButton(editorIcon(QStringLiteral("paste")), palette.text, t("paste_clipboard"));
    m_pasteButton->setObjectName(QStringLiteral("paste"));
    connect(m_pasteButton, &QAbstractButton::clicked, this, [this] { paste(); });
    fieldRow->addWidget(m_pasteButton, 0, Qt::AlignTop);
    col->addLayout(fieldRow);

    m_errorRow = new QWidget;
    m_errorRow->setObjectName(QStringLiteral("commentErrorRow"));
    auto *er = new QHBoxLayout(m_errorRow);
    er->setContentsMargins(0, 0, 0, 0);
    er->addWidget(taskIconLabel(editorIcon(QStringLiteral("info")), 16, palette.error));
    m_errorText = taskLabel(QString(), 13, 600, palette.error, QStringLiteral("commentError"));
    // The comment's error is an alert, announced as it shows; the comment
    // carries it as its description, so that a reader on the field hears it.
    setAccessibleRole(m_errorText, QAccessible::AlertMessage);
    er->addWidget(m_errorText, 1);
    col->addWidget(m_errorRow);

    auto *bottom = new QHBoxLayout;
    m_shortcut = taskLabel(t("shortcut"), 12.5, 500, palette.textSoft, QStringLiteral("shortcutHint"));
    bottom->addWidget(m_shortcut, 1);
    bottom->addStretch(0);
    m_main = new GuestPrimaryButton(palette, QString(), [this] { submitStatus(); });
    m_main->setObjectName(QStringLiteral("mainButton"));
    bottom->addWidget(m_main, 0, Qt::AlignRight);
    col->addLayout(bottom);
    // Must stay after the error row and its label are made, since it writes to both. It also hides
    // the row, as there is no error yet.
    refreshCommentFrame();
    return card;
}

// Brings the status card in line with m_current.status, m_newStatus, m_submitting and m_deleting.
// None of these announce a change, so whoever sets one must call this afterwards.
void TaskDetail2Page::refreshStatusCard()
{
    const GuestPalette palette = guestPalette();
    const QString own = m_current.status.toUpper();
    // The chips again, in a fresh flow.
    QLayout *holder = m_chipsHolder->layout();
    // This can run inside a chip's own click, by way of pickStatus(), so the old chips must not be
    // deleted on the spot: the signal is still being delivered from one of them. They are hidden
    // now and freed by the event loop; only the layout item is deleted directly.
    while (QLayoutItem *item = holder->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto *flow = new FlowBox(8, 8);
    for (const QString &code : taskStatusCodes()) {
        QString label = t(code);
        // Two marks that can differ: the "current" text stays on the status the task has, while
        // the selection follows the one the member picked. With TESTING held and COMPLETED picked,
        // the first chip carries the text and the second is selected.
        if (code == own)
            label += QStringLiteral(" · ") + t("current");
        auto *chip = new TaskStatusChip(palette, code, label, taskStatusColorNow(code), code == m_newStatus);
        chip->setEnabled(!m_submitting && !m_deleting);
        // The code is captured by value, as the reference from the loop does not outlive this
        // method.
        connect(chip, &QAbstractButton::clicked, this, [this, code] { pickStatus(code); });
        flow->add(chip);
    }
    holder->addWidget(flow);

    // The button names what a press will do: change the status, or just add a comment when the
    // selection equals the task's own status. A comment is required in both cases.
    if (m_newStatus != own) {
        m_main->setLabel(t("change_to").replace(QStringLiteral("{status}"), t(m_newStatus)));
        m_main->setButtonIcon(taskIcon(QStringLiteral("refresh")));
        m_main->setColor(taskStatusColorNow(m_newStatus));
        m_main->setTextColor(QColor(Qt::white));
        m_main->setProperty("icon", QStringLiteral("status"));
    } else {
        m_main->setLabel(t("add_comment"));
        m_main->setButtonIcon(sharedIcon(QStringLiteral(":/doc/icons/forum.svg")));
        // With std::nullopt the colours set by an earlier status choice are dropped, so the button
        // does not keep them when the member goes back to the current status.
        m_main->setColor(std::nullopt);
        m_main->setTextColor(std::nullopt);
        m_main->setProperty("icon", QStringLiteral("comment"));
    }
    m_main->setAccessibleName(m_newStatus != own
                                  ? t("change_to").replace(QStringLiteral("{status}"), t(m_newStatus))
                                  : t("add_comment"));
    fitMainButton();
    m_main->setBusy(m_submitting);
    m_main->setEnabled(!m_submitting && !m_deleting);
    // submitStatus() has already taken the text and clears the box on success, so words typed in
    // the meantime would be lost.
    m_comment->setReadOnly(m_submitting);
    m_pasteButton->setEnabled(!m_submitting);
    refreshCommentFrame();
}

// Draws the frame from m_commentError and the focus, an error winning over the focus. It must be
// called after either changes.
void TaskDetail2Page::refreshCommentFrame()
{
    const GuestPalette palette = guestPalette();
    const bool focused = m_comment->hasFocus();
    QColor border = palette.line;
    if (m_commentError)
        border = withOpacity(palette.error, 0.6);
    else if (focused)
        border = withOpacity(palette.focus, 0.55);
    styleTaskTextBox(m_comment, palette, border, focused ? 1.4 : 1);
    const QString error = m_commentError.value_or(QString());
    m_errorText->setText(error);
    m_errorText->setAccessibleName(error);
    // An empty text also takes the old error away from the box for a screen reader.
    m_comment->setAccessibleDescription(error);
    m_errorRow->setVisible(m_commentError.has_value());
}

void TaskDetail2Page::revealCommentError()
{
    // The row under the comment grows the card: once laid out, the column
    // scrolls so that the comment's error shows whole (it lies at the
    // window's bottom edge when the card fills the view).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Only the left column is scrolled, since the status card is placed there in both layouts.
    m_leftScroll->ensureWidgetVisible(m_errorRow, 0, 16);
}

// Sets the bar's buttons from m_submitting and m_deleting. During a deletion the spinner takes the
// place of the delete button; during a status change both buttons stay visible but disabled.
void TaskDetail2Page::refreshBar()
{
    if (!m_editButton)
        return;
    // While a status change is sent the editor would write the old status
    // back over it, and while a deletion runs nothing else may start.
    m_editButton->setEnabled(!m_deleting && !m_submitting);
    m_deleteButton->setEnabled(!m_submitting);
    m_deleteButton->setVisible(!m_deleting);
    m_deleteSpinner->setVisible(m_deleting);
}

// Builds the card for the linked document from the store's copy at this moment: thumbnails, type,
// date with counts, the names it is filed under and a button to open it. Without a document it
// shows one line that says why.
QWidget *TaskDetail2Page::buildDoc()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("docCard"));
    card->setAccessibleName(t("linked_document"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    const std::optional<DocModel> doc = linkedDoc();
    if (!doc) {
        // An empty key means the task has no document; a key without a record means the document
        // cannot be shown. Each gets its own icon and text.
        const bool none = m_current.keyDoc.isEmpty();
        auto *row = new QHBoxLayout;
        row->addWidget(taskIconLabel(none ? taskIcon(QStringLiteral("event_busy")) : sharedIcon(QStringLiteral(":/doc/icons/archive.svg")),
                                     20, palette.textMuted));
        row->addWidget(taskLabel(t(none ? "no_document" : "doc_unavailable"), 14, 500, palette.textMuted,
                                 QStringLiteral("docMissing")),
                       1);
        col->addLayout(row);
        return card;
    }
    auto *head = new QHBoxLayout;
    head->addWidget(taskIconLabel(sharedIcon(QStringLiteral(":/doc/icons/document.svg")), 20, palette.accent));
    head->addWidget(taskLabel(t("linked_document"), 15, 800, palette.text, QStringLiteral("docTitle")), 1);
    col->addLayout(head);

    // Pictures come first, then the first page of each PDF. Entries without a thumbnail are left
    // out, so the "+n" below counts thumbnails and not all images of the document.
    QStringList thumbs;
    for (const DocImageModel &p : doc->pictures)
        if (!p.keyImageThumbnail.isEmpty())
            thumbs.append(p.keyImageThumbnail);
    for (const DocPdfModel &pdf : doc->pdfs)
        if (!pdf.pages.isEmpty() && !pdf.pages.first().keyImageThumbnail.isEmpty())
            thumbs.append(pdf.pages.first().keyImageThumbnail);
    if (!thumbs.isEmpty()) {
        auto *mosaic = new QPushButton;
        mosaic->setObjectName(QStringLiteral("mosaic"));
        mosaic->setAccessibleName(t("open_document"));
        mosaic->setFlat(true);
        mosaic->setCursor(Qt::PointingHandCursor);
        mosaic->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        const int w = 360;
        // 360 / 1.6 gives a height of 225. Only the height is fixed; the width follows the card.
        mosaic->setFixedHeight(int(w / 1.6));
        auto *grid = new QGridLayout(mosaic);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(4);
        const qreal dpr = devicePixelRatioF();
        // The size is asked for in device pixels: at a ratio of 2 the large image is requested at
        // 720 and the small ones at 360.
        auto *first = new ImageWidget(thumbs[0], int(360 * dpr));
        // The images lie on top of the button. Without this they would take the clicks themselves
        // and the document would not open.
        first->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(first, 0, 0, 2, 2);
        if (thumbs.size() >= 2) {
            auto *second = new ImageWidget(thumbs[1], int(180 * dpr));
            second->setAttribute(Qt::WA_TransparentForMouseEvents);
            // With exactly two thumbnails the second one fills both rows; from three on it leaves
            // the lower row to the third.
            grid->addWidget(second, 0, 2, thumbs.size() >= 3 ? 1 : 2, 1);
        }
        if (thumbs.size() >= 3) {
            auto *third = new ImageWidget(thumbs[2], int(180 * dpr));
            third->setAttribute(Qt::WA_TransparentForMouseEvents);
            grid->addWidget(third, 1, 2);
            if (thumbs.size() >= 4) {
                // Three thumbnails are shown, the third under the veil, and the number tells how
                // many more there are: five thumbnails give "+2".
                auto *veil = new QLabel(QStringLiteral("+") + QString::number(thumbs.size() - 3));
                veil->setObjectName(QStringLiteral("moreThumbs"));
                veil->setAlignment(Qt::AlignCenter);
                veil->setFont(guestFont(18, 800));
                veil->setAttribute(Qt::WA_TransparentForMouseEvents);
                veil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128); color: white;"));
                grid->addWidget(veil, 1, 2);
            }
        }
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        // A copy for the click handler, which runs long after the local doc is gone.
        const DocModel d = *doc;
        connect(mosaic, &QPushButton::clicked, this, [this, d] { openDoc(d); });
        col->addWidget(mosaic);
    }
    const QString type = docTypeLabel(*doc);
    QLabel *typeLabel = taskLabel(type.isEmpty() ? t("your_document") : type, 15, 700, palette.text,
                                  QStringLiteral("docType"));
    typeLabel->setMaximumHeight(QFontMetrics(typeLabel->font()).lineSpacing() * 2 + 2);
    col->addWidget(typeLabel);
    QString published = t("published_date") + u' ' + formatDate(doc->publishedDate);
    if (!doc->pictures.isEmpty())
        published += QStringLiteral("  ·  ") + t("n_images").replace(QStringLiteral("{n}"), QString::number(doc->pictures.size()));
    if (!doc->pdfs.isEmpty())
        published += QStringLiteral("  ·  ") + t("n_pdfs").replace(QStringLiteral("{n}"), QString::number(doc->pdfs.size()));
    col->addWidget(taskLabel(published, 13, 500, palette.textSoft, QStringLiteral("docPublished")));

    const QColor fills[] = {QColor::fromRgba(0xFFB8FFBA), QColor::fromRgba(0xFF84C1FF), QColor::fromRgba(0xFFFFD364)};
    // The order must match that of fills above, as one index serves both. The pointers refer to
    // lists inside the local doc, which outlives the loop.
    const std::pair<const char *, const QStringList *> groups[] = {
        {"categories", &doc->categoriesKey}, {"persons_label", &doc->personsKey}, {"location", &doc->locationsKey}};
    for (int g = 0; g < 3; ++g) {
        QStringList names;
        for (const QString &key : *groups[g].second) {
            // A key the store cannot name is skipped, and a group in which no name is left shows
            // no heading either.
            const QString n = store().getFilterNameByKey(key);
            if (!n.isEmpty())
                names.append(n);
        }
        if (names.isEmpty())
            continue;
        col->addWidget(taskLabel(t(QString::fromLatin1(groups[g].first)), 12.5, 700, palette.textMuted,
                                 QStringLiteral("group_") + QString::fromLatin1(groups[g].first)));
        auto *flow = new FlowBox(6, 6);
        for (const QString &n : names)
            flow->add(nameChip(n, fills[g]));
        col->addWidget(flow);
    }
    const DocModel d = *doc;
    auto *open = new GuestSecondaryButton(palette, guestIcon(QStringLiteral("arrow_forward")), t("open_document"),
                                          [this, d] { openDoc(d); });
    open->setObjectName(QStringLiteral("openDocument"));
    open->setAccessibleName(t("open_document"));
    col->addWidget(open);
    return card;
}

// Builds the history with the newest entry on top and the creation of the task as the last line.
// The count in the heading covers the workflow entries and not that line.
QWidget *TaskDetail2Page::buildHistory()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("historyCard"));
    card->setAccessibleName(t("workflow"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(taskIconLabel(taskIcon(QStringLiteral("clock")), 20, palette.accent));
    head->addWidget(taskLabel(t("workflow"), 16, 800, palette.text, QStringLiteral("historyTitle")));
    head->addWidget(taskLabel(QString::number(m_current.workflow.size()), 14, 700, palette.textMuted,
                              QStringLiteral("historyCount")));
    head->addStretch(1);
    col->addLayout(head);
    const QString format = store().dateFormat();
    // New entries are appended at the end of the list, so it is walked backwards. The index must
    // be signed: an empty list starts at -1 and the loop is skipped.
    for (qsizetype i = m_current.workflow.size() - 1; i >= 0; --i) {
        const TaskWorkflowModel &e = m_current.workflow[i];
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("entry"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const QString who = name(e.keyPerson);
        row->addWidget(new TaskAvatar(who, 30), 0, Qt::AlignTop);
        auto *body = new QVBoxLayout;
        body->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(taskLabel(who, 14, 800, palette.text, QStringLiteral("entryName")));
        line->addWidget(taskLabel(QStringLiteral("→"), 14, 600, palette.textMuted));
        const QString code = e.newStatus.toUpper();
        auto *pill = new TaskPill(palette, t(code), taskStatusColorNow(code), true, {}, true);
        pill->setObjectName(QStringLiteral("entryStatus"));
        line->addWidget(pill);
        line->addStretch(1);
        body->addLayout(line);
        body->addWidget(taskLabel(historyEntryTime(e.dateCreated, format), 12.5, 500, palette.textSoft,
                                  QStringLiteral("entryTime")));
        // An entry whose comment is blank still shows its person, status and time, just without a
        // bubble.
        const QString comment = e.comment.trimmed();
        if (!comment.isEmpty()) {
            QLabel *bubble = taskLabel(comment, 14, 400, palette.text, QStringLiteral("entryComment"));
            bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
            bubble->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; padding: 8px 12px; }")
                                      .arg(palette.surface.name(QColor::HexArgb)));
            body->addWidget(bubble);
        }
        row->addLayout(body, 1);
        col->addWidget(entry);
    }
    auto *creation = new QWidget;
    creation->setObjectName(QStringLiteral("creation"));
    auto *crow = new QHBoxLayout(creation);
    crow->setContentsMargins(0, 0, 0, 0);
    crow->setSpacing(10);
    auto *flag = taskIconLabel(taskIcon(QStringLiteral("check_circle")), 30, palette.accent);
    crow->addWidget(flag, 0, Qt::AlignTop);
    auto *cbody = new QVBoxLayout;
    cbody->setSpacing(4);
    const QString created = m_current.keyAuthor.isEmpty()
                                ? t("created_event")
                                : t("created_by").replace(QStringLiteral("{name}"), name(m_current.keyAuthor));
    cbody->addWidget(taskLabel(created, 14, 700, palette.text, QStringLiteral("creationText")));
    cbody->addWidget(taskLabel(historyEntryTime(m_current.dateCreated, format), 12.5, 500, palette.textSoft));
    crow->addLayout(cbody, 1);
    col->addWidget(creation);
    return card;
}

// ---- actions ----

void TaskDetail2Page::snack(const QString &text, bool error)
{
    // Errors stay for four seconds and other messages for two, as errors tend to need more
    // reading.
    m_snack->showMessage(text, error, error ? 4000 : 2000);
}

// Only notes the choice; nothing is sent before the main button is pressed.
void TaskDetail2Page::pickStatus(const QString &code)
{
    if (m_submitting || m_deleting)
        return;
    m_newStatus = code;
    // Set even when the chip of the current status is clicked. From then on submitStatus() writes
    // the status explicitly instead of keeping whatever the service holds.
    m_statusPicked = true;
    refreshStatusCard();
}

// Handles the comment box alone and lets everything else through to the base class.
bool TaskDetail2Page::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_comment) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
                submitStatus();
                // Stops the event here, or the box could add a line break for the same key press.
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (event->type() == QEvent::FocusIn)
                m_caretSet = true;
            // Qt has moved the focus by the time it sends these events, so hasFocus() in
            // refreshCommentFrame() already gives the new state.
            refreshCommentFrame();
        }
    }
    return Page::eventFilter(watched, event);
}

// Sends the comment, with the picked status if there is one. It checks the input and the
// connection, waits for its turn, reads the task from the service, builds the new record on that,
// posts it and settles the result. On a failure the text and the picked status are left in place,
// so that pressing again tries the same thing.
QCoro::Task<void> TaskDetail2Page::submitStatus()
{
    if (m_submitting || m_deleting)
        co_return;
    // Turns null when the page is destroyed. It lives in the coroutine's frame and not in the
    // page, so it can still be asked after a co_await.
    QPointer<TaskDetail2Page> self(this);
    const QString comment = m_comment->toPlainText().trimmed();
    if (comment.isEmpty()) {
        // Remembered before the error is set. The row announces itself when it appears, but a
        // second press on an empty box changes nothing visible, so the alert is then announced by
        // hand.
        const bool shown = m_commentError.has_value();
        m_commentError = t("comment_required");
        m_comment->setFocus(Qt::OtherFocusReason);
        refreshCommentFrame();
        revealCommentError();
        if (shown)
            announceAlert(m_errorText);
        co_return;
    }
    // Nothing is sent without a connection; the comment and the chosen
    // status stay for another try.
    const QString offline = co_await AppService().offlineText();
    if (!self)
        co_return;
    if (!offline.isEmpty()) {
        snack(offline, true);
        co_return;
    }

    // Locked before the first refresh, as both refreshes read the flag. Every way out that leaves
    // the page in use must clear it and refresh again.
    m_submitting = true;
    refreshStatusCard();
    refreshBar();
    try {
        // One change of a task at a time: a comment made while an earlier
        // change of the task has not ended waits for it, and then goes onto
        // the task as the service holds it, never over what it kept.
        change::Change change(QStringLiteral("task:") + m_current.keyTask,
                              change::what("task_comment", m_current.title), QPointer<QObject>(this));
        if (!co_await change.turn([this](const QString &waiting) { snack(waiting); })) {
            if (!self)
                co_return;
            // Its turn did not come, so nothing was sent. The controls are released and the
            // comment is left in the box.
            m_submitting = false;
            refreshStatusCard();
            refreshBar();
            co_return;
        }
        if (!self) {
            co_return;
        }
        // The comment goes onto the task as the service holds it now (its
        // record as the service sent it), never onto the store's copy, which
        // may be behind (another member's change not read yet, an earlier
        // change not read back). Only the member's acts are written over it:
        // the new history entry, appended to the history as held, the moment
        // of sending, and the status only when the member picked one (a
        // status chip); else the status goes back as held, in its own
        // spelling, and the entry carries it so. While the task cannot be
        // read nothing is sent (the change piece ended it so).
        const std::optional<QString> picked = m_statusPicked ? std::optional<QString>(m_newStatus) : std::nullopt;
        // Its status and time are still missing here. They are filled in by the callback below,
        // once the task as held is known.
        TaskWorkflowModel entry = newTaskWorkflowModel();
        entry.keyPerson = store().currentUser().keyUser;
        entry.comment = comment;
        TaskModel onService;
        // onService and entry are captured by reference, which holds because they are locals of
        // this coroutine and it is suspended, not finished, while the body is built. Both may be
        // used after this only when built.record is set.
        const change::Built<TaskModel> built = co_await change::buildBody(
            change, change::taskReader(m_current.keyTask),
            [&onService, &entry, picked](RecordBody &body, const TaskModel &held) {
                onService = held.deepCopy();
                entry.newStatus = picked ? *picked : held.status;
                // One moment serves the entry and the task's update date. It is also part of how
                // the entry is recognised later, so it must not be taken a second time.
                entry.dateCreated = DateTime::nowLocal();
                if (picked)
                    body.set("status", jw::text(*picked));
                body.set("dateLatUpdated", jw::date(entry.dateCreated));
                body.append("workflow", entry.toJson());
            });
        if (!self)
            co_return;
        const auto stop = [this](const QString &why) {
            m_submitting = false;
            refreshStatusCard();
            refreshBar();
            if (!why.isEmpty())
                snack(why, true);
        };
        if (!built.record) {
            // Nothing was sent: the task could not be read (the reason
            // shows), or it is no longer held (told by name as not done).
            stop(built.message);
            co_return;
        }
        // The screen shows the task as held when it differs from what it
        // showed; a status the member did not pick follows it.
        const bool moved = onService.toJson() != m_current.toJson();
        // Taken over before anything is posted, because the check for a comment already made looks
        // through m_current's history, which must be the one just read.
        m_current = onService.deepCopy();
        if (!m_statusPicked)
            m_newStatus = m_current.status.toUpper();
        // m_submitting is still true, so the rebuilt status card stays locked while the comment
        // goes out.
        if (moved)
            rebuildTask();
        // The same comment pressed again after one whose result stayed
        // unknown, which the service holds: it was made, and is not sent
        // twice.
        const std::optional<UnsureComment> lost = std::exchange(m_unsure, std::nullopt);
        // The uncertain comment has been taken out of m_unsure above, so it is compared once. A
        // press that ended earlier, because the task could not be read, has left it in place for
        // the next.
        const auto &history = m_current.workflow;
        // The text and the picked status must be those of the lost try, and the history must hold
        // an entry with the same person, text, status and moment. The moment matters: an older
        // comment that also says "done" does not match, so a member can repeat the same words on
        // purpose.
        if (lost && comment == lost->entry.comment && picked == lost->picked
            && std::any_of(history.cbegin(), history.cend(), [&lost](const TaskWorkflowModel &w) {
                   return w.keyPerson == lost->entry.keyPerson && w.comment == lost->entry.comment
                       && w.newStatus == lost->entry.newStatus && w.dateCreated == lost->entry.dateCreated;
               })) {
            // Ends this change as done without posting anything, since the service already has the
            // entry.
            co_await change::settle(change, change::Fate::Done, {}, std::nullopt);
            if (!self)
                co_return;
            // Set before stop(), which refreshes the card from these values and unlocks it.
            m_newStatus = m_current.status.toUpper();
            m_statusPicked = false;
            m_comment->clear();
            stop(QString());
            snack(t("task_update_success"));
            co_return;
        }
        const TaskModel copy = built.record->deepCopy();
        // From here the service may have the comment whatever comes back, which is why the steps
        // below tell a refusal from a result that is not known.
        const api::Checked<TaskModel> posted = co_await change.app().postTaskChecked(built.body);
        // The store takes an accepted change even when the screen closed
        // meanwhile, but nothing of a session that has ended.
        if (!posted.value.keyTask.isEmpty() && change.current())
            store().updateTask(posted.value);
        // Its entry is logged once it went out; a lost reply reads the task
        // again, so that the next change sends the comment the service kept;
        // a screen gone meanwhile has it told where the member is.
        const change::Settled end = co_await change::settle(
            change, change.note(posted, !posted.value.keyTask.isEmpty()), posted.message, change::LogEntry{QStringLiteral("[TASK_MSG02]"), QStringLiteral("[TASK]"), copy.keyDoc},
            [copy, entry] {
                // The key and the entry are captured by value, so reading the task again needs
                // neither this page nor this coroutine. The comment counts as made if the history
                // holds an entry with the same four values.
                return readTaskAgain(copy.keyTask, [entry](const TaskModel &t) {
                    return std::any_of(t.workflow.cbegin(), t.workflow.cend(), [&](const TaskWorkflowModel &w) {
                        return w.keyPerson == entry.keyPerson && w.comment == entry.comment
                            && w.newStatus == entry.newStatus && w.dateCreated == entry.dateCreated;
                    });
                });
            });
        if (!self || end.told)
            co_return;
        // Still not known: the same comment pressed again is not sent when
        // the service turns out to hold it.
        if (end.fate == change::Fate::Unknown)
            m_unsure = UnsureComment{entry, picked};
        // An empty key here means that no task came back with the reply; the store's copy, filled
        // by the second read, is then used instead.
        TaskModel saved = posted.value;
        // The task read again holds the comment: it was made.
        if (saved.keyTask.isEmpty() && end.fate == change::Fate::Done)
            for (const TaskModel &held : store().tasks())
                if (held.keyTask == copy.keyTask)
                    saved = held;
        if (!saved.keyTask.isEmpty() && end.fate == change::Fate::Done) {
            m_current = saved.deepCopy();
            m_newStatus = m_current.status.toUpper();
            m_statusPicked = false;
            m_comment->clear();
            // Cleared before the rebuild, which refreshes the status card from it; otherwise the
            // chips would come back disabled.
            m_submitting = false;
            rebuildTask();
            snack(t("task_update_success"));
        } else {
            // A reply that was in order but brought no task has no message of its own to show, so
            // a general text takes its place.
            snack(posted.ok() ? t("task_create_error") : posted.message, true);
        }
    } catch (const std::exception &e) {
        if (self)
            snack(QString::fromUtf8(e.what()), true);
    }
    if (!self)
        co_return;
    // Reached after success, after a refusal and after an exception alike, so that the controls
    // are unlocked in each case.
    m_submitting = false;
    refreshStatusCard();
    refreshBar();
}

// Asks first, then deletes the task and leaves the page. It uses the same "task:" key as
// submitStatus(), so a deletion and a comment on the same task wait for each other.
QCoro::Task<void> TaskDetail2Page::deleteTask()
{
    if (m_deleting || m_submitting)
        co_return;
    QPointer<TaskDetail2Page> self(this);
    // A named value: a temporary in a co_await expression is destroyed twice by GCC 12.
    const DiscardTexts texts{t("delete_task_title"), t("delete_task_message"), t("cancel"), t("delete")};
    const bool yes = co_await askDiscard(this, texts);
    // The question can stay open for a while, so the state is looked at again: the page may be
    // gone or a comment may be on its way.
    if (!self || !yes || m_submitting)
        co_return;
    m_deleting = true;
    refreshBar();
    refreshStatusCard();
    // A copy of its own, because the store is updated and the tasks may be read again after the
    // page, and m_current with it, has been destroyed.
    const TaskModel target = m_current;
    // Unlike its namesake in submitStatus() this checks the page itself, as it is also called
    // where the page may no longer exist.
    const auto stop = [this, &self](const QString &why) {
        if (!self)
            return;
        m_deleting = false;
        refreshBar();
        refreshStatusCard();
        if (!why.isEmpty())
            snack(why, true);
    };
    try {
        // A change of the task like its comment: after any earlier change of
        // it ended, in the session of the press; a lost reply has the tasks
        // read again, and a screen gone meanwhile has its end told by name.
        change::Change change(QStringLiteral("task:") + target.keyTask, change::what("task_delete", target.title),
                              QPointer<QObject>(this));
        if (!co_await change.turn([this](const QString &waiting) { snack(waiting); }) || !self) {
            stop(QString());
            co_return;
        }
        const api::Checked<ApiMessageModel> reply = co_await change.app().deleteTaskChecked(target.keyTask);
        // The store is updated from this before the check for the page further down; the other way
        // round, a task deleted while the page was closing would stay in the lists.
        const change::Fate fate = change.note(reply);
        // The store drops a deleted task even when the screen closed
        // meanwhile, but nothing of a session that has ended.
        if (fate == change::Fate::Done && change.current())
            store().removeTask(target);
        // The service's own explanation comes first, then the message of the call; the general
        // text is used below if both are empty.
        const QString failure = reply.value.message.isEmpty() ? reply.message : reply.value.message;
        const change::Settled end =
            co_await change::settle(change, fate, failure, std::nullopt, [target, session = change.session()] {
                // Used when the reply was lost. It gets the session in which the deletion was
                // made, so that a later session's tasks are not judged or changed by it.
                return taskGoneAgain(target, session);
            });
        if (!self || end.told)
            co_return;
        if (end.fate != change::Fate::Done) {
            // When the fate is Ended the page is unlocked without a message; any other failure is
            // told.
            stop(end.fate == change::Fate::Ended ? QString() : (failure.isEmpty() ? t("delete_error") : failure));
            co_return;
        }
    } catch (const std::exception &e) {
        stop(QString::fromUtf8(e.what()));
        co_return;
    }
    // m_deleting stays set, so the controls remain locked until the page is gone. As with the back
    // button, only this page may be popped.
    if (Navigator *nav = navigator(); nav && nav->top() == this)
        nav->pop();
}

// Opens the editor on the current task and waits for its result. An empty result leaves this page
// as it was.
QCoro::Task<void> TaskDetail2Page::edit()
{
    if (m_deleting || m_submitting)
        co_return;
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<TaskDetail2Page> self(this);
    auto *const next = new TaskEditPage(m_current);
    const std::optional<TaskModel> saved = co_await nav->push<TaskModel>(next, Transition::fade(300));
    if (!self || !saved)
        co_return;
    // The saved task replaces the shown one and a status picked before is dropped, since it was
    // chosen against the old record. A comment already typed stays, as the status card is not
    // rebuilt.
    m_current = saved->deepCopy();
    m_newStatus = m_current.status.toUpper();
    m_statusPicked = false;
    rebuildTask();
}

void TaskDetail2Page::paste()
{
    // The button is disabled while sending; this also covers a call that comes another way.
    if (m_submitting)
        return;
    const QString text = Clipboard::instance().text();
    if (text.isEmpty()) {
        snack(t("clipboard_empty"), true);
        return;
    }
    pasteIntoTextBox(m_comment, text, m_caretSet);
    // After the insertion and not before, because gaining the focus sets m_caretSet, and the paste
    // must see the value from before.
    m_comment->setFocus(Qt::OtherFocusReason);
}

// The document is passed along with its key, as the card already has it at hand. Without a
// navigator the click does nothing.
void TaskDetail2Page::openDoc(const DocModel &doc)
{
    if (Navigator *nav = navigator())
        nav->push(new DocDetail2Page(doc.keyDoc, true, doc), Transition::fade(300));
}
