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
#include "ui_base/left_change.h"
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
};

QTEST_MAIN(TestChangeOutbox)
#include "test_change_outbox.moc"
