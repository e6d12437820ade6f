// The vault entry editor's widgets: top bar, locked cards, type picker and
// the form with its rows.
#include "app/pwd/pwd_edit2_page.h"

#include "app/pwd/pwd_edit2_labels.h"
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
    row->addWidget(content, 100);
    row->addStretch(1);
    return holder;
}

QString rowName(const QString &what, const QString &key) { return what + u'_' + key; }

} // namespace

GuestField *PwdEdit2Page::fieldWidget(const QString &key) const
{
    QWidget *row = m_rows.value(key);
    return row ? row->findChild<GuestField *>(rowName(QStringLiteral("field"), key)) : nullptr;
}

QList<PwdChoiceChip *> PwdEdit2Page::chipsOf(const QString &key) const
{
    QWidget *row = m_rows.value(key);
    if (!row)
        return {};
    auto *wrap = row->findChild<PwdWrap *>(rowName(QStringLiteral("chips"), key));
    QList<PwdChoiceChip *> out;
    if (wrap)
        for (QWidget *w : wrap->items())
            if (auto *chip = qobject_cast<PwdChoiceChip *>(w))
                out.append(chip);
    return out;
}

GuestIconButton *PwdEdit2Page::actionButton(const QString &key, const QString &action) const
{
    QWidget *row = m_rows.value(key);
    return row ? row->findChild<GuestIconButton *>(rowName(action, key)) : nullptr;
}

void PwdEdit2Page::rebuild()
{
    m_rows.clear();
    m_rowsLayout = nullptr;
    m_saveButton = nullptr;
    m_changeTypeButton = nullptr;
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

void PwdEdit2Page::rebuildTopBar()
{
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(8);
    auto *back = new GuestIconButton(palette, pwdIcon(QStringLiteral("arrow_back")), 22, palette.text, 44,
                                     guestT(QStringLiteral("back")), [this] { requestBack(); });
    back->setObjectName(QStringLiteral("back"));
    row->addWidget(back);
    const QString title = pwdEditT(isEdit() ? QStringLiteral("title_edit") : QStringLiteral("title_new"));
    auto *heading = new GuestText(title, guestFont(20, 750), palette.text, 1.2, bar);
    heading->setObjectName(QStringLiteral("title"));
    heading->setMaxLines(1);
    row->addWidget(heading, 1, Qt::AlignVCenter);
    m_deleteButton = nullptr;
    m_deleteSpinner = nullptr;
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
            m_deleteButton->setEnabled(!m_saving);
            row->addWidget(m_deleteButton);
        }
    }
    m_topBar = bar;
    m_column->insertWidget(0, bar);
}

QWidget *PwdEdit2Page::buildBody()
{
    const GuestPalette palette = guestPalette();
    if (m_lock == Lock::checking) {
        auto *holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("checking"));
        auto *col = new QVBoxLayout(holder);
        auto *loader = new GuestOrbitLoader(palette.accent, 64, holder);
        loader->setObjectName(QStringLiteral("spinner"));
        loader->setAccessibleName(pwdEditT(isEdit() ? QStringLiteral("title_edit") : QStringLiteral("title_new")));
        col->addWidget(loader, 0, Qt::AlignCenter);
        return holder;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bodyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = scroll->palette();
    pal.setColor(QPalette::Window, palette.background);
    scroll->setPalette(pal);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(pal);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 8, 20, 32);
    col->setSpacing(0);
    if (m_lock == Lock::noKey || m_lock == Lock::wrongKey) {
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
    scroll->setWidget(content);
    return scroll;
}

QWidget *PwdEdit2Page::buildLockedCard(bool noKey)
{
    const GuestPalette palette = guestPalette();
    auto *card = new PwdCard(palette.card, palette.line, 20);
    card->setObjectName(noKey ? QStringLiteral("noKeyCard") : QStringLiteral("wrongKeyCard"));
    const QString title = pwdEditT(noKey ? QStringLiteral("nokey_title") : QStringLiteral("wrongkey_title"));
    card->setAccessibleName(title);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(12);
    col->addWidget(new GuestIconBadge(palette, pwdIcon(noKey ? QStringLiteral("key_off") : QStringLiteral("person_lock")),
                                      card),
                   0, Qt::AlignLeft);
    col->addSpacing(4);
    auto *heading = new GuestText(title, guestFont(21, 750), palette.text, 1.25, card);
    heading->setObjectName(QStringLiteral("lockedTitle"));
    col->addWidget(heading);
    auto *text = new GuestText(pwdEditT(noKey ? QStringLiteral("nokey_text") : QStringLiteral("wrongkey_text")),
                               guestFont(14.5, 500), palette.textMuted, 1.45, card);
    text->setObjectName(QStringLiteral("lockedText"));
    col->addWidget(text);
    col->addSpacing(10);
    const QString setup = pwdEditT(QStringLiteral("setup_key"));
    auto *button = new GuestPrimaryButton(palette, setup, [this] { openKeySetup(); }, card);
    button->setObjectName(QStringLiteral("setupKey"));
    button->setAccessibleName(setup);
    button->setButtonIcon(pwdIcon(QStringLiteral("key")));
    col->addWidget(button);
    return card;
}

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
        const QString code = type.code;
        auto *card = new PwdTypeCard(palette, type, [this, code] { chooseType(code); });
        card->setObjectName(QStringLiteral("type_") + code);
        grid->addCard(card);
    }
    col->addWidget(grid);
    return picker;
}

