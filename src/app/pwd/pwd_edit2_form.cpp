// The vault entry editor's widgets: top bar, locked cards, type picker and
// the form with its rows.
#include "app/pwd/pwd_edit2_page.h"

#include "app/pwd/pwd_edit2_labels.h"
#include "app/pwd/pwd_screen_kit.h"
#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/pwd_texts.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {

// Caps in pixels for the three kinds of body that buildBody centres: type picker, form and locked
// card. On a narrower window they have no effect.
constexpr int kPickerMaxWidth = 980;
constexpr int kFormMaxWidth = 720;
constexpr int kLockedMaxWidth = 520;

// `content` centred in the width, at most `maxWidth` wide.
QWidget *centredColumn(QWidget *content, int maxWidth)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    content->setMaximumWidth(maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    // The 100:1:1 stretch gives the content nearly the whole width until its maximum is reached;
    // what is left over then goes to the two sides equally. With 1000 pixels and a cap of 720, the
    // content would get about 980, stops at 720, and 140 stay free on each side.
    row->addWidget(content, 100);
    row->addStretch(1);
    return holder;
}

} // namespace

// Finds the input by the object name that buildTextRow gave it, inside the row registered for the
// key. The answer is null for a select row, for an unknown key, and while no form is shown, so
// callers test it.
GuestField *PwdEdit2Page::fieldWidget(const QString &key) const
{
    QWidget *row = m_rows.value(key);
    return row ? row->findChild<GuestField *>(pwdRowName(QStringLiteral("field"), key)) : nullptr;
}

// The chips come in the order buildSelectRow added them, with the "none" chip first when the field
// is optional. A text row or an unknown key gives an empty list.
QList<PwdChoiceChip *> PwdEdit2Page::chipsOf(const QString &key) const
{
    QWidget *row = m_rows.value(key);
    if (!row)
        return {};
    auto *wrap = row->findChild<PwdWrap *>(pwdRowName(QStringLiteral("chips"), key));
    QList<PwdChoiceChip *> out;
    if (wrap)
        for (QWidget *w : wrap->items())
            if (auto *chip = qobject_cast<PwdChoiceChip *>(w))
                out.append(chip);
    return out;
}

// `action` is the name prefix used in buildTextRow, such as "copy" or "generate". textEdited uses
// this to update the copy button in place, so that typing does not replace the row under the
// cursor.
GuestIconButton *PwdEdit2Page::actionButton(const QString &key, const QString &action) const
{
    QWidget *row = m_rows.value(key);
    return row ? row->findChild<GuestIconButton *>(pwdRowName(action, key)) : nullptr;
}

// Replaces the top bar and the body to match m_lock, m_type and m_fields. The texts, errors and
// revealed keys live in the page and not in the widgets, so they outlast a rebuild.
void PwdEdit2Page::rebuild()
{
    // These pointers belong to the old form and are dropped first. They stay empty when the new
    // body is a picker or a locked card, which is how refreshRow and refreshBusy know that there
    // is no form to update.
    m_rows.clear();
    m_rowsLayout = nullptr;
    m_saveButton = nullptr;
    m_changeTypeButton = nullptr;
    // The old widgets are deleted later and not at once: the call may come from a click inside
    // them, as with a type card or the "change type" link, whose handler is still running.
    if (m_topBar) {
        m_column->removeWidget(m_topBar);
        m_topBar->deleteLater();
        m_topBar = nullptr;
    }
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    rebuildTopBar();
    m_body = buildBody();
    m_column->addWidget(m_body, 1);
}

// The caller must have taken the previous bar out of m_column, since this one simply goes in at
// position 0, above any body already there. rebuild and refreshBusy both do so.
void PwdEdit2Page::rebuildTopBar()
{
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget(this);
    const QString title = pwdEditT(isEdit() ? QStringLiteral("title_edit") : QStringLiteral("title_new"));
    QHBoxLayout *row = pwdTopBar(bar, title, [this] { requestBack(); });
    m_deleteButton = nullptr;
    m_deleteSpinner = nullptr;
    // Deleting is offered for an entry the service already holds, once the key check has passed.
    // While the deletion runs, the spinner takes the button's place, so it cannot be pressed a
    // second time.
    if (isEdit() && m_lock == Lock::none) {
        if (m_deleting) {
            m_deleteSpinner = new GuestOrbitLoader(palette.error, 24, bar);
            m_deleteSpinner->setObjectName(QStringLiteral("deleteSpinner"));
            m_deleteSpinner->setAccessibleName(pwdEditT(QStringLiteral("delete")));
            row->addWidget(m_deleteSpinner, 0, Qt::AlignVCenter);
            row->addSpacing(10);
        } else {
            m_deleteButton = new GuestIconButton(palette, pwdIcon(QStringLiteral("delete")), 22, palette.error, 44,
                                                 pwdEditT(QStringLiteral("delete")), [this] { deleteEntry(); });
            m_deleteButton->setObjectName(QStringLiteral("delete"));
            // A save under way blocks the deletion; refreshBusy makes the bar again when the save
            // ends, and the button is enabled again.
            m_deleteButton->setEnabled(!m_saving);
            row->addWidget(m_deleteButton);
        }
    }
    m_topBar = bar;
    m_column->insertWidget(0, bar);
}

