/*
 * Shows the form for a new task, pre-filled from an item and a linked document, and sends the task
 * to the service. The form's state lives in m_task, in the two text boxes and in m_edits, which
 * notes what the member touched. An action on a card changes that state and calls rebuild(), which
 * makes the cards anew around the lasting task card and ends in refreshChrome(), which redraws
 * errors, borders and the busy state. create() checks the form, sends it and settles what became
 * of it; a send with an unknown result is kept in m_unsure, so that the next press looks for that
 * task before sending again. Its waits can outlast the page, so a QPointer is tested after them
 * before members are used.
 */
#include "app/tasks/task_new2_page.h"

#include "app/doc/doc_editor_kit.h"
#include "app/tasks/task_form_kit.h"
#include "app/tasks/task_list_widgets.h"
#include "constants.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_scroll_bar.h"
#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/calendar_export.h"
#include "services/clipboard.h"
#include "services/doc_helpers.h"
#include "services/link_launcher.h"
#include "services/list_lookup.h"
#include "services/task_dates.h"
#include "services/task_list_rules.h"
#include "services/user_folders.h"
#include "ui_base/accessibility.h"
#include "ui_base/change.h"
#include "ui_base/shared_icon.h"
#include "ui_base/ui_helpers.h"
#include "widgets/flow_box.h"
#include "widgets/image_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {

// The tasks read again after a creation whose result is not known: whether
// the task sent is among them (the same author, title, description and
// creation time), read through `app` (the change's service).
QCoro::Task<api::Lookup<TaskModel>> lookForCreatedTask(TaskModel sent, AppService app)
{
    // A task whose reply was lost has no key here, so four other fields must identify it. The
    // creation time carries the most weight: create() stamps it anew at each press, so two tasks
    // with the same title and text from different presses do not match. The sent task is moved
    // into the predicate, which then owns what it compares with.
    return api::lookFor(app.getTasksChecked(), [sent = std::move(sent)](const TaskModel &t) {
        return t.keyAuthor == sent.keyAuthor && t.title == sent.title && t.description == sent.description
            && t.dateCreated == sent.dateCreated;
    });
}

// After a send whose result is not known, with no owner (it runs on when the
// screen goes): a new task is looked for, a change of a task found before is
// read again; what the service holds goes to the store and into `found`,
// while `session` (the change's) is current.
QCoro::Task<std::optional<bool>> readSentTaskAgain(TaskModel sent, std::shared_ptr<std::optional<TaskModel>> found,
                                                   api::SessionMark session)
{
    // The result has three values: true when the service holds what was sent, false when the tasks
    // were read and it is not there, and nullopt when that could not be learned. A key means the
    // send was a change of an existing task, so the task is read by that key and its title and
    // description are compared; without a key the whole list has to be searched.
    if (!sent.keyTask.isEmpty()) {
        const QString title = sent.title;
        const QString description = sent.description;
        const std::optional<bool> held = co_await readTaskAgain(sent.keyTask, [title, description](const TaskModel &t) {
            return t.title == title && t.description == description;
        });
        // Only a confirmed match is copied out of the store. In the other cases `found` stays
        // empty, and create() keeps the value the send itself returned.
        if (held && *held)
            for (const TaskModel &task : session::store().tasks())
                if (task.keyTask == sent.keyTask)
                    *found = task;
        co_return held;
    }
    const api::Lookup<TaskModel> lookup =
        co_await lookForCreatedTask(std::move(sent), change::readBack(session));
    // A failed read must not be reported as "not there": false would say that the task is missing
    // and may be sent again, while nullopt keeps it unknown. A session that ended during the read
    // also gives nullopt, before the store is touched.
    if (!lookup.read || !session.current())
        co_return std::nullopt;
    if (lookup.found) {
        session::store().updateTask(*lookup.found);
        *found = lookup.found;
    }
    co_return lookup.found.has_value();
}

// The date relativeText() counts from, shared by all pages in the process. Empty means the real
// current date; a date set through setTodayForTests stays in force until it is called again with
// nullopt.
std::optional<QDate> g_newTaskToday;

using session::store;

QColor aiColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFB197FC : 0xFF7048E8);
}

QColor amber(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFFC94D : 0xFFB7791F);
}

// Lays out a card and returns its column for the caller to fill; the layout belongs to the card.
// With an empty heading no label is added, but the margins and spacing are the same.
QVBoxLayout *cardColumn(QFrame *card, const QString &heading, const GuestPalette &palette)
{
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    if (!heading.isEmpty())
        col->addWidget(taskLabel(heading, 15, 800, palette.text, QStringLiteral("heading")));
    card->setAccessibleName(heading);
    return col;
}

// A tappable row whose children ignore the mouse.
QPushButton *tapRow(const QString &name, const QString &accessible)
{
    // A button used as a container: the caller puts a layout with labels inside and then calls
    // passMouse(). The object name is needed twice, as the selector of the caller's style sheet
    // and as the name by which rebuild() gives the focus back.
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    return b;
}

// Border (2 at most on each side) and padding (5 on each side) around the
// title's lines.
constexpr int kTitleChrome = 14;

// The title box: Enter moves on instead of breaking the line, and pasted or
// dropped line breaks become blanks.
class TitleEdit : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Shift is not among the excluded modifiers, so Shift+Enter moves on too and cannot slip a
        // line break into the title. Enter with Ctrl, Meta or Alt goes to the base class.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
            focusNextChild();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        // Content without text, such as a bare image, is dropped.
        if (!source || !source->hasText())
            return;
        QString text = source->text();
        // The pair has to be replaced before the single characters: "a\r\nb" becomes "a b" this
        // way, while replacing the two characters one by one would leave two blanks. Text set with
        // setPlainText() does not pass through here.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        insertPlainText(text);
    }
};

