#pragma once

// The system's open-file dialog behind a small interface, so that tests can
// say which file the member chose.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // One existing file chosen by the member; none when the dialog was
    // cancelled. `filter` is a file-dialog filter such as "Images (*.png)".
    virtual QCoro::Task<std::optional<QString>> openFile(QWidget *parent, QString caption, QString filter) = 0;
    // Several existing files chosen by the member, in the dialog's order;
    // none when the dialog was cancelled. By default the one file of openFile.
    virtual QCoro::Task<std::optional<QStringList>> openFiles(QWidget *parent, QString caption, QString filter);

    // The picker of the run: the system's unless a test installed its own.
    static FilePicker &instance();
    // Installs a picker (tests); null puts the system's back.
    static void setInstance(std::unique_ptr<FilePicker> picker);
};

// The file dialog of the platform. It opens on the member's documents folder
// (UserFolders) the first time, then on the folder of the last files chosen
// through this picker.
class SystemFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> openFile(QWidget *parent, QString caption, QString filter) override;
    QCoro::Task<std::optional<QStringList>> openFiles(QWidget *parent, QString caption, QString filter) override;

    // The folder the next dialog opens on.
    QString startFolder() const;

private:
    QCoro::Task<std::optional<QStringList>> choose(QWidget *parent, QString caption, QString filter, bool several);

    // Shared with the open dialog, which records the folder when it is done.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};
