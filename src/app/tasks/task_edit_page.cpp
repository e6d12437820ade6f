/*
 * Shows a form for changing one task's title, description, importance and due date, and sends the
 * result to the service. The constructor builds the widgets once around a private copy of the
 * task; the handlers then change that copy or the state flags, and refresh() redraws whatever
 * depends on them. Title and description text stays in its fields until save() reads it, while
 * m_edits records which keys the member touched. save() validates, waits its turn among changes of
 * the same task, builds the body on the service's record, posts it and closes the page with the
 * saved task as result.
 */
#include "app/tasks/task_edit_page.h"

#include "app/doc/doc_editor_kit.h"
#include "app/tasks/task_form_kit.h"
#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/internet_service.h"
#include "services/task_dates.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "ui_base/shared_icon.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {
// Widest the form grows, in layout units. On a wider window the layout centres the body: with a
// holder 1000 wide and margins of 16, 968 remain, so the 640 body starts at 16 + 164 = 180.
constexpr int kMaxWidth = 640;

// fromRgba() reads the value as alpha, red, green, blue, so the leading FF in both colours means
// fully opaque; refresh() lowers the opacity itself where the star colour serves as a border.
QColor starColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFFD43B : 0xFFE67700);
}
} // namespace

// The rows are built on the first call and live until the program ends, so returning a reference
// is sound. The three tables carry the same 17 keys in the same order; a key added here belongs in
// the other two as well, since translate() looks up by key in one table and does not fall back to
// another language.
const QList<LabelModel> &TaskEditPage::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"btn_choose_datetime", "Choose the date and time"},
        {"btn_change_datetime", "Change the date and time"},
        {"save_error", "Problem saving your task. Nothing was changed."},
        {"choose_date", "Choose a date"},
        {"pick_date", "Finish by: date"},
        {"pick_time", "Finish by: time"},
        {"at", "at"},
        {"title", "Edit this Task"},
        {"label_title", "Title"},
        {"label_description", "Description"},
        {"finish_by", "Finish by: "},
        {"cancel", "Cancel"},
        {"submit", "Submit"},
        {"title_required", "Title is required."},
        {"date_required", "The date is required."},
        {"is_important", "Important"},
        {"clear_date", "Clear the date"},
    });
    return rows;
}

const QList<LabelModel> &TaskEditPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"btn_choose_datetime", "Choisir la date et l'heure"},
        {"btn_change_datetime", "Modifier la date et l'heure"},
        {"save_error", "Problème lors de la sauvegarde. Rien n'a été modifié."},
        {"choose_date", "Choisir une date"},
        {"pick_date", "À terminer avant : date"},
        {"pick_time", "À terminer avant : heure"},
        {"at", "à"},
        {"title", "Modifier cette tâche"},
        {"label_title", "Titre"},
        {"label_description", "Description"},
        {"finish_by", "À terminer avant le : "},
        {"cancel", "Annuler"},
        {"submit", "Enregistrer"},
        {"title_required", "Le titre est obligatoire."},
        {"date_required", "La date est obligatoire."},
        {"is_important", "Importante"},
        {"clear_date", "Effacer la date"},
    });
    return rows;
}

const QList<LabelModel> &TaskEditPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"btn_choose_datetime", "Elegir la fecha y la hora"},
        {"btn_change_datetime", "Cambiar la fecha y la hora"},
        {"save_error", "Problema al guardar la tarea. No se ha cambiado nada."},
        {"choose_date", "Elegir una fecha"},
        {"pick_date", "Terminar antes de: fecha"},
        {"pick_time", "Terminar antes de: hora"},
        {"at", "a las"},
        {"title", "Editar esta tarea"},
        {"label_title", "Título"},
        {"label_description", "Descripción"},
        {"finish_by", "Terminar antes del: "},
        {"cancel", "Cancelar"},
        {"submit", "Guardar"},
        {"title_required", "El título es obligatorio."},
        {"date_required", "La fecha es obligatoria."},
        {"is_important", "Importante"},
        {"clear_date", "Borrar la fecha"},
    });
    return rows;
}

// Reads the session's language on each call. A key the chosen table lacks comes back as visible
// text, so translate("foo") gives "Error: foo" rather than an empty label.
QString TaskEditPage::translate(const QString &key)
{
    const auto *table = labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return QStringLiteral("Error: ") + key;
}

