#pragma once

// One vault entry decrypted on this device: its fields, hidden ones masked
// until shown, copy (a hidden value leaves the clipboard again after 30 s),
// links, calls and e-mails, the Wi-Fi QR code, and for its author the
// favourite and the editor. Closes with true when the entry changed here or
// in the editor opened from here; without a result otherwise.

#include <QCoroTask>
#include <QSet>

#include "helpers/pwd_helpers.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

class GuestIconButton;
class QVBoxLayout;

const QList<LabelModel> &pwdViewLabelsEN();
const QList<LabelModel> &pwdViewLabelsFR();
const QList<LabelModel> &pwdViewLabelsES();
// The viewer's label in the session's language, else the design kit's common
// label ("Error: " followed by the key when it has none either).
QString pwdViewT(const QString &key);

// The side of the Wi-Fi QR code for a window whose shorter side is `shortSide`
// logical pixels: that side less 120, held between 180 and 320.
int pwdWifiQrSide(int shortSide);

// The link that a field's action opens, or an invalid one: a "url" value
// without "://" gets "https://" in front and only http and https links
// open; a "phone" value keeps its digits and "+" as a "tel" link; an
// "email" value becomes a "mailto" link.
QUrl pwdFieldLink(const QString &kind, const QString &value);

class PwdView2Page : public Page {
    Q_OBJECT
public:
    enum class Lock { checking, noKey, wrongKey, none };

    // The page keeps its own copy of the entry; entry() gives it back with
    // the changes made here (the favourite flag).
    explicit PwdView2Page(PwdModel entry, QWidget *parent = nullptr);
    ~PwdView2Page() override;

    Lock lock() const { return m_lock; }
    const PwdModel &entry() const { return m_entry; }
    bool isAuthor() const;
    bool isChanged() const { return m_changed; }
    // A change of the entry's favourite flag is under way (asked for here or
    // on the list under this page).
    bool isBusy() const;
    QString title() const;
    // The value a row shows ("" for a field without a row).
    QString shownValue(const QString &key) const;
    bool hasRow(const QString &key) const;
    GuestIconButton *rowButton(const QString &key, const QString &action) const;

    void toggleReveal(const QString &key);
    void copyField(const QString &key);
    void launch(const QString &key);
    QCoro::Task<void> toggleFavorite();
    QCoro::Task<void> edit();
    void showWifiQr();
    // The back button: closes with true once something changed here.
    void requestBack();

    bool canPop() const override { return !m_changed; }
    void backRefused() override { requestBack(); }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> openKeySetup();
    void rebuild();
    QWidget *buildTopBar();
    QWidget *buildBody();
    QWidget *buildLockedCard(bool noKey);
    QWidget *buildEntry();
    QWidget *buildRow(const PwdField &field);
    void closeWith(std::optional<bool> result);

    PwdModel m_entry;
    Lock m_lock = Lock::checking;
    const PwdType *m_type = nullptr;
    PwdValues m_values;
    QSet<QString> m_revealed;
    bool m_changed = false;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_body = nullptr;
};
