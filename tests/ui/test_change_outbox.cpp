// The life of a change on its own: the outbox lists the member's changes of
// the session now current until they end, a change waits its turn behind
// the earlier changes of its record (and only of its record), a change
// whose session ended or whose screen went while it waited never gets its
// turn, a record left unsure makes the next change read it first, and
// changes that end while an earlier one's notice still shows are told
// together.
#include <QTest>

#include "providers/memory_data_provider.h"
#include "services/api_request.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

#include <QCoroTask>

using change::Change;
using change::Fate;
using change::Outbox;

namespace {
QStringList pendingNames()
{
    QStringList out;
    for (const Outbox::Entry &e : Outbox::instance().pending())
        out.append(e.what);
    return out;
}

// Waits for the turn of `c`; `got` is set when the turn came (or not).
QCoro::Task<void> waitTurn(Change &c, std::optional<bool> &got)
{
    got = co_await c.turn();
}
} // namespace

class TestChangeOutbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Motion::setInstantForTests(true); }
    void init() { MemoryDataProvider::resetForTests(); }

    void oneChangeAtATimePerRecord()
    {
        std::optional<Change> first(std::in_place, QStringLiteral("task:1"), QStringLiteral("first"), nullptr);
        Change other(QStringLiteral("task:2"), QStringLiteral("other"), nullptr);
        Change second(QStringLiteral("task:1"), QStringLiteral("second"), nullptr);
        QCOMPARE(pendingNames(), (QStringList{"first", "other", "second"}));
        QVERIFY(!first->waiting());
        QVERIFY(!other.waiting());
        QVERIFY(second.waiting());
        std::optional<bool> otherTurn, secondTurn;
        QCoro::Task<void> a = waitTurn(other, otherTurn);
        QCoro::Task<void> b = waitTurn(second, secondTurn);
        QCOMPARE(otherTurn, std::optional<bool>(true));
        QVERIFY(!secondTurn);
        first->end(Fate::Done);
        QTRY_COMPARE(secondTurn, std::optional<bool>(true));
        QVERIFY(!second.readFirst());
        first.reset();
        QCOMPARE(pendingNames(), (QStringList{"other", "second"}));
    }

    void anUnknownEndMakesTheNextReadFirst_data()
    {
        QTest::addColumn<int>("fate");
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("done") << int(Fate::Done) << false;
        QTest::newRow("not known") << int(Fate::Unknown) << true;
        QTest::newRow("refused") << int(Fate::Refused) << false;
    }
    void anUnknownEndMakesTheNextReadFirst()
    {
        QFETCH(int, fate);
        QFETCH(bool, readFirst);
        {
            Change before(QStringLiteral("doc:1"), QStringLiteral("before"), nullptr);
            before.end(Fate(fate));
        }
        Change next(QStringLiteral("doc:1"), QStringLiteral("next"), nullptr);
        std::optional<bool> turn;
        QCoro::Task<void> t = waitTurn(next, turn);
        QCOMPARE(turn, std::optional<bool>(true));
        QCOMPARE(next.readFirst(), readFirst);
        // It read the record: it leaves it known for the next row.
        next.known();
        next.end(Fate::Done);
    }

    // A record left unsure stays so until something brings it: a change in
    // between decided by its answer alone (a note, a star) leaves the mark,
    // one that read the record (or whose answer brought it) clears it, and
    // so does a read of the record made outside a change, when it went out
    // after the mark was set.
    void onlyAReadClearsAnUnsureRecord_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("fate");
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("a note done") << "change" << int(Fate::Done) << true;
        QTest::newRow("a star refused") << "change" << int(Fate::Refused) << true;
        QTest::newRow("a note sent nowhere") << "change" << int(Fate::Unreached) << true;
        QTest::newRow("a change that read it, done") << "reading change" << int(Fate::Done) << false;
        QTest::newRow("a change that read it, refused") << "reading change" << int(Fate::Refused) << false;
        QTest::newRow("a change that read it, not known") << "reading change" << int(Fate::Unknown) << true;
        QTest::newRow("a read sent after the mark") << "read after" << 0 << false;
        QTest::newRow("a read sent before the mark") << "read before" << 0 << true;
    }
    void onlyAReadClearsAnUnsureRecord()
    {
        QFETCH(QString, between);
        QFETCH(int, fate);
        QFETCH(bool, readFirst);
        Outbox &outbox = Outbox::instance();
        const QString record = QStringLiteral("doc:1");
        const quint64 before = outbox.since();
        {
            Change archiving(record, QStringLiteral("archiving"), nullptr);
            archiving.end(Fate::Unknown);
        }
        QVERIFY(outbox.unsure(record));
        if (between == QLatin1String("read after")) {
            outbox.known(record, outbox.since());
        } else if (between == QLatin1String("read before")) {
            outbox.known(record, before);
        } else {
            Change change(record, QStringLiteral("note"), nullptr);
            std::optional<bool> turn;
            QCoro::Task<void> t = waitTurn(change, turn);
            QCOMPARE(turn, std::optional<bool>(true));
            QVERIFY(change.readFirst());
            if (between == QLatin1String("reading change"))
                change.known();
            change.end(Fate(fate));
        }
        Change next(record, QStringLiteral("archiving again"), nullptr);
        std::optional<bool> turn;
        QCoro::Task<void> t = waitTurn(next, turn);
        QCOMPARE(turn, std::optional<bool>(true));
        QCOMPARE(next.readFirst(), readFirst);
        next.known();
        next.end(Fate::Done);
    }

    // A change waiting for its turn whose screen goes (at once), or whose
    // session ends, never gets it; a session's changes are not listed in
    // the next.
    void aWaitingChangeEndsWithItsScreenOrSession_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("screen gone") << false;
        QTest::newRow("session ended") << true;
    }
    void aWaitingChangeEndsWithItsScreenOrSession()
    {
        QFETCH(bool, session);
        auto *screen = new QObject;
        Change first(QStringLiteral("member:1"), QStringLiteral("first"), nullptr);
        Change waiting(QStringLiteral("member:1"), QStringLiteral("waiting"), screen);
        std::optional<bool> turn;
        QCoro::Task<void> t = waitTurn(waiting, turn);
        QVERIFY(!turn);
        if (session) {
            api::endSession();
            first.end(Fate::Done);
        } else {
            // Its wait ends with the screen, before the change ahead ends.
            delete screen;
        }
        QTRY_COMPARE(turn, std::optional<bool>(false));
        if (!session)
            first.end(Fate::Done);
        if (session) {
            QVERIFY(!waiting.current());
            QCOMPARE(pendingNames(), QStringList{});
            delete screen;
        }
    }

    // Changes told while the notice of another still shows are read in one
    // notice; once it has gone, the next one stands alone.
    void changesEndingTogetherAreToldTogether()
    {
        Navigator nav;
        nav.resize(800, 600);
        nav.replaceAll(new QWidget, Transition::none());
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        change::tell(Fate::Done, QStringLiteral("One"));
        QCOMPARE(nav.noticeMessage(), QStringLiteral("One: done."));
        change::tell(Fate::Refused, QStringLiteral("Two"));
        change::tell(Fate::NotSent, QStringLiteral("Three"));
        QCOMPARE(nav.noticeMessage(),
                 QStringLiteral("One: done.\nTwo: not done.\nThree: not sent, the screen was closed before it went out."));
        QCOMPARE(nav.noticeWidget()->accessibleDescription(), nav.noticeMessage());
        nav.hideNotice();
        QTRY_VERIFY(!nav.isNoticeShown());
        change::tell(Fate::Done, QStringLiteral("Four"));
        QCOMPARE(nav.noticeMessage(), QStringLiteral("Four: done."));
    }

    // What a change that sent nothing became is the piece's to decide,
    // whatever its screen passes: left with its screen, it is told "not
    // sent"; its record stays as unsure as it was, so that the next change
    // of it still reads it first.
    void aChangeThatSentNothingIsNotSent_data()
    {
        QTest::addColumn<bool>("screenGone");
        QTest::newRow("screen gone") << true;
        QTest::newRow("screen up") << false;
    }
    void aChangeThatSentNothingIsNotSent()
    {
        QFETCH(bool, screenGone);
        Navigator nav;
        nav.resize(800, 600);
        nav.replaceAll(new QWidget, Transition::none());
        nav.show();
        {
            Change before(QStringLiteral("task:1"), QStringLiteral("before"), nullptr);
            before.end(Fate::Unknown);
        }
        auto *screen = new QObject;
        {
            Change change(QStringLiteral("task:1"), QStringLiteral("Saved twice"), screen);
            std::optional<bool> turn;
            QCoro::Task<void> t = waitTurn(change, turn);
            QCOMPARE(turn, std::optional<bool>(true));
            QVERIFY(change.readFirst());
            // Its read first went nowhere, and its screen may have gone.
            if (screenGone)
                delete screen;
            std::optional<change::Settled> end;
            const auto settleIt = [&]() -> QCoro::Task<void> {
                end = co_await change::settle(change, Fate::Unknown, {}, std::nullopt);
            };
            QCoro::Task<void> s = settleIt();
            QTRY_VERIFY(end.has_value());
            QCOMPARE(end->told, screenGone);
            if (screenGone) {
                QCOMPARE(end->fate, Fate::NotSent);
                QCOMPARE(nav.noticeMessage(),
                         QStringLiteral("Saved twice: not sent, the screen was closed before it went out."));
            } else {
                QVERIFY(!nav.isNoticeShown());
            }
        }
        if (!screenGone)
            delete screen;
        Change next(QStringLiteral("task:1"), QStringLiteral("next"), nullptr);
        std::optional<bool> turn;
        QCoro::Task<void> t = waitTurn(next, turn);
        QCOMPARE(turn, std::optional<bool>(true));
        QVERIFY(next.readFirst());
        next.known();
        next.end(Fate::Done);
    }

    // In a session the service refused, a change that ends is cut: nothing
    // of it is told, and the sign-out that follows reads it by name, with
    // what of it was done; one the service holds all the same is not cut,
    // and an activity entry is never a change of the member's.
    void aRefusedSessionsChangesAreCut()
    {
        Navigator nav;
        nav.resize(800, 600);
        nav.replaceAll(new QWidget, Transition::none());
        nav.show();
        const quint64 session = api::sessionEpoch();
        const auto settled = [](Change &c, Fate fate, QString detail) {
            std::optional<change::Settled> end;
            [](Change &c, Fate fate, QString detail, std::optional<change::Settled> &end) -> QCoro::Task<void> {
                end = co_await change::settle(c, fate, detail, std::nullopt);
            }(c, fate, detail, end);
            return end;
        };
        Outbox &outbox = Outbox::instance();
        const quint64 entry = outbox.add(session, QStringLiteral("member:1#entry"), QStringLiteral("Member"), true);
        QCOMPARE(outbox.pending().size(), 1);
        QCOMPARE(outbox.pendingChanges().size(), 0);
        outbox.remove(entry, std::nullopt);

        api::refuseSession(session);
        QVERIFY(api::sessionRefused(session));
        auto *screen = new QObject;
        Change partly(QStringLiteral("member:2"), QStringLiteral("The member \u201CBen\u201D"), nullptr);
        Change refused(QStringLiteral("task:2"), QStringLiteral("The comment"), screen);
        Change done(QStringLiteral("task:3"), QStringLiteral("The star"), nullptr);
        delete screen;
        const auto a = settled(partly, Fate::Partly, QStringLiteral("His links were saved."));
        const auto b = settled(refused, Fate::Ended, QString());
        const auto c = settled(done, Fate::Done, QString());
        QVERIFY(a && b && c);
        QCOMPARE(a->fate, Fate::Ended);
        QCOMPARE(b->fate, Fate::Ended);
        QCOMPARE(c->fate, Fate::Done);
        QVERIFY(!nav.isNoticeShown());
        const Outbox::Cut cut = outbox.takeCut(session);
        // One only partly done says what of it was done, apart from those
        // that may not have been made.
        QCOMPARE(cut.told,
                 QStringList{QStringLiteral("The member \u201CBen\u201D: only partly done. His links were saved.")});
        QCOMPARE(cut.names, QStringList{QStringLiteral("The comment")});
        QVERIFY(outbox.takeCut(session).names.isEmpty());
        QVERIFY(outbox.takeCut(session).told.isEmpty());
        // The sign-out ends the refused session; the next one is not refused.
        api::endSession();
        QVERIFY(!api::sessionRefused(api::sessionEpoch()));
    }

    // A change whose reply was lost, when the service refuses the session in
    // the read that decides it: it is cut and named, as one refused in its
    // own reply is.
    void aRefusalInTheReadThatDecidesCutsTheChange()
    {
        Navigator nav;
        nav.resize(800, 600);
        nav.replaceAll(new QWidget, Transition::none());
        nav.show();
        const quint64 session = api::sessionEpoch();
        Outbox &outbox = Outbox::instance();
        Change lost(QStringLiteral("doc:1"), QStringLiteral("The note \u201CLost\u201D"), nullptr);
        std::optional<change::Settled> end;
        [](Change &c, std::optional<change::Settled> &end, quint64 session) -> QCoro::Task<void> {
            end = co_await change::settle(c, Fate::Unknown, QString(), std::nullopt,
                                          [session]() -> QCoro::Task<std::optional<bool>> {
                                              // The read meets the refusal.
                                              api::refuseSession(session);
                                              co_return std::nullopt;
                                          });
        }(lost, end, session);
        QTRY_VERIFY(end.has_value());
        QCOMPARE(end->fate, Fate::Ended);
        QVERIFY(!nav.isNoticeShown());
        QCOMPARE(outbox.takeCut(session).names, QStringList{QStringLiteral("The note \u201CLost\u201D")});
        api::endSession();
        QVERIFY(!api::sessionRefused(api::sessionEpoch()));
    }

    // However many ends are told together, the notice stays long enough to
    // be read whole.
    void aLongNoticeStaysLongEnoughToBeRead()
    {
        Delay::setManualForTests(true);
        Navigator nav;
        nav.resize(800, 600);
        nav.replaceAll(new QWidget, Transition::none());
        nav.show();
        for (int i = 1; i <= 10; ++i)
            change::tell(Fate::NotSent, QStringLiteral("The comment on the task \u201CRenew the car insurance %1\u201D").arg(i));
        const QString message = nav.noticeMessage();
        QVERIFY(message.size() > 900);
        Delay::advanceForTests(30 * 1000);
        QVERIFY(nav.isNoticeShown());
        Delay::advanceForTests(60 * 60 * 1000);
        QTRY_VERIFY(!nav.isNoticeShown());
        Delay::setManualForTests(false);
    }
};

QTEST_MAIN(TestChangeOutbox)
#include "test_change_outbox.moc"