// The order of the tests matters: the lock comes before the type, so neither the picker nor the
// form can show before the key has been checked. For an existing entry, load sets the type before
// it opens the lock, so the picker is skipped.
QWidget *PwdEdit2Page::buildBody()
{
    if (m_lock == Lock::checking)
        return pwdCheckingView(this, pwdEditT(isEdit() ? QStringLiteral("title_edit") : QStringLiteral("title_new")));
    PwdBody body(this);
    QVBoxLayout *col = body.column;
    col->setContentsMargins(20, 8, 20, 32);
    col->setSpacing(0);
    if (m_lock == Lock::noKey || m_lock == Lock::wrongKey) {
        // One part of the free height goes above the card and two below, which puts it a little
        // over the middle: 300 spare pixels become 100 above and 200 below.
        col->addStretch(1);
        col->addWidget(centredColumn(buildLockedCard(m_lock == Lock::noKey), kLockedMaxWidth));
        col->addStretch(2);
    } else if (!m_type) {
        col->addWidget(centredColumn(buildPicker(), kPickerMaxWidth));
        col->addStretch(1);
    } else {
        col->addWidget(centredColumn(buildForm(), kFormMaxWidth));
        col->addStretch(1);
    }
    return body.finish();
}

QWidget *PwdEdit2Page::buildLockedCard(bool noKey)
{
    // The button of the card starts openKeySetup, which runs the key check again after a
    // successful setup. The cast below is unchecked and relies on pwdLockedCard giving its card a
    // vertical box layout.
    GuestCard *card = pwdLockedCard(noKey, pwdEditT, [this] { openKeySetup(); });
    // A little more room under the badge than the viewer's card has.
    static_cast<QVBoxLayout *>(card->layout())->insertSpacing(1, 4);
    return card;
}

// A press on a card goes to chooseType, which loads the fields of that type and rebuilds, so the
// picker is replaced by the form.
QWidget *PwdEdit2Page::buildPicker()
{
    const GuestPalette palette = guestPalette();
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("typePicker"));
    auto *col = new QVBoxLayout(picker);
    col->setContentsMargins(0, 12, 0, 0);
    col->setSpacing(18);
    auto *heading = new GuestText(pwdEditT(QStringLiteral("choose_type")), guestFont(22, 750), palette.text, 1.25,
                                  picker);
    heading->setObjectName(QStringLiteral("chooseType"));
    col->addWidget(heading);
    auto *grid = new PwdTypeGrid(picker);
    grid->setObjectName(QStringLiteral("typeGrid"));
    for (const PwdType &type : pwdTypes()) {
        // The callback holds its own copy of the code because it runs long after this loop;
        // chooseType looks the type up again from it.
        const QString code = type.code;
        auto *card = new PwdTypeCard(palette, type, [this, code] { chooseType(code); });
        card->setObjectName(QStringLiteral("type_") + code);
        grid->addCard(card);
    }
    col->addWidget(grid);
    return picker;
}