// Lets clicks on the labels inside a button reach the button itself. It sees only the children
// that exist at the call, at any depth, so it must run after the button's layout is filled; the
// root keeps its own mouse handling.
void passMouse(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

void TaskNew2Page::setTodayForTests(std::optional<QDate> today)
{
    g_newTaskToday = today;
}

QString TaskNew2Page::t(const QString &key)
{
    // The table is chosen at each call, so a label follows the language the store holds at that
    // moment. A key the page's own tables lack falls back to guestT(). The result is a fresh
    // string, which lets callers replace a placeholder in it directly.
    const auto *table = labelTableFor(store().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return guestT(key);
}

TaskNew2Page::TaskNew2Page(TaskEventItemModel item, DocModel doc, QWidget *parent)
    : Page(parent), m_item(std::move(item)), m_doc(std::move(doc)), m_task(newTaskModel())
{
    // Gives each page its own record name, "new-1", "new-2" and so on, as a new task has no key
    // yet. create() builds the name of its change from it, so repeated presses on one page share a
    // name and two open pages do not. The numbers are unique within one run of the program only.
    static quint64 screens = 0;
    m_newRecord = QStringLiteral("new-") + QString::number(++screens);
    setObjectName(QStringLiteral("TaskNew2Page"));
    const GuestPalette palette = guestPalette();
    fillTaskPage(this, palette);

    // Pre-filling.
    m_candidates = m_item.sortedCandidates();
    // These starting values are written without marking m_edits, so they do not count as acts of
    // the member. That matters when create() has to change a task the service already holds: only
    // marked fields are written over it.
    m_task.status = QStringLiteral("TODO");
    m_task.listKeyPerson = {store().currentUser().keyUser};
    m_task.keyDoc = m_doc.keyDoc;
    const TaskPrefill prefill = prefillDue(m_item, m_candidates);
    m_task.dateNeedToBeDone = prefill.due;
    // The index refers to m_candidates, the sorted list, and not to the order inside m_item. The
    // sorted list is not changed after this, so the indexes kept here and in the tiles' click
    // handlers stay valid.
    m_selected = prefill.selectedCandidate;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_close = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.text, t("cancel"));
    m_close->setObjectName(QStringLiteral("close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { leave(); });
    QLabel *subtitle = taskLabel(t(fromAi() ? "from_ai" : "manual"), 12.5, 500, palette.textMuted,
                                 QStringLiteral("subtitle"));
    QHBoxLayout *bar = nullptr;
    col->addWidget(taskTopBar(palette, m_close, t("new_task"), subtitle, &bar));
    m_create = new GuestPrimaryButton(palette, t("create_task"), [this] { create(); });
    m_create->setObjectName(QStringLiteral("create"));
    m_create->setButtonIcon(taskIcon(QStringLiteral("plus")));
    bar->addWidget(m_create);
    col->addWidget(taskDivider(palette));

    m_errorsPanel = new QFrame;
    m_errorsPanel->setObjectName(QStringLiteral("errorsPanel"));
    // An alert: its title the name, the errors its text.
    setAccessibleRole(m_errorsPanel, QAccessible::AlertMessage);
    m_errorsPanel->setAccessibleName(t("errors_title"));
    m_errorsPanel->setMaximumWidth(1200);
    m_errorsPanel->setStyleSheet(QStringLiteral("QFrame#errorsPanel { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                     .arg(withOpacity(palette.error, 0.12).name(QColor::HexArgb),
                                          withOpacity(palette.error, 0.5).name(QColor::HexArgb)));
    auto *ecol = new QVBoxLayout(m_errorsPanel);
    ecol->setContentsMargins(14, 10, 10, 12);
    auto *ehead = new QHBoxLayout;
    ehead->addWidget(taskIconLabel(guestIcon(QStringLiteral("error")), 20, palette.error));
    ehead->addWidget(taskLabel(t("errors_title"), 14.5, 800, palette.error, QStringLiteral("errorsTitle")), 1);
    auto *eclose = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.error, t("clear"));
    eclose->setObjectName(QStringLiteral("closeErrors"));
    // Dismisses the panel only; the message under the title has its own state in m_titleError and
    // stays until the title is filled in or create() checks again.
    connect(eclose, &QAbstractButton::clicked, this, [this] {
        m_errors.clear();
        refreshChrome();
    });
    ehead->addWidget(eclose);
    ecol->addLayout(ehead);
    m_errorsText = taskLabel(QString(), 14, 500, palette.text, QStringLiteral("errorsText"));
    ecol->addWidget(m_errorsText);
    auto *panelRow = new QHBoxLayout;
    panelRow->setContentsMargins(16, 10, 16, 0);
    panelRow->addWidget(m_errorsPanel);
    col->addLayout(panelRow);

    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setObjectName(QStringLiteral("centre"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("content"));
    auto *columns = new QHBoxLayout(m_content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(20);
    auto *main = new QWidget;
    m_mainCol = new QVBoxLayout(main);
    m_mainCol->setContentsMargins(0, 0, 0, 0);
    m_mainCol->setSpacing(16);
    m_side = new QWidget;
    m_side->setFixedWidth(420);
    m_sideCol = new QVBoxLayout(m_side);
    m_sideCol->setContentsMargins(0, 0, 0, 0);
    m_sideCol->setSpacing(16);
    columns->addWidget(main, 1);
    columns->addWidget(m_side, 0, Qt::AlignTop);
    centre->addWidget(m_content);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);

    // The task card keeps its fields for the life of the screen.
    m_taskCard = taskCardFrame(palette, palette.line, QStringLiteral("taskCard"));
    QVBoxLayout *tcol = cardColumn(m_taskCard, t("task"), palette);
    // The title wraps onto a second line, then scrolls; it holds no line
    // break: Enter moves on to the description, and a pasted break becomes
    // a blank.
    m_title = new TitleEdit;
    m_title->setPlainText(m_item.title);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(t("title_label"));
    m_title->setAccessibleName(t("title_label"));
    m_title->setFont(guestFont(18, 700));
    m_title->setTabChangesFocus(true);
    m_title->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto fitTitle = [this] {
        // For a QPlainTextEdit the document layout gives its height in lines, not in pixels, so
        // the value can be bounded directly: an empty title counts as one line and a title of five
        // wrapped lines as two.
        const int lines = qBound(1, int(m_title->document()->documentLayout()->documentSize().height()), 2);
        // With a line spacing of 24 and a document margin of 4, two lines give 2 * 24 + 2 * 4 + 14
        // = 70 pixels.
        const int h = lines * QFontMetrics(m_title->font()).lineSpacing() +
                      2 * int(m_title->document()->documentMargin()) + kTitleChrome;
        // Setting the height can lay the document out again and bring control back here, so
        // nothing is done once the size is right. The minimum is compared as well, because the
        // height can happen to match before it has ever been fixed.
        if (m_title->height() != h || m_title->minimumHeight() != h)
            m_title->setFixedHeight(h);
    };
    connect(m_title->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fitTitle);
    fitTitle();
    // Set before it is connected: from here on the field changes by the
    // member's acts only (typed, pasted, set by a screen reader).
    connect(m_title, &QPlainTextEdit::textChanged, this, [this] {
        // Marks the title as the member's own, so that it is written over the held task if
        // create() ends up changing one.
        m_edits.set("title");
        const QString text = m_title->toPlainText();
        if (m_titleError && !text.trimmed().isEmpty()) {
            m_titleError.reset();
            refreshChrome();
        }
        // Typing must not rebuild the cards at every key. It does so only when the calendar card
        // has to come or go: with a due date set, the first letter in an empty title turns
        // calendarShown() from false to true, and clearing the title turns it back.
        if (calendarShown() != m_calendarWasShown)
            rebuild();
    });
    tcol->addWidget(m_title);
    m_titleErrorLabel = taskLabel(QString(), 13, 600, palette.error, QStringLiteral("titleError"));
    setAccessibleRole(m_titleErrorLabel, QAccessible::AlertMessage);
    tcol->addWidget(m_titleErrorLabel);
    auto *drow = new QHBoxLayout;
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlainText(m_item.sourceSnippet);
    m_description->setPlaceholderText(t("description_hint"));
    m_description->setAccessibleName(t("description_hint"));
    m_description->setTabChangesFocus(true);
    m_description->setFont(guestFont(15, 400));
    const int line = QFontMetrics(m_description->font()).lineSpacing();
    // The box grows between three and eight lines plus 26 pixels: with a line spacing of 20 that
    // is 86 to 186 pixels.
    m_description->setMinimumHeight(line * 3 + 26);
    m_description->setMaximumHeight(line * 8 + 26);
    m_description->installEventFilter(this);
    m_title->installEventFilter(this);
    // Notes that the member has placed the caret, which paste() passes on. Moves made while the
    // box has no focus come from code and do not count.
    connect(m_description, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_description->hasFocus())
            m_caretSet = true;
    });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        m_edits.set("description");
        if (calendarShown() != m_calendarWasShown)
            rebuild();
    });
    drow->addWidget(m_description, 1);
    m_pasteButton = new EditorIconButton(editorIcon(QStringLiteral("paste")), palette.text, t("paste_clipboard"));
    m_pasteButton->setObjectName(QStringLiteral("paste"));
    connect(m_pasteButton, &QAbstractButton::clicked, this, [this] { paste(); });
    drow->addWidget(m_pasteButton, 0, Qt::AlignTop);
    tcol->addLayout(drow);

    // Ctrl+S and Meta+S create, wherever the focus is inside the screen.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { create(); });
    }

    m_snack = new EditorSnack(this);
    // Has to come last, as it uses nearly everything made above: the task card, both columns, the
    // buttons, the error labels and the description box. The page may not have its final width
    // yet; resizeEvent() builds again if the real width falls on the other side of a limit.
    rebuild();
}