// Works on a deep copy, so switching importance or picking a date leaves the caller's task alone
// if the member backs out. The fixed labels are translated once here; texts that depend on state
// are left to refresh().
TaskEditPage::TaskEditPage(TaskModel task, QWidget *parent)
    : Page(parent), m_task(task.deepCopy())
{
    setObjectName(QStringLiteral("TaskEditPage"));
    const GuestPalette palette = guestPalette();
    fillTaskPage(this, palette);

    // Many widgets below are created without a parent. Adding them to a layout that is installed
    // on a widget, or handing them to setWidget(), gives them one, and with it their owner.
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_back = new EditorIconButton(editorIcon(QStringLiteral("arrow_back")), palette.text, translate("cancel"));
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { cancel(); });
    QHBoxLayout *barRow = nullptr;
    col->addWidget(taskTopBar(palette, m_back, translate("title"), nullptr, &barRow));
    col->addWidget(taskDivider(palette));

    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 20, 16, 24);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    body->setMaximumWidth(kMaxWidth);
    centre->addWidget(body);
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);

    // Fields card.
    QFrame *fields = taskCardFrame(palette, palette.line, QStringLiteral("fieldsCard"));
    auto *fcol = new QVBoxLayout(fields);
    fcol->setContentsMargins(16, 16, 16, 16);
    fcol->setSpacing(12);
    GuestFieldOptions titleOptions;
    titleOptions.icon = taskIcon(QStringLiteral("task"));
    titleOptions.textCapitalization = GuestCapitalization::sentences;
    titleOptions.textInputAction = GuestInputAction::next;
    // A field is part of the edit from the member's act on it (typed,
    // pasted, set by a screen reader): the field calls back for those only.
    titleOptions.onChanged = [this](const QString &) {
        m_edits.set("title");
        // The title error goes away at the first change of the text instead of at the next save.
        // Other keystrokes skip refresh(), because nothing it draws depends on the text typed.
        if (m_titleError) {
            m_titleError.reset();
            refresh();
        }
    };
    m_title = new GuestField(palette, translate("label_title"), titleOptions);
    m_title->setObjectName(QStringLiteral("titleField"));
    // The card's sheet reaches the input inside the field: keep it clear, as
    // the description's is, instead of the platform's white panel.
    m_title->lineEdit()->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_title->setText(task.title);
    // The description field does not exist yet at this point. The lambda captures the page and
    // reads m_description when the title is submitted, by which time the constructor has set it.
    m_title->setOnSubmitted([this](const QString &) { m_description->editor()->setFocus(Qt::TabFocusReason); });
    fcol->addWidget(m_title);
    GuestFieldOptions descriptionOptions;
    descriptionOptions.icon = editorIcon(QStringLiteral("info"));
    descriptionOptions.maxLines = 8;
    descriptionOptions.minLines = 4;
    descriptionOptions.keyboardType = GuestKeyboard::multiline;
    descriptionOptions.textCapitalization = GuestCapitalization::sentences;
    descriptionOptions.onChanged = [this](const QString &) { m_edits.set("description"); };
    m_description = new GuestField(palette, translate("label_description"), descriptionOptions);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setText(task.description);
    fcol->addWidget(m_description);

    m_importantRow = new QFrame;
    m_importantRow->setObjectName(QStringLiteral("importantRow"));
    auto *irow = new QHBoxLayout(m_importantRow);
    irow->setContentsMargins(12, 8, 12, 8);
    m_star = new QLabel;
    m_star->setFixedSize(22, 22);
    irow->addWidget(m_star);
    QLabel *importantLabel = taskLabel(translate("is_important"), 15, 600, palette.text);
    importantLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    irow->addWidget(importantLabel, 1);
    m_switch = new TaskSwitch(palette, m_task.isImportant, [this](bool on) { setImportant(on); });
    m_switch->setObjectName(QStringLiteral("importantSwitch"));
    m_switch->setAccessibleName(translate("is_important"));
    irow->addWidget(m_switch);
    fcol->addWidget(m_importantRow);
    form->addWidget(fields);

    // Date card.
    m_dateCard = taskCardFrame(palette, palette.line, QStringLiteral("dateCard"));
    auto *dcol = new QVBoxLayout(m_dateCard);
    dcol->setContentsMargins(16, 16, 16, 16);
    dcol->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(taskIconLabel(taskIcon(QStringLiteral("calendar")), 20, palette.accent));
    head->addWidget(taskLabel(translate("finish_by").trimmed(), 15, 700, palette.text, QStringLiteral("finishBy")), 1);
    dcol->addLayout(head);
    auto *boxRow = new QHBoxLayout;
    boxRow->setSpacing(6);
    m_dateBox = new QPushButton;
    m_dateBox->setObjectName(QStringLiteral("dateBox"));
    m_dateBox->setCursor(Qt::PointingHandCursor);
    m_dateBox->setMinimumHeight(48);
    m_dateBox->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; "
                                            "text-align: left; padding: 0 14px; }")
                                 .arg(palette.surface.name(QColor::HexArgb), palette.line.name(QColor::HexArgb)));
    auto *boxInner = new QHBoxLayout(m_dateBox);
    boxInner->setContentsMargins(14, 0, 8, 0);
    m_dateText = taskLabel(QString(), 15, 600, palette.text, QStringLiteral("dateText"));
    // The label lies on top of the button and would otherwise take the mouse press itself. Letting
    // the event through makes the whole box open the date picker, and the icon at its end is
    // treated the same way.
    m_dateText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dateText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    boxInner->addWidget(m_dateText, 1);
    connect(m_dateBox, &QPushButton::clicked, this, [this] { pickDateTime(); });
    boxRow->addWidget(m_dateBox, 1);
    // Without a due date, an edit-calendar icon ends the box; with one, the
    // clear button.
    m_dateIcon = taskIconLabel(taskIcon(QStringLiteral("calendar_today")), 20, palette.textMuted);
    m_dateIcon->setObjectName(QStringLiteral("dateIcon"));
    m_dateIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxInner->addWidget(m_dateIcon);
    m_clearDate = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.textMuted, translate("clear_date"));
    m_clearDate->setObjectName(QStringLiteral("clearDate"));
    m_clearDate->setAccessibleName(translate("clear_date"));
    connect(m_clearDate, &QAbstractButton::clicked, this, [this] { clearDate(); });
    // Placed beside the date box and not inside it, so that a click here clears the date without
    // also counting as a click on the box, which would open the picker.
    boxRow->addWidget(m_clearDate);
    dcol->addLayout(boxRow);
    m_dateRequired = taskLabel(translate("date_required"), 13, 600, palette.error, QStringLiteral("dateRequired"));
    dcol->addWidget(m_dateRequired);
    // A fixed place in the card for the pick button, which refresh() creates and later replaces.
    // Without the holder, a replacement would have to be inserted at the right position of the
    // card's own layout.
    m_pickHolder = new QWidget;
    m_pickHolder->setObjectName(QStringLiteral("pickHolder"));
    auto *pickCol = new QVBoxLayout(m_pickHolder);
    pickCol->setContentsMargins(0, 0, 0, 0);
    dcol->addWidget(m_pickHolder);
    form->addWidget(m_dateCard);

    // Error box.
    m_errorBox = new QFrame;
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#errorBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                  .arg(withOpacity(palette.error, 0.12).name(QColor::HexArgb),
                                       withOpacity(palette.error, 0.5).name(QColor::HexArgb)));
    auto *erow = new QHBoxLayout(m_errorBox);
    erow->setContentsMargins(14, 12, 14, 12);
    erow->addWidget(taskIconLabel(guestIcon(QStringLiteral("error")), 20, palette.error));
    m_errorText = taskLabel(QString(), 14, 600, palette.error, QStringLiteral("errorText"));
    erow->addWidget(m_errorText, 1);
    form->addWidget(m_errorBox);

    // Actions.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_cancel = new QPushButton(translate("cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAccessibleName(translate("cancel"));
    m_cancel->setMinimumHeight(GuestPrimaryButton::buttonHeight);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                                           "border-radius: 14px; font-weight: 700; font-size: 15px; }"
                                           "QPushButton:disabled { color: %3; }")
                                .arg(palette.text.name(), palette.line.name(), palette.textSoft.name()));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    m_submit = new GuestPrimaryButton(palette, translate("submit"), [this] { save(); });
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setButtonIcon(taskIcon(QStringLiteral("check")));
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_submit, 1);
    form->addLayout(actions);
    form->addStretch(1);

    // Must stay last: refresh() uses nearly all the widgets created above without null checks. It
    // also creates the first pick button and hides the error box, the date warning and whichever
    // of clear button and calendar icon does not apply.
    refresh();
}

