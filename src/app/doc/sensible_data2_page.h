#pragma once

#include "models/doc_model.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <functional>

class EditorLeave;
class EditorSnack;
class EditorTopBar;
class GuestLinkButton;
class GuestOrbitLoader;
class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

// The sensitive-data screen of a document: works on its own copy and hands it
// to the save routine.
//
// The text lives in the document's description, encrypted on this machine
// with the member's personal key (AES-256-GCM, a fresh nonce at every save)
// when the document's isDescriptionEncrypted is on. An encrypted text that
// cannot be read here (another member's, no key, another key) is shown as a
// locked card and nothing can be changed or saved.
class SensibleData2Page : public Page {
    Q_OBJECT
public:
    // Why the text cannot be edited, if it cannot.
    enum class Lock { None, OtherUser, NoKey, WrongKey };
    Q_ENUM(Lock)

    // Below this width the screen is compact: no undo and redo, and a Done
    // button without its label.
    static constexpr int compactBelow = 600;

    explicit SensibleData2Page(DocModel doc, std::function<void(const DocModel &)> save, QWidget *parent = nullptr);
    ~SensibleData2Page() override;

    const DocModel &doc() const { return m_doc; }
    const std::function<void(const DocModel &)> &save() const { return m_save; }

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language, else the design kit's common labels.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool hasKey() const { return m_hasKey; }
    Lock lock() const { return m_lock; }
    bool isEditable() const { return !m_loading && m_lock == Lock::None; }
    bool isCompact() const { return m_compact; }
    // A new document, or one that the current member wrote.
    bool canToggle() const;
    bool hasChanges() const;
    // The working copy (its description and flag change; the rest never).
    const DocModel &currentDoc() const { return m_current; }
    QPlainTextEdit *editor() const { return m_editor; }
    EditorSnack *snack() const { return m_snack; }

    // The screen's actions, as its controls run them.
    void submit();
    void cancel();
    void paste();
    void clear();
    void setEncrypted(bool on);
    void openKeySetup();

    bool canPop() const override { return !hasChanges(); }
    void backRefused() override;

signals:
    // The member edited the text or switched its encryption (never for the
    // text loaded): a copy handed back without it is not the member's edit,
    // and its box may have rewritten the text (a CR LF shown as LF).
    void edited();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runSubmit();
    QCoro::Task<void> runKeySetup();
    void buildLockedCard();
    void updateChrome();

    DocModel m_doc;
    std::function<void(const DocModel &)> m_save;

    DocModel m_current;
    bool m_loading = true;
    bool m_saving = false;
    bool m_hasKey = false;
    Lock m_lock = Lock::None;
    QString m_loadedText;
    bool m_loadedEncrypted = false;
    bool m_compact = false;
    bool m_inKeySetup = false;

    EditorTopBar *m_bar = nullptr;
    EditorLeave *m_leave = nullptr;
    GuestOrbitLoader *m_loader = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_card = nullptr;
    QWidget *m_badge = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_explanation = nullptr;
    QAbstractButton *m_switch = nullptr;
    QAbstractButton *m_createKeys = nullptr;
    QWidget *m_warning = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QWidget *m_lockedHost = nullptr;
    QVBoxLayout *m_lockedLayout = nullptr;
    QWidget *m_lockedCard = nullptr;
    EditorSnack *m_snack = nullptr;
};
