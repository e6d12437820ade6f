#pragma once

// The screen shown when start-up finds no network: the design's logo, a
// Wi-Fi-off picture, a title, a hint and one button that runs the whole
// start-up road again.

#include "models/label_model.h"
#include "ui_base/navigation.h"

class GuestPrimaryButton;

class NoConnectionPage : public Page {
    Q_OBJECT
public:
    explicit NoConnectionPage(QWidget *parent = nullptr);

    // "Try Again": restarts the start-up road that shows this page.
    void tryAgain();

    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The text of `key` in the session's language ("en", "fr" or "es"); any
    // other language, or a key without a row, gives "Error: " + key.
    static QString translate(const QString &key);

protected:
    void paintEvent(QPaintEvent *) override;
};
