// The activity log against the stand-in (HB_TEST_IN_TWO_ZONES: run in UTC and
// in Europe/Paris): the demo family's records by day with their counts, the
// chips and their numbers in order, the token replacement of actions and
// categories, 12/24-hour times, the author colour, the thumbnail that opens
// the document read-only, refresh by F5 and by pulling down with the
// selection kept, a failed load that keeps what was shown, labels and
// screenshots.
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "app/admin/admin_logs.h"
#include "app/admin/admin_page.h"
#include "app/doc/doc_detail2_page.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "services/app_settings.h"
#include "models/design_model.h"
#include "support/admin_section_fixture.h"
#include "support/busy_connections.h"
#include "support/slow_read_driving.h"

using hbtest::clickCentre;

namespace {
const QByteArray kLogsPath = "/api/app/getFamilyLogs/";
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

standin::Json record(const char *key, const char *keyUser, const char *category, const char *action, const char *date,
                     const char *keyDoc = "", const char *device = "windows - 1.0.0+37 - en")
{
    return standin::Json{{"keyFamilyLog", key}, {"keyFamily", "fam-demo"}, {"keyUser", keyUser},
                         {"keyDoc", keyDoc},    {"category", category},    {"actionName", action},
                         {"device", device},    {"logDate", date}};
}
} // namespace

class TestAdminLogs : public QObject {
    Q_OBJECT

    hbtest::AdminSectionFixture fx;