// Empty without a due date. The language and the date format are read from the store at each call,
// so the text follows the session's settings as of the latest refresh().
QString TaskEditPage::dueText() const
{
    if (!m_task.dateNeedToBeDone)
        return {};
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    return editorDueText(*m_task.dateNeedToBeDone, store.language(), store.dateFormat(), translate("at"));
}

// Brings the widgets in line with m_task, m_titleError, m_dateMissing, m_saveError, m_busy and
// m_wayOut. It changes none of these, so it may be called again at no risk to the edit, and code
// that changes one of them has to call it for the screen to follow.
void TaskEditPage::refresh()
{
    const GuestPalette palette = guestPalette();
    const bool dark = palette.isDark;
    const bool important = m_task.isImportant;
    m_importantRow->setStyleSheet(
        QStringLiteral("QFrame#importantRow { border: 1px solid %1; border-radius: 12px; background: transparent; }")
            .arg((important ? withOpacity(starColor(dark), 0.5) : palette.line).name(QColor::HexArgb)));
    const QIcon star = important ? sharedIcon(QStringLiteral(":/doc/icons/star_filled.svg"))
                                 : sharedIcon(QStringLiteral(":/doc/icons/star.svg"));
    m_star->setPixmap(guestTintedIcon(star, 22, starColor(dark), devicePixelRatioF()));
    m_switch->setOn(important);
    m_switch->setEnabled(!m_busy);
    m_title->setErrorText(m_titleError);

    setTaskCardBorder(m_dateCard, palette, m_dateMissing ? withOpacity(palette.error, 0.5) : palette.line);
    const bool hasDate = m_task.dateNeedToBeDone.has_value();
    if (hasDate) {
        m_dateText->setText(dueText());
        m_dateText->setFont(guestFont(15, 600));
        m_dateText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(palette.text.name()));
    } else {
        m_dateText->setText(translate("choose_date"));
        m_dateText->setFont(guestFont(15, 400, 0, true));
        m_dateText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(palette.textSoft.name()));
    }
    // The box is a button without text of its own, since its wording sits in a child label. A
    // screen reader therefore needs the name set here, renewed whenever the date or the
    // placeholder changes.
    m_dateBox->setAccessibleName(m_dateText->text());
    m_clearDate->setVisible(hasDate);
    m_dateIcon->setVisible(!hasDate);
    m_dateRequired->setVisible(m_dateMissing);
    // The kit's button lays its label out once: a new label is a new button.
    const QString pickLabel = translate(hasDate ? "btn_change_datetime" : "btn_choose_datetime");
    // The accessible name doubles as the record of which label the button was built with. Picking
    // a first date turns "Choose the date and time" into "Change the date and time" and replaces
    // the button; picking another date afterwards keeps the one already there.
    if (!m_pickButton || m_pickButton->accessibleName() != pickLabel) {
        if (m_pickButton) {
            // deleteLater() takes effect only once control is back in the event loop, so the old
            // button is hidden first or both would show for a moment. Immediate deletion would be
            // risky, as this refresh can follow from a click on that very button.
            m_pickButton->hide();
            m_pickButton->deleteLater();
        }
        m_pickButton = new GuestSecondaryButton(palette, taskIcon(QStringLiteral("calendar_today")), pickLabel,
                                                [this] { pickDateTime(); });
        m_pickButton->setObjectName(QStringLiteral("pickButton"));
        m_pickButton->setAccessibleName(pickLabel);
        m_pickHolder->layout()->addWidget(m_pickButton);
    }

    m_errorBox->setVisible(m_saveError.has_value());
    m_errorText->setText(m_saveError.value_or(QString()));
    // While a save runs, the back button is normally off, but it comes back on when m_wayOut
    // opens, so the member can leave a save that is still pending. The Cancel button has no such
    // exception and stays off until m_busy falls.
    m_back->setEnabled(!m_busy || m_wayOut.isOpen());
    m_cancel->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
}

