#pragma once

#include "widgets/navigation.h"

// The sign-in screen: opened on its sign-in view (signIn true) or on its
// registration view (false).
class Login2Page : public Page {
    Q_OBJECT
public:
    explicit Login2Page(bool signIn, QWidget *parent = nullptr);
    bool signIn() const { return m_signIn; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_signIn;
};
