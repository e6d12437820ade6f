#pragma once

#include "models/contact_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

struct LabelModel;
class GuestAmbientAnimation;
class GuestField;
class GuestPrimaryButton;
class GuestShell;
class QVBoxLayout;

// The contact form's labels in English, French and Spanish: the same keys in
// the same order.
const QList<LabelModel> &contactLabelsEN();
const QList<LabelModel> &contactLabelsFR();
const QList<LabelModel> &contactLabelsES();

// The contact form for guests: a name, an e-mail address and a message sent
// to the support team without an account. Opened above the current screen
// by the contact button of the guest screens' top controls.
class ContactUs2Page : public Page {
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

    bool isBusy() const { return m_busy; }
    bool isSent() const { return m_sent; }
    const ContactUsModel &record() const { return m_record; }
    GuestShell *shell() const;
    GuestField *nameField() const;
    GuestField *emailField() const;
    GuestField *messageField() const;
    QWidget *viewWidget() const { return m_viewWidget; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    struct Field {
        QString text;
        std::optional<QString> error;
    };
    void rebuild();
    void buildView(bool animate);
    QWidget *buildFormView();
    QWidget *buildSentView();
    QWidget *buildHero(const QSize &size);
    QWidget *buildCompactHero();
    void close();
    QCoro::Task<void> runSubmit();

    ContactUsModel m_record;
    Field m_name;
    Field m_email;
    Field m_message;
    bool m_busy = false;
    bool m_sent = false;
    bool m_compactLarge = true;
    GuestAmbientAnimation *m_ambient = nullptr;
    QPointer<GuestShell> m_shell;
    QPointer<QVBoxLayout> m_formLayout;
    QPointer<QWidget> m_viewWidget;
    QPointer<GuestField> m_nameField;
    QPointer<GuestField> m_emailField;
    QPointer<GuestField> m_messageField;
    QPointer<GuestPrimaryButton> m_submit;
};
