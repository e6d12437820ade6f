// A document's save in a family of 10,000 documents: the demo family on the
// stand-in with 10,000 documents more, the documents read as home reads
// them, then the picture order of one document saved from its page several
// times, as the member does it. Printed per save: the requests the client
// sent (the documents read and the update stamp read counted apart) and the
// bytes of their replies, from the press until the stand-in is quiet, and
// the time (the documents read again behind the save included). Nothing is
// asserted.
#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

#include "app/doc/doc_detail2_page.h"
#include "app/doc/image_reorder_page.h"
#include "providers/memory_data_provider.h"
#include "services/api_request.h"
#include "services/app_service.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "standin/standin_json.h"
#include "standin_sign_in.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace {
constexpr int kDocs = 10000;
constexpr int kSaves = 5;

struct Counts {
    int requests = 0;
    int docsReads = 0;
    int stampReads = 0;
    qint64 bytes = 0;
};

// The demo family's documents copied until it holds `kDocs` more; the key of
// a document with two pictures or more, whose order is saved.
QString grow(standin::Backend &backend)
{
    QString target;
    backend.withData([&](standin::FamilyData &d) {
        const QList<Json> seed = d.docs;
        for (const Json &doc : seed)
            if (target.isEmpty() && doc.contains("pictures") && doc["pictures"].size() >= 2
                && doc.value("archive", std::string()) != "Y")
                target = QString::fromStdString(doc["keyDoc"].get<std::string>());
        for (int i = 0; i < kDocs; ++i) {
            Json copy = seed[i % seed.size()];
            copy["keyDoc"] = "doc-gen-" + std::to_string(i);
            copy["archive"] = "";
            copy["fulltext"] = std::string(2000, 'x') + std::to_string(i);
            d.docs.append(copy);
        }
    });
    return target;
}

// Until the client has no request of the service under way (their replies
// read and kept) and the stand-in has had none for a while.
void settle(standin::Backend &backend)
{
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer wait;
        wait.start();
        while (hbtest::requestsUnderWay("/api/") > 0 && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        backend.server().waitUntilQuiet(300, 5000);
        QCoreApplication::processEvents();
    }
}

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer wait;
    wait.start();
    while (!done() && wait.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Motion::setInstantForTests(true);
    SecureStore::setShared(std::make_shared<MemorySecureStore>());
    standin::Backend backend;
    if (!benchsetup::signInDemoAdmin(backend))
        return 1;
    // The stand-in's analysis of a saved document ends with its post, so
    // that nothing changes on the service between one save and the next.
    backend.setJobStepMs(0);
    const QString target = grow(backend);
    if (target.isEmpty()) {
        std::fprintf(stderr, "no document with two pictures\n");
        return 1;
    }
    MemoryDataProvider &store = MemoryDataProvider::instance();
    store.setFilterItems(hbtest::awaitTask(AppService().getFilterItems()));

    Counts counts;
    QObject::connect(&api::network(), &QNetworkAccessManager::finished, [&counts](QNetworkReply *reply) {
        counts.bytes += reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    });

    // The documents as home reads them.
    const api::ListResult<DocModel> home = hbtest::awaitTask(AppService().refreshDocs());
    if (!home.ok || home.items.size() < kDocs) {
        std::fprintf(stderr, "the documents were not read\n");
        return 1;
    }
    settle(backend);
    std::printf("doc save in a family of %lld documents (%d saves, picture order from the document's page)\n",
                static_cast<long long>(home.items.size()), kSaves);
    std::printf("%6s %9s %10s %11s %12s %9s\n", "save", "requests", "docs reads", "stamp reads", "bytes read",
                "ms");

    Navigator nav;
    nav.resize(1280, 800);
    nav.replaceAll(new Page, Transition::none());
    nav.show();
    Counts total;
    for (int i = 0; i < kSaves; ++i) {
        auto *page = new DocDetail2Page(target, false, std::nullopt);
        nav.push(page, Transition::none());
        settle(backend);
        backend.server().clearRequests();
        counts = Counts{};
        QElapsedTimer time;
        time.start();
        QPointer<DocDetail2Page> guard(page);
        QCoro::Task<void> order = page->reorder();
        if (!waitFor([&] { return qobject_cast<ImageReorderPage *>(nav.top()) != nullptr; })) {
            std::fprintf(stderr, "the reorder screen did not open\n");
            return 1;
        }
        auto *reorder = qobject_cast<ImageReorderPage *>(nav.top());
        DocModel result = reorder->doc().deepCopy();
        std::reverse(result.pictures.begin(), result.pictures.end());
        store.setInProgress(MemoryDataProvider::kInProgress);
        nav.pop(result);
        if (!waitFor([&] { return !guard || nav.top() != page; })) {
            std::fprintf(stderr, "the save did not end\n");
            return 1;
        }
        settle(backend);
        const double ms = double(time.nsecsElapsed()) / 1e6;
        for (const standin::RecordedRequest &r : backend.server().requests()) {
            if (r.path().startsWith("/media/"))
                continue;
            ++counts.requests;
            counts.docsReads += r.path() == "/api/app/getDocs/";
            counts.stampReads += r.path() == "/api/app/getLastDocUpdated";
        }
        std::printf("%6d %9d %10d %11d %12lld %9.0f\n", i + 1, counts.requests, counts.docsReads, counts.stampReads,
                    static_cast<long long>(counts.bytes), ms);
        total.requests += counts.requests;
        total.docsReads += counts.docsReads;
        total.stampReads += counts.stampReads;
        total.bytes += counts.bytes;
        if (guard)
            nav.pop();
        QCoreApplication::processEvents();
    }
    std::printf("%6s %9.1f %10.1f %11.1f %12.0f\n", "mean", double(total.requests) / kSaves,
                double(total.docsReads) / kSaves, double(total.stampReads) / kSaves, double(total.bytes) / kSaves);
    SecureStore::setShared(nullptr);
    return 0;
}
