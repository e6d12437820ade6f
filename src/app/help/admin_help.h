#pragma once

#include "ui_base/navigation.h"

#include <optional>

// The help topics, in their order.
enum class HelpTopic { importData, personalKey, inheritance };

// The in-application help: every topic (none) or one topic; `standalone`
// when it is a page of its own with a back button.
class AdminHelp : public Page {
    Q_OBJECT
public:
    explicit AdminHelp(std::optional<HelpTopic> topic, bool standalone, QWidget *parent = nullptr);
    std::optional<HelpTopic> topic() const { return m_topic; }
    bool isStandalone() const { return m_standalone; }

private:
    std::optional<HelpTopic> m_topic;
    bool m_standalone;
};