QWidget *PwdEdit2Page::buildForm()
{
    const GuestPalette palette = guestPalette();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(16);

    // Header card, tinted with the type's colour.
    const QColor color = QColor::fromRgba(m_type->color);
    auto *header = new PwdCard(withOpacity(color, palette.isDark ? 0.16 : 0.10), withOpacity(color, 0.35), 18);
    header->setObjectName(QStringLiteral("typeHeader"));
    const QString typeName = pwdTr(m_type->name);
    header->setAccessibleName(typeName);
    auto *hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(16, 14, 12, 14);
    hrow->setSpacing(14);
    auto *iconBox = new PwdCard(withOpacity(color, palette.isDark ? 0.28 : 0.18), Qt::transparent, 12, header);
    iconBox->setFixedSize(44, 44);
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new GuestTintedIcon(pwdIcon(m_type->icon), 24, color, iconBox), 0, Qt::AlignCenter);
    hrow->addWidget(iconBox, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new GuestText(typeName, guestFont(17, 750), palette.text, 1.25, header);
    name->setObjectName(QStringLiteral("typeName"));
    name->setMaxLines(1);
    texts->addWidget(name);
    auto *description = new GuestText(pwdTr(m_type->description), guestFont(13.5, 500), palette.textMuted, 1.3, header);
    description->setObjectName(QStringLiteral("typeDescription"));
    description->setMaxLines(1);
    texts->addWidget(description);
    hrow->addLayout(texts, 1);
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
    auto *fields = new PwdCard(palette.card, palette.line, 18);
    fields->setObjectName(QStringLiteral("fieldsCard"));
    fields->setAccessibleName(typeName);
    m_rowsLayout = new QVBoxLayout(fields);
    m_rowsLayout->setContentsMargins(18, 18, 18, 12);
    m_rowsLayout->setSpacing(12);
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
    refreshBusy();
    return form;
}

QWidget *PwdEdit2Page::buildRow(const PwdField &field)
{
    return field.kind == pwdkind::select ? buildSelectRow(field) : buildTextRow(field);
}

namespace {

// The lock beside the label of an encrypted field.
QWidget *encryptedMark(const PwdField &field, const GuestPalette &palette, QWidget *parent)
{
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

QString fieldLabel(const PwdField &field)
{
    return pwdTr(field.label) + (field.required ? QStringLiteral(" *") : QString());
}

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
    const QString key = field.key;
    auto *row = new QWidget;
    row->setObjectName(rowName(QStringLiteral("row"), key));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 0, 0, 0);

    const bool masked = field.hidden && !m_revealed.contains(key);
    const bool multi = field.kind == pwdkind::textArea && !masked;

    // Actions at the right end of the input.
    auto *actions = new QWidget;
    auto *arow = new QHBoxLayout(actions);
    arow->setContentsMargins(0, 0, 0, 0);
    arow->setSpacing(0);
    int actionCount = 0;
    if (field.hidden) {
        const QString tip = pwdEditT(masked ? QStringLiteral("show") : QStringLiteral("hide"));
        auto *reveal = new GuestIconButton(
            palette, pwdIcon(masked ? QStringLiteral("visibility") : QStringLiteral("visibility_off")), 20,
            palette.textMuted, 38, tip, [this, key] { toggleReveal(key); });
        reveal->setObjectName(rowName(QStringLiteral("reveal"), key));
        arow->addWidget(reveal);
        ++actionCount;
    }
    if (field.copyable) {
        auto *copy = new GuestIconButton(palette, pwdIcon(QStringLiteral("copy")), 19, palette.textMuted, 38,
                                         pwdEditT(QStringLiteral("copy")), [this, key] { copyField(key); });
        copy->setObjectName(rowName(QStringLiteral("copy"), key));
        copy->setEnabled(!m_texts.value(key).isEmpty());
        if (!copy->isEnabled())
            copy->setIconColor(withOpacity(palette.textSoft, 0.45));
        arow->addWidget(copy);
        ++actionCount;
    }
    if (field.kind == pwdkind::secret && (key == QLatin1String("PASSWORD") || key == QLatin1String("ROUTER_ADMIN"))) {
        auto *generate = new GuestIconButton(palette, pwdIcon(QStringLiteral("autorenew")), 20, palette.link, 38,
                                             pwdEditT(QStringLiteral("generate")), [this, key] { generateFor(key); });
        generate->setObjectName(rowName(QStringLiteral("generate"), key));
        arow->addWidget(generate);
        ++actionCount;
    }

