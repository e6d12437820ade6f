#pragma once

#include "ui_base/navigation.h"

#include <QString>
#include <functional>

// The progress of one analysis job, polled until it is done or failed; full
// page with its own title bar, or embedded.
class JobDetailPage : public Page {
    Q_OBJECT
public:
    explicit JobDetailPage(QString keyJob, bool fullPage, QString doneLabel, std::function<void()> onDone, std::function<void()> onCancel, QWidget *parent = nullptr);

    const QString &keyJob() const { return m_keyJob; }
    bool fullPage() const { return m_fullPage; }
    const QString &doneLabel() const { return m_doneLabel; }
    const std::function<void()> &onDone() const { return m_onDone; }
    const std::function<void()> &onCancel() const { return m_onCancel; }

private:
    QString m_keyJob;
    bool m_fullPage;
    QString m_doneLabel;
    std::function<void()> m_onDone;
    std::function<void()> m_onCancel;
};