// ---- rules ----

bool TaskNew2Page::fromAi() const
{
    // One filled part of the item is enough. The page does not change the item after construction,
    // so the subtitle, the banner and the hint under the people agree for as long as it is open.
    return !m_item.title.isEmpty() || !m_item.sourceSnippet.isEmpty() || !m_candidates.isEmpty();
}

bool TaskNew2Page::isDirty() const
{
    // The texts are read from the boxes because m_task does not follow the typing: its title and
    // description are filled in only on the copy that create() sends.
    return newTaskFormChanged(m_item, m_title->toPlainText(), m_description->toPlainText(), m_task.isImportant,
                              m_task.status, m_done);
}

QString TaskNew2Page::fmtDateTime(const DateTime &value) const
{
    return newTaskDueText(value, store().language(), store().dateFormat(), t("at"));
}

QString TaskNew2Page::titleText() const
{
    return m_title->toPlainText();
}

QString TaskNew2Page::dueText() const
{
    return m_task.dateNeedToBeDone ? fmtDateTime(*m_task.dateNeedToBeDone) : QString();
}

QString TaskNew2Page::relativeText() const
{
    if (!m_task.dateNeedToBeDone)
        return {};
    const QDate today = g_newTaskToday ? *g_newTaskToday : QDate::currentDate();
    // Whole calendar days, signed, so the time of day plays no part. With today the 10th, a due
    // date of the 8th gives -2 and the text for the past with "2", the 11th gives 1 and
    // "tomorrow", and the 15th gives 5 and the text with "5".
    const int n = calendarDaysFrom(today, heldDate(*m_task.dateNeedToBeDone));
    if (n < 0)
        return t("in_past").replace(QStringLiteral("{n}"), QString::number(-n));
    if (n == 0)
        return t("today");
    if (n == 1)
        return t("tomorrow");
    return t("in_days").replace(QStringLiteral("{n}"), QString::number(n));
}

bool TaskNew2Page::calendarShown() const
{
    // A title of blanks counts as none. The value depends on the due date and the title, so a
    // change of either has to be followed by a comparison with m_calendarWasShown or by a rebuild.
    return m_task.dateNeedToBeDone.has_value() && !m_title->toPlainText().trimmed().isEmpty();
}

// ---- building ----

void TaskNew2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    // Building the cards again at every pixel of a resize would be wasteful, so it happens only
    // when the width crosses one of the two limits. The stored flags are those of the last
    // rebuild.
    if ((width() >= twoColumnsFrom) != m_twoColumns || (width() < narrowBelow) != m_narrow)
        rebuild();
}

void TaskNew2Page::rebuild()
{
    // These three flags record what is being built. The resize and text handlers compare against
    // them, so they have to be set at each rebuild, or the handlers would rebuild over and over or
    // not at all.
    m_twoColumns = width() >= twoColumnsFrom;
    m_narrow = width() < narrowBelow;
    m_calendarWasShown = calendarShown();
    // The task card stays in the main column in both layouts, so it is only
    // taken out of the layout: reparenting it would drop the focus of the
    // field being typed in. A control of a card built again takes the focus
    // back by its name.
    QString focusedName;
    // Looks only inside the cards about to be replaced. The task card is not in m_cards, so while
    // the member types in the title or description the name stays empty and the focus is left
    // alone.
    if (QWidget *focused = QApplication::focusWidget())
        for (QWidget *w : std::as_const(m_cards))
            if (w->isAncestorOf(focused))
                focusedName = focused->objectName();
    for (QWidget *w : std::as_const(m_cards)) {
        // A rebuild is often started by a click on a control inside one of these cards, for
        // example a person's chip. Deleting the card at once would destroy the sender in the
        // middle of its signal, so it is deleted later and hidden until then.
        w->hide();
        w->deleteLater();
    }
    m_cards.clear();
    // Taking an item out deletes the layout's entry and not the widget behind it, which is what
    // lets the task card survive. The stretch added at the end of the last build goes the same
    // way.
    while (m_mainCol->count())
        delete m_mainCol->takeAt(0);
    while (m_sideCol->count())
        delete m_sideCol->takeAt(0);

    auto keep = [this](QWidget *w) {
        if (w)
            m_cards.append(w);
        return w;
    };
    QWidget *banner = fromAi() ? keep(buildBanner()) : nullptr;
    QWidget *docCard = m_doc.keyDoc.isEmpty() ? nullptr : keep(buildDocCard());
    QWidget *due = keep(buildDue());
    QWidget *people = keep(buildPeople());
    QWidget *status = keep(buildStatus());
    QWidget *calendar = calendarShown() ? keep(buildCalendar()) : nullptr;
    auto add = [](QVBoxLayout *col, QWidget *w) {
        if (w)
            col->addWidget(w);
    };
    // With two columns the document, the due date and the calendar go to the side, and the side
    // column is hidden otherwise. Cards that do not apply are null here and are skipped by add().
    if (m_twoColumns) {
        add(m_mainCol, banner);
        add(m_mainCol, m_taskCard);
        add(m_mainCol, people);
        add(m_mainCol, status);
        add(m_sideCol, docCard);
        add(m_sideCol, due);
        add(m_sideCol, calendar);
        m_sideCol->addStretch(1);
    } else {
        // In one column the reading order differs: the document comes first and the due date
        // follows the task directly. The cast gives all elements of the list the same pointer
        // type, which the loop needs.
        for (QWidget *w : {docCard, banner, static_cast<QWidget *>(m_taskCard), due, people, status, calendar})
            add(m_mainCol, w);
    }
    m_mainCol->addStretch(1);
    m_taskCard->show();
    m_side->setVisible(m_twoColumns);
    m_content->setMaximumWidth(m_twoColumns ? 1200 : 820);
    const int margin = m_narrow ? 12 : 24;
    m_content->parentWidget()->layout()->setContentsMargins(margin, 16, margin, 24);
    m_create->setFixedWidth(m_narrow ? 130 : 190);
    // The new cards know nothing of a running send or of a missing date; this call disables them
    // and colours their borders as needed, so it must follow the building.
    refreshChrome();
    // Names stay the same across builds, so after a click on "candidate_2" the new tile of that
    // name has the focus and the keyboard user keeps the place. If the control no longer exists,
    // as the clear button after the date was cleared, nothing is focused here.
    if (!focusedName.isEmpty())
        for (QWidget *w : std::as_const(m_cards))
            if (auto *again = w->findChild<QWidget *>(focusedName); again && again->focusPolicy() != Qt::NoFocus) {
                again->setFocus(Qt::OtherFocusReason);
                break;
            }
}

