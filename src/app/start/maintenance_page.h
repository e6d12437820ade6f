#pragma once

// The update screen: a newer version of the application has been published.
// It shows the version, the release notes and where to get it, lets the
// member go on without it for this run when the update is optional, and can
// read the published version again.

#include "models/api_models.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QPointer>

class QVBoxLayout;

class MaintenancePage : public Page {
    Q_OBJECT
public:
    explicit MaintenancePage(ApiVersionModel config, QWidget *parent = nullptr);

    const ApiVersionModel &config() const { return m_config; }
    bool isChecking() const { return m_checking; }

    // The actions of the page's controls.
    void openStore();
    void continueWithoutUpgrade();
    void checkAgain();
    // The check under way given up and started afresh.
    void checkAfresh();

    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The text of `key` in the session's language, or "Error: " + key.
    static QString translate(const QString &key);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void build();
    QCoro::Task<void> runCheckAgain();

    ApiVersionModel m_config;
    bool m_checking = false;
    // The owner of the check's read: a check started afresh drops it.
    QPointer<QObject> m_check;
    QWidget *m_content = nullptr;
};
