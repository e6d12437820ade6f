#pragma once

// Changes the signed-in member's own password: the old and the new one are
// sent with the session secret of the current sign-in. The member stays
// signed in; after a change the page stays open with empty fields.

#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>

#include <optional>

class GuestPasswordField;
class GuestPrimaryButton;
class QVBoxLayout;

class ChangePwdPage : public Page {
    Q_OBJECT
public:
    static constexpr int columnMaxWidth = 520;
    static constexpr int minimumLength = 8;
    // The new password travels as a segment of the request's path (with the
    // old one and the session secret): 128 characters, at most 1,152 once
    // percent-encoded, keep the whole address far below the 8 KiB that
    // servers take for a request line.
    static constexpr int maximumLength = 128;

    explicit ChangePwdPage(QWidget *parent = nullptr);
    ~ChangePwdPage() override;

    bool isBusy() const { return m_busy; }
    const std::optional<QString> &oldPasswordError() const { return m_oldError; }
    const std::optional<QString> &newPasswordError() const { return m_newError; }
    GuestPasswordField *oldPasswordField() const { return m_oldField; }
    GuestPasswordField *newPasswordField() const { return m_newField; }

    // The submit action, as the button and Enter in the new password run it.
    void submit();

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language; a miss or another language gives
    // "Error: " followed by the key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);

signals:
    // A change request ended, whatever its outcome.
    void requestFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> runChange(QString oldPassword, QString newPassword, QString sessionSecret);
    void showErrors();

    bool m_busy = false;
    QString m_oldText;
    QString m_newText;
    std::optional<QString> m_oldError;
    std::optional<QString> m_newError;
    GuestPasswordField *m_oldField = nullptr;
    GuestPasswordField *m_newField = nullptr;
    GuestPrimaryButton *m_submit = nullptr;
    QWidget *m_column = nullptr;
};
