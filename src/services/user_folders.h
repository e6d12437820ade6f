#pragma once

// The member's folders on this machine: where downloaded files go. The real
// one asks the system; tests install their own so that nothing is ever
// written into the real user's folders.

#include <QString>

#include <memory>

class UserFolders {
public:
    virtual ~UserFolders() = default;
    // The Downloads folder; "" when the system reports none.
    virtual QString downloads() const = 0;
    // The documents folder; "" when the system reports none.
    virtual QString documents() const = 0;
    // The temporary folder; "" when the system reports none.
    virtual QString temporary() const;

    // The folders of the run: the system's unless a test installed its own.
    static UserFolders &instance();
    // Installs folders (tests); null puts the system's back.
    static void setInstance(std::unique_ptr<UserFolders> folders);
};

// The system's folders (QStandardPaths).
class SystemUserFolders : public UserFolders {
public:
    QString downloads() const override;
    QString documents() const override;
};

// Folders given by the caller (tests).
class FixedUserFolders : public UserFolders {
public:
    FixedUserFolders(QString downloads, QString documents, QString temporary = {})
        : m_downloads(std::move(downloads)), m_documents(std::move(documents)), m_temporary(std::move(temporary))
    {
    }
    QString downloads() const override { return m_downloads; }
    QString documents() const override { return m_documents; }
    QString temporary() const override { return m_temporary; }

private:
    QString m_downloads;
    QString m_documents;
    QString m_temporary;
};
