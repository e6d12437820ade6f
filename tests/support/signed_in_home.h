#pragma once

// Where the home screen's widget tests start: the stand-in with the demo
// family, the application pointed at it, and a member signed in with what
// sign-in leaves in the store.

#include <QTest>

#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/standin_settings.h"
#include "support/await_task.h"

namespace hbtest {
// Starts `backend` with the demo family, its jobs done at their first read,
// and points the settings (API, web site, connectivity host) and the
// connectivity at it. False when the server cannot start.
inline bool startDemoStandin(standin::Backend &backend)
{
    if (!backend.start())
        return false;
    backend.seedDemo();
    backend.setJobStepMs(0);
    pointSettingsAt(backend);
    setConnectivity(std::make_shared<FixedConnectivity>(true));
    return true;
}

// What the store gets beyond the credentials, the family, the member, the
// members, the lists and the documents.
enum HomeLoad { stamp = 1, tasks = 2, favorites = 4 };

// Signs `email` in: the session from the stand-in, then what sign-in loads,
// read through the service. The member and the documents must be there; the
// requests made on the way are forgotten.
inline void signInHome(standin::Backend &backend, int loads, const char *email = standin::Backend::demoAdminEmail)
{
    const auto session = backend.openSessionFor(QString::fromLatin1(email));
    QVERIFY(session);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    store.setToken(QString::fromLatin1(session->token));
    store.setSessionSecret(QString::fromLatin1(session->sessionSecret));
    AppService app;
    store.setCurrentFamily(awaitTask(app.getFamily()));
    store.setCurrentUser(awaitTask(app.getUser()));
    store.setUsers(awaitTask(app.getUsers()));
    store.setFilterItems(awaitTask(app.getFilterItems()));
    store.setDocs(awaitTask(app.getDocs()));
    if (loads & stamp)
        store.takeDocStamp(awaitTask(app.getLastDocUpdated()));
    if (loads & tasks)
        store.setTaks(awaitTask(app.getTasks()));
    if (loads & favorites)
        store.setFavorites(awaitTask(app.getDocFavoriteByUser()));
    QVERIFY(!store.currentUser().keyUser.isEmpty());
    QVERIFY(!store.docs().isEmpty());
    backend.server().clearRequests();
}

// The rows of the screenshot tests: "design width" for each design (the
// first three in English, French and Spanish, the others in English) at each
// of `sizes`, in the columns design, language and size.
inline void addDesignRows(const QList<QSize> &sizes)
{
    QTest::addColumn<int>("design");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    const QStringList languages{"en", "fr", "es", "en"};
    for (int design = 0; design < designs().size(); ++design) {
        for (const QSize size : sizes) {
            const QString name = designs()[design].name.toLower();
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name).arg(size.width())))
                << design << languages.value(design, "en") << size;
        }
    }
}
} // namespace hbtest