// Needs m_type to be set. It fills m_rows, m_rowsLayout and m_saveButton, which the row lookups,
// refreshRow and refreshBusy depend on afterwards.
QWidget *PwdEdit2Page::buildForm()
{
    const GuestPalette palette = guestPalette();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(16);

    // Header card, tinted with the type's colour.
    auto *header = new PwdTypeHeader(*m_type);
    const QString typeName = pwdTr(m_type->name);
    QHBoxLayout *hrow = header->row();
    hrow->setContentsMargins(16, 14, 12, 14);
    header->name()->setMaxLines(1);
    auto *description = new GuestText(pwdTr(m_type->description), guestFont(13.5, 500), palette.textMuted, 1.3, header);
    description->setObjectName(QStringLiteral("typeDescription"));
    description->setMaxLines(1);
    header->texts()->addWidget(description);
    // The type of a saved entry is fixed, so the link exists for new entries alone; changeType
    // refuses an edited entry as well.
    if (!isEdit()) {
        m_changeTypeButton = new GuestLinkButton(palette, pwdEditT(QStringLiteral("change_type")),
                                                 [this] { changeType(); }, pwdIcon(QStringLiteral("swap")), true);
        m_changeTypeButton->setObjectName(QStringLiteral("changeType"));
        m_changeTypeButton->setAccessibleName(pwdEditT(QStringLiteral("change_type")));
        m_changeTypeButton->setEnabled(!m_saving);
        hrow->addWidget(m_changeTypeButton, 0, Qt::AlignVCenter);
    }
    col->addWidget(header);

    // Fields card.
    auto *fields = new GuestCard(palette.card, palette.line, 18);
    fields->setObjectName(QStringLiteral("fieldsCard"));
    fields->setAccessibleName(typeName);
    // Kept as a member so that refreshRow can swap a single row without building the form again.
    m_rowsLayout = new QVBoxLayout(fields);
    m_rowsLayout->setContentsMargins(18, 18, 18, 12);
    m_rowsLayout->setSpacing(12);
    // m_fields is already in display order (pwdSortedFields), and the Enter key follows the same
    // order. Each row is registered under its key, without which fieldWidget, chipsOf and
    // refreshRow would not find it.
    for (const PwdField &field : std::as_const(m_fields)) {
        QWidget *row = buildRow(field);
        m_rows.insert(field.key, row);
        m_rowsLayout->addWidget(row);
    }
    col->addWidget(fields);

    const QString saveLabel = pwdEditT(QStringLiteral("save"));
    m_saveButton = new GuestPrimaryButton(palette, saveLabel, [this] { save(); }, form);
    m_saveButton->setObjectName(QStringLiteral("save"));
    m_saveButton->setAccessibleName(saveLabel);
    m_saveButton->setButtonIcon(pwdIcon(QStringLiteral("check")));
    col->addWidget(m_saveButton);
    // A form may be built while a save or a deletion is running, so the new button takes over the
    // current state here. This also makes the top bar again.
    refreshBusy();
    return form;
}

// Serves both the first build and refreshRow. A row reads its value, error and revealed state from
// the page, so building it again loses nothing.
QWidget *PwdEdit2Page::buildRow(const PwdField &field)
{
    return field.kind == pwdkind::select ? buildSelectRow(field) : buildTextRow(field);
}

namespace {

// The lock beside the label of an encrypted field.
QWidget *encryptedMark(const PwdField &field, const GuestPalette &palette, QWidget *parent)
{
    // Null means no mark; buildSelectRow tests for it before adding to its line.
    if (!field.encrypted)
        return nullptr;
    auto *mark = new QWidget(parent);
    mark->setObjectName(QStringLiteral("encrypted_") + field.key);
    const QString tip = pwdEditT(QStringLiteral("encrypted_field"));
    mark->setToolTip(tip);
    mark->setAccessibleName(tip);
    auto *l = new QHBoxLayout(mark);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GuestTintedIcon(pwdIcon(QStringLiteral("lock_small")), 14, palette.textSoft, mark));
    return mark;
}

// The star is for the eye only: accessible names use the plain translated label. A required field
// labelled "Code" shows as "Code *".
QString fieldLabel(const PwdField &field)
{
    return pwdTr(field.label) + (field.required ? QStringLiteral(" *") : QString());
}

// Kinds without a keyboard of their own, present or added later, fall back to plain text.
GuestKeyboard keyboardOf(const PwdField &field)
{
    if (field.kind == pwdkind::url)
        return GuestKeyboard::url;
    if (field.kind == pwdkind::email)
        return GuestKeyboard::emailAddress;
    if (field.kind == pwdkind::phone)
        return GuestKeyboard::phone;
    if (field.kind == pwdkind::textArea)
        return GuestKeyboard::multiline;
    if (field.kind == pwdkind::secret)
        return GuestKeyboard::visiblePassword;
    return GuestKeyboard::text;
}

} // namespace

