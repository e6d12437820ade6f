#pragma once

#include "ui_base/navigation.h"

#include <optional>

// The topics of the in-application help.
enum class HelpTopic { importData, personalKey, inheritance };

// The help pages: every topic (no topic), or one topic; `standalone` gives
// the page its own title bar and back button.
class AdminHelp : public Page {
    Q_OBJECT
public:
    explicit AdminHelp(std::optional<HelpTopic> topic = std::nullopt, bool standalone = false,
                       QWidget *parent = nullptr);

    std::optional<HelpTopic> topic() const { return m_topic; }
    bool standalone() const { return m_standalone; }

private:
    std::optional<HelpTopic> m_topic;
    bool m_standalone;
};