void TaskNew2Page::refreshChrome()
{
    const GuestPalette palette = guestPalette();
    m_errorsPanel->setVisible(!m_errors.isEmpty());
    QStringList lines;
    for (const QString &e : std::as_const(m_errors))
        lines.append(QStringLiteral("•  ") + e);
    // Has to be worked out before the label takes the new text, since it compares with what was
    // shown until now. This method runs at every focus change and rebuild, and an unchanged list
    // of errors must not be read aloud each time.
    const bool announce = m_errorsPanel->isVisible() && m_errorsText->text() != lines.join(u'\n');
    m_errorsText->setText(lines.join(u'\n'));
    m_errorsPanel->setAccessibleDescription(m_errors.join(u'\n'));
    if (announce && !m_errors.isEmpty())
        announceAlert(m_errorsPanel);
    m_titleErrorLabel->setVisible(m_titleError.has_value());
    m_titleErrorLabel->setText(m_titleError.value_or(QString()));
    const QColor border = m_titleError ? palette.error : palette.line;
    m_title->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 5px 8px; }"
                                          "QPlainTextEdit:focus { border: 2px solid %4; }")
                               .arg(palette.surface.name(QColor::HexArgb), palette.text.name(QColor::HexArgb),
                                    border.name(QColor::HexArgb),
                                    (m_titleError ? palette.error : palette.focus).name(QColor::HexArgb)));
    styleTaskTextBox(m_description, palette, m_description->hasFocus() ? palette.focus : palette.line,
                     m_description->hasFocus() ? 2 : 1);
    m_title->setReadOnly(m_busy);
    m_description->setReadOnly(m_busy);
    m_pasteButton->setEnabled(!m_busy);
    // While a task is being sent the page stays closed to leaving until m_wayOut opens; create()
    // has it call this method, which then enables the button.
    m_close->setEnabled(!m_busy || m_wayOut.isOpen());
    m_create->setBusy(m_busy);
    m_create->setEnabled(!m_busy);
    // The calendar card stays usable during a send, because its two actions only read the form and
    // do not change the task.
    for (QWidget *card : std::as_const(m_cards))
        if (card->objectName() != QLatin1String("calendarCard"))
            card->setEnabled(!m_busy);
    // The due-date card is bordered in the error colour while the date is missing.
    for (QWidget *card : std::as_const(m_cards))
        if (card->objectName() == QLatin1String("dueCard"))
            setTaskCardBorder(static_cast<QFrame *>(card), palette,
                              m_errors.contains(t("date_required")) ? withOpacity(palette.error, 0.5) : palette.line);
}

