#pragma once

#include "guest/guest_ui/guest_form_page.h"
#include "models/contact_model.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

struct LabelModel;
class GuestField;

// The contact form's labels in English, French and Spanish: the same keys in
// the same order.
const QList<LabelModel> &contactLabelsEN();
const QList<LabelModel> &contactLabelsFR();
const QList<LabelModel> &contactLabelsES();

// The contact form for guests: a name, an e-mail address and a message sent
// to the support team without an account. Opened above the current screen
// by the contact button of the guest screens' top controls.
class ContactUs2Page : public GuestFormPage {
    Q_OBJECT
public:
    explicit ContactUs2Page(QWidget *parent = nullptr);
    ~ContactUs2Page() override;

    static QString t(const QString &key);
    static std::optional<QString> validateRequired(const QString &text);
    static std::optional<QString> validateEmail(const QString &text);

    // Validates and sends.
    void submit();
    // Back to an empty form from the sent view.
    void sendAnother();

    bool isSent() const { return m_sent; }
    const ContactUsModel &record() const { return m_record; }
    GuestField *nameField() const;
    GuestField *emailField() const;
    GuestField *messageField() const;

protected:
    QWidget *buildHero(const QSize &size) override;
    QWidget *buildCompactHero() override;
    void shellOptions(GuestShellOptions &options) override;
    QWidget *buildView() override;

private:
    struct Field {
        QString text;
        std::optional<QString> error;
    };
    QWidget *buildFormView();
    QWidget *buildSentView();
    void close();
    QCoro::Task<void> runSubmit();

    ContactUsModel m_record;
    Field m_name;
    Field m_email;
    Field m_message;
    bool m_sent = false;
    QPointer<GuestField> m_nameField;
    QPointer<GuestField> m_emailField;
    QPointer<GuestField> m_messageField;
};
