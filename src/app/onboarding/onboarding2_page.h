#pragma once

#include "widgets/navigation.h"

// The introduction slides shown before a first sign-in.
class Onboarding2Page : public Page {
    Q_OBJECT
public:
    explicit Onboarding2Page(QWidget *parent = nullptr);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *) override;
};
