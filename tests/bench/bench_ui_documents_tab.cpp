// The documents tab over a generated vault of 10,000 documents (40 people,
// categories and places, a tenth of the documents favourites), with the demo
// family signed in on the stand-in:
// - one keystroke's filter and sort (the query engine alone), target under
//   16 ms;
// - one keystroke as the member sees it: the search text changes, the tab
//   is rebuilt, laid out and drawn, then scrolled down one page and drawn
//   again, target under 100 ms;
// printed beside the bare cost of copying the document list once.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/doc_card.h"
#include "app/dashboard/documents_tab_view.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/doc_query.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "standin_sign_in.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

namespace {
constexpr int kDocs = 10000;

// Counts the calling thread alone: work done on other threads, such as a server's, does not show
// in the figures.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Stats {
    double median, mean, p95;
};

// Works on a sorted copy and needs at least one value, since it indexes and divides by the size.
// The percentile index is rounded down: 108 samples give v[54] and v[102], while 18 samples give
// v[9] and v[17], which is simply the slowest one.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return {v[v.size() / 2], sum / double(v.size()), v[v.size() * 95 / 100]};
}

// A vault of `kDocs` documents with realistic texts and list keys.
QList<DocModel> generate(const QString &me, const QString &keyFamily)
{
    std::mt19937 rng(1234);
    // Gives 0 to n - 1, so n must be at least 1 and pick(10) == 0 is true about one time in ten.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const QStringList types{"invoice", "receipt", "contract", "Facture", "école", "medical", "payslip", "tax",
                            "insurance", "warranty", "unknown", "", "Bank statement", "identity"};
    const QStringList words{"electricity", "Lyon", "payment", "échéance", "rent", "school", "dentist", "Ana",
                            "Martin", "amount", "EUR", "period", "renewal", "contract", "société", "garage"};
    // The keys run from 0 to 39 for each of the three types. The documents below draw theirs with
    // pick(40), so each key they carry has an item with a name; change both numbers together.
    QList<FilterItemModel> items;
    for (const char *type : {"persons", "categories", "locations"})
        for (int i = 0; i < 40; ++i)
            items.append(FilterItemModel{QStringLiteral("%1-%2").arg(QString::fromLatin1(type)).arg(i), keyFamily,
                                         QString::fromLatin1(type), QStringLiteral("%1 name %2").arg(QString::fromLatin1(type)).arg(i)});
    // Besides returning the documents, this function replaces the filter items and the favourites
    // of the shared store. The documents themselves are left for the caller to set.
    MemoryDataProvider::instance().setFilterItems(items);
    const auto sentence = [&](int n) {
        QStringList s;
        for (int i = 0; i < n; ++i)
            s.append(words[pick(int(words.size()))]);
        return s.join(QLatin1Char(' '));
    };
    QList<DocModel> docs;
    QList<DocUserFavoriteModel> favorites;
    for (int i = 0; i < kDocs; ++i) {
        DocModel d = newDocModel();
        d.keyDoc = QStringLiteral("gen-%1").arg(i);
        d.keyDocAI = d.keyDoc + QStringLiteral("-ai");
        d.keyFamily = keyFamily;
        d.keyAuthor = pick(3) == 0 ? me : QStringLiteral("someone");
        d.isPrivate = pick(10) == 0;
        d.description = pick(2) ? sentence(12) : QString();
        d.grokTypeDocument = types[pick(int(types.size()))];
        d.grokLocation = sentence(3);
        d.grokPeople = sentence(2);
        d.grokSummary = sentence(10);
        // Microseconds: the base is September 2020 and the draw adds up to 100,000,000 seconds, a
        // little over three years. The cast comes before the multiplication because the product,
        // up to about 10^14, does not fit an int.
        d.publishedDate = DateTime::fromMicrosSinceEpochUtc(1'600'000'000'000'000LL + qint64(pick(100'000'000)) * 1'000'000);
        // n is drawn once, when the loop starts, giving one or two people; the same person may be
        // drawn twice.
        for (int k = 0, n = 1 + pick(2); k < n; ++k)
            d.personsKey.append(QStringLiteral("persons-%1").arg(pick(40)));
        d.categoriesKey.append(QStringLiteral("categories-%1").arg(pick(40)));
        if (pick(3) == 0)
            d.locationsKey.append(QStringLiteral("locations-%1").arg(pick(40)));
        docs.append(d);
        if (i % 10 == 0) {
            DocUserFavoriteModel f = newDocUserFavoriteModel();
            f.keyDoc = d.keyDoc;
            f.isFavorite = true;
            favorites.append(f);
        }
    }
    MemoryDataProvider::instance().setFavorites(favorites);
    return docs;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The test mode and the in-memory secure store are set before the sign-in, so that it does not
    // work on the user's own paths and secrets.
    QStandardPaths::setTestModeEnabled(true);
    Motion::setInstantForTests(true);
    Delay::setManualForTests(true);
    SecureStore::setShared(std::make_shared<MemorySecureStore>());
    standin::Backend backend;
    if (!benchsetup::signInDemoAdmin(backend))
        return 1;
    MemoryDataProvider &store = MemoryDataProvider::instance();
    // The user and family keys come from the signed-in store, so this must follow the sign-in. The
    // same list later serves the bare queries directly and the tab through the store.
    const QList<DocModel> docs = generate(store.currentUser().keyUser, store.currentFamily().keyFamily);
    store.setDocs(docs);
    // Nothing may reload the generated favourites away.
    backend.server().setBehaviour("/api/app/getDocFavoriteByUser/",
                                  standin::Behaviour::hold(standin::Reply::json(Json::array())));

    // The bare copy of the list.
    std::vector<double> copyMs;
    // Assigning a QList only shares its data; detach() makes the real copy of the elements.
    // Without it the loop would time little more than a reference count. The copy is freed after
    // the second reading, so its release is not measured.
    for (int i = 0; i < 30; ++i) {
        const double c0 = threadCpuMs();
        QList<DocModel> copy = docs;
        copy.detach();
        const double c1 = threadCpuMs();
        copyMs.push_back(c1 - c0);
    }

    // One keystroke's filter and sort, through the queries a member types.
    const QStringList queries{"e", "el", "ele", "elec", "electricity", "lyon", "name 1", "xyz", ""};
    const DocSort sorts[] = {DocSort::newest, DocSort::favorites, DocSort::oldest, DocSort::type};
    std::vector<double> filterMs;
    std::vector<double> typeSortMs;
    // 3 rounds of 9 queries in 4 orders make 108 samples.
    for (int round = 0; round < 3; ++round) {
        for (const QString &q : queries) {
            for (DocSort sort : sorts) {
                const double c0 = threadCpuMs();
                const QList<DocModel> result = applyDocFilter(docs, DocFilter(), q, sort);
                const double c1 = threadCpuMs();
                filterMs.push_back(c1 - c0);
                // Kept apart as well as in the full set: type order with no search text, one
                // sample a round and so three in all.
                if (sort == DocSort::type && q.isEmpty())
                    typeSortMs.push_back(c1 - c0);
                Q_UNUSED(result);
            }
        }
    }

    // The tab as the member sees it.
    Navigator nav;
    Dashboard2Page *page = benchsetup::openHome(nav);
    if (!page)
        return 1;
    QCoreApplication::processEvents();
    // Found by object name; the loop below uses it without a check, so the page must keep a scroll
    // area of this name.
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("homeScroll"));
    std::vector<double> tabMs;
    int built = 0;
    for (int round = 0; round < 2; ++round) {
        for (const QString &q : queries) {
            // Back to the top before the clock starts, so that undoing the last pass's scroll is
            // not charged to this keystroke.
            scroll->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            const double c0 = threadCpuMs();
            // QLineEdit signals a change only when the text differs. A round ends with the empty
            // text and the next begins with "e", so repeating the queries still changes the text
            // at each step.
            page->documentSearchEdit()->setText(q);
            // Lets the posted events run before the drawing; grab() then renders the window into a
            // pixmap at once, without waiting for the screen.
            QCoreApplication::processEvents();
            (void)nav.grab();
            // The scroll bar limits the value to its own maximum, so a short result scrolls less
            // than a page or not at all.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + scroll->viewport()->height());
            // Looked up again on each pass, since the rebuild may have replaced the widget; a
            // pointer kept from before could dangle.
            if (auto *tab = page->findChild<DocumentsTabView *>(QStringLiteral("documentsTab")); tab && tab->grid()) {
                tab->grid()->updateVisible();
                // Overwritten on each pass, so the number printed belongs to the last query that
                // had a grid, not to a total.
                built = int(tab->grid()->builtItems().size());
            }
            QCoreApplication::processEvents();
            (void)nav.grab();
            const double c1 = threadCpuMs();
            tabMs.push_back(c1 - c0);
        }
    }

    const Stats c = stats(copyMs), f = stats(filterMs), ty = stats(typeSortMs), tab = stats(tabMs);
    std::printf("documents tab, %d documents:\n", kDocs);
    std::printf("  copying the list once: median %.2f ms\n", c.median);
    // The verdict here rests on the 95th percentile, while the one for the tab below rests on the
    // median.
    std::printf("  one keystroke's filter and sort (4 orders, %lld queries): median %.2f ms, mean %.2f ms, p95 %.2f ms "
                "(type order alone: median %.2f ms); target < 16 ms: %s\n",
                (long long)queries.size(), f.median, f.mean, f.p95, ty.median, f.p95 < 16.0 ? "within target" : "OVER TARGET");
    std::printf("  showing the tab plus one scroll page at 1280x800: median %.2f ms, mean %.2f ms, p95 %.2f ms "
                "(%d cards built); target < 100 ms: %s\n",
                tab.median, tab.mean, tab.p95, built, tab.median < 100.0 ? "within target" : "OVER TARGET");
    std::printf("  (processor time of the interface thread)\n");
    // Released only after the last measurement: the held reply is an empty list, which could
    // otherwise take the place of the generated favourites.
    backend.server().release("/api/app/getDocFavoriteByUser/");
    setConnectivity(nullptr);
    SecureStore::setShared(nullptr);
    return 0;
}