// The busy check repeats what the disabled switch already enforces, which covers calls that do not
// come through the switch. The key is marked even when the value ends up as it was on opening,
// because save() decides by the mark and not by comparing values.
void TaskEditPage::setImportant(bool on)
{
    if (m_busy)
        return;
    m_task.isImportant = on;
    m_edits.set("isImportant");
    refresh();
}

// Does not raise m_dateMissing: the warning waits for save(), which refuses a task without a date.
// Clearing is thus a step towards another date, not something that can be saved by itself.
void TaskEditPage::clearDate()
{
    m_task.dateNeedToBeDone.reset();
    m_edits.set("dateNeedToBeDone");
    refresh();
}

void TaskEditPage::cancel()
{
    if (!canPop())
        return;
    // Pops only while this page is the top one. pop() acts on the navigator's top, so without the
    // test a page opened above this one would be closed in its place.
    if (Navigator *nav = navigator(); nav && nav->top() == this)
        nav->pop();
}

// Serves both the date box and the pick button. The coroutine is suspended while the pickers are
// open and the page may be destroyed in that time, hence the guarded pointer taken before the
// wait.
QCoro::Task<void> TaskEditPage::pickDateTime()
{
    QPointer<TaskEditPage> self(this);
    const QString dateHelp = translate("pick_date"), timeHelp = translate("pick_time");
    const QString cancelLabel = translate("cancel");
    const std::optional<DateTime> picked =
        co_await pickTaskDueDate(this, m_task.dateNeedToBeDone, dateHelp, timeHelp,
                                 MemoryDataProvider::instance().language() == QLatin1String("en"), cancelLabel);
    // The pointer is tested before any member is touched. An empty result means that nothing was
    // picked, and then the date, its edit mark and the warning all stay as they were.
    if (!self || !picked)
        co_return;
    m_task.dateNeedToBeDone = picked;
    m_edits.set("dateNeedToBeDone");
    m_dateMissing = false;
    refresh();
}

