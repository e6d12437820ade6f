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
#include "helpers/pwd_helpers.h"
#include "helpers/pwd_texts.h"
#include "helpers/secure_random.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/list_lookup.h"
#include "services/pwd_vault.h"
#include "services/secret_clipboard.h"
#include "services/secret_service.h"
#include "ui_base/ui_helpers.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Raised when a value cannot be encrypted on save.
struct EncryptFailure { };

void wipeAll(QMap<QString, QString> &texts)
{
    for (QString &t : texts)
        wipeBuffer(t);
    texts.clear();
}

// Whether `stored` is the new entry `sent`: the same member, type, values
// (sealed values differ at each save) and creation time.
bool isSavedEntry(const PwdModel &stored, const PwdModel &sent)
{
    if (stored.keyUser != sent.keyUser || stored.keyPwdType != sent.keyPwdType || stored.createdAt != sent.createdAt
        || stored.lstValues.size() != sent.lstValues.size())
        return false;
    for (qsizetype i = 0; i < sent.lstValues.size(); ++i)
        if (stored.lstValues[i].code != sent.lstValues[i].code || stored.lstValues[i].value != sent.lstValues[i].value)
            return false;
    return true;
}

// The vault read again after a save whose result is not known: whether the
// entry sent is in it. The read ends when the editor goes.
QCoro::Task<api::Lookup<PwdModel>> lookForSaved(PwdModel sent, QObject *editor)
{
    return api::lookFor(AppService(editor).getPwdsChecked(),
                        [sent = std::move(sent)](const PwdModel &p) { return isSavedEntry(p, sent); });
}

} // namespace

const QString &PwdEdit2Page::passwordAlphabet()
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%&*?-_=+");
    return alphabet;
}

QString PwdEdit2Page::generatePassword(int length)
{
    const QString &alphabet = passwordAlphabet();
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(int(secure_random::below(quint32(alphabet.size())))));
    return out;
}

PwdEdit2Page::PwdEdit2Page(std::optional<PwdModel> entry, QWidget *parent) : Page(parent), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("PwdEdit2Page"));
    setAutoFillBackground(true);
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    setPalette(pal);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();

    // The save shortcut, anywhere on the screen while it is on top.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            Navigator *nav = navigator();
            if (nav && !nav->isOnTop(this))
                return;
            save();
        });
    }
    // Loading starts once the screen is on the stack.
    QTimer::singleShot(0, this, [this] { load(); });
}

PwdEdit2Page::~PwdEdit2Page()
{
    wipeAll(m_texts);
    wipeAll(m_initial);
}

bool PwdEdit2Page::isEdit() const { return m_entry && !m_entry->keyPwd.isEmpty(); }

bool PwdEdit2Page::isDirty() const
{
    if (m_done || m_lock != Lock::none || !m_type)
        return false;
    for (const PwdField &field : m_fields)
        if (m_texts.value(field.key) != m_initial.value(field.key))
            return true;
    return false;
}

std::optional<QString> PwdEdit2Page::fieldError(const QString &key) const
{
    const auto it = m_errors.constFind(key);
    if (it == m_errors.constEnd())
        return std::nullopt;
    return *it;
}

