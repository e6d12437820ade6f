#pragma once

#include "services/link_launcher.h"

#include <QList>

namespace hbtest {
// Records the links it is asked to open; says yes or no as told.
class FakeLinkLauncher : public LinkLauncher {
public:
    bool canLaunch(const QUrl &url) override
    {
        asked.append(url);
        return answer;
    }
    bool launch(const QUrl &url) override
    {
        launched.append(url);
        return opens;
    }

    bool answer = true;
    bool opens = true;
    QList<QUrl> asked;
    QList<QUrl> launched;
};
} // namespace hbtest
