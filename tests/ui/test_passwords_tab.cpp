// The passwords tab of the home screen against the stand-in with the demo
// family signed in as its administrator, whose demo personal key is stored:
// the listed entries and their order, an entry under another key, the
// search (translated type and option names, never a hidden value), the
// favourite, its rollback and the vault read again after a lost reply (and
// a sign-out while it is out), a
// failed count or load, the grid's columns, the road through the key set-up
// and the viewer.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <QTest>

#include "app/admin/key_setup2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/passwords_tab.h"
#include "app/pwd/pwd_edit2_page.h"
#include "app/pwd/pwd_view2_page.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/personal_key.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "app/pwd/pwd_star.h"
#include "services/pwd_vault.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/sign_out_driving.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "support/text_fit.h"
#include "support/unknown_change_replies.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

using hbtest::awaitTask;

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

const QByteArray kPwdsPath = "/api/app/getPwds/";
const QByteArray kPostPath = "/api/app/postPwd/";

// The demo administrator's entries, in the order the tab lists them: the
// favourite first, then by title.
const QStringList kDemoTitles{"https://energy.example.test", "Gate", "Instructions for my family", "Martin-Home"};
} // namespace

class TestPasswordsTab : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;
    QString dataKey; // Base64 of the demo personal key's data key
    QList<Json> demoPwds;

    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        AppService app;
        store().setCurrentFamily(awaitTask(app.getFamily()));
        store().setCurrentUser(awaitTask(app.getUser()));
        store().setUsers(awaitTask(app.getUsers()));
        store().setDocs(awaitTask(app.getDocs()));
        backend.server().clearRequests();
    }
    void storeKey()
    {
        const QString user = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + user,
                               QString::fromLatin1(standin::Backend::demoSecurityKey().toBase64()));
        secure->entries.insert(StorageService::phrasePrefix + user, standin::Backend::demoPhrase());
        secure->entries.insert(StorageService::dataKeyPrefix + user, dataKey);
    }
    // A new entry of the signed-in member, stored on the stand-in.
    void addEntry(const QString &type, const QList<std::pair<QString, QString>> &values)
    {
        PwdModel e = newPwdModel();
        e.keyUser = store().currentUser().keyUser;
        e.keyFamily = store().currentFamily().keyFamily;
        e.keyPwdType = type;
        for (const auto &[k, v] : values)
            e.lstValues.append(LabelModel{k, v});
        QVERIFY(!awaitTask(AppService().postPwd(e)).key.isEmpty());
        backend.server().clearRequests();
    }
    Dashboard2Page *open(int width = 1280, int height = 900)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        auto *page = new Dashboard2Page(QStringList());
        nav->replaceAll(page, Transition::none());
        nav->show();
        [&] { QTRY_VERIFY(page->isReady()); }();
        page->setTab(1);
        return page;
    }
    // Home on its documents tab, once its key check has counted the vault.
    Dashboard2Page *openCounted()
    {
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 900);
        auto *page = new Dashboard2Page(QStringList());
        nav->replaceAll(page, Transition::none());
        nav->show();
        [&] { QTRY_VERIFY(page->isReady() && page->vaultCount() == std::optional<int>(4)); }();
        return page;
    }
    template <typename T = QWidget>
    static T *shown(QWidget *root, const QString &name)
    {
        for (T *w : root->findChildren<T *>(name))
            if (w->isVisibleTo(root))
                return w;
        return nullptr;
    }
    static PasswordsTab *tab(Dashboard2Page *page)
    {
        for (PasswordsTab *t : page->findChildren<PasswordsTab *>())
            if (t->isVisibleTo(page))
                return t;
        return nullptr;
    }
    // The cards in the grid, in layout order.
    static QList<PwdItemCard *> cards(Dashboard2Page *page)
    {
        PasswordsTab *t = tab(page);
        QList<PwdItemCard *> out;
        if (t && t->grid())
            for (QWidget *w : t->grid()->cards())
                out.append(static_cast<PwdItemCard *>(w));
        return out;
    }
    static QStringList titles(Dashboard2Page *page)
    {
        QStringList out;
        for (PwdItemCard *c : cards(page))
            out.append(c->title());
        return out;
    }
    static PwdItemCard *cardTitled(Dashboard2Page *page, const QString &title)
    {
        for (PwdItemCard *c : cards(page))
            if (c->title() == title)
                return c;
        return nullptr;
    }
    // Until the tab lists `count` cards and the reads of opening (the key
    // checks' counts and the loads) are over.
    void waitForList(Dashboard2Page *page, int count)
    {
        QTRY_COMPARE(cards(page).size(), count);
        qsizetype seen = -1;
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(100);
            const qsizetype n = backend.server().requestsTo(kPwdsPath).size();
            if (n == seen && !page->isPwdLoading())
                break;
            seen = n;
        }
        QCOMPARE(cards(page).size(), count);
    }
    void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QCoreApplication::processEvents();
    }
    // A click where `w` shows, given to its window as the platform gives it
    // (a press on a control that takes none goes on to what is under it).
    void clickThroughWindow(QWidget *w)
    {
        QVERIFY(w && w->window()->windowHandle());
        const QPoint at = w->mapTo(w->window(), QPoint(w->width() / 2, w->height() / 2));
        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }
    // Signs the member out while the star's change is held on its route, at
    // once through the wait's "Sign out now", then lets its reply go (lost).
    // The sign-in screen says `told` (the changes cut short, by name) and
    // nothing more: the change's end is not told there, and neither the
    // vault nor the activity log is asked for it.
    void signOutAtOnce(const QString &told, const QString &keyPwd)
    {
        auto &server = backend.server();
        QTRY_COMPARE(server.requestsTo(kPostPath).size(), 1);
        const qsizetype reads = server.requestsTo(kPwdsPath).size();
        const qsizetype logs = server.requestsTo("/api/app/postFamilyLog/").size();
        hbtest::signOutAtOnce(nav.get());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(nav->noticeMessage(), told);
        QCOMPARE(server.release(kPostPath), 1);
        server.waitUntilQuiet(300, 3000);
        QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(keyPwd));
        QCoreApplication::processEvents();
        const QString shown = nav->isNoticeShown() ? nav->noticeMessage() : QString();
        QVERIFY2(shown.isEmpty() || shown == told, qPrintable(shown));
        QCOMPARE(server.requestsTo(kPwdsPath).size(), reads);
        QCOMPARE(server.requestsTo("/api/app/postFamilyLog/").size(), logs);
    }
    void shoot(const QString &screen)
    {
        QCoreApplication::processEvents();
        QVERIFY(nav->grab().save(
            hbtest::screenshotPath(screen, QStringLiteral("default"), store().language(), nav->width())));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(backend.start());
        backend.seedDemo();
        backend.withData([&](standin::FamilyData &d) { demoPwds = d.pwds; });
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        const KeyBytes key =
            personalkey::deriveDataKey(KeyBytes(standin::Backend::demoSecurityKey()), standin::Backend::demoPhrase());
        dataKey = QString::fromLatin1(key.view().toByteArray().toBase64());
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        backend.withData([&](standin::FamilyData &d) { d.pwds = demoPwds; });
        signIn();
    }
    void cleanup()
    {
        nav.reset();
        // A change left waiting by a failed test ends before the next one.
        auto &server = backend.server();
        server.clearBehaviours();
        QTRY_VERIFY((server.release(kPostPath), server.release(kPwdsPath),
                     !PwdFavoriteChanges::instance().isUnderWay(QStringLiteral("pwd-demo-2"))));
    }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    void listsTheDemoEntries()
    {
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QCOMPARE(titles(page), kDemoTitles);
        // Subtitles: the second visible value, decrypted where it is stored
        // encrypted ("Garden gate"); never a hidden one.
        QCOMPARE(cardTitled(page, "Gate")->subtitle(), QStringLiteral("Garden gate"));
        QCOMPARE(cardTitled(page, "Martin-Home")->subtitle(), QStringLiteral("WPA2"));
        for (PwdItemCard *c : cards(page)) {
            QVERIFY(c->isReadable());
            QVERIFY(c->star());
            QCOMPARE(c->accessibleName(), c->title());
        }
        QCOMPARE(cards(page)[0]->star()->toolTip(), QStringLiteral("Remove from favorites"));
        QCOMPARE(cards(page)[1]->star()->toolTip(), QStringLiteral("Add to favorites"));
        // Four types and a favourite: All 4, Favorites 1, then one chip per
        // type in the table's order.
        QVERIFY(shown(page, "pwdChipAll"));
        QCOMPARE(shown<DocSelectChip>(page, "pwdChipAll")->count().value_or(-1), 4);
        QCOMPARE(shown<DocSelectChip>(page, "pwdChipFavorites")->count().value_or(-1), 1);
        QVERIFY(shown(page, "pwdChip_wifi"));
        QVERIFY(!shown(page, "pwdChip_bank_card"));
        QVERIFY(shown(page, "pwdExport"));
        QVERIFY(shown(page, "passwordSearchField"));
        shoot("passwords_tab_list");

        // A type chip narrows the list; tapping it again lists all.
        click(shown(page, "pwdChip_wifi"));
        QTRY_COMPARE(titles(page), QStringList{"Martin-Home"});
        click(shown(page, "pwdChip_wifi"));
        QTRY_COMPARE(titles(page), kDemoTitles);
        click(shown(page, "pwdChipFavorites"));
        QTRY_COMPARE(titles(page), QStringList{"https://energy.example.test"});
    }

    // The type chips overflow a narrow window: every chip keeps its whole
    // label, and the row scrolls by the wheel and by dragging.
    void chipRowScrolls()
    {
        storeKey();
        Dashboard2Page *page = open(520, 900);
        waitForList(page, 4);
        auto *row = shown<QScrollArea>(page, "pwdChips");
        QVERIFY(row);
        QScrollBar *bar = row->horizontalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the chips fit: no overflow to test");
        for (const char *name : {"pwdChipAll", "pwdChipFavorites", "pwdChip_wifi", "pwdChip_secure_note"}) {
            auto *chip = shown<QWidget>(page, QLatin1String(name));
            QVERIFY2(chip, name);
            QCOMPARE(chip->width(), chip->sizeHint().width());
        }
        shoot("passwords_tab_chips");
        // An upright wheel turn over the overflowing row scrolls it sideways.
        const QPoint at(row->viewport()->width() / 2, row->viewport()->height() / 2);
        QWheelEvent wheel(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row->viewport(), &wheel);
        QVERIFY(bar->value() > 0);
        // A drag that starts on a chip scrolls back without tapping it.
        bar->setValue(bar->maximum());
        QWidget *wifi = shown<QWidget>(page, "pwdChip_wifi");
        const QPoint start(wifi->width() / 2, wifi->height() / 2);
        QTest::mousePress(wifi, Qt::LeftButton, {}, start);
        for (int dx = 10; dx <= 120; dx += 10) {
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), wifi->mapToGlobal(QPointF(start + QPoint(dx, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(wifi, &move);
        }
        QTest::mouseRelease(wifi, Qt::LeftButton, {}, start + QPoint(120, 0));
        QCoreApplication::processEvents();
        QVERIFY(bar->value() < bar->maximum());
        QCOMPARE(titles(page), kDemoTitles);
    }

    // A change of language retitles the entries whose title is a choice
    // value, without loading them again.
    void titlesFollowTheLanguage()
    {
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QVERIFY(cardTitled(page, "Gate"));
        const qsizetype reads = backend.server().requestsTo(kPwdsPath).size();
        store().setLanguage(QStringLiteral("fr"));
        QTRY_VERIFY(cardTitled(page, "Portail"));
        QVERIFY(!cardTitled(page, "Gate"));
        QCOMPARE(backend.server().requestsTo(kPwdsPath).size(), reads);
        // The search text follows too.
        page->passwordSearchEdit()->setText(QStringLiteral("portail"));
        QTRY_COMPARE(titles(page), QStringList{"Portail"});
    }

    void unreadableEntry()
    {
        storeKey();
        // A bank card whose holder, a visible field, was encrypted under
        // another member's key.
        const QString foreign = secretcrypto::encryptText(secretcrypto::randomBytes(32), QStringLiteral("Ana Martin"));
        addEntry(QStringLiteral("bank_card"), {{"BANK", "Other Bank"},
                                               {"HOLDER", QStringLiteral("enc1:") + foreign},
                                               {"LAST4", "1111"}});
        Dashboard2Page *page = open();
        waitForList(page, 5);
        // Listed last, titled by its type, no star.
        QCOMPARE(titles(page), kDemoTitles + QStringList{"Bank card"});
        PwdItemCard *card = cards(page).last();
        QVERIFY(!card->isReadable());
        QVERIFY(!card->star());
        QCOMPARE(card->subtitle(), QStringLiteral("Can't be read on this device"));
        shoot("passwords_tab_unreadable");
        // Its values are not searchable, its type name is.
        page->passwordSearchEdit()->setText(QStringLiteral("other bank"));
        QTRY_VERIFY(shown(page, "pwdNoResults"));
        page->passwordSearchEdit()->setText(QStringLiteral("bank card"));
        QTRY_COMPARE(titles(page), QStringList{"Bank card"});
        // It opens in the viewer, which says what is wrong.
        click(cards(page).first());
        QTRY_VERIFY(qobject_cast<PwdView2Page *>(nav->top()));
    }

    void search_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected"); // empty: the no-results view
        QTest::newRow("a value, any case") << "en" << "MARTIN" << QStringList{"Martin-Home"};
        QTest::newRow("trimmed") << "en" << "  electricity " << QStringList{"https://energy.example.test"};
        QTest::newRow("an encrypted visible value") << "en" << "garden" << QStringList{"Gate"};
        QTest::newRow("a hidden password") << "en" << "kettle" << QStringList{};
        QTest::newRow("a hidden code") << "en" << "4821" << QStringList{};
        QTest::newRow("the type name") << "en" << "secure note" << QStringList{"Instructions for my family"};
        QTest::newRow("the French type name") << "fr" << "note sécurisée" << QStringList{"Instructions for my family"};
        QTest::newRow("an option in French") << "fr" << "portail" << QStringList{"Portail"};
        QTest::newRow("an option stored in English, in French") << "fr" << "gate" << QStringList{"Portail"};
        QTest::newRow("the Spanish type name") << "es" << "código físico" << QStringList{"Portón"};
    }
    void search()
    {
        QFETCH(QString, language);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        store().setLanguage(language);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        page->passwordSearchEdit()->setText(query);
        if (expected.isEmpty()) {
            QTRY_VERIFY(shown(page, "pwdNoResults"));
            QVERIFY(cards(page).isEmpty());
            // The export still takes every entry.
            QVERIFY(shown(page, "pwdExport"));
            click(shown(page, "pwdClearAll"));
            QTRY_COMPARE(cards(page).size(), 4);
            QVERIFY(page->passwordSearchEdit()->text().isEmpty());
        } else {
            QTRY_COMPARE(titles(page), expected);
        }
    }

    void favourite_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored") << false;
        QTest::newRow("refused") << true;
    }
    void favourite()
    {
        QFETCH(bool, refused);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        const Json refusal = {{"key", ""}, {"error", true}, {"message", "[MSG076]"}};
        backend.server().setBehaviour(kPostPath, refused ? standin::Behaviour::hold(standin::Reply::json(refusal))
                                                         : standin::Behaviour::holdRoute());
        click(cardTitled(page, "Martin-Home")->star());
        // At once, before the service answers: a favourite, listed second.
        QTRY_COMPARE(titles(page),
                     (QStringList{"https://energy.example.test", "Martin-Home", "Gate", "Instructions for my family"}));
        QCOMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), QStringLiteral("Remove from favorites"));
        QTRY_COMPARE(backend.server().requestsTo(kPostPath).size(), 1);
        QCOMPARE(backend.server().release(kPostPath), 1);
        bool stored = false;
        if (refused) {
            QTRY_COMPARE(titles(page), kDemoTitles);
            QCOMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), QStringLiteral("Add to favorites"));
            QTRY_VERIFY(notice().contains(
                QStringLiteral("Unable to update the favorite. Check your connection and try again.")));
        } else {
            QTRY_VERIFY([&] {
                backend.withData([&](standin::FamilyData &d) {
                    for (const Json &p : d.pwds)
                        if (p.value("keyPwd", "") == "pwd-demo-2")
                            stored = p.value("isFavorite", false);
                });
                return stored;
            }());
            QCOMPARE(titles(page)[1], QStringLiteral("Martin-Home"));
            QVERIFY(notice().isEmpty());
        }
    }

    void favouriteAfterAFailedReply_data() { hbtest::addVaultStarFailureRows(); }
    // A reply lost once the change went out may hide a stored flag: the
    // vault is read again and the star shows what the service holds, and the
    // result is told as not known. When that read fails, or trickles past
    // the silence time-out, the star says that its flag is not known and
    // asserts neither, and it takes a press at once, which sets the flag the
    // member chose. A plain failure puts the star back and says so, without
    // reading again.
    // Signed out at once while the change is out, nothing of it is told on
    // the sign-in screen but that it was cut short, and its lost reply has
    // nothing read again or logged.
    void favouriteAfterAFailedReply()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, offline);
        QFETCH(bool, rereadFails);
        QFETCH(bool, rereadDrips);
        QFETCH(bool, byAction);
        QFETCH(bool, held);
        QFETCH(QString, told);
        QFETCH(bool, signOut);
        std::optional<hbtest::SilenceTimeout> quick;
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        auto &server = backend.server();
        server.setBehaviour(kPostPath, reply);
        // The star reads the entry before its change: that read is held
        // until it is out, so that only the vault read after the change
        // fails or trickles.
        const bool rereadBroken = rereadFails || rereadDrips;
        if (rereadBroken)
            server.setBehaviour(kPwdsPath, standin::Behaviour::holdRoute());
        const auto online = qScopeGuard([] { setConnectivity(std::make_shared<FixedConnectivity>(true)); });
        if (offline)
            setConnectivity(std::make_shared<FixedConnectivity>(false));
        const qsizetype reads = server.requestsTo(kPwdsPath).size();
        GuestIconButton *star = cardTitled(page, "Martin-Home")->star();
        if (byAction)
            QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(star),
                                               QAccessibleActionInterface::pressAction()));
        else
            click(star);
        if (rereadBroken) {
            QTRY_COMPARE(server.requestsTo(kPwdsPath).size(), reads + 1);
            // The trickle must end within the silence time-out, made short
            // for the requests sent from here on.
            if (rereadDrips)
                quick.emplace(2);
            server.setBehaviour(kPwdsPath,
                                rereadFails ? standin::Behaviour::answer(500, "{}") : hbtest::tricklingReply());
            QCOMPARE(server.release(kPwdsPath), 1);
        }
        if (signOut) {
            signOutAtOnce(told + QStringLiteral(" Adding \u201CMartin-Home\u201D to favorites"),
                          QStringLiteral("pwd-demo-2"));
            return;
        }
        if (told.isEmpty()) {
            QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(QStringLiteral("pwd-demo-2")));
            QVERIFY(!nav->isNoticeShown());
        } else {
            QTRY_COMPARE(notice(), told);
            QVERIFY2(hbtest::alertReads(nav.get(), told), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        }
        // A favourite is listed second.
        const QStringList order = held ? QStringList{"https://energy.example.test", "Martin-Home", "Gate",
                                                     "Instructions for my family"}
                                       : kDemoTitles;
        QTRY_COMPARE(titles(page), order);
        const bool known = !rereadFails && !rereadDrips;
        const QString name = !known ? QStringLiteral("Favorite state not known")
                             : held ? QStringLiteral("Remove from favorites")
                                    : QStringLiteral("Add to favorites");
        QTRY_COMPARE(hbtest::accessibleName(cardTitled(page, "Martin-Home")->star()), name);
        if (known) {
            QCOMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), name);
        } else {
            // Neither flag: what a press does, the flag the member chose.
            GuestIconButton *unsure = cardTitled(page, "Martin-Home")->star();
            QCOMPARE(QAccessible::queryAccessibleInterface(unsure)->text(QAccessible::Description),
                     QStringLiteral("Press to add it to favorites."));
            QCOMPARE(unsure->toolTip(), QStringLiteral("Favorite state not known. Press to add it to favorites."));
            QVERIFY(unsure->isEnabled());
            shoot(QStringLiteral("passwords_tab_star_not_known"));
        }
        QCOMPARE(server.requestsTo(kPostPath).size(), offline ? 0 : 1);
        // The star reads the entry before its change (not offline); only a
        // result not known reads the vault again, once.
        QFETCH(bool, reread);
        server.waitUntilQuiet(100);
        QCOMPARE(server.requestsTo(kPwdsPath).size() - reads, (offline ? 0 : 1) + (reread ? 1 : 0));
        if (!known) {
            // Usable at once: a press sets the flag the member chose.
            server.clearBehaviours();
            nav->hideNotice();
            GuestIconButton *again = cardTitled(page, "Martin-Home")->star();
            if (byAction)
                QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(again),
                                                   QAccessibleActionInterface::pressAction()));
            else
                click(again);
            QTRY_VERIFY(cardTitled(page, "Martin-Home") && cardTitled(page, "Martin-Home")->star()->isEnabled()
                        && hbtest::accessibleName(cardTitled(page, "Martin-Home")->star())
                               == QLatin1String("Remove from favorites"));
            QCOMPARE(server.requestsTo(kPostPath).size(), 2);
            QCOMPARE(server.requestsTo(kPostPath).last().json().value("isFavorite", false), true);
            QCOMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), QStringLiteral("Remove from favorites"));
            QCOMPARE(titles(page)[1], QStringLiteral("Martin-Home"));
            QVERIFY(notice().isEmpty());
            held = true;
        }
        if (!rereadFails) {
            // The star shows what the service holds.
            bool serviceHolds = false;
            backend.withData([&](standin::FamilyData &d) {
                for (const Json &p : d.pwds)
                    if (p.value("keyPwd", "") == "pwd-demo-2")
                        serviceHolds = p.value("isFavorite", false);
            });
            QCOMPARE(serviceHolds, held);
        }
    }

    // The star sends the whole entry with its flag: it is set on the entry
    // as the service holds it when the change goes out, so that a change of
    // another field of the shared entry made on the service after the list
    // was read (on another device, say), and never read here, is kept.
    void starKeepsAChangeNotRead_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("a value") << QStringLiteral("lstValues");
        QTest::newRow("the members it is shared with") << QStringLiteral("sharedKeyUsers");
    }
    void starKeepsAChangeNotRead()
    {
        QFETCH(QString, field);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        const bool values = field == QLatin1String("lstValues");
        const auto held = [&] {
            return backend.withData([&](standin::FamilyData &d) {
                for (const Json &p : d.pwds)
                    if (p.value("keyPwd", "") == "pwd-demo-2")
                        return p;
                return Json();
            });
        };
        // Its location moved, or Lea no longer shares it.
        backend.withData([&](standin::FamilyData &d) {
            for (Json &p : d.pwds)
                if (p.value("keyPwd", "") == "pwd-demo-2") {
                    if (values)
                        p["lstValues"][3]["value"] = "Cellar";
                    else
                        p["sharedKeyUsers"] = Json::array({"usr-ben"});
                }
        });
        click(cardTitled(page, "Martin-Home")->star());
        QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(QStringLiteral("pwd-demo-2")));
        QTRY_COMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), QStringLiteral("Remove from favorites"));
        QVERIFY(notice().isEmpty());
        const Json now = held();
        QCOMPARE(now.value("isFavorite", false), true);
        if (values)
            QCOMPARE(QString::fromStdString(now["lstValues"][3].value("value", std::string())), QStringLiteral("Cellar"));
        else
            QVERIFY(now["sharedKeyUsers"] == Json::array({"usr-ben"}));
    }

    // The star's read of the vault no longer lists the entry (deleted on
    // another device meanwhile): nothing is sent, the change is told by name
    // as not done, and the entry leaves the list at once, with no read of
    // the list's own.
    void starOfAnEntryGoneMeanwhile()
    {
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        auto &server = backend.server();
        backend.withData([](standin::FamilyData &d) {
            d.pwds.removeIf([](const Json &p) { return p.value("keyPwd", "") == "pwd-demo-2"; });
        });
        const qsizetype reads = server.requestsTo(kPwdsPath).size();
        click(cardTitled(page, "Martin-Home")->star());
        QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(QStringLiteral("pwd-demo-2")));
        QTRY_COMPARE(notice(), QStringLiteral("Adding \u201CMartin-Home\u201D to favorites: not done."));
        QTRY_COMPARE(titles(page), (QStringList{"https://energy.example.test", "Gate", "Instructions for my family"}));
        server.waitUntilQuiet(200);
        QCOMPARE(server.requestsTo(kPostPath).size(), 0);
        QCOMPARE(server.requestsTo(kPwdsPath).size(), reads + 1);
    }

    void starPressedAgainDuringItsChange_data()
    {
        QTest::addColumn<bool>("duringReread"); // else while the change itself is out
        QTest::addColumn<bool>("byAction");     // else a mouse click
        QTest::newRow("during the change, clicked") << false << false;
        QTest::newRow("during the change, by the accessible action") << false << true;
        QTest::newRow("during the vault's read, clicked") << true << false;
        QTest::newRow("during the vault's read, by the accessible action") << true << true;
    }
    // The star changes one flag at a time: pressed again while its change
    // (a reply lost after the flag was stored) or the vault's read that
    // follows is under way, it takes no second change and does not open the
    // entry; once the read is over it shows the flag the service holds, and
    // the service got only the change the star shows as made.
    void starPressedAgainDuringItsChange()
    {
        QFETCH(bool, duringReread);
        QFETCH(bool, byAction);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QWidget *home = nav->top();
        auto &server = backend.server();
        const qsizetype reads = server.requestsTo(kPwdsPath).size();
        server.setBehaviour(kPostPath, standin::Behaviour::holdRouteThenClose());
        click(cardTitled(page, "Martin-Home")->star());
        // The star's read of the entry, then its change.
        QTRY_COMPARE(server.requestsTo(kPostPath).size(), 1);
        QCOMPARE(server.requestsTo(kPwdsPath).size(), reads + 1);
        if (duringReread) {
            // The change taken, its reply lost; the vault read after it held.
            server.setBehaviour(kPwdsPath, standin::Behaviour::holdRoute());
            QCOMPARE(server.release(kPostPath), 1);
            QTRY_COMPARE(server.requestsTo(kPwdsPath).size(), reads + 2);
        }
        QTRY_COMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), QStringLiteral("Remove from favorites"));
        GuestIconButton *star = cardTitled(page, "Martin-Home")->star();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(star);
        QVERIFY(iface);
        const bool toldUnavailable = iface->state().disabled;
        if (byAction) {
            // As a screen reader that still holds the star's action.
            QVERIFY(iface->actionInterface());
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            clickThroughWindow(star);
        }
        QCoreApplication::processEvents();
        server.waitUntilQuiet(200);
        QCOMPARE(nav->top(), home);
        // Every read and change let through until the star is free again.
        const QByteArray held = duringReread ? kPwdsPath : kPostPath;
        QTRY_VERIFY((server.release(held), server.release(kPwdsPath),
                     !PwdFavoriteChanges::instance().isUnderWay(QStringLiteral("pwd-demo-2"))
                         && cardTitled(page, "Martin-Home") && cardTitled(page, "Martin-Home")->star()->isEnabled()));
        server.clearBehaviours();
        server.release(held);
        server.release(kPwdsPath);
        server.waitUntilQuiet(200);
        // The vault read again decided it (done): the star says so, and
        // nothing tells it as not known.
        QVERIFY(!nav->isNoticeShown());
        const QList<standin::RecordedRequest> changes = server.requestsTo(kPostPath);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().json().value("isFavorite", false), true);
        bool serviceHolds = false;
        backend.withData([&](standin::FamilyData &d) {
            for (const Json &p : d.pwds)
                if (p.value("keyPwd", "") == "pwd-demo-2")
                    serviceHolds = p.value("isFavorite", false);
        });
        QVERIFY(serviceHolds);
        QTRY_COMPARE(titles(page),
                     (QStringList{"https://energy.example.test", "Martin-Home", "Gate", "Instructions for my family"}));
        QCOMPARE(hbtest::accessibleName(cardTitled(page, "Martin-Home")->star()),
                 QStringLiteral("Remove from favorites"));
        // While it waited, a screen reader heard it as unavailable.
        QVERIFY(toldUnavailable);
    }

    void starWaitsForTheOtherScreensChange_data()
    {
        QTest::addColumn<bool>("listFirst"); // else the entry's page first
        QTest::newRow("pressed on the list, then on the entry's page") << true;
        QTest::newRow("pressed on the entry's page, left, then on the list") << false;
    }
    // One change at a time per entry across the list and the entry's page:
    // while the one asked for on one screen waits for its lost reply, the
    // other screen's star takes no change; both end showing the flag the
    // service holds (read again by the list when the page that asked was
    // left before its read).
    void starWaitsForTheOtherScreensChange()
    {
        QFETCH(bool, listFirst);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QWidget *home = nav->top();
        auto &server = backend.server();
        server.setBehaviour(kPostPath, standin::Behaviour::holdRouteThenClose());
        PwdView2Page *viewer = nullptr;
        if (listFirst) {
            click(cardTitled(page, "Martin-Home")->star());
            QTRY_COMPARE(server.requestsTo(kPostPath).size(), 1);
            QTRY_VERIFY(cardTitled(page, "Martin-Home"));
            click(cardTitled(page, "Martin-Home"));
            QTRY_VERIFY((viewer = qobject_cast<PwdView2Page *>(nav->top())));
            QTRY_COMPARE(viewer->lock(), PwdView2Page::Lock::none);
            auto *star = viewer->findChild<QAbstractButton *>("favorite");
            QVERIFY(star);
            clickThroughWindow(star);
            QCoreApplication::processEvents();
            server.waitUntilQuiet(200);
            QTRY_VERIFY((server.release(kPostPath), !viewer->isBusy()));
            QTRY_COMPARE(hbtest::accessibleName(viewer->findChild<QWidget *>("favorite")),
                         QStringLiteral("Remove from favorites"));
            // The list that asked was told by the vault read again that it
            // was done: nothing tells it as not known.
            QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(QStringLiteral("pwd-demo-2")));
            QVERIFY(!nav->isNoticeShown());
            nav->back();
            QTRY_COMPARE(nav->top(), home);
        } else {
            click(cardTitled(page, "Martin-Home"));
            QTRY_VERIFY((viewer = qobject_cast<PwdView2Page *>(nav->top())));
            QTRY_COMPARE(viewer->lock(), PwdView2Page::Lock::none);
            QVERIFY(hbtest::clickButton(viewer->findChild<QAbstractButton *>("favorite")));
            QTRY_COMPARE(server.requestsTo(kPostPath).size(), 1);
            nav->back();
            QTRY_COMPARE(nav->top(), home);
            QTRY_VERIFY(cardTitled(page, "Martin-Home"));
            GuestIconButton *star = cardTitled(page, "Martin-Home")->star();
            clickThroughWindow(star);
            QCoreApplication::processEvents();
            server.waitUntilQuiet(200);
            QCOMPARE(nav->top(), home);
            QTRY_VERIFY((server.release(kPostPath),
                         cardTitled(page, "Martin-Home") && cardTitled(page, "Martin-Home")->star()->isEnabled()
                             && cardTitled(page, "Martin-Home")->star()->toolTip()
                                    == QLatin1String("Remove from favorites")));
        }
        server.clearBehaviours();
        server.release(kPostPath);
        server.waitUntilQuiet(200);
        const QList<standin::RecordedRequest> changes = server.requestsTo(kPostPath);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().json().value("isFavorite", false), true);
        bool serviceHolds = false;
        backend.withData([&](standin::FamilyData &d) {
            for (const Json &p : d.pwds)
                if (p.value("keyPwd", "") == "pwd-demo-2")
                    serviceHolds = p.value("isFavorite", false);
        });
        QVERIFY(serviceHolds);
        QTRY_COMPARE(titles(page),
                     (QStringList{"https://energy.example.test", "Martin-Home", "Gate", "Instructions for my family"}));
        QCOMPARE(hbtest::accessibleName(cardTitled(page, "Martin-Home")->star()),
                 QStringLiteral("Remove from favorites"));
        QVERIFY(cardTitled(page, "Martin-Home")->star()->isEnabled());
    }

    void starsReadEndsWithItsScreen_data()
    {
        QTest::addColumn<bool>("fromEntryPage"); // else from the list, home closed
        QTest::newRow("asked on the list, home closed") << false;
        QTest::newRow("asked on the entry's page, the page left") << true;
    }
    // The vault's read after a star's lost reply is no screen's: when the
    // screen that asked goes during the read, the read runs on, no longer
    // than the silence time-out, and then the entry's star is free and the
    // screen now showing says that the result is not known; the list left
    // open reads the vault itself and shows what the service holds.
    void starsReadEndsWithItsScreen()
    {
        QFETCH(bool, fromEntryPage);
        const hbtest::SilenceTimeout quick(2);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QWidget *home = nav->top();
        auto &server = backend.server();
        server.setBehaviour(kPostPath, standin::Behaviour::holdRouteThenClose());
        const QString key = QStringLiteral("pwd-demo-2");
        // The star's read of the entry, then its change, taken by the
        // service with its reply lost; the vault read after it held.
        const auto changeThenHeldRead = [&] {
            QTRY_COMPARE(server.requestsTo(kPostPath).size(), 1);
            const qsizetype reads = server.requestsTo(kPwdsPath).size();
            server.setBehaviour(kPwdsPath, standin::Behaviour::holdRoute());
            QCOMPARE(server.release(kPostPath), 1);
            QTRY_COMPARE(server.requestsTo(kPwdsPath).size(), reads + 1);
        };
        if (fromEntryPage) {
            click(cardTitled(page, "Martin-Home"));
            PwdView2Page *viewer = nullptr;
            QTRY_VERIFY((viewer = qobject_cast<PwdView2Page *>(nav->top())));
            QTRY_COMPARE(viewer->lock(), PwdView2Page::Lock::none);
            QVERIFY(hbtest::clickButton(viewer->findChild<QAbstractButton *>("favorite")));
            changeThenHeldRead();
            if (QTest::currentTestFailed())
                return;
            nav->back();
            QTRY_COMPARE(nav->top(), home);
        } else {
            click(cardTitled(page, "Martin-Home")->star());
            changeThenHeldRead();
            if (QTest::currentTestFailed())
                return;
            nav.reset();
        }
        // Nothing released: the read ended within the silence time-out.
        QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(key));
        if (fromEntryPage) {
            QTRY_COMPARE(notice(), QStringLiteral("Adding \u201CMartin-Home\u201D to favorites: it is not known "
                                                  "whether this was done. Check before trying again."));
            // The list reads the vault again (held too) and then shows the
            // flag the service holds.
            QTRY_VERIFY((server.release(kPwdsPath), cardTitled(page, "Martin-Home")
                                                        && cardTitled(page, "Martin-Home")->star()->toolTip()
                                                               == QLatin1String("Remove from favorites")));
            QCOMPARE(server.requestsTo(kPostPath).size(), 1);
        }
        server.clearBehaviours();
        server.release(kPwdsPath);
    }

    // A vault read sent before the star's change was stored and delivered
    // after that change ended lists the flag as it was: the star keeps the
    // flag the change ended with.
    void starOutlivesAnOlderVaultRead()
    {
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        auto &server = backend.server();
        Json before = Json::array();
        backend.withData([&](standin::FamilyData &d) {
            for (const Json &p : d.pwds)
                if (p.value("keyUser", "") == "usr-ana")
                    before.push_back(p);
        });
        server.setBehaviour(kPwdsPath, standin::Behaviour::hold(standin::Reply::json(before)));
        const qsizetype reads = server.requestsTo(kPwdsPath).size();
        // Back to the tab: it reads the vault once, for its count and its
        // list. That read is held.
        page->setTab(0);
        page->setTab(1);
        QTRY_COMPARE(server.requestsTo(kPwdsPath).size(), reads + 1);
        server.waitUntilQuiet(200);
        QCOMPARE(server.requestsTo(kPwdsPath).size(), reads + 1);
        // The star's own read of the entry goes by the routes; the tab's
        // stays held.
        server.clearBehaviour(kPwdsPath);
        QTRY_VERIFY(cardTitled(page, "Martin-Home"));
        click(cardTitled(page, "Martin-Home")->star());
        QTRY_VERIFY(cardTitled(page, "Martin-Home") && cardTitled(page, "Martin-Home")->star()->isEnabled()
                    && cardTitled(page, "Martin-Home")->star()->toolTip() == QLatin1String("Remove from favorites"));
        QCOMPARE(server.requestsTo(kPostPath).size(), 1);
        // The older list comes in.
        QCOMPARE(server.release(kPwdsPath), 1);
        QTRY_COMPARE(hbtest::requestsUnderWay(kPwdsPath), 0);
        QTRY_VERIFY(!page->isPwdLoading());
        server.clearBehaviours();
        QTest::qWait(50);
        QTRY_COMPARE(titles(page),
                     (QStringList{"https://energy.example.test", "Martin-Home", "Gate", "Instructions for my family"}));
        QCOMPARE(cardTitled(page, "Martin-Home")->star()->toolTip(), QStringLiteral("Remove from favorites"));
        QVERIFY(notice().isEmpty());
    }

    void failedReads_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("the count") << "count";
        QTest::newRow("the tab's reads, after home's count") << "load";
        QTest::newRow("a reply that is not a list") << "not a list";
    }
    void failedReads()
    {
        QFETCH(QString, failing);
        storeKey();
        auto &server = backend.server();
        const standin::Behaviour error = standin::Behaviour::answer(500, "{}");
        if (failing == "count")
            server.setBehaviour(kPwdsPath, error);
        else if (failing == "not a list")
            server.setBehaviour(kPwdsPath, standin::Behaviour::answer(200, R"({"keyPwd":"pwd-demo-1"})"));
        Dashboard2Page *page = nullptr;
        if (failing == "load") {
            // Home's count succeeds; the tab's reads that follow (its
            // refresh, the list's first load) fail: no count of before, and
            // no empty vault, stands for them.
            page = openCounted();
            server.setBehaviour(kPwdsPath, error);
            page->setTab(1);
        } else {
            page = open();
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown(page, "pwdLoadError"), 15000);
        QCOMPARE(shown<QLabel>(page, "pwdLoadErrorText")->text(), QStringLiteral("Unable to load your passwords."));
        QVERIFY(!shown(page, "pwdEmpty"));
        QVERIFY(!shown(page, "pwdExport"));
        QVERIFY(cards(page).isEmpty());
        if (failing == "count")
            shoot("passwords_tab_load_error");
        // The service is back: the reload link lists the entries.
        server.clearBehaviours();
        click(shown(page, "pwdReload"));
        waitForList(page, 4);
        QVERIFY(!shown(page, "pwdLoadError"));
    }

    void emptyVault()
    {
        backend.withData([](standin::FamilyData &d) {
            d.pwds.removeIf([](const Json &p) { return p.value("keyUser", "") == "usr-ana"; });
        });
        storeKey();
        Dashboard2Page *page = open();
        QTRY_VERIFY(shown(page, "pwdEmpty"));
        QCOMPARE(shown<QLabel>(page, "pwdEmptyTitle")->text(), QStringLiteral("No passwords yet"));
        QVERIFY(!shown(page, "passwordSearchField"));
        shoot("passwords_tab_empty");
    }

    void emptyVaultTextStandsWhole_data()
    {
        hbtest::addWidthLanguageRows();
    }
    // The invitation stands whole in every language at both widths.
    void emptyVaultTextStandsWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        store().setLanguage(language);
        backend.withData([](standin::FamilyData &d) {
            d.pwds.removeIf([](const Json &p) { return p.value("keyUser", "") == "usr-ana"; });
        });
        storeKey();
        Dashboard2Page *page = open(width, 720);
        QTRY_VERIFY(shown(page, "pwdEmpty"));
        auto *text = shown<QLabel>(page, "pwdEmptyText");
        QVERIFY(text);
        QCOMPARE(text->text(), Dashboard2Page::t(QStringLiteral("pwd_empty_text")));
        if (language == QLatin1String("en"))
            QCOMPARE(text->text(),
                     QStringLiteral("Tap the + button to add your first password: a website, a bank card, a Wi-Fi code…"));
        const QString cut = hbtest::labelCut(text);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        shoot("passwords_tab_empty_text");
    }

    void firstLoadShowsTheLoader()
    {
        storeKey();
        // Home's count is let through; the tab's reads (its refresh and the
        // list's first load) are held.
        Dashboard2Page *page = openCounted();
        backend.server().setBehaviour(kPwdsPath, standin::Behaviour::holdRoute());
        page->setTab(1);
        QTRY_VERIFY(page->isPwdLoading());
        QTRY_COMPARE(hbtest::requestsUnderWay(kPwdsPath), 2);
        QVERIFY(shown(page, "pwdLoader"));
        QVERIFY(cards(page).isEmpty());
        shoot("passwords_tab_loading");
        // The load, and on a slow machine a count still held with it; a read
        // made after it (a count on a slow machine) is answered, not held.
        backend.server().clearBehaviours();
        QVERIFY(backend.server().release(kPwdsPath) >= 1);
        waitForList(page, 4);
        QTRY_VERIFY(!page->isPwdLoading());
    }

    // The vault's first check or load that waits: after WayOut::afterMs a
    // line says so under the loader (an alert) with "Try again", which drops
    // the reads waiting and reads afresh; the reads given up tell nothing
    // and show no load error, and the list shows once the new ones answer.
    void aReadThatWaitsSaysSoAndTriesAgain_data()
    {
        QTest::addColumn<bool>("atLoad");
        QTest::newRow("the key check's count") << false;
        QTest::newRow("the list's load, a refresh's check beside it") << true;
    }
    void aReadThatWaitsSaysSoAndTriesAgain()
    {
        QFETCH(bool, atLoad);
        storeKey();
        auto &server = backend.server();
        Dashboard2Page *page = nullptr;
        std::optional<QCoro::Task<void>> refresh;
        if (atLoad) {
            // Home's count is let through; the tab's reads (its refresh and
            // the list's first load) are held.
            page = openCounted();
            server.setBehaviour(kPwdsPath, standin::Behaviour::holdRoute());
            page->setTab(1);
            QTRY_VERIFY(page->isPwdLoading());
            QTRY_COMPARE(hbtest::requestsUnderWay(kPwdsPath), 2);
            // Another refresh's check waits beside the load: "Try again"
            // drops them all, and a refresh given up loads nothing after its
            // check.
            const int before = hbtest::requestsUnderWay(kPwdsPath);
            refresh.emplace(page->refreshPasswords());
            QTRY_COMPARE(hbtest::requestsUnderWay(kPwdsPath), before + 1);
        } else {
            server.setBehaviour(kPwdsPath, standin::Behaviour::holdRoute());
            page = open();
            QTRY_VERIFY(hbtest::requestsUnderWay(kPwdsPath) >= 1);
            QCOMPARE(page->keyPresence(), KeyPresence::unchecked);
        }
        QTRY_VERIFY(shown(page, "pwdLoader"));
        hbtest::expectSlowNoteAfterWayOut(page, nav.get());
        if (QTest::currentTestFailed())
            return;
        shoot(atLoad ? "passwords_tab_slow_load" : "passwords_tab_slow_check");
        QVERIFY(hbtest::pressSlowWayOut(page));
        hbtest::settleSlowRead();
        // The reads waiting went; the check made afresh waits, under the
        // loader, with nothing said.
        QVERIFY(!hbtest::shownSlowNote(page));
        QVERIFY(shown(page, "pwdLoader"));
        QTRY_COMPARE(hbtest::requestsUnderWay(kPwdsPath), 1);
        QVERIFY(!page->hasPwdLoadError());
        QVERIFY(notice().isEmpty());
        // Answered: the list.
        server.clearBehaviours();
        QVERIFY(server.release(kPwdsPath) >= 1);
        waitForList(page, 4);
        QVERIFY(!page->hasPwdLoadError());
        QVERIFY(!hbtest::shownSlowNote(page));
        QVERIFY(notice().isEmpty());
        if (refresh)
            QTRY_VERIFY(refresh->isReady());
    }

    void noKeyThenKeySetup()
    {
        Dashboard2Page *page = open();
        // The member has entries, but without a key only the no-key view.
        QTRY_VERIFY(shown(page, "pwdNoKey"));
        QVERIFY(cards(page).isEmpty());
        QVERIFY(!shown(page, "passwordSearchField"));
        QVERIFY(backend.server().requestsTo(kPwdsPath).isEmpty());
        shoot("passwords_tab_no_key");
        click(shown(page, "pwdCreateKey"));
        QTRY_VERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        // The key is set up (here: stored) and the page closes.
        storeKey();
        nav->pop();
        waitForList(page, 4);
        QCOMPARE(titles(page), kDemoTitles);
    }

    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1500 << 3;
        QTest::newRow("medium") << 1000 << 2;
        QTest::newRow("narrow") << 600 << 1;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        storeKey();
        Dashboard2Page *page = open(width);
        waitForList(page, 4);
        PwdItemGrid *grid = tab(page)->grid();
        QTRY_VERIFY(grid->width() > 0);
        QSet<int> lefts;
        for (PwdItemCard *c : cards(page))
            lefts.insert(c->x());
        QCOMPARE(int(lefts.size()), columns);
        // Equal cards with 12 px between them fill the grid's width.
        const int cardWidth = cards(page)[0]->width();
        QVERIFY(qAbs(columns * cardWidth + (columns - 1) * 12 - grid->width()) < columns);
        if (columns > 1)
            QCOMPARE(cards(page)[1]->x(), cardWidth + 12);
        shoot(QStringLiteral("passwords_tab_columns_%1").arg(columns));
    }

    // An entry deleted from its editor, left (with the entry's page) before
    // the deletion's reply came: home lists what the service holds once it
    // ended, and says so by name.
    void entryDeletedByALeftEditorLeavesTheList_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("answered after") << false;
        QTest::newRow("reply lost, gone from the vault") << true;
    }
    void entryDeletedByALeftEditorLeavesTheList()
    {
        QFETCH(bool, lost);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QWidget *home = nav->top();
        auto &server = backend.server();
        const QByteArray route = "/api/app/deletePwd/pwd-demo-2";
        server.setBehaviour(route, lost ? standin::Behaviour::holdRouteThenClose() : standin::Behaviour::holdRoute());
        click(cardTitled(page, "Martin-Home"));
        PwdView2Page *viewer = nullptr;
        QTRY_VERIFY((viewer = qobject_cast<PwdView2Page *>(nav->top())));
        QTRY_COMPARE(viewer->lock(), PwdView2Page::Lock::none);
        QVERIFY(hbtest::clickButton(viewer->findChild<QAbstractButton *>("edit")));
        PwdEdit2Page *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<PwdEdit2Page *>(nav->top())));
        QTRY_COMPARE(editor->lock(), PwdEdit2Page::Lock::none);
        click(editor->findChild<QWidget *>("delete"));
        QTRY_VERIFY(nav->top() && nav->top()->objectName() == QLatin1String("pwdQuestion"));
        click(nav->top()->findChild<QWidget *>("questionConfirm"));
        QTRY_COMPARE(server.requestsTo(route).size(), 1);
        nav->back();
        QTRY_COMPARE(nav->top(), viewer);
        nav->back();
        QTRY_COMPARE(nav->top(), home);
        QCOMPARE(server.release(route), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            notice() == QStringLiteral("The deletion of the password \u201CMartin-Home\u201D: done."), 15000);
        QTRY_COMPARE(titles(page), (QStringList{"https://energy.example.test", "Gate", "Instructions for my family"}));
    }

    // What a vault save reads, from the press of Save until home lists
    // what the service holds: the vault it is built on (an entry changed; a
    // new one has nothing to read), then home's one read, which gives both
    // its count and its list.
    void aVaultSaveReadsTheVaultOnceAfter_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("reads");
        QTest::newRow("an entry changed from its page") << true << 2;
        QTest::newRow("a new entry") << false << 1;
    }
    void aVaultSaveReadsTheVaultOnceAfter()
    {
        QFETCH(bool, edited);
        QFETCH(int, reads);
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        QWidget *home = nav->top();
        auto &server = backend.server();
        PwdEdit2Page *editor = nullptr;
        std::optional<QCoro::Task<void>> creating;
        if (edited) {
            click(cardTitled(page, "Martin-Home"));
            PwdView2Page *viewer = nullptr;
            QTRY_VERIFY((viewer = qobject_cast<PwdView2Page *>(nav->top())));
            QTRY_COMPARE(viewer->lock(), PwdView2Page::Lock::none);
            QVERIFY(hbtest::clickButton(viewer->findChild<QAbstractButton *>("edit")));
            QTRY_VERIFY((editor = qobject_cast<PwdEdit2Page *>(nav->top())));
            QTRY_COMPARE(editor->lock(), PwdEdit2Page::Lock::none);
            GuestField *location = editor->fieldWidget(QStringLiteral("LOCATION"));
            QVERIFY(location);
            location->editor()->setFocus();
            QTest::keyClick(location->editor(), Qt::Key_End);
            QTest::keyClicks(location->editor(), QStringLiteral(" hall"));
        } else {
            creating.emplace(page->newPassword());
            QTRY_VERIFY((editor = qobject_cast<PwdEdit2Page *>(nav->top())));
            QTRY_COMPARE(editor->lock(), PwdEdit2Page::Lock::none);
            click(editor->findChild<QWidget *>(QStringLiteral("type_website")));
            for (const auto &[key, text] : {std::pair{"URL", "library.example.test"}, std::pair{"PASSWORD", "hunter2"}}) {
                GuestField *field = editor->fieldWidget(QString::fromLatin1(key));
                QVERIFY(field);
                field->editor()->setFocus();
                QTest::keyClicks(field->editor(), QString::fromLatin1(text));
            }
        }
        server.waitUntilQuiet(100);
        const qsizetype before = server.requestsTo(kPwdsPath).size();
        click(editor->saveButton());
        QTRY_COMPARE(nav->top(), home);
        // Home lists what the service holds.
        if (edited)
            QTRY_VERIFY(std::any_of(page->pwdItems()->cbegin(), page->pwdItems()->cend(), [](const PwdListItem &i) {
                return i.entry.keyPwd == QLatin1String("pwd-demo-2")
                       && i.values.value(QStringLiteral("LOCATION")) == QLatin1String("Home hall");
            }));
        else
            QTRY_COMPARE(cards(page).size(), 5);
        server.waitUntilQuiet(300, 3000);
        QTRY_VERIFY(!page->isPwdLoading());
        QCOMPARE(page->vaultCount(), std::optional<int>(edited ? 4 : 5));
        QCOMPARE(server.requestsTo(kPostPath).size(), 1);
        QCOMPARE(server.requestsTo(kPwdsPath).size() - before, reads);
        if (creating)
            QTRY_VERIFY(creating->isReady());
    }

    void opensTheViewer()
    {
        storeKey();
        Dashboard2Page *page = open();
        waitForList(page, 4);
        click(cardTitled(page, "Martin-Home"));
        auto *viewer = qobject_cast<PwdView2Page *>(nav->top());
        QTRY_VERIFY((viewer = qobject_cast<PwdView2Page *>(nav->top())));
        QTRY_VERIFY(viewer->lock() != PwdView2Page::Lock::checking);
        shoot("passwords_tab_viewer");
    }
};

QTEST_MAIN(TestPasswordsTab)
#include "test_passwords_tab.moc"
