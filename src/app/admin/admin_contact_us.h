#pragma once

#include "models/contact_model.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class GuestField;
class GuestPrimaryButton;
class QVBoxLayout;

// The signed-in contact form of the administration menu: the member's name
// and e-mail address are taken from the account and locked; the member
// types the message, which goes out with the family's and the member's keys.
class AdminContactUs : public Page {
    Q_OBJECT
public:
    // Below this window width the section is compact.
    static constexpr int compactBelow = 600;
    static constexpr int columnMaxWidth = 640;

    explicit AdminContactUs(QWidget *parent = nullptr);

    // The label tables and the lookup: the table of the session's language;
    // a miss or another language gives "Error: " followed by the key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);
    static std::optional<QString> validateRequired(const QString &text);
    // "keyFamily: <family> \n keyUser: <user> \n Message: <text trimmed>".
    static QString composeMessage(const QString &keyFamily, const QString &keyUser, const QString &typed);

    // Validates and sends (the button, Ctrl+Enter or Cmd+Enter in the message).
    void submit();

    bool isSending() const { return m_sending; }
    bool isCompact() const { return m_compact; }
    const ContactUsModel &form() const { return m_form; }
    GuestField *messageField() const { return m_messageField; }
    GuestPrimaryButton *submitButton() const { return m_submit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Field {
        QString text;
        std::optional<QString> error;
    };
    QCoro::Task<void> runSubmit();
    void build();
    void arrange();
    QWidget *readOnlyRow(const QString &icon, const QString &label, const QString &value, const QString &name);

    bool m_sending = false;
    ContactUsModel m_form;
    Field m_message;
    bool m_compact = false;
    QVBoxLayout *m_column = nullptr;
    QPointer<GuestField> m_messageField;
    QPointer<GuestPrimaryButton> m_submit;
};