    AdminLogs *open(QSize size = QSize(1280, 800))
    {
        AdminLogs *page = fx.open(new AdminLogs, size);
        if (page->isLoading())
            [&] { QTRY_VERIFY(!page->isLoading()); }();
        return page;
    }
    void answer(const standin::Json &list)
    {
        fx.backend->server().setBehaviour(kLogsPath, standin::Behaviour::answer(standin::Reply::json(list)));
    }
    static QStringList texts(QWidget *root, const char *name)
    {
        QStringList out;
        for (QWidget *w : root->findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (!w->isVisibleTo(root))
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                out.append(l->text());
            else if (auto *t = qobject_cast<GuestText *>(w))
                out.append(t->text());
        }
        return out;
    }
    // "label number" of each chip, in order; the selected one marked "*".
    static QStringList chips(AdminLogs *page)
    {
        QStringList out;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(page) || !b->objectName().startsWith(QLatin1String("chip")))
                continue;
            out.append(b->accessibleName() + (b->isChecked() ? QStringLiteral("*") : QString()));
        }
        return out;
    }
    static QAbstractButton *chip(AdminLogs *page, const QString &category)
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>(QStringLiteral("chip")))
            if (b->isVisibleTo(page) && b->property("category").toString() == category)
                return b;
        return nullptr;
    }
    static QWidget *row(AdminLogs *page, const QString &key)
    {
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("logRow")))
            if (w->isVisibleTo(page) && w->property("keyFamilyLog").toString() == key)
                return w;
        return nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(fx.start()); }
    void init() { fx.signIn(); }
    void cleanupTestCase() { fx.stop(); }

    void demoFamilyByDay()
    {
        AdminLogs *page = open();
        QCOMPARE(page->records().size(), 7);
        QCOMPARE(texts(page, "dayDate"), (QStringList{"03/01/2026", "02/28/2026", "02/27/2026"}));
        QCOMPARE(texts(page, "dayCount"), (QStringList{"2", "2", "3"}));
        QCOMPARE(chips(page), (QStringList{"All 7*", "Login 2", "Document 1", "Chat 1", "Task 1", "Admin 2"}));
        // Newest first inside a day.
        QStringList actions = texts(page, "action");
        QCOMPARE(actions.first(), QStringLiteral("Analyze document for tasks"));
        QVERIFY(actions.contains(QStringLiteral("Send a new invitation email to : Léa Martin")));
        QVERIFY(actions.contains(QStringLiteral("Create a new family member: Léa Martin")));
        QCOMPARE(texts(page, "header"), QStringList{"Your family's activity for this month."});
        // Authors and devices.
        QWidget *ben = row(page, QStringLiteral("log-demo-4"));
        QVERIFY(ben);
        QCOMPARE(ben->findChild<QLabel *>(QStringLiteral("authorName"))->text(), QStringLiteral("Ben Martin"));
        QCOMPARE(ben->findChild<QLabel *>(QStringLiteral("deviceText"))->text(), QStringLiteral("windows - 1.0.0+37 - fr"));
        QCOMPARE(ben->findChild<QWidget *>(QStringLiteral("device"))->toolTip(), QStringLiteral("Device"));
        QCOMPARE(ben->findChild<QWidget *>(QStringLiteral("author"))->toolTip(), QStringLiteral("Author"));
        // The demo records' documents have only PDF files, or are none: no thumbnail.
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("thumbnail")));
        fx.screenshot(QStringLiteral("admin_logs"), 1280);

        // The date format of the member: day first.
        store().setDateFormat(QStringLiteral("eu"));
        page = open();
        QCOMPARE(texts(page, "dayDate"), (QStringList{"01/03/2026", "28/02/2026", "27/02/2026"}));
    }

    // The log's read waiting in the client's queue or on the wire: after
    // WayOut::afterMs the loader says so, and its Back leaves the section
    // (the menu when narrow, the first section when wide), which drops the read.
    void aReadThatWaitsOffersBack_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("width");
        QTest::newRow("queued, wide") << true << 1280;
        QTest::newRow("on the wire, narrow") << false << 700;
    }
    void aReadThatWaitsOffersBack()
    {
        QFETCH(bool, queued);
        QFETCH(int, width);
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(*fx.backend, queued, kLogsPath);
        QVERIFY(!busy || busy->ok());
        fx.nav = std::make_unique<Navigator>();
        fx.nav->resize(width, 800);
        auto *admin = new AdminPage(QStringLiteral("logs"));
        fx.nav->replaceAll(admin, Transition::none());
        fx.nav->show();
        QTRY_VERIFY(qobject_cast<AdminLogs *>(admin->sectionPage()));
        QPointer<AdminLogs> page = static_cast<AdminLogs *>(admin->sectionPage());
        QTRY_COMPARE(hbtest::requestsUnderWay(kLogsPath), 1);
        QVERIFY(page->isLoading());
        hbtest::expectSlowNoteAfterWayOut(page, fx.nav.get());
        fx.screenshot(QStringLiteral("admin_logs_slow_read"), width);
        QVERIFY(hbtest::pressSlowWayOut(page));
        QTRY_VERIFY(!page);
        QTRY_COMPARE(hbtest::requestsUnderWay(kLogsPath), 0);
        QVERIFY(admin->sectionPageKey() != QStringLiteral("logs"));
        QVERIFY(!fx.nav->isNoticeShown());
        if (busy)
            QVERIFY(busy->releaseThenRead());
        // Queued, the read never went out.
        QCOMPARE(fx.backend->server().requestsTo(kLogsPath).size(), queued ? 0 : 1);
        fx.backend->server().clearBehaviour(kLogsPath);
    }

    void rowLinesAsLightAsTheDayRule_data()
    {
        QTest::addColumn<int>("design");
        for (int design = 0; design < designs().size(); ++design)
            QTest::newRow(qPrintable(designs()[design].name)) << design;
    }
    // The lines between a day's rows are the line colour, as the day's
    // heading rule is, in every design.
    void rowLinesAsLightAsTheDayRule()
    {
        QFETCH(int, design);
        store().setDesignIndex(design);
        AdminLogs *page = open();
        int lines = 0;
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("dayCard")))
            for (QFrame *rule : card->findChildren<QFrame *>())
                if (rule->height() == 1 && rule->autoFillBackground()) {
                    QCOMPARE(rule->palette().color(QPalette::Window), guestPalette().line);
                    ++lines;
                }
        QVERIFY(lines > 0);
        store().setDesignIndex(0);
    }

    void chipsFilter()
    {
        AdminLogs *page = open();
        clickCentre(chip(page, QStringLiteral("[ADMIN]")));
        QCOMPARE(chips(page), (QStringList{"All 7", "Login 2", "Document 1", "Chat 1", "Task 1", "Admin 2*"}));
        QCOMPARE(texts(page, "dayDate"), QStringList{"02/27/2026"});
        QCOMPARE(texts(page, "dayCount"), QStringList{"2"});
        // A second tap on the selected chip returns to all records.
        clickCentre(chip(page, QStringLiteral("[ADMIN]")));
        QCOMPARE(chips(page).first(), QStringLiteral("All 7*"));
        QCOMPARE(texts(page, "action").size(), 7);
        clickCentre(chip(page, QStringLiteral("[LOGIN]")));
        clickCentre(page->findChild<QAbstractButton *>(QStringLiteral("chip_all")));
        QCOMPARE(chips(page).first(), QStringLiteral("All 7*"));
        QVERIFY(!page->selectedCategory());
    }

    void tokensTimesAndColours_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("en 00:07") << "en" << "2026-03-02T00:07:00" << "12:07 AM";
        QTest::newRow("en 12:00") << "en" << "2026-03-02T12:00:00" << "12:00 PM";
        QTest::newRow("en 13:05") << "en" << "2026-03-02T13:05:00" << "1:05 PM";
        QTest::newRow("en 09:05") << "en" << "2026-03-02T09:05:00" << "9:05 AM";
        QTest::newRow("fr 09:05") << "fr" << "2026-03-02T09:05:00" << "09:05";
        QTest::newRow("fr 13:05") << "fr" << "2026-03-02T13:05:00" << "13:05";
        QTest::newRow("es 00:07") << "es" << "2026-03-02T00:07:00" << "00:07";
    }
    void tokensTimesAndColours()
    {
        QFETCH(QString, language);
        QFETCH(QString, date);
        QFETCH(QString, time);
        store().setLanguage(language);
        const std::string d = date.toStdString();
        answer(standin::Json::array({record("a", "usr-ana", "[ADMIN]", "[FOO_BAR]", d.c_str()),
                                     record("b", "usr-ghost", "[FOO]", "Plain text [DOC_MSG04] and [header]!",
                                            "2026-03-01T10:00:00", "", ""),
                                     record("c", "usr-ben", "misc", "x", "2026-03-01T09:00:00"),
                                     record("d", "usr-ana", "[LOGIN]", "[LOGIN_MSG01]", "2026-02-28T09:00:00")}));
        AdminLogs *page = open();
        QWidget *a = row(page, QStringLiteral("a"));
        QVERIFY(a);
        QCOMPARE(a->findChild<QLabel *>(QStringLiteral("time"))->text(), time);
        QCOMPARE(a->findChild<GuestText *>(QStringLiteral("action"))->text(), QStringLiteral("Error: FOO_BAR"));
        // The fixed chips first, then the others in their order of first occurrence.
        const QStringList shown = chips(page);
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown.mid(3), (QStringList{"Error: FOO 1", "misc 1"}));
        // Rows: an unknown bracketed category without brackets, one without them as is,
        // in the muted colour of the palette with the history icon.
        QWidget *b = row(page, QStringLiteral("b"));
        QCOMPARE(b->findChild<QWidget *>(QStringLiteral("category"))->accessibleName(), QStringLiteral("FOO"));
        QCOMPARE(row(page, QStringLiteral("c"))->findChild<QWidget *>(QStringLiteral("category"))->accessibleName(),
                 QStringLiteral("misc"));
        QCOMPARE(AdminLogs::typeColor(QStringLiteral("[FOO]"), guestPalette()), guestPalette().textMuted);
        // Tokens inside a text, the rest kept; unknown author "—" and "?"; no device.
        const QString see = language == QLatin1String("fr") ? QStringLiteral("Consulter")
            : language == QLatin1String("es")                ? QStringLiteral("Ver")
                                                             : QStringLiteral("See");
        QCOMPARE(b->findChild<GuestText *>(QStringLiteral("action"))->text(),
                 QStringLiteral("Plain text ") + see + QStringLiteral(" and ")
                     + AdminLogs::translate(QStringLiteral("[header]")) + QStringLiteral("!"));
        QCOMPARE(b->findChild<QLabel *>(QStringLiteral("authorName"))->text(), QStringLiteral("—"));
        QVERIFY(!b->findChild<QWidget *>(QStringLiteral("device")));
        // The colour of a name is fixed: Ana Martin's is the fifth of the table.
        QWidget *dot = a->findChildren<QWidget *>(QStringLiteral("authorDot")).value(0);
        QVERIFY(dot);
        QCOMPARE(AdminLogs::authorColor(QStringLiteral("Ana Martin")), QColor(0x1C, 0x7E, 0xD6));
        QCOMPARE(dot->grab().toImage().pixelColor(10, 2), QColor(0x1C, 0x7E, 0xD6));
        QCOMPARE(AdminLogs::authorColor(QString()), QColor(0xF7, 0x67, 0x07));
        QCOMPARE(a->findChild<QLabel *>(QStringLiteral("authorName"))->text(), QStringLiteral("Ana Martin"));
        fx.screenshot(QStringLiteral("admin_logs_tokens"), 1280);
    }

    // Sorted newest first whatever the order received; two days with 2 and 1.
    void newestFirstByDay()
    {
        answer(standin::Json::array({record("y", "usr-ana", "[DOC]", "[DOC_MSG01]", "2026-03-01T23:30:00"),
                                     record("m", "usr-ana", "[DOC]", "[DOC_MSG02]", "2026-03-02T10:05:00"),
                                     record("n", "usr-ana", "[DOC]", "[DOC_MSG03]", "2026-03-02T14:30:00")}));
        AdminLogs *page = open();
        QCOMPARE(texts(page, "dayDate"), (QStringList{"03/02/2026", "03/01/2026"}));
        QCOMPARE(texts(page, "dayCount"), (QStringList{"2", "1"}));
        QCOMPARE(texts(page, "action"),
                 (QStringList{"Permanently delete document", "Edit document", "Create a new document"}));
    }

    // Refresh by F5 and by the wheel at the top: the selection stays, also
    // when no record of it is left.
    void refreshKeepsTheSelection()
    {
        AdminLogs *page = open();
        clickCentre(chip(page, QStringLiteral("[CHAT]")));
        answer(standin::Json::array({record("z", "usr-ana", "[DOC]", "[DOC_MSG01]", "2026-03-05T10:00:00")}));
        QSignalSpy loaded(page, &AdminLogs::loaded);
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(page->records().size(), 1);
        QCOMPARE(page->selectedCategory().value_or(QString()), QStringLiteral("[CHAT]"));
        QCOMPARE(chips(page), (QStringList{"All 1", "Document 1"}));
        QCOMPARE(texts(page, "emptyText"), QStringList{"No activity this month."});
        // Pulled down with the wheel: the service's records again.
        fx.backend->server().clearBehaviours();
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("logsScroll"));
        QVERIFY(scroll);
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(scroll->viewport(), &wheel);
        }
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(page->records().size(), 7);
        QCOMPARE(chips(page).value(3), QStringLiteral("Chat 1*"));
    }

    // A load that fails is told, and never shown as an empty log; a refresh
    // that fails keeps the records.
    void failedLoads()
    {
        fx.backend->server().setBehaviour(kLogsPath, standin::Behaviour::answer(500, "{}"));
        AdminLogs *page = open();
        QVERIFY(page->records().isEmpty());
        const QStringList panel = texts(page, "emptyText");
        QCOMPARE(panel.size(), 1);
        QVERIFY(panel[0] != QStringLiteral("No activity this month."));
        QCOMPARE(fx.notice(), panel[0]);
        fx.backend->server().clearBehaviours();
        QSignalSpy loaded(page, &AdminLogs::loaded);
        page->refresh();
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(page->records().size(), 7);
        fx.online->setConnected(false);
        page->refresh();
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(page->records().size(), 7);
        QCOMPARE(texts(page, "dayDate").size(), 3);
        QCOMPARE(fx.notice(), QStringLiteral("No Internet connection."));
    }

    // A log whose records trickle in a byte at a time: leaving the page
    // drops its call, so after more visits than the client keeps connections
    // to the service, the log is read again at once once the service is well.
    void leftPagesFreeTheirConnections()
    {
        const standin::Reply slow = standin::Reply::json(standin::Json::array({std::string(100000, 'x')}));
        fx.backend->server().setBehaviour(kLogsPath, standin::Behaviour::drip(slow, 100));
        for (int visit = 1; visit <= 8; ++visit) {
            AdminLogs *page = fx.open(new AdminLogs);
            QVERIFY(page->isLoading());
            QVERIFY(fx.backend->server().waitForRequests(visit));
            fx.nav.reset();
        }
        fx.backend->server().clearBehaviours();
        AdminLogs *page = fx.open(new AdminLogs);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->records().size(), 7);
    }

    // A shown log whose reply never ends stops at the call's deadline: the
    // loader goes, the page says why, and a refresh reads the log.
    void trickleEndsAtTheDeadline()
    {
        const AppSettings before = appSettings();
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        AppSettings quick = before;
        quick.requestDeadlineSeconds = 1;
        setAppSettings(quick);
        const standin::Reply slow = standin::Reply::json(standin::Json::array({std::string(100000, 'x')}));
        fx.backend->server().setBehaviour(kLogsPath, standin::Behaviour::drip(slow, 100));
        AdminLogs *page = fx.open(new AdminLogs);
        QVERIFY(page->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(fx.notice(), QStringLiteral("No Internet connection."));
        QCOMPARE(texts(page, "emptyText"), QStringList{fx.notice()});
        fx.nav->grab().save(hbtest::screenshotPath("admin_logs_deadline", "dark", "en", fx.nav->width()));
        fx.backend->server().clearBehaviours();
        QSignalSpy loaded(page, &AdminLogs::loaded);
        page->refresh();
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(page->records().size(), 7);
    }

    // A viewed picture document: "See" today, with its thumbnail that opens
    // the document read-only.
    void thumbnailOpensTheDocument()
    {
        // The receipt viewed from home writes the record.
        fx.open(new DocDetail2Page(QStringLiteral("doc-001"), false));
        QVERIFY(fx.backend->server().waitForRequests(1));
        QTRY_COMPARE(fx.backend->server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        AdminLogs *page = open();
        QCOMPARE(texts(page, "dayDate").first(), formatDateOnly(DateTime::nowLocal()));
        QCOMPARE(texts(page, "action").first(), QStringLiteral("See"));
        const auto thumbs = page->findChildren<QAbstractButton *>(QStringLiteral("thumbnail"));
        QCOMPARE(thumbs.size(), 1);
        // Read by the document's title, as home names its card.
        QCOMPARE(thumbs[0]->accessibleName(), QStringLiteral("Receipt"));
        clickCentre(thumbs[0]);
        QTRY_VERIFY(qobject_cast<DocDetail2Page *>(fx.nav->top()));
        auto *detail = static_cast<DocDetail2Page *>(fx.nav->top());
        QCOMPARE(detail->keyDoc(), QStringLiteral("doc-001"));
        QVERIFY(detail->readOnly());
        QCOMPARE(fx.nav->lastTransitionMs(), 300);
    }

    void labels()
    {
        QCOMPARE(hbtest::labelCodes(AdminLogs::labelsFR()), hbtest::labelCodes(AdminLogs::labelsEN()));
        QCOMPARE(hbtest::labelCodes(AdminLogs::labelsES()), hbtest::labelCodes(AdminLogs::labelsEN()));
        QCOMPARE(&AdminLogs::labelsForLanguage(QStringLiteral("de")), &AdminLogs::labelsEN());
        QCOMPARE(AdminLogs::translate(QStringLiteral("no brackets")), QStringLiteral("no brackets"));
        QCOMPARE(AdminLogs::translate(QStringLiteral("[ADMIN_MSG01]: Ben Martin")),
                 QStringLiteral("Delete the family member: Ben Martin"));
        QCOMPARE(AdminLogs::typeLabel(QStringLiteral("[LOGIN]")), QStringLiteral("Login"));
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(AdminLogs::translate(QStringLiteral("[LOGIN_MSG05]")), QStringLiteral("Avec les deux clés d'héritage"));
        QCOMPARE(AdminLogs::translate(QStringLiteral("[ADMIN_MSG04]: Léa")),
                 QStringLiteral("Envoyer un nouvel e-mail d'invitation à : Léa"));
    }

    void screenshots_data() { hbtest::addDesignRows({QSize(1280, 800), QSize(560, 800)}); }
    void screenshots()
    {
        const QSize size = fx.signInForScreenshot();
        open(size);
        fx.screenshot(QStringLiteral("admin_logs"), size.width());
    }
};

QTEST_MAIN(TestAdminLogs)
#include "test_admin_logs.moc"