QWidget *PwdEdit2Page::buildTextRow(const PwdField &field)
{
    const GuestPalette palette = guestPalette();
    // A copy, because the callbacks below outlive this call while `field` refers to an element of
    // m_fields, a list that setType replaces.
    const QString key = field.key;
    auto *row = new QWidget;
    row->setObjectName(pwdRowName(QStringLiteral("row"), key));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 0, 0, 0);

    // A hidden text area is a single line while masked and grows to between 3 and 6 lines once
    // revealed. This is why toggleReveal builds the row again and then restores the focus.
    const bool masked = field.hidden && !m_revealed.contains(key);
    const bool multi = field.kind == pwdkind::textArea && !masked;

    // Actions at the right end of the input.
    auto *actions = new QWidget;
    auto *arow = new QHBoxLayout(actions);
    arow->setContentsMargins(0, 0, 0, 0);
    arow->setSpacing(0);
    int actionCount = 0;
    if (field.hidden) {
        arow->addWidget(pwdRevealButton(key, masked, pwdEditT, [this, key] { toggleReveal(key); }));
        ++actionCount;
    }
    if (field.copyable) {
        auto *copy = new GuestIconButton(palette, pwdIcon(QStringLiteral("copy")), 19, palette.textMuted, 38,
                                         pwdEditT(QStringLiteral("copy")), [this, key] { copyField(key); });
        copy->setObjectName(pwdRowName(QStringLiteral("copy"), key));
        // This is the state at build time; textEdited applies the same rule and the same two
        // colours at each edit.
        copy->setEnabled(!m_texts.value(key).isEmpty());
        if (!copy->isEnabled())
            copy->setIconColor(withOpacity(palette.textSoft, 0.45));
        arow->addWidget(copy);
        ++actionCount;
    }
    // Generation is tied to these two keys and not to every secret. generateFor also reveals the
    // field, so the member sees the new value.
    if (field.kind == pwdkind::secret && (key == QLatin1String("PASSWORD") || key == QLatin1String("ROUTER_ADMIN"))) {
        auto *generate = new GuestIconButton(palette, pwdIcon(QStringLiteral("autorenew")), 20, palette.link, 38,
                                             pwdEditT(QStringLiteral("generate")), [this, key] { generateFor(key); });
        generate->setObjectName(pwdRowName(QStringLiteral("generate"), key));
        arow->addWidget(generate);
        ++actionCount;
    }

    GuestFieldOptions options;
    options.labelTrailing = encryptedMark(field, palette, row);
    options.icon = pwdIcon(field.icon);
    // The error comes from m_errors, which save fills before refreshing the rows, so it is still
    // there after a rebuild.
    if (const std::optional<QString> error = fieldError(key))
        options.errorText = *error;
    if (!field.hint.isEmpty())
        options.supportText = pwdTr(field.hint);
    options.obscure = masked;
    // A secret stays sensitive even when it is revealed or was never hidden: this flag does not
    // follow `masked`.
    options.sensitive = field.hidden || field.kind == pwdkind::secret;
    options.monospace = field.kind == pwdkind::secret;
    options.maxLines = multi ? 6 : 1;
    if (multi)
        options.minLines = 3;
    // Limits what can be typed; save still checks the length through validate.
    if (field.maxLength)
        options.inputFormatters.append(guestLengthLimit(*field.maxLength));
    options.keyboardType = keyboardOf(field);
    options.textInputAction = multi ? GuestInputAction::newline : GuestInputAction::done;
    options.textCapitalization =
        field.kind == pwdkind::textArea && !field.hidden ? GuestCapitalization::sentences : GuestCapitalization::none;
    options.onChanged = [this, key](const QString &text) { textEdited(key, text); };
    options.onSubmitted = [this, key](const QString &) {
        // Enter moves on to the next field.
        bool next = false;
        // The flag is raised after the test, so a field is never its own successor. With fields A,
        // B and C, Enter in A marks A and then focuses B. A select row has no input, so its first
        // chip takes the focus instead.
        for (const PwdField &f : std::as_const(m_fields)) {
            if (next) {
                if (GuestField *w = fieldWidget(f.key)) {
                    w->editor()->setFocus(Qt::TabFocusReason);
                    return;
                }
                if (const QList<PwdChoiceChip *> chips = chipsOf(f.key); !chips.isEmpty()) {
                    chips.first()->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
            if (f.key == key)
                next = true;
        }
        // After the last field the focus lands on the save button; Enter there is a separate
        // press, so nothing is saved by accident.
        if (m_saveButton)
            m_saveButton->setFocus(Qt::TabFocusReason);
    };
    // `actions` has no parent until it is handed over as the trailing widget. With no button in
    // it, it must be deleted here or it would leak.
    if (actionCount > 0)
        options.trailing = actions;
    else
        delete actions;

    auto *input = new GuestField(palette, fieldLabel(field), std::move(options), row);
    input->setObjectName(pwdRowName(QStringLiteral("field"), key));
    input->setAccessibleName(pwdTr(field.label));
    input->editor()->setAccessibleName(pwdTr(field.label));
    // The text comes from m_texts, so a row rebuilt by a reveal, an error or a generated password
    // shows the current value.
    input->setText(m_texts.value(key));
    col->addWidget(input);
    return row;
}

// A chip does not switch itself on: its press goes to setChoice, which stores the option and
// rebuilds this row, and the selection is worked out again from m_texts.
QWidget *PwdEdit2Page::buildSelectRow(const PwdField &field)
{
    const GuestPalette palette = guestPalette();
    const QString key = field.key;
    auto *row = new QWidget;
    row->setObjectName(pwdRowName(QStringLiteral("row"), key));
    row->setAccessibleName(pwdTr(field.label));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 0, 0, 6);
    col->setSpacing(8);

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    if (QIcon icon = pwdIcon(field.icon); !icon.isNull())
        line->addWidget(new GuestTintedIcon(icon, 18, palette.textMuted, row), 0, Qt::AlignVCenter);
    auto *label = new GuestText(fieldLabel(field), guestFont(13.5, 600, 0.1), withOpacity(palette.text, 0.86), 0, row);
    label->setObjectName(pwdRowName(QStringLiteral("label"), key));
    line->addWidget(label, 1, Qt::AlignVCenter);
    if (QWidget *mark = encryptedMark(field, palette, row))
        line->addWidget(mark, 0, Qt::AlignVCenter);
    col->addLayout(line);

    auto *chips = new PwdWrap(row);
    chips->setObjectName(pwdRowName(QStringLiteral("chips"), key));
    chips->setAccessibleName(pwdTr(field.label));
    const QString current = m_texts.value(key);
    int index = 0;
    // An optional field can be cleared: "none" stores an empty text, which takes the value out of
    // the entry on save. This chip does not use up a number, so the first option ends in "_0" with
    // or without it.
    if (!field.required) {
        auto *none = new PwdChoiceChip(palette, pwdEditT(QStringLiteral("none")), current.isEmpty(),
                                       [this, key] { setChoice(key, QString()); });
        none->setObjectName(pwdRowName(QStringLiteral("chip"), key) + QStringLiteral("_none"));
        chips->addItem(none);
    }
    for (const QString &option : field.options) {
        // The comparison uses the raw option, not its translation, so a stored choice survives a
        // change of language. A stored value that is not among the options leaves every chip
        // unselected, "none" included.
        auto *chip = new PwdChoiceChip(palette, pwdTr(option), current == option,
                                       [this, key, option] { setChoice(key, option); });
        chip->setObjectName(pwdRowName(QStringLiteral("chip"), key) + u'_' + QString::number(index++));
        chip->setProperty("option", option);
        chips->addItem(chip);
    }
    col->addWidget(chips);
    if (!field.hint.isEmpty()) {
        auto *hint = new GuestText(pwdTr(field.hint), guestFont(12.5, 500), palette.textMuted, 1.3, row);
        hint->setObjectName(pwdRowName(QStringLiteral("hint"), key));
        col->addWidget(hint);
    }
    // There is no GuestField here to carry an error text, so the row adds its own message line.
    if (const std::optional<QString> error = fieldError(key)) {
        auto *message = new GuestMessageLine(palette, row);
        message->setObjectName(pwdRowName(QStringLiteral("error"), key));
        message->setMessage(*error, std::nullopt);
        message->setAccessibleName(*error);
        col->addWidget(message);
    }
    return row;
}

