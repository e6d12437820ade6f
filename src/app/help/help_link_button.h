#pragma once

#include "app/admin/admin_help.h"
#include "guest/guest_ui/guest_controls.h"

// The small "Need help?" link of a page's header: opens the help on its
// topic as a page of its own.
class HelpLinkButton : public GuestLinkButton {
    Q_OBJECT
public:
    explicit HelpLinkButton(HelpTopic topic, QWidget *parent = nullptr);
    HelpTopic topic() const { return m_topic; }
    // "Need help?" in `language` ("fr", "es"; English otherwise).
    static QString text(const QString &language);

private:
    HelpTopic m_topic;
};