QWidget *TaskNew2Page::buildBanner()
{
    const GuestPalette palette = guestPalette();
    const QColor ai = aiColor(palette.isDark);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("aiBanner"));
    card->setAccessibleName(t("ai_banner_title"));
    card->setStyleSheet(QStringLiteral("QFrame#aiBanner { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(withOpacity(ai, 0.12).name(QColor::HexArgb), withOpacity(ai, 0.45).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(taskIconLabel(guestIcon(QStringLiteral("sparkle")), 22, ai), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->addWidget(taskLabel(t("ai_banner_title"), 14.5, 800, ai));
    col->addWidget(taskLabel(t("ai_banner_text"), 13.5, 400, palette.text));
    // A confidence of 0 shows no warning, and neither does 0.6 itself: 0.59 warns, 0.6 does not.
    if (m_item.confidence > 0 && m_item.confidence < 0.6)
        col->addWidget(taskLabel(t("low_confidence"), 13.5, 700, amber(palette.isDark), QStringLiteral("lowConfidence")));
    row->addLayout(col, 1);
    return card;
}

QWidget *TaskNew2Page::buildDocCard()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("docCard"));
    card->setAccessibleName(t("linked_document"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    QString thumb;
    // The first thumbnail found wins, because later ones are looked at only while `thumb` is
    // empty. Pictures go before PDF files, and of a PDF only the first page counts.
    for (const DocImageModel &p : m_doc.pictures)
        if (thumb.isEmpty() && !p.keyImageThumbnail.isEmpty())
            thumb = p.keyImageThumbnail;
    for (const DocPdfModel &pdf : m_doc.pdfs)
        if (thumb.isEmpty() && !pdf.pages.isEmpty() && !pdf.pages.first().keyImageThumbnail.isEmpty())
            thumb = pdf.pages.first().keyImageThumbnail;
    if (!thumb.isEmpty()) {
        auto *image = new ImageWidget(thumb, 60, 60);
        image->setObjectName(QStringLiteral("docThumb"));
        image->setFixedSize(60, 60);
        row->addWidget(image);
    } else {
        row->addWidget(taskIconLabel(sharedIcon(QStringLiteral(":/doc/icons/document.svg")), 40, palette.textMuted));
    }
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(taskLabel(t("linked_document"), 11.5, 800, palette.textMuted));
    QString title;
    // The title comes from the first of the three lists that yields a name, and the later lists
    // are then ignored. A document with no known category and two persons is titled with both
    // persons joined by a dot, even if it has locations. Keys the store has no name for are
    // skipped.
    for (const QStringList *keys : {&m_doc.categoriesKey, &m_doc.personsKey, &m_doc.locationsKey}) {
        QStringList names;
        for (const QString &k : *keys) {
            const QString n = store().getFilterNameByKey(k);
            if (!n.isEmpty())
                names.append(n);
        }
        if (!names.isEmpty()) {
            title = names.join(QStringLiteral(" · "));
            break;
        }
    }
    const QString type = docTypeLabel(m_doc);
    if (title.isEmpty())
        title = type.isEmpty() ? t("document") : type;
    QLabel *titleLabel = taskLabel(title, 15, 700, palette.text, QStringLiteral("docTitle"));
    titleLabel->setMaximumHeight(QFontMetrics(titleLabel->font()).lineSpacing() * 2 + 2);
    col->addWidget(titleLabel);
    QString sub;
    // The second line must not repeat the title: when the type already serves as title, the first
    // line of the description takes its place. An encrypted description is not shown.
    if (!type.isEmpty() && type != title)
        sub = type;
    else if (!m_doc.description.isEmpty() && !m_doc.isDescriptionEncrypted)
        sub = m_doc.description.section(u'\n', 0, 0);
    if (!sub.isEmpty()) {
        QLabel *s = taskLabel(sub, 13, 400, palette.textMuted, QStringLiteral("docSubtitle"));
        // One unwrapped line whose wished width the layout ignores: a long description is cut at
        // the card's edge instead of widening the column.
        s->setWordWrap(false);
        s->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        col->addWidget(s);
    }
    row->addLayout(col, 1);
    return card;
}

QWidget *TaskNew2Page::buildDue()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("dueCard"));
    QVBoxLayout *col = cardColumn(card, t("finish_by_label"), palette);
    auto *boxRow = new QHBoxLayout;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("dueBox"));
    box->setStyleSheet(QStringLiteral("QFrame#dueBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(palette.surface.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
    auto *bcol = new QVBoxLayout(box);
    bcol->setContentsMargins(14, 10, 14, 10);
    if (m_task.dateNeedToBeDone) {
        bcol->addWidget(taskLabel(dueText(), 16, 700, palette.text, QStringLiteral("dueText")));
        bcol->addWidget(taskLabel(relativeText(), 13, 500, palette.textMuted, QStringLiteral("relativeText")));
    } else {
        QLabel *none = taskLabel(t("no_date"), 15, 400, palette.textSoft, QStringLiteral("noDate"));
        none->setFont(guestFont(15, 400, 0, true));
        bcol->addWidget(none);
    }
    boxRow->addWidget(box, 1);
    if (m_task.dateNeedToBeDone) {
        auto *clear = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.textMuted, t("clear"));
        clear->setObjectName(QStringLiteral("clearDue"));
        connect(clear, &QAbstractButton::clicked, this, [this] { clearDue(); });
        boxRow->addWidget(clear);
    }
    col->addLayout(boxRow);
    const QString pickLabel = t(m_task.dateNeedToBeDone ? "btn_change_datetime" : "btn_choose_datetime");
    auto *pick = new GuestSecondaryButton(palette, taskIcon(QStringLiteral("calendar_today")), pickLabel,
                                          [this] { pickDateTime(); });
    pick->setObjectName(QStringLiteral("pickDate"));
    pick->setAccessibleName(pickLabel);
    col->addWidget(pick);

    if (!m_candidates.isEmpty()) {
        auto *head = new QHBoxLayout;
        head->addWidget(taskIconLabel(guestIcon(QStringLiteral("sparkle")), 16, aiColor(palette.isDark)));
        head->addWidget(taskLabel(t("candidates"), 12, 800, palette.textMuted, QStringLiteral("candidatesTitle")), 1);
        col->addLayout(head);
    }
    // The roles that have a label. The role comes with the item, so one that is not listed is left
    // out of the text rather than looked up under a key that may not exist.
    static const QStringList roles = {"start", "end", "due", "reminder", "issued", "other"};
    for (int i = 0; i < m_candidates.size(); ++i) {
        const TaskEventDateCandidateModel &c = m_candidates[i];
        const std::optional<DateTime> date = candidateDate(c);
        // An empty m_selected equals no index, so no tile is marked after the date was cleared or
        // picked by hand.
        const bool selected = m_selected == i;
        // A candidate whose date cannot be read still shows its raw date and time, so that the
        // member sees what was found; its text is in the error colour and its tile is disabled
        // below.
        QString first = date ? fmtDateTime(*date) : (c.date + u' ' + c.time).trimmed();
        QString shown = first;
        if (roles.contains(c.role))
            shown += QStringLiteral("  ·  ") + t(QStringLiteral("role_") + c.role);
        QPushButton *tile = tapRow(QStringLiteral("candidate_%1").arg(i), shown);
        tile->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: 12px; text-align: left; }")
                                .arg(tile->objectName(),
                                     (selected ? withOpacity(palette.accent, 0.14) : palette.surface).name(QColor::HexArgb),
                                     (selected ? palette.accent : palette.line).name(QColor::HexArgb)));
        auto *trow = new QHBoxLayout(tile);
        trow->setContentsMargins(12, 10, 12, 10);
        auto *radio = new QLabel(selected ? QStringLiteral("◉") : QStringLiteral("○"));
        radio->setObjectName(QStringLiteral("radio"));
        radio->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg((selected ? palette.accent : palette.textMuted).name()));
        radio->setFont(guestFont(16, 700));
        trow->addWidget(radio, 0, Qt::AlignTop);
        auto *tcol = new QVBoxLayout;
        tcol->setSpacing(2);
        tcol->addWidget(taskLabel(shown, 14, 700, date ? palette.text : palette.error, QStringLiteral("candidateText")));
        if (!c.reason.isEmpty())
            tcol->addWidget(taskLabel(c.reason, 12.5, 400, palette.textMuted));
        if (!c.sourceSnippet.isEmpty()) {
            QLabel *s = taskLabel(QStringLiteral("“") + c.sourceSnippet + QStringLiteral("”"), 12.5, 400,
                                  palette.textSoft);
            s->setFont(guestFont(12.5, 400, 0, true));
            s->setMaximumHeight(QFontMetrics(s->font()).lineSpacing() * 2 + 2);
            tcol->addWidget(s);
        }
        trow->addLayout(tcol, 1);
        passMouse(tile);
        // A push button takes its size from its own text and icon, and this one has neither.
        // Without the height of the filled layout the rows inside would be squeezed together.
        tile->setMinimumHeight(tile->layout()->sizeHint().height());
        tile->setEnabled(date.has_value());
        connect(tile, &QPushButton::clicked, this, [this, i] { useCandidate(i); });
        col->addWidget(tile);
    }
    return card;
}

