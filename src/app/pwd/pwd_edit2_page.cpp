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
#include "ui_base/change.h"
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

// A field as the form gives it at the press.
struct FormValue {
    QString key;
    // The member's value (trimmed unless secret) when the field is part of
    // the edit; none: the value the service holds is kept.
    std::optional<QString> value;
    bool encrypted = false;
};

// `text` sealed with the personal key, in its stored form ("enc1:" ...).
// Raises EncryptFailure when it cannot be.
QCoro::Task<QString> sealed(QString text)
{
    std::optional<QString> out;
    try {
        out = co_await SecretService().encrypt(text);
    } catch (const std::exception &e) {
        qWarning("PwdEdit2Page: a value could not be encrypted: %s", e.what());
    }
    wipeBuffer(text);
    if (!out)
        throw EncryptFailure{};
    co_return QString(kPwdEncryptedPrefix) + *out;
}

// The member's form applied onto `body`: the entry as the service sent it
// (an entry edited), or a new one's (`made`: the member's and the family's
// keys, the type and the creation time are set). A field of the edit
// replaces the value of its code, sealed when its flag asks for it (the
// last of that code, which is the one the form shows; a field emptied takes
// every value of its code out); a field of the edit that the entry does not
// hold adds its value at the end. Every other value goes back as the service
// holds it, whatever its code (one the form does not list too), its form
// (sealed or not, whatever its field's flag) and its place: two values of one
// code stay two. "updatedAt" is the moment of sending, in UTC, and the
// creation time goes in UTC too (pwdCreatedInUtc). Raises
// EncryptFailure when a value cannot be sealed.
QCoro::Task<void> applyForm(RecordBody &body, QList<FormValue> &form, QString typeCode, bool made)
{
    Json values = body.at("lstValues");
    if (!values.is_array())
        values = Json::array();
    const auto isCode = [](const Json &item, const QString &code) { return jsonTextAt(item, "code") == code; };
    bool edited = false;
    for (FormValue &v : form) {
        if (!v.value)
            continue;
        edited = true;
        if (v.value->isEmpty()) {
            Json kept = Json::array();
            for (Json &item : values)
                if (!isCode(item, v.key))
                    kept.push_back(std::move(item));
            values = std::move(kept);
            continue;
        }
        QString stored;
        if (v.encrypted)
            stored = co_await sealed(*v.value);
        else
            stored = *v.value;
        wipeBuffer(*v.value);
        Json *last = nullptr;
        for (Json &item : values)
            if (isCode(item, v.key))
                last = &item;
        if (last) {
            (*last)["value"] = jw::text(stored);
        } else {
            Json item = Json::object();
            item["code"] = jw::text(v.key);
            item["value"] = jw::text(stored);
            values.push_back(std::move(item));
        }
    }
    const DateTime now = DateTime::nowLocal();
    if (made) {
        const MemoryDataProvider &data = MemoryDataProvider::instance();
        body.set("keyUser", jw::text(data.currentUser().keyUser));
        body.set("keyFamily", jw::text(data.currentFamily().keyFamily));
        body.set("keyPwdType", jw::text(typeCode));
        body.set("createdAt", jw::dateUtc(now));
    } else {
        pwdCreatedInUtc(body);
    }
    if (edited)
        body.set("lstValues", std::move(values));
    body.set("updatedAt", jw::dateUtc(now));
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
// entry sent is in it (an entry edited: under its key). `app` is the
// change's service: the read ends with the editor until the save went out,
// and belongs to the session of the press.
QCoro::Task<api::Lookup<PwdModel>> lookForSaved(PwdModel sent, AppService app)
{
    return api::lookFor(app.getPwdsChecked(), [sent = std::move(sent)](const PwdModel &p) {
        return (sent.keyPwd.isEmpty() || p.keyPwd == sent.keyPwd) && isSavedEntry(p, sent);
    });
}

// Whether the service holds the save (nothing when the vault cannot be read).
QCoro::Task<std::optional<bool>> saveHeld(PwdModel sent, api::SessionMark session)
{
    const api::Lookup<PwdModel> lookup =
        co_await lookForSaved(std::move(sent), change::readBack(session));
    if (!lookup.read)
        co_return std::nullopt;
    co_return lookup.found.has_value();
}

// Whether the service no longer holds the entry (nothing when the vault
// cannot be read).
QCoro::Task<std::optional<bool>> deletionHeld(QString keyPwd, api::SessionMark session)
{
    const api::Lookup<PwdModel> lookup =
        co_await api::lookFor(change::readBack(session).getPwdsChecked(), [keyPwd](const PwdModel &p) { return p.keyPwd == keyPwd; });
    if (!lookup.read)
        co_return std::nullopt;
    co_return !lookup.found.has_value();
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
    static quint64 editors = 0;
    m_newRecord = QStringLiteral("new-") + QString::number(++editors);
    m_openedNew = !isEdit();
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

// While a save is under way, leaving loses nothing: the save goes on without
// the screen, and its end is told where the member is then.
bool PwdEdit2Page::canPop() const { return m_saving || !isDirty(); }

void PwdEdit2Page::backRefused() { confirmDiscard(); }

void PwdEdit2Page::requestBack()
{
    if (!m_saving && isDirty()) {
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
    const auto stop = [this, &self](const QString &why) {
        if (!why.isEmpty())
            displayErrorMessage(why);
        if (!self)
            return;
        m_saving = false;
        refreshBusy();
    };

    // What the steps below need is copied first: the screen may close while
    // they wait. A field is part of the edit once the member has set it since
    // the editor opened (every field of a new entry), whatever its value now;
    // the others keep the value the service holds.
    QList<FormValue> form;
    for (const PwdField &field : std::as_const(m_fields)) {
        const bool edited = m_openedNew || m_edits.has(field.key.toUtf8().constData());
        form.append(FormValue{field.key, edited ? std::optional<QString>(valueOf(field)) : std::nullopt,
                              field.encrypted});
    }
    const bool editing = isEdit();
    PwdModel record = editing ? m_entry->deepCopy() : newPwdModel();
    const QString typeCode = m_type->code;
    // What is sent: the entry as the service sent it with the member's form
    // applied (applyForm); `record` is read back from it.
    Json body;
    // Whether the member's form is applied onto `body` yet.
    bool filled = false;

    try {
        // One change of an entry at a time (its star, another editor): a
        // save made while an earlier change of the entry has not ended waits
        // for it. Its session is the one of the press.
        change::Change change(QStringLiteral("vault:") + (editing ? record.keyPwd : m_newRecord),
                              change::what("pwd_save", entryName()), QPointer<QObject>(this));
        if (!co_await change.turn() || !self) {
            stop(QString());
            co_return;
        }
        // A new entry whose save ended without a known result is looked for
        // first: when the service holds it, this save changes that entry
        // instead of making a second one.
        if (m_unsure) {
            const api::Lookup<PwdModel> lookup = co_await lookForSaved(*m_unsure, change.app());
            if (!self) {
                co_return;
            }
            if (!lookup.read) {
                // Nothing was sent: the entry stays unsure, so that the next
                // save looks for it again before it sends anything.
                co_await change::settle(change, change::Fate::Unknown, {}, std::nullopt);
                stop(lookup.message);
                co_return;
            }
            if (lookup.found) {
                m_entry = lookup.found->deepCopy();
                record = m_entry->deepCopy();
            }
            m_unsure.reset();
        } else if (editing) {
            // An entry edited is built on the entry as the service holds it
            // now: the store keeps no vault, and the copy the editor opened
            // with may be older than the service's (another change of it, or
            // one of this editor's saves whose result stayed unknown), and
            // what it sends is that entry as the service sent it, with only
            // the member's fields applied.
            PwdModel held;
            const change::Built<PwdModel> built = co_await change::buildBody(
                change, change::pwdReader(record.keyPwd),
                [&held, &form, typeCode](RecordBody &entry, const PwdModel &onService) {
                    held = onService.deepCopy();
                    return applyForm(entry, form, typeCode, false);
                });
            if (!self) {
                co_return;
            }
            if (!built.record) {
                // Nothing was sent: the vault could not be read (the reason
                // shows), or the entry is no longer held (told by name as
                // not done); the change piece ended it so. The edit stays.
                stop(built.message);
                co_return;
            }
            m_entry = held;
            record = built.record->deepCopy();
            body = built.body;
            filled = true;
        }
        if (!filled) {
            // A new entry, or the one a lost reply made (found above): its
            // body starts from what the service sent of it, if anything.
            RecordBody onRecord = RecordBody::of(record);
            co_await applyForm(onRecord, form, typeCode, record.keyPwd.isEmpty());
            body = onRecord.json();
            record = change::withBody(std::move(record), body);
        }
        const bool made = !record.keyPwd.isEmpty();
        // An editor closed while the values were sealed sends nothing.
        if (!self) {
            co_return;
        }

        const api::Checked<ApiKeyMessageModel> sent = co_await change.app().postPwdChecked(body);
        const ApiKeyMessageModel &reply = sent.value;
        const bool accepted = !reply.error && !reply.key.isEmpty();
        const change::Fate fate = change.note(sent, accepted);
        const QString refusal =
            reply.error && !reply.message.isEmpty() ? reply.message : pwdEditT(QStringLiteral("save_error"));
        // A lost reply has the vault read again: the entry may have been
        // made or changed, and the service says whether, before a save can
        // send it once more. An editor gone meanwhile has its end told where
        // the member is, and the vault's lists read again.
        const change::Settled end = co_await change::settle(
            change, fate, fate == change::Fate::Unknown ? sent.message : refusal, std::nullopt,
            [record, session = change.session()] { return saveHeld(record, session); });
        if (!self) {
            if (change::mayBeDone(end.fate))
                PwdVaultChanges::instance().mayHaveChanged(record.keyPwd);
            co_return;
        }
        if (end.fate == change::Fate::Done) {
            m_done = true;
            displaySuccessMessage(pwdEditT(QStringLiteral("saved")));
            closeWith(true);
            co_return;
        }
        if (fate == change::Fate::Unknown) {
            if (end.fate == change::Fate::Unknown && !made)
                m_unsure = record;
            stop(sent.message);
            co_return;
        }
        stop(end.fate == change::Fate::Ended ? QString() : refusal);
    } catch (const EncryptFailure &) {
        for (FormValue &v : form)
            if (v.value)
                wipeBuffer(*v.value);
        stop(pwdEditT(QStringLiteral("encrypt_error")));
    } catch (const std::exception &e) {
        qWarning("PwdEdit2Page: saving failed: %s", e.what());
        stop(pwdEditT(QStringLiteral("save_error")));
    } catch (...) {
        qWarning("PwdEdit2Page: saving failed");
        stop(pwdEditT(QStringLiteral("save_error")));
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
    const QString keyPwd = m_entry->keyPwd;
    const auto stop = [this, &self](const QString &why) {
        if (!why.isEmpty())
            displayErrorMessage(why);
        if (!self)
            return;
        m_deleting = false;
        refreshBusy();
    };
    try {
        change::Change change(QStringLiteral("vault:") + keyPwd, change::what("pwd_delete", entryName()),
                              QPointer<QObject>(this));
        if (!co_await change.turn() || !self) {
            stop(QString());
            co_return;
        }
        const api::Checked<ApiMessageModel> r = co_await change.app().deletePwdChecked(keyPwd);
        const change::Fate fate = change.note(r);
        const QString refusal =
            r.value.message.isEmpty() ? pwdEditT(QStringLiteral("delete_error")) : r.value.message;
        // A lost reply has the vault read again (gone from it: deleted); an
        // editor gone meanwhile has its end told where the member is, and
        // the vault's lists read again.
        const change::Settled end =
            co_await change::settle(change, fate, fate == change::Fate::Unknown ? r.message : refusal, std::nullopt,
                                    [keyPwd, session = change.session()] { return deletionHeld(keyPwd, session); });
        if (!self) {
            if (change::mayBeDone(end.fate))
                PwdVaultChanges::instance().mayHaveChanged(keyPwd);
            co_return;
        }
        if (end.fate == change::Fate::Done) {
            m_done = true;
            displaySuccessMessage(pwdEditT(QStringLiteral("deleted")));
            closeWith(true);
            co_return;
        }
        stop(end.fate == change::Fate::Ended ? QString()
                                             : (fate == change::Fate::Unknown ? r.message : refusal));
    } catch (const std::exception &e) {
        qWarning("PwdEdit2Page: deleting failed: %s", e.what());
        stop(pwdEditT(QStringLiteral("delete_error")));
    }
}

QString PwdEdit2Page::entryName() const
{
    PwdValues shown;
    for (const PwdField &field : std::as_const(m_fields))
        if (!field.hidden)
            shown.insert(field.key, valueOf(field));
    const QString title = pwdTitles(m_type, shown).first;
    if (!title.isEmpty())
        return title;
    return m_type ? pwdTr(m_type->name) : QString();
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
    m_edits.set(key.toUtf8().constData());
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
    m_edits.set(key.toUtf8().constData());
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
    m_edits.set(key.toUtf8().constData());
    m_errors.remove(key);
    refreshRow(key);
}