const PwdField *PwdEdit2Page::fieldOf(const QString &key) const
{
    for (const PwdField &field : m_fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

bool PwdEdit2Page::canPop() const { return !isDirty(); }

void PwdEdit2Page::backRefused() { confirmDiscard(); }

void PwdEdit2Page::requestBack()
{
    if (isDirty()) {
        confirmDiscard();
        return;
    }
    closeWith(std::nullopt);
}

void PwdEdit2Page::closeWith(std::optional<bool> result) { pwdClose(this, result); }

// ------------------------------------------------------------------ loading

QCoro::Task<void> PwdEdit2Page::load()
{
    QPointer<PwdEdit2Page> self(this);
    PwdKeyRead read = co_await pwdReadKey("PwdEdit2Page");
    if (!self)
        co_return;
    if (read.unreadable) {
        displayErrorMessage(pwdEditT(QStringLiteral("key_unreadable")));
        m_lock = Lock::wrongKey;
        rebuild();
        co_return;
    }
    if (!read.key) {
        m_lock = Lock::noKey;
        rebuild();
        co_return;
    }
    if (!isEdit()) {
        m_lock = Lock::none;
        rebuild();
        co_return;
    }
    const PwdType *type = pwdTypeOf(*m_entry);
    if (!type) {
        displayErrorMessage(QStringLiteral("Unknown password type: ") + m_entry->keyPwdType);
        closeWith(std::nullopt);
        co_return;
    }
    PwdValues values;
    bool readable = true;
    try {
        values = co_await pwdDecryptValues(*m_entry, std::move(*read.key));
    } catch (const std::exception &e) {
        qWarning("PwdEdit2Page: an entry value could not be decrypted: %s", e.what());
        readable = false;
    }
    if (!self) {
        wipeAll(values);
        co_return;
    }
    if (!readable) {
        m_lock = Lock::wrongKey;
        rebuild();
        co_return;
    }
    setType(type, values);
    wipeAll(values);
    m_lock = Lock::none;
    rebuild();
}

void PwdEdit2Page::setType(const PwdType *type, const QMap<QString, QString> &values)
{
    wipeAll(m_texts);
    wipeAll(m_initial);
    m_errors.clear();
    m_revealed.clear();
    m_type = type;
    m_fields = type ? pwdSortedFields(*type) : QList<PwdField>();
    for (const PwdField &field : std::as_const(m_fields)) {
        const QString text = values.value(field.key);
        m_texts.insert(field.key, text);
        m_initial.insert(field.key, isEdit() ? text : QString());
    }
}

// --------------------------------------------------------------- validation

QString PwdEdit2Page::valueOf(const PwdField &field) const
{
    const QString text = m_texts.value(field.key);
    return field.kind == pwdkind::secret ? text : text.trimmed();
}

std::optional<QString> PwdEdit2Page::validate(const PwdField &field) const
{
    switch (field.check(valueOf(field))) {
    case PwdCheck::ok:
        return std::nullopt;
    case PwdCheck::required:
        return pwdEditT(QStringLiteral("err_required"));
    case PwdCheck::tooShort:
        return pwdEditT(QStringLiteral("err_min"), field.minLength.value_or(0));
    case PwdCheck::tooLong:
        return pwdEditT(QStringLiteral("err_max"), field.maxLength.value_or(0));
    case PwdCheck::pattern:
        return pwdEditT(QStringLiteral("err_format"));
    }
    return std::nullopt;
}

// ------------------------------------------------------------------- saving

QCoro::Task<void> PwdEdit2Page::save()
{
    if (m_saving || m_deleting || m_lock != Lock::none || !m_type)
        co_return;
    m_errors.clear();
    for (const PwdField &field : std::as_const(m_fields))
        if (const std::optional<QString> error = validate(field))
            m_errors.insert(field.key, *error);
    for (const PwdField &field : std::as_const(m_fields))
        refreshRow(field.key);
    if (!m_errors.isEmpty())
        co_return;

    m_saving = true;
    refreshBusy();
    QPointer<PwdEdit2Page> self(this);

    // A new entry whose save ended without a known result is looked for
    // first: when the service holds it, this save changes that entry
    // instead of making a second one.
    if (m_unsure) {
        const api::Lookup<PwdModel> lookup = co_await lookForSaved(*m_unsure, this);
        if (!self)
            co_return;
        if (!lookup.read) {
            displayErrorMessage(lookup.message);
            m_saving = false;
            refreshBusy();
            co_return;
        }
        if (lookup.found)
            m_entry = lookup.found->deepCopy();
        m_unsure.reset();
    }

    // What the steps below need is copied first: the screen may close while
    // they wait.
    struct Plain {
        QString key;
        QString value;
        bool encrypted;
    };
    QList<Plain> plain;
    for (const PwdField &field : std::as_const(m_fields)) {
        const QString value = valueOf(field);
        if (!value.isEmpty())
            plain.append(Plain{field.key, value, field.encrypted});
    }
    const bool editing = isEdit();
    PwdModel record = editing ? m_entry->deepCopy() : newPwdModel();
    const QString typeCode = m_type->code;

    try {
        QList<LabelModel> values;
        SecretService secrets;
        for (Plain &p : plain) {
            QString stored = p.value;
            if (p.encrypted) {
                std::optional<QString> sealed;
                try {
                    sealed = co_await secrets.encrypt(p.value);
                } catch (const std::exception &e) {
                    qWarning("PwdEdit2Page: a value could not be encrypted: %s", e.what());
                    throw EncryptFailure{};
                }
                if (!sealed)
                    throw EncryptFailure{};
                stored = QString(kPwdEncryptedPrefix) + *sealed;
            }
            wipeBuffer(p.value);
            values.append(LabelModel{p.key, stored});
        }
        const DateTime now = DateTime::nowLocal();
        if (!editing) {
            const MemoryDataProvider &data = MemoryDataProvider::instance();
            record.keyUser = data.currentUser().keyUser;
            record.keyFamily = data.currentFamily().keyFamily;
            record.createdAt = now;
        }
        record.keyPwdType = typeCode;
        record.lstValues = values;
        record.updatedAt = now;
        // An editor closed while the values were sealed sends nothing.
        if (!self)
            co_return;

        const api::Checked<ApiKeyMessageModel> sent = co_await AppService(this).postPwdChecked(record);
        if (!self)
            co_return;
        if (sent.failure == api::Failure::Unknown && !editing) {
            // The entry may have been made: the vault is read again, and
            // says whether it was, before a save can send it once more.
            const api::Lookup<PwdModel> lookup = co_await lookForSaved(record, this);
            if (!self)
                co_return;
            if (lookup.found) {
                m_done = true;
                displaySuccessMessage(pwdEditT(QStringLiteral("saved")));
                closeWith(true);
                co_return;
            }
            if (!lookup.read)
                m_unsure = record;
            displayErrorMessage(sent.message);
            m_saving = false;
            refreshBusy();
            co_return;
        }
        const ApiKeyMessageModel &reply = sent.value;
        if (reply.error || reply.key.isEmpty()) {
            displayErrorMessage(reply.error && !reply.message.isEmpty() ? reply.message
                                                                         : pwdEditT(QStringLiteral("save_error")));
            m_saving = false;
            refreshBusy();
            co_return;
        }
        m_done = true;
        displaySuccessMessage(pwdEditT(QStringLiteral("saved")));
        closeWith(true);
    } catch (const EncryptFailure &) {
        for (Plain &p : plain)
            wipeBuffer(p.value);
        displayErrorMessage(pwdEditT(QStringLiteral("encrypt_error")));
        if (self) {
            m_saving = false;
            refreshBusy();
        }
    } catch (const std::exception &e) {
        qWarning("PwdEdit2Page: saving failed: %s", e.what());
        displayErrorMessage(pwdEditT(QStringLiteral("save_error")));
        if (self) {
            m_saving = false;
            refreshBusy();
        }
    } catch (...) {
        qWarning("PwdEdit2Page: saving failed");
        displayErrorMessage(pwdEditT(QStringLiteral("save_error")));
        if (self) {
            m_saving = false;
            refreshBusy();
        }
    }
}

// ----------------------------------------------------------------- deleting

QCoro::Task<void> PwdEdit2Page::deleteEntry()
{
    if (!isEdit() || m_saving || m_deleting)
        co_return;
    QPointer<PwdEdit2Page> self(this);
    const bool yes = co_await confirm(pwdEditT(QStringLiteral("keep_editing")), pwdEditT(QStringLiteral("delete")),
                                      pwdEditT(QStringLiteral("delete_text")),
                                      pwdEditT(QStringLiteral("delete_title")));
    if (!self || !yes || m_saving || m_deleting)
        co_return;
    m_deleting = true;
    refreshBusy();
    ApiMessageModel reply;
    try {
        reply = co_await AppService(this).deletePwd(m_entry->keyPwd);
    } catch (const std::exception &e) {
        qWarning("PwdEdit2Page: deleting failed: %s", e.what());
        reply.error = true;
    }
    if (!self)
        co_return;
    if (reply.error) {
        displayErrorMessage(reply.message.isEmpty() ? pwdEditT(QStringLiteral("delete_error")) : reply.message);
        m_deleting = false;
        refreshBusy();
        co_return;
    }
    m_done = true;
    displaySuccessMessage(pwdEditT(QStringLiteral("deleted")));
    closeWith(true);
}

// ---------------------------------------------------------------- questions

QCoro::Task<bool> PwdEdit2Page::confirm(QString cancelLabel, QString confirmLabel, QString text, QString title)
{
    Navigator *nav = navigator();
    if (!nav)
        co_return false;
    DialogOptions options;
    options.maxWidth = 440;
    options.background = guestPalette().card;
    auto *question = new PwdQuestion(guestPalette(), title, text, cancelLabel, confirmLabel);
    const std::optional<bool> answer = co_await nav->showDialog<bool>(question, options);
    co_return answer.value_or(false);
}

QCoro::Task<void> PwdEdit2Page::confirmDiscard()
{
    if (m_asking)
        co_return;
    m_asking = true;
    QPointer<PwdEdit2Page> self(this);
    const bool leave = co_await confirm(pwdEditT(QStringLiteral("keep_editing")), pwdEditT(QStringLiteral("discard")),
                                        pwdEditT(QStringLiteral("discard_text")),
                                        pwdEditT(QStringLiteral("discard_title")));
    if (!self)
        co_return;
    m_asking = false;
    if (leave)
        closeWith(std::nullopt);
}

QCoro::Task<void> PwdEdit2Page::openKeySetup()
{
    if (!co_await pwdKeySetup(this))
        co_return;
    m_lock = Lock::checking;
    rebuild();
    co_await load();
}

// -------------------------------------------------------------- the actions

void PwdEdit2Page::chooseType(const QString &code)
{
    if (m_lock != Lock::none || isEdit())
        return;
    const PwdType *type = findPwdType(code);
    if (!type)
        return;
    setType(type, {});
    rebuild();
}

void PwdEdit2Page::changeType()
{
    if (isEdit() || m_saving || m_deleting)
        return;
    // The typed texts stay until the next type is chosen.
    m_type = nullptr;
    rebuild();
}

void PwdEdit2Page::generateFor(const QString &key)
{
    const PwdField *field = fieldOf(key);
    if (!field)
        return;
    QString &text = m_texts[key];
    wipeBuffer(text);
    text = generatePassword(field->generatedPasswordLength());
    m_errors.remove(key);
    m_revealed.insert(key);
    refreshRow(key);
}

void PwdEdit2Page::copyField(const QString &key)
{
    const PwdField *field = fieldOf(key);
    const QString text = m_texts.value(key);
    if (!field || text.isEmpty())
        return;
    SecretClipboardSlot::editor().copy(text, field->hidden);
    displaySuccessMessage(pwdEditT(field->hidden ? QStringLiteral("copied_secret") : QStringLiteral("copied")));
}

void PwdEdit2Page::toggleReveal(const QString &key)
{
    if (!fieldOf(key))
        return;
    if (!m_revealed.remove(key))
        m_revealed.insert(key);
    refreshRow(key);
    if (GuestField *field = fieldWidget(key))
        field->editor()->setFocus();
}

void PwdEdit2Page::textEdited(const QString &key, const QString &text)
{
    m_texts[key] = text;
    const bool hadError = m_errors.remove(key) > 0;
    GuestField *field = fieldWidget(key);
    if (hadError && field)
        field->setErrorText(std::nullopt);
    if (GuestIconButton *copy = actionButton(key, QStringLiteral("copy"))) {
        const GuestPalette palette = guestPalette();
        copy->setEnabled(!text.isEmpty());
        copy->setIconColor(text.isEmpty() ? guestcolor::withOpacity(palette.textSoft, 0.45) : palette.textMuted);
    }
}

void PwdEdit2Page::setChoice(const QString &key, const QString &option)
{
    if (!fieldOf(key))
        return;
    m_texts[key] = option;
    m_errors.remove(key);
    refreshRow(key);
}