    GuestFieldOptions options;
    options.labelTrailing = encryptedMark(field, palette, row);
    options.icon = pwdIcon(field.icon);
    if (const std::optional<QString> error = fieldError(key))
        options.errorText = *error;
    if (!field.hint.isEmpty())
        options.supportText = pwdTr(field.hint);
    options.obscure = masked;
    options.sensitive = field.hidden || field.kind == pwdkind::secret;
    options.monospace = field.kind == pwdkind::secret;
    options.maxLines = multi ? 6 : 1;
    if (multi)
        options.minLines = 3;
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
        if (m_saveButton)
            m_saveButton->setFocus(Qt::TabFocusReason);
    };
    if (actionCount > 0)
        options.trailing = actions;
    else
        delete actions;

    auto *input = new GuestField(palette, fieldLabel(field), std::move(options), row);
    input->setObjectName(rowName(QStringLiteral("field"), key));
    input->setAccessibleName(pwdTr(field.label));
    input->editor()->setAccessibleName(pwdTr(field.label));
    input->setText(m_texts.value(key));
    col->addWidget(input);
    return row;
}

QWidget *PwdEdit2Page::buildSelectRow(const PwdField &field)
{
    const GuestPalette palette = guestPalette();
    const QString key = field.key;
    auto *row = new QWidget;
    row->setObjectName(rowName(QStringLiteral("row"), key));
    row->setAccessibleName(pwdTr(field.label));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 0, 0, 6);
    col->setSpacing(8);

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    if (QIcon icon = pwdIcon(field.icon); !icon.isNull())
        line->addWidget(new GuestTintedIcon(icon, 18, palette.textMuted, row), 0, Qt::AlignVCenter);
    auto *label = new GuestText(fieldLabel(field), guestFont(13.5, 600, 0.1), withOpacity(palette.text, 0.86), 0, row);
    label->setObjectName(rowName(QStringLiteral("label"), key));
    line->addWidget(label, 1, Qt::AlignVCenter);
    if (QWidget *mark = encryptedMark(field, palette, row))
        line->addWidget(mark, 0, Qt::AlignVCenter);
    col->addLayout(line);

    auto *chips = new PwdWrap(row);
    chips->setObjectName(rowName(QStringLiteral("chips"), key));
    chips->setAccessibleName(pwdTr(field.label));
    const QString current = m_texts.value(key);
    int index = 0;
    if (!field.required) {
        auto *none = new PwdChoiceChip(palette, pwdEditT(QStringLiteral("none")), current.isEmpty(),
                                       [this, key] { setChoice(key, QString()); });
        none->setObjectName(rowName(QStringLiteral("chip"), key) + QStringLiteral("_none"));
        chips->addItem(none);
    }
    for (const QString &option : field.options) {
        auto *chip = new PwdChoiceChip(palette, pwdTr(option), current == option,
                                       [this, key, option] { setChoice(key, option); });
        chip->setObjectName(rowName(QStringLiteral("chip"), key) + u'_' + QString::number(index++));
        chip->setProperty("option", option);
        chips->addItem(chip);
    }
    col->addWidget(chips);
    if (!field.hint.isEmpty()) {
        auto *hint = new GuestText(pwdTr(field.hint), guestFont(12.5, 500), palette.textMuted, 1.3, row);
        hint->setObjectName(rowName(QStringLiteral("hint"), key));
        col->addWidget(hint);
    }
    if (const std::optional<QString> error = fieldError(key)) {
        auto *message = new GuestMessageLine(palette, row);
        message->setObjectName(rowName(QStringLiteral("error"), key));
        message->setMessage(*error, std::nullopt);
        message->setAccessibleName(*error);
        col->addWidget(message);
    }
    return row;
}

void PwdEdit2Page::refreshRow(const QString &key)
{
    QWidget *old = m_rows.value(key);
    const PwdField *field = fieldOf(key);
    if (!old || !field || !m_rowsLayout)
        return;
    QWidget *fresh = buildRow(*field);
    m_rowsLayout->replaceWidget(old, fresh);
    m_rows.insert(key, fresh);
    old->hide();
    old->deleteLater();
}

void PwdEdit2Page::refreshBusy()
{
    if (m_saveButton) {
        m_saveButton->setBusy(m_saving);
        m_saveButton->setEnabled(!m_saving && !m_deleting);
    }
    if (m_changeTypeButton)
        m_changeTypeButton->setEnabled(!m_saving);
    if (m_topBar) {
        m_column->removeWidget(m_topBar);
        m_topBar->hide();
        m_topBar->deleteLater();
        m_topBar = nullptr;
        rebuildTopBar();
    }
}