QWidget *TaskNew2Page::buildPeople()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("peopleCard"));
    card->setAccessibleName(t("assigned_to"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(taskLabel(t("assigned_to"), 15, 800, palette.text, QStringLiteral("heading")), 1);
    head->addWidget(taskLabel(QString::number(m_task.listKeyPerson.size()), 14, 700, palette.textMuted,
                              QStringLiteral("assigneeCount")));
    col->addLayout(head);
    auto *flow = new FlowBox(8, 8);
    for (const FamilyMemberModel &m : store().currentFamily().members) {
        const QString key = m.keyUser;
        QString n = store().getUser(key).name;
        if (n.isEmpty())
            n = QStringLiteral("—");
        // The chip shows what m_task holds. The button's own toggle on a click is short-lived, as
        // toggleAssignee() changes the list and builds the chips again from it.
        const bool chosen = m_task.listKeyPerson.contains(key);
        QPushButton *chip = tapRow(QStringLiteral("person_") + key, n);
        chip->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: 17px; }")
                                .arg(chip->objectName(),
                                     (chosen ? withOpacity(palette.accent, 0.16) : palette.surface).name(QColor::HexArgb),
                                     (chosen ? palette.accent : palette.line).name(QColor::HexArgb)));
        chip->setCheckable(true);
        chip->setChecked(chosen);
        auto *r = new QHBoxLayout(chip);
        r->setContentsMargins(5, 5, 12, 5);
        r->setSpacing(8);
        r->addWidget(new TaskAvatar(n, 24, chosen));
        QLabel *nameLabel = taskLabel(n, 13.5, chosen ? 700 : 500, palette.text);
        nameLabel->setWordWrap(false);
        r->addWidget(nameLabel);
        passMouse(chip);
        // As with the candidate tiles, the button does not follow its layout, so the size is taken
        // from it once the avatar and the name are in place. The bold name of a chosen person
        // makes the chip a little wider, which the rebuild after each choice takes into account.
        chip->setFixedSize(r->sizeHint());
        connect(chip, &QPushButton::clicked, this, [this, key] { toggleAssignee(key); });
        flow->add(chip);
    }
    col->addWidget(flow);
    QString hint;
    // With no persons in the item the hint depends on its origin: an item with content says that
    // nobody was found, an empty form explains how to assign.
    if (m_item.persons.isEmpty())
        hint = t(fromAi() ? "no_person_found" : "assign_hint");
    else
        hint = t("people_in_doc") + u' ' + m_item.persons.join(QStringLiteral(", "));
    col->addWidget(taskLabel(hint, 13, 400, palette.textMuted, QStringLiteral("peopleHint")));
    return card;
}

QWidget *TaskNew2Page::buildStatus()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("statusCard"));
    QVBoxLayout *col = cardColumn(card, t("status"), palette);
    auto *flow = new FlowBox(8, 8);
    for (const QString &code : taskStatusCodes()) {
        auto *chip = new TaskStatusChip(palette, code, t(code), taskStatusColorNow(code), m_task.status == code);
        connect(chip, &QAbstractButton::clicked, this, [this, code] { setStatus(code); });
        flow->add(chip);
    }
    col->addWidget(flow);
    const QColor star = taskImportantColor(palette.isDark);
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("importantRow"));
    row->setStyleSheet(QStringLiteral("QFrame#importantRow { border: 1px solid %1; border-radius: 12px; }")
                           .arg((m_task.isImportant ? withOpacity(star, 0.5) : palette.line).name(QColor::HexArgb)));
    auto *r = new QHBoxLayout(row);
    r->setContentsMargins(12, 8, 12, 8);
    r->addWidget(taskIconLabel(QIcon(m_task.isImportant ? QStringLiteral(":/doc/icons/star_filled.svg")
                                                        : QStringLiteral(":/doc/icons/star.svg")),
                               22, star));
    r->addWidget(taskLabel(t("is_important"), 15, 600, palette.text), 1);
    // The callback runs inside the switch's own event handling and leads to a rebuild that
    // replaces this very switch; the delayed deletion in rebuild() makes that possible.
    auto *sw = new TaskSwitch(palette, m_task.isImportant, [this](bool on) { setImportant(on); });
    sw->setObjectName(QStringLiteral("importantSwitch"));
    sw->setAccessibleName(t("is_important"));
    r->addWidget(sw);
    col->addWidget(row);
    return card;
}

