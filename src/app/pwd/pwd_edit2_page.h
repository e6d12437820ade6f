#pragma once

// The vault entry editor: creates a new entry or edits an existing one. It
// reads the personal key on this machine, decrypts the entry's encrypted
// values into the form, checks every field, encrypts the fields that the type
// marks encrypted and sends the whole entry to the service: an edit applies
// the fields the member set onto the entry as the service holds it.
// Closes with true after a save or a delete; without a result when the member
// leaves, discards the changes, or the entry's type is unknown.

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QSet>

#include <optional>

#include "models/pwd_model.h"
#include "models/pwd_types.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"

class GuestField;
class GuestIconButton;
class GuestLinkButton;
class GuestOrbitLoader;
class GuestPrimaryButton;
class GuestText;
class PwdChoiceChip;
class QScrollArea;
class QVBoxLayout;

class PwdEdit2Page : public Page {
    Q_OBJECT
public:
    // checking: the key and the entry are being read; noKey: no personal key
    // on this machine; wrongKey: the entry cannot be read with the key here
    // (or the key cannot be read at all); none: the type picker or the form.
    enum class Lock { checking, noKey, wrongKey, none };

    // The 69 characters that generated passwords draw from.
    static const QString &passwordAlphabet();
    // A password of `length` characters, each drawn uniformly from the
    // alphabet by the secure random source.
    static QString generatePassword(int length);

    // An entry with a key is edited; without one (or none given) a new entry
    // is created and whatever `entry` holds is ignored.
    explicit PwdEdit2Page(std::optional<PwdModel> entry = std::nullopt, QWidget *parent = nullptr);
    ~PwdEdit2Page() override;

    Lock lock() const { return m_lock; }
    bool isEdit() const;
    const PwdType *type() const { return m_type; }
    bool isDirty() const;
    bool isSaving() const { return m_saving; }
    bool isDeleting() const { return m_deleting; }
    // The field's current text ("" for a field the form does not have).
    QString fieldText(const QString &key) const { return m_texts.value(key); }
    std::optional<QString> fieldError(const QString &key) const;
    bool isRevealed(const QString &key) const { return m_revealed.contains(key); }

    // The form's widgets, for the keyboard and for tests.
    GuestField *fieldWidget(const QString &key) const;
    QList<PwdChoiceChip *> chipsOf(const QString &key) const;
    GuestIconButton *actionButton(const QString &key, const QString &action) const;
    GuestPrimaryButton *saveButton() const { return m_saveButton; }

    // The actions of the screen's buttons.
    QCoro::Task<void> save();
    QCoro::Task<void> deleteEntry();
    void chooseType(const QString &code);
    void changeType();
    void generateFor(const QString &key);
    void copyField(const QString &key);
    void toggleReveal(const QString &key);
    // The back button: closes at once, or asks first when something changed
    // and no save of it is under way (a save left goes on without the screen).
    void requestBack();

    bool canPop() const override;
    void backRefused() override;

private:
    // The name of the entry for the member: its title, else its type.
    QString entryName() const;

    QCoro::Task<void> load();
    QCoro::Task<bool> confirm(QString cancelLabel, QString confirmLabel, QString text, QString title);
    QCoro::Task<void> confirmDiscard();
    QCoro::Task<void> openKeySetup();
    void setType(const PwdType *type, const QMap<QString, QString> &values);
    QString valueOf(const PwdField &field) const;
    std::optional<QString> validate(const PwdField &field) const;
    void closeWith(std::optional<bool> result);

    void rebuild();
    void rebuildTopBar();
    QWidget *buildBody();
    QWidget *buildLockedCard(bool noKey);
    QWidget *buildPicker();
    QWidget *buildForm();
    QWidget *buildRow(const PwdField &field);
    QWidget *buildTextRow(const PwdField &field);
    QWidget *buildSelectRow(const PwdField &field);
    QWidget *labelLine(const PwdField &field, QWidget *parent);
    void refreshRow(const QString &key);
    void refreshBusy();
    void textEdited(const QString &key, const QString &text);
    void setChoice(const QString &key, const QString &option);
    const PwdField *fieldOf(const QString &key) const;

    std::optional<PwdModel> m_entry;
    // A new entry sent whose result is not known, while the vault has not
    // been read to say whether it was made.
    std::optional<PwdModel> m_unsure;
    // The editor opened on no stored entry: the whole form is the member's.
    bool m_openedNew = true;
    // The record name of a new entry's changes (it has no key yet).
    QString m_newRecord;
    Lock m_lock = Lock::checking;
    const PwdType *m_type = nullptr;
    QList<PwdField> m_fields;
    QMap<QString, QString> m_texts;   // field key to current text
    QMap<QString, QString> m_initial; // field key to the text loaded
    // The fields the member has set since the editor opened: part of every
    // save from then on, whatever their value.
    change::Edits m_edits;
    QMap<QString, QString> m_errors;  // field key to the error shown
    QSet<QString> m_revealed;
    bool m_saving = false;
    bool m_deleting = false;
    bool m_done = false;
    bool m_asking = false; // the discard question is open

    QVBoxLayout *m_column = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QMap<QString, QWidget *> m_rows;
    GuestPrimaryButton *m_saveButton = nullptr;
    GuestLinkButton *m_changeTypeButton = nullptr;
    GuestIconButton *m_deleteButton = nullptr;
    GuestOrbitLoader *m_deleteSpinner = nullptr;
};