// Builds one row again from the page's state and puts it in the same place. It does nothing when
// the key is unknown or no form is shown.
void PwdEdit2Page::refreshRow(const QString &key)
{
    QWidget *old = m_rows.value(key);
    const PwdField *field = fieldOf(key);
    if (!old || !field || !m_rowsLayout)
        return;
    QWidget *fresh = buildRow(*field);
    // The layout hands back the old row's item: it is ours to delete.
    delete m_rowsLayout->replaceWidget(old, fresh);
    m_rows.insert(key, fresh);
    // The press that led here may come from a chip or button inside the old row, so it is hidden
    // now and deleted once control is back in the event loop.
    old->hide();
    old->deleteLater();
}

// Called whenever m_saving or m_deleting changes. It leaves the rows alone, so typed text and
// cursor stay as they are.
void PwdEdit2Page::refreshBusy()
{
    if (m_saveButton) {
        m_saveButton->setBusy(m_saving);
        // Either operation blocks saving, but the busy look is kept for the save itself.
        m_saveButton->setEnabled(!m_saving && !m_deleting);
    }
    if (m_changeTypeButton)
        m_changeTypeButton->setEnabled(!m_saving);
    // The bar is made anew because its right end changes between delete button, disabled button
    // and spinner.
    if (m_topBar) {
        m_column->removeWidget(m_topBar);
        m_topBar->hide();
        m_topBar->deleteLater();
        m_topBar = nullptr;
        rebuildTopBar();
    }
}
