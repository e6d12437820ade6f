/*
 * Answers folder queries from Qt's standard paths, through one process-wide object that
 * setInstance can replace.
 */
#include "services/user_folders.h"

#include <QStandardPaths>

namespace {
std::unique_ptr<UserFolders> &installedFolders()
{
    static std::unique_ptr<UserFolders> folders;
    return folders;
}
} // namespace

UserFolders &UserFolders::instance()
{
    static SystemUserFolders system;
    if (installedFolders())
        return *installedFolders();
    return system;
}

void UserFolders::setInstance(std::unique_ptr<UserFolders> folders)
{
    installedFolders() = std::move(folders);
}

QString SystemUserFolders::downloads() const
{
    // Qt may name a folder that does not exist yet.
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString SystemUserFolders::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The system class inherits this default, while FixedUserFolders overrides it with its own path.
QString UserFolders::temporary() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}