QWidget *TaskNew2Page::buildCalendar()
{
    const GuestPalette palette = guestPalette();
    QFrame *card = taskCardFrame(palette, palette.line, QStringLiteral("calendarCard"));
    card->setAccessibleName(t("calendar_title"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(taskIconLabel(taskIcon(QStringLiteral("calendar")), 20, palette.accent));
    head->addWidget(taskLabel(t("calendar_title"), 15, 800, palette.text, QStringLiteral("heading")), 1);
    col->addLayout(head);
    col->addWidget(taskLabel(t("calendar_text"), 13, 400, palette.textMuted));
    auto *google = new GuestSecondaryButton(palette, sharedIcon(QStringLiteral(":/doc/icons/open_in_full.svg")),
                                            t("add_google"), [this] { addGoogle(); });
    google->setObjectName(QStringLiteral("addGoogle"));
    google->setAccessibleName(t("add_google"));
    col->addWidget(google);
    auto *ics = new GuestSecondaryButton(palette, taskIcon(QStringLiteral("check_circle")), t("add_ics"),
                                         [this] { addIcs(); });
    ics->setObjectName(QStringLiteral("addIcs"));
    ics->setAccessibleName(t("add_ics"));
    col->addWidget(ics);
    return card;
}

// ---- actions ----

void TaskNew2Page::showSnack(const QString &text, bool error)
{
    // Errors stay for 4 seconds, twice as long as other messages.
    m_snack->showMessage(text, error, error ? 4000 : 2000);
}

void TaskNew2Page::useCandidate(int index)
{
    if (m_busy || index < 0 || index >= m_candidates.size())
        return;
    const std::optional<DateTime> date = candidateDate(m_candidates[index]);
    if (!date) {
        showSnack(t("invalid_candidate"), true);
        return;
    }
    m_task.dateNeedToBeDone = date;
    m_edits.set("dateNeedToBeDone");
    m_selected = index;
    // The errors are kept as translated texts, so the one to drop is found by its text; nothing
    // happens when it is not there. Dropping it before the rebuild lets the new due card get its
    // normal border.
    m_errors.removeOne(t("date_required"));
    rebuild();
}

void TaskNew2Page::clearDue()
{
    if (m_busy)
        return;
    m_task.dateNeedToBeDone.reset();
    m_edits.set("dateNeedToBeDone");
    m_selected.reset();
    rebuild();
}

void TaskNew2Page::toggleAssignee(const QString &keyUser)
{
    if (m_busy)
        return;
    // removeOne() tells whether the person was in the list, so one call both removes and decides.
    // With {a, b}, a click on b removes it and `chosen` is false; a second click finds nothing to
    // remove, `chosen` is true and b is appended at the end.
    const bool chosen = !m_task.listKeyPerson.removeOne(keyUser);
    if (chosen)
        m_task.listKeyPerson.append(keyUser);
    // People are noted one by one as added or removed, not as a whole list, so that a change sent
    // to a held task leaves the assignments made by others as they are.
    m_edits.pick("listKeyPerson", keyUser, chosen);
    rebuild();
}

void TaskNew2Page::setStatus(const QString &code)
{
    if (m_busy)
        return;
    m_task.status = code;
    m_edits.set("status");
    rebuild();
}

void TaskNew2Page::setImportant(bool on)
{
    if (m_busy)
        return;
    m_task.isImportant = on;
    m_edits.set("isImportant");
    rebuild();
}

bool TaskNew2Page::eventFilter(QObject *watched, QEvent *event)
{
    // The borders are set through style sheets by refreshChrome(), so a focus change has to call
    // it. The event is passed on afterwards; swallowing it would keep the boxes from handling
    // their focus.
    if ((watched == m_description || watched == m_title) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Entering the box counts as placing the caret, even when the caret does not move, in
        // which case cursorPositionChanged would not fire.
        if (watched == m_description && event->type() == QEvent::FocusIn)
            m_caretSet = true;
        refreshChrome();
    }
    return Page::eventFilter(watched, event);
}

void TaskNew2Page::paste()
{
    if (m_busy)
        return;
    const QString text = Clipboard::instance().text();
    if (text.isEmpty()) {
        showSnack(t("clipboard_empty"), true);
        return;
    }
    // The order matters: setFocus() below leads to eventFilter(), which sets m_caretSet. Focusing
    // first would make every paste look as if the member had chosen the place.
    pasteIntoTextBox(m_description, text, m_caretSet, QStringLiteral(" "));
    m_description->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> TaskNew2Page::pickDateTime()
{
    if (m_busy)
        co_return;
    QPointer<TaskNew2Page> self(this);
    const QString dateHelp = t("pick_date"), timeHelp = t("pick_time"), cancelLabel = t("cancel");
    const std::optional<DateTime> picked = co_await pickTaskDueDate(
        this, m_task.dateNeedToBeDone, dateHelp, timeHelp, store().language() == QLatin1String("en"), cancelLabel);
    // The page may have been destroyed while the picker was open, so `self` is tested before any
    // member is used. A cancelled picker gives no value and leaves the date as it was.
    if (!self || !picked)
        co_return;
    m_task.dateNeedToBeDone = picked;
    m_edits.set("dateNeedToBeDone");
    // A date picked by hand belongs to no candidate, even if it happens to equal one, so no tile
    // stays marked.
    m_selected.reset();
    m_errors.removeOne(t("date_required"));
    rebuild();
}

QCoro::Task<void> TaskNew2Page::leave()
{
    // m_asking keeps a second press of the close button or the back key from opening the question
    // twice.
    if ((m_busy && !m_wayOut.isOpen()) || m_asking)
        co_return;
    QPointer<TaskNew2Page> self(this);
    // Left while the task is sent (once the way out opened): the send goes
    // on without its screen, and what became of it is told on the screen
    // showing then.
    if (!m_busy && isDirty()) {
        m_asking = true;
        // A named value: a temporary in a co_await expression is destroyed twice by GCC 12.
        const DiscardTexts texts{t("discard_title"), t("discard_text"), t("keep_editing"), t("discard")};
        const bool yes = co_await askDiscard(this, texts);
        if (!self)
            co_return;
        m_asking = false;
        if (!yes)
            co_return;
    }
    // The answer may come after another page was opened or this one was closed, so only the page
    // on top is popped; otherwise someone else's page would go.
    if (Navigator *nav = navigator(); nav && nav->top() == this)
        nav->pop();
}

void TaskNew2Page::backRefused()
{
    // A refused step back takes the same way as the close button, including the question about
    // unsaved changes.
    leave();
}

QCoro::Task<void> TaskNew2Page::create()
{
    if (m_busy)
        co_return;
    QPointer<TaskNew2Page> self(this);
    QStringList errors;
    m_titleError.reset();
    const QString title = m_title->toPlainText().trimmed();
    if (title.isEmpty()) {
        m_titleError = t("title_required");
        errors.append(*m_titleError);
    }
    if (!m_task.dateNeedToBeDone)
        errors.append(t("date_required"));
    // Both checks run before anything is shown, so a form without title and date reports the two
    // at once. A list without errors clears what an earlier press left.
    m_errors = errors;
    refreshChrome();
    if (!errors.isEmpty()) {
        if (m_titleError)
            m_title->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // The new task is a change made at this press: its session is this
    // one, whatever the checks below wait for.
    auto change = std::make_unique<change::Change>(QStringLiteral("task:") + m_newRecord,
                                                   change::what("task_new", title), QPointer<QObject>(this));
    // The common end of a press that did not succeed: the form becomes editable again and shows
    // the given errors, or none for an empty list. It does nothing once the page has gone, so
    // callers need not test for that first.
    const auto stop = [this, &self](const QStringList &errors) {
        if (!self)
            return;
        m_busy = false;
        m_wayOut.end();
        m_errors = errors;
        refreshChrome();
    };
    // Nothing is sent without a connection, and the errors panel says so.
    const QString offline = co_await AppService().offlineText();
    // Three reasons to end before anything is sent, of which only the missing connection is shown.
    // The busy state has not begun yet, so stop() is not needed here.
    if (!self || !offline.isEmpty() || !change->current()) {
        // Nothing left the device: not a change the member made.
        change.reset();
        if (self && !offline.isEmpty()) {
            m_errors = {offline};
            refreshChrome();
        }
        co_return;
    }
    m_busy = true;
    m_wayOut.begin(this, [this] { refreshChrome(); });
    refreshChrome();

    try {
        if (!co_await change->turn() || !self) {
            stop({});
            co_return;
        }
        // A task sent whose result is not known is looked for first: when the
        // service holds it, this press changes that task instead of making a
        // second one (a press after one that found it changes it at once).
        if (m_unsure && m_task.keyTask.isEmpty()) {
            // Runs only while m_task has no key. Once the lost task is found its key stays in
            // m_task, so this press and later ones go straight to changing it.
            const api::Lookup<TaskModel> lookup = co_await lookForCreatedTask(*m_unsure, change->app());
            if (!self) {
                co_return;
            }
            if (!lookup.read) {
                // Nothing was sent: the task stays as unsure as it was.
                co_await change::settle(*change, change::Fate::Unknown, {}, std::nullopt);
                stop({lookup.message});
                co_return;
            }
            if (lookup.found)
                m_task.keyTask = lookup.found->keyTask;
        }
        // Reached when the search gave an answer or none was needed. If this send ends unknown
        // too, it is set again below with the task sent this time.
        m_unsure.reset();

        // The values for sending are put on a copy, so that m_task still describes the form if the
        // send fails and the member tries again.
        TaskModel copy = m_task.deepCopy();
        copy.keyFamily = store().currentFamily().keyFamily;
        copy.title = title;
        copy.description = m_description->toPlainText().trimmed();
        copy.keyAuthor = store().currentUser().keyUser;
        // Stamped at each press. Together with author, title and description this is what
        // lookForCreatedTask() recognises the task by, so the copy kept in m_unsure must carry
        // exactly the time that was sent.
        copy.dateCreated = DateTime::nowLocal();
        copy.dateLatUpdated = copy.dateCreated;
        Json body = copy.toJson();
        if (!copy.keyTask.isEmpty()) {
            // The task is held by the service (made by an earlier press whose
            // reply was lost): this press changes it like the task editor
            // does, on the task as the service holds it now, with only the
            // member's acts on the form written over it (the people by the
            // member's additions and removals) and the moment of sending;
            // everything else goes back as held (another member's change
            // made meanwhile, its history, its author and creation date).
            // A person an earlier press sent and the form no longer shows was
            // taken out by the member since (a pick and its undo across a
            // send are two acts).
            change::Edits edits = m_edits;
            // Works on a copy of the edits, so m_edits itself is unchanged. With a and b sent
            // earlier and only a left on the form, b is noted as a removal and is taken out of the
            // held task as well.
            for (const QString &keyUser : m_sentPeople)
                if (!m_task.listKeyPerson.contains(keyUser))
                    edits.pick("listKeyPerson", keyUser, false);
            const Json edited = copy.toJson();
            // The function works on the task as it is held now. If the member touched only the
            // title, the title is taken from `edited` while status, due date and importance go
            // back as the service has them.
            const change::Built<TaskModel> built = co_await change::buildBody(
                *change, change::taskReader(copy.keyTask),
                [edits, edited](RecordBody &held, const TaskModel &) {
                    for (const char *name : {"title", "description", "dateNeedToBeDone", "isImportant", "status"})
                        edits.take(held, edited, name);
                    edits.takePicks(held, "listKeyPerson");
                    held.set("dateLatUpdated", jw::date(DateTime::nowLocal()));
                });
            if (!self)
                co_return;
            if (!built.record) {
                // Nothing was sent: the task could not be read (the reason
                // shows), or it is no longer held (told by name as not done).
                stop(built.message.isEmpty() ? QStringList() : QStringList{built.message});
                co_return;
            }
            // From here on `copy` stands for the changed task and keeps its key, so a lost reply
            // is followed up by reading that one task instead of searching the list.
            body = built.body;
            copy = *built.record;
        }
        // Noted before the send, because a lost reply may still mean that these people reached the
        // service. The list only grows and holds each person once.
        for (const QString &keyUser : m_task.listKeyPerson)
            if (!m_sentPeople.contains(keyUser))
                m_sentPeople.append(keyUser);
        // The task is sent on the screen's behalf: never sent once the screen
        // has gone, and awaited for a while only when it went out before.
        const api::Checked<TaskModel> posted = co_await change->app().postTaskChecked(body);
        TaskModel saved = posted.value;
        // The store takes a created task even when the screen closed
        // meanwhile, but nothing of a session that has ended.
        if (!saved.keyTask.isEmpty() && change->current())
            store().updateTask(saved);
        // Logged once the service holds it. A task that may have been made is
        // looked for (the tasks read again, also once the screen has gone),
        // before a press can send it once more; a screen gone meanwhile has
        // its end told where the member is.
        const auto found = std::make_shared<std::optional<TaskModel>>();
        // The function that reads the task again may run after the page has gone, so it owns
        // copies of what it needs. `found` is shared between it and this method, which is how the
        // task it finds comes back here.
        const change::Settled end = co_await change::settle(
            *change, change->note(posted, !saved.keyTask.isEmpty()), posted.message,
            change::LogEntry{QStringLiteral("[TASK_MSG01]"), QStringLiteral("[TASK]"), copy.keyDoc},
            [copy, found, session = change->session()] { return readSentTaskAgain(copy, found, session); });
        // Tested before any member is touched: either the page no longer exists or the result has
        // already been told.
        if (!self || end.told)
            co_return;
        if (end.fate == change::Fate::Ended) {
            stop({});
            co_return;
        }
        // After a lost reply `saved` has no key; the task found by reading again supplies it, and
        // the press then ends as a success.
        if (*found)
            saved = **found;
        // Still not known: the next press looks for it first.
        if (end.fate == change::Fate::Unknown)
            m_unsure = copy;
        // The key decides whether a task exists. Without one the form stays open with the reason,
        // or with a general text when the reply was good but brought no task. If the result is
        // unknown, m_unsure is already set for the next press.
        if (saved.keyTask.isEmpty()) {
            stop({posted.ok() ? t("task_create_error") : posted.message});
            co_return;
        }
        m_done = true;
        // The text is fetched before the pop, so that nothing of the page is needed once it has
        // been closed. The value given to pop() tells the page below that a task was made.
        const QString success = t("task_create_success");
        if (Navigator *nav = navigator(); nav && nav->top() == this)
            nav->pop(true);
        displaySuccessMessage(success);
    } catch (const std::exception &e) {
        // The form is released here too, or an exception would leave the page busy with its fields
        // locked.
        stop({QString::fromUtf8(e.what())});
    }
}

void TaskNew2Page::addGoogle()
{
    if (!m_task.dateNeedToBeDone)
        return;
    // The event is built from the fields as they stand now, so the calendar can be used before the
    // task is created and includes text not yet sent.
    const CalendarEvent event{*m_task.dateNeedToBeDone, m_title->toPlainText().trimmed(),
                              m_description->toPlainText().trimmed()};
    // Strict parsing accepts only a link that is fully encoded already; anything else gives an
    // invalid address instead of a silently corrected one. The conversion to Latin-1 likewise
    // relies on the link holding plain encoded characters.
    const QUrl url = QUrl::fromEncoded(calendarTemplateLink(constants::calendarTemplateHost, event).toLatin1(),
                                       QUrl::StrictMode);
    LinkLauncher &launcher = LinkLauncher::instance();
    if (!launcher.canLaunch(url) || !launcher.launch(url))
        showSnack(t("url_error"), true);
}

void TaskNew2Page::addIcs()
{
    if (!m_task.dateNeedToBeDone)
        return;
    const CalendarEvent event{*m_task.dateNeedToBeDone, m_title->toPlainText().trimmed(),
                              m_description->toPlainText().trimmed()};
    // Each press makes a new identifier, so the event does not replace one exported by an earlier
    // press.
    const QString text = icsText(event, QUuid::createUuid().toString(QUuid::WithoutBraces), DateTime::nowUtc());
    const QString path = writeIcsFile(UserFolders::instance().temporary(), text, QDateTime::currentMSecsSinceEpoch());
    // An empty path means that the file could not be written, which is told apart from a file that
    // no application could open. The file is not removed afterwards, as the application that opens
    // it may read it after this method has returned.
    if (path.isEmpty()) {
        showSnack(t("ics_error"), true);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    LinkLauncher &launcher = LinkLauncher::instance();
    if (launcher.canLaunch(url) && launcher.launch(url))
        showSnack(t("ics_sent"), false);
    else
        showSnack(t("url_error"), true);
}
