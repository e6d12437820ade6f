#pragma once

// The replies to a change that leave its result unknown, and what the member
// is told for each: the connection lost once the request reached the route,
// and an answer that cannot be read (JSON of the wrong types; a readable
// body followed by a NUL and junk). The bodies are the screen's own reply
// shapes, so each test gives them.

#include "standin/standin_server.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

Q_DECLARE_METATYPE(standin::Behaviour)

namespace hbtest {

struct UnknownChangeReply {
    const char *name;
    standin::Behaviour reply;
    QString told;
};

// `wrongTypes`: the reply's JSON with members of the wrong types;
// `readable`: a reply that reads, sent with junk after it.
inline QList<UnknownChangeReply> unknownChangeReplies(const QByteArray &wrongTypes, const QByteArray &readable)
{
    const QString lost = QStringLiteral(
        "The connection was lost before the answer came: this may have been done. Check before trying again.");
    const QString unreadable =
        QStringLiteral("The answer could not be read: this may have been done. Check before trying again.");
    const QByteArray junk = readable + '\0' + "<html>\xff";
    return {
        {"lost", standin::Behaviour::routeThenClose(), lost},
        {"wrong types",
         standin::Behaviour::routeThenAnswer(standin::Reply::raw(200, wrongTypes, "application/json")), unreadable},
        {"NUL and junk after the JSON",
         standin::Behaviour::routeThenAnswer(standin::Reply::raw(200, junk, "application/json")), unreadable},
    };
}

// The columns "reply" (standin::Behaviour), "rereadFails" and "told", and two
// rows for each reply above: the list read again at once ("<name>, <readTag>")
// and a list that cannot be read ("<name>, <unreadTag>").
inline void addUnknownChangeRows(const QByteArray &wrongTypes, const QByteArray &readable, const char *readTag,
                                 const char *unreadTag)
{
    QTest::addColumn<standin::Behaviour>("reply");
    QTest::addColumn<bool>("rereadFails");
    QTest::addColumn<QString>("told");
    for (const UnknownChangeReply &r : unknownChangeReplies(wrongTypes, readable)) {
        QTest::addRow("%s, %s", r.name, readTag) << r.reply << false << r.told;
        QTest::addRow("%s, %s", r.name, unreadTag) << r.reply << true << r.told;
    }
}

// The rows of a vault star's failed change (the passwords tab and the
// entry's page): each reply that leaves it unknown after the flag was stored,
// with the vault read again and not read; a reply lost after it was stored
// and a vault read that trickles (it must end within the silence time-out,
// which the test makes short), clicked and by the star's accessible action;
// a reply lost after it was stored, by the star's accessible action; a
// connection closed before it was stored; a server error; no connection;
// the member signed out at once while the change was out (through the
// wait's "Sign out now"), its reply lost after.
// Columns: reply, offline, rereadFails, rereadDrips, byAction (else a
// click), held (the flag the star shows in the end, when the vault was
// read), told, signOut. rereadFails and rereadDrips are of the vault read
// after the change: the star's own read of the entry before it goes
// through (the tests hold it until it is out). A star whose vault was not read (failed or
// trickling) tells that its flag is not known. Signed out, `told` is what
// the sign-in screen says, followed by the star's change by name, and
// nothing of the change itself is told, read again or logged.
inline void addVaultStarFailureRows()
{
    QTest::addColumn<standin::Behaviour>("reply");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("rereadFails");
    QTest::addColumn<bool>("rereadDrips");
    QTest::addColumn<bool>("byAction");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<bool>("reread"); // the vault is read again: the result was not known
    const QList<UnknownChangeReply> unknown =
        unknownChangeReplies(R"({"key":7,"error":"no"})", R"({"key":"k","error":false,"message":""})");
    // A lost reply the vault read again decided is told as decided: nothing
    // more than the star when it was done, "Unable to update" when not;
    // only a read that could not decide it leaves it told as not known.
    const QString unable = QStringLiteral("Unable to update the favorite. Check your connection and try again.");
    for (const UnknownChangeReply &r : unknown) {
        QTest::addRow("%s (stored), vault read again", r.name)
            << r.reply << false << false << false << false << true << QString() << false << true;
        QTest::addRow("%s (stored), vault not read", r.name)
            << r.reply << false << true << false << false << false << r.told << false << true;
    }
    const QString lost = unknown.first().told;
    QTest::newRow("lost after it was stored, vault read trickles")
        << standin::Behaviour::routeThenClose() << false << false << true << false << false << lost << false << true;
    QTest::newRow("lost after it was stored, vault read trickles, by the accessible action")
        << standin::Behaviour::routeThenClose() << false << false << true << true << false << lost << false << true;
    QTest::newRow("lost after it was stored, vault read fails, by the accessible action")
        << standin::Behaviour::routeThenClose() << false << true << false << true << false << lost << false << true;
    QTest::newRow("lost after it was stored, by the accessible action")
        << standin::Behaviour::routeThenClose() << false << false << false << true << true << QString() << false << true;
    QTest::newRow("closed before it was stored")
        << standin::Behaviour::close() << false << false << false << false << false << unable << false << true;
    QTest::newRow("server error") << standin::Behaviour::answer(500, "{}") << false << false << false << false
                                  << false << unable << false << false;
    // Without a connection the vault is not read and nothing is sent: the
    // star ends as every whole-record save whose record cannot be read,
    // with the read's reason.
    QTest::newRow("no connection") << standin::Behaviour::delayRoute(0) << true << false << false << true << false
                                   << QStringLiteral("No Internet connection.") << false << false;
    QTest::newRow("signed out at once, its reply lost after")
        << standin::Behaviour::holdRouteThenClose() << false << false << false << false << false
        << QStringLiteral("You signed out before these changes ended, and they may not have been made:") << true << false;
}

} // namespace hbtest