// Nothing is awaited by the button that starts this; the coroutine carries on by itself after the
// click handler returns. After a wait, self has to be tested before the page's members are used,
// while code that must finish even without the page works on local copies.
QCoro::Task<void> TaskEditPage::save()
{
    if (m_busy)
        co_return;
    QPointer<TaskEditPage> self(this);
    // Surrounding spaces do not count: "  Buy milk " is saved as "Buy milk", and a title of three
    // spaces becomes empty and is refused. The description is sent as typed.
    const QString title = m_title->text().trimmed();
    m_titleError = title.isEmpty() ? std::optional<QString>(translate("title_required")) : std::nullopt;
    m_dateMissing = !m_task.dateNeedToBeDone.has_value();
    m_saveError.reset();
    refresh();
    // Both checks have run and been drawn before this exit, so a form lacking title and date shows
    // the two messages together instead of one per attempt.
    if (m_titleError || m_dateMissing)
        co_return;

    // Starts as false so that a connectivity test that throws counts as being offline: the
    // exception is logged, the member gets the no-internet message, and nothing is sent.
    bool online = false;
    try {
        online = co_await InternetService().checkUserConnection();
    } catch (const std::exception &e) {
        qWarning("TaskEditPage: the connectivity test failed: %s", e.what());
    }
    if (!self)
        co_return;
    if (!online) {
        displayErrorMessage(AppService().translate(QStringLiteral("[NO_INTERNET]")));
        co_return;
    }
    // From here on the form is locked. The flag and m_wayOut are set before refresh(), which reads
    // both; exits that leave the form open for another try have to reset both and refresh again,
    // or the buttons would stay disabled.
    m_busy = true;
    m_wayOut.begin(this, [this] { refresh(); });
    refresh();

    try {
        // One change of a task at a time: a save made while an earlier change
        // of the task has not ended (a comment left while it was sent) waits
        // for it, and is then made on the task as the service holds it, so
        // that it never writes over what the service kept.
        change::Change change(QStringLiteral("task:") + m_task.keyTask, change::what("task_save", title),
                              QPointer<QObject>(this));
        // m_task.title is still the title from when the editor opened, since typing changes just
        // the field. After renaming "Buy milk" to "Buy bread", the change is described by the new
        // title and its held name by the old one.
        change.setHeldName(change::what("task_save", m_task.title));
        // Common ending for the runs in which nothing was sent. It holds self by reference, which
        // works across the waits because both live in the coroutine's frame, and it does nothing
        // when the page is gone. An empty reason unlocks the form without showing the error box.
        const auto stop = [this, &self](const QString &why) {
            if (!self)
                return;
            m_busy = false;
            m_wayOut.end();
            if (why.isEmpty())
                m_saveError.reset();
            else
                m_saveError = why;
            refresh();
        };
        if (!co_await change.turn() || !self) {
            stop(QString());
            co_return;
        }
        // Built on the task as the service holds it now (its record as the
        // service sent it), never on the store's copy, which may be behind
        // (another member's change not read yet, an earlier change of this
        // member not read back). Only what the member set since the editor
        // opened goes onto it, and the moment of sending: every other key
        // goes back as held, byte for byte and in its own spelling (another
        // member's change, an earlier change of this member, a key this
        // client does not know), and a field set goes with its value, even
        // set back to the opened one after a save whose result stayed
        // unknown. The editor picks no people: they go as held.
        TaskModel edited = m_task.deepCopy();
        edited.title = title;
        edited.description = m_description->text();
        // The builder gets its own copies of the edit marks and of the edited values, so it does
        // not reach into the page while the record is being read. If the member touched only the
        // switch, the body takes isImportant from the edited values and keeps title, description
        // and date as held; dateLatUpdated is set whatever the marks say.
        const change::Built<TaskModel> built = co_await change::buildBody(
            change, change::taskReader(m_task.keyTask),
            [edits = m_edits, edited = edited.toJson()](RecordBody &body, const TaskModel &) {
                for (const char *name : {"title", "description", "dateNeedToBeDone", "isImportant"})
                    edits.take(body, edited, name);
                body.set("dateLatUpdated", jw::date(DateTime::nowLocal()));
            });
        // Last point at which closing the page stops the save. Past the post below, the store
        // update and the settling go on without the page, using just local values.
        if (!self)
            co_return;
        if (!built.record) {
            // Nothing was sent: the task could not be read (the reason
            // shows), or it is no longer held (told by name as not done);
            // the change piece ended it so. What was typed stays.
            stop(built.message);
            co_return;
        }
        // A separate copy of what is being sent, kept for the log entry and for comparing with the
        // service's record if the reply is lost. Neither use depends on the page still being
        // there.
        const TaskModel toSend = built.record->deepCopy();
        const api::Checked<TaskModel> posted = co_await change.app().postTaskChecked(built.body);
        // An empty keyTask is the sign that the reply brought no task. The store update, the note
        // of the outcome and the choice between closing and showing an error all go by that test.
        TaskModel saved = posted.value;
        // The store takes an accepted change even when the screen closed
        // meanwhile, but nothing of a session that has ended.
        if (!saved.keyTask.isEmpty() && change.current())
            MemoryDataProvider::instance().updateTask(saved);
        // Logged once it went out; a lost reply reads the task again into the
        // store; a screen gone meanwhile has it told where the member is.
        const change::Settled end = co_await change::settle(
            change, change.note(posted, !saved.keyTask.isEmpty()), posted.message, change::LogEntry{QStringLiteral("[TASK_MSG03]"), QStringLiteral("[TASK]"), toSend.keyDoc},
            [toSend] {
                // The task read back counts as this save only if all six values match. With "Buy
                // bread" sent and "Buy milk" still held, the titles differ and there is no match.
                // dateLatUpdated is left out of the comparison. The lambdas copy toSend, so they
                // stay valid wherever they are run.
                return readTaskAgain(toSend.keyTask, [toSend](const TaskModel &t) {
                    return t.title == toSend.title && t.description == toSend.description
                        && t.dateNeedToBeDone == toSend.dateNeedToBeDone && t.isImportant == toSend.isImportant
                        && t.listKeyPerson == toSend.listKeyPerson && t.status == toSend.status;
                });
            });
        if (!self || end.told)
            co_return;
        // The save is known to be done although the reply carried no task. The task is then looked
        // up by key in the store, so that the page can still close with a full task as its result.
        if (saved.keyTask.isEmpty() && end.fate == change::Fate::Done)
            for (const TaskModel &held : MemoryDataProvider::instance().tasks())
                if (held.keyTask == toSend.keyTask)
                    saved = held;
        if (!saved.keyTask.isEmpty()) {
            if (Navigator *nav = navigator(); nav && nav->top() == this)
                nav->pop(QVariant::fromValue(saved));
            co_return;
        }
        // Reached when no saved task is at hand. The form is unlocked with the typed text and the
        // edit marks intact, so pressing Submit again sends the same edit.
        m_busy = false;
        m_wayOut.end();
        // A change that may have been made is not told as one that was not.
        m_saveError = end.fate == change::Fate::Unknown ? posted.message : translate("save_error");
        refresh();
    } catch (const std::exception &e) {
        // The message is shown whether or not the page survived, since an exception can arrive
        // after it was closed. Only the unlocking needs the page, and it leaves m_saveError as it
        // is, so the failure appears in the message and not in the error box.
        displayErrorMessage(QString::fromUtf8(e.what()));
        if (self) {
            m_busy = false;
            m_wayOut.end();
            refresh();
        }
    }
}
