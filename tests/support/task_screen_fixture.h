#pragma once

// What the task screens' widget tests share: finding shown widgets and their
// texts, letting queued work run, and a signed-in family of our own on the
// stand-in (the demo administrator's session as "Ana Lopez", with the
// members given after her).

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "providers/memory_data_provider.h"
#include "standin/standin_backend.h"
#include "support/widget_find.h"

namespace hbtest {
inline MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// The text of the shown label of that name, or "<none>".
inline QString text(QWidget *root, const QString &name)
{
    if (auto *label = shown<QLabel>(root, name))
        return label->text();
    return QStringLiteral("<none>");
}

inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Signs the demo administrator in with a family of our own: she is "Ana
// Lopez" (an administrator unless told), then the members {key, name} given.
// Gives her user key, or "" when the stand-in refused.
inline QString signInTaskFamily(standin::Backend &backend, bool admin,
                                const QList<std::pair<QString, QString>> &others)
{
    const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
    if (!session)
        return {};
    MemoryDataProvider &shared = store();
    shared.setToken(QString::fromLatin1(session->token));
    shared.setSessionSecret(QString::fromLatin1(session->sessionSecret));
    FamilyModel family;
    family.keyFamily = session->keyFamily;
    QList<std::pair<QString, QString>> people = {{session->keyUser, QStringLiteral("Ana Lopez")}};
    people.append(others);
    QList<UserModel> users;
    for (const auto &[key, name] : people) {
        UserModel u;
        u.keyUser = key;
        u.name = name;
        users.append(u);
        FamilyMemberModel m;
        m.keyUser = key;
        m.admin = key == session->keyUser && admin;
        m.isActive = true;
        family.members.append(m);
    }
    shared.setCurrentFamily(family);
    shared.setCurrentUser(users.first());
    shared.setUsers(users);
    shared.setDocs({});
    return session->keyUser;
}
} // namespace hbtest
