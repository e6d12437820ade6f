#pragma once

// Ends what closed screens still awaited, so that a test leaves no coroutine
// suspended when it ends: the leak-checking sanitizer reports the frame of
// one (and all it holds) as a leak at exit, and a delay dropped by the next
// test's Delay::setManualForTests would strand its frame for good.
//
// Call it once the screens are destroyed (the navigator reset) and before
// the manual delay clock is switched or the stand-in stops. It
// - lets the queued resumptions run: a route the navigator closed, a read
//   dropped with its screen (aborted by a posted event), deferred deletions;
// - moves the manual delay clock on, so that a one-off wait held by the
//   application rather than by a screen (a job screen's first poll) falls
//   due; the screen being gone, the coroutine ends there;
// - aborts what the backend has not answered yet (a held or dripping reply,
//   a change that is never abandoned with its screen): its coroutine hears a
//   failure and ends.
// Header only: Delay lives in the widget library, which the support library
// does not link.

#include "services/api_request.h"
#include "ui_base/delay.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace hbtest {

inline void endPendingWork()
{
    // Each round may start the next step of a coroutine (a read after a
    // wait, a connectivity check after a failure); a few rounds end them.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (Delay::isManualForTests())
            Delay::advanceForTests(60 * 60 * 1000);
        // Requests still queued leave the queue unsent; handed ones abort.
        api::endAllRequests();
        // Pictures and stored files go through a network access of their own.
        QList<QPointer<QNetworkReply>> out;
        for (QNetworkAccessManager *manager : {&api::network(), &api::mediaNetwork()})
            for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
                if (reply->isRunning())
                    out.append(reply);
        for (const QPointer<QNetworkReply> &reply : std::as_const(out))
            api::abortUnderWay(reply);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace hbtest
