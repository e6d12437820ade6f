#pragma once

#include "ui_base/navigation.h"

// The authenticator second-factor screen. `origin` is "login" (right after a
// sign-in, before the session is kept on this machine) or "admin_family"
// (set-up from the family administration).
class OtpCode2Page : public Page {
    Q_OBJECT
public:
    explicit OtpCode2Page(const QString &origin, QWidget *parent = nullptr);
    QString origin() const { return m_origin; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_origin;
};
