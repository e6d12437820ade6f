#include "widgets/file_picker.h"

#include "services/user_folders.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QFileInfo>
#include <QPromise>

namespace {
std::unique_ptr<FilePicker> &installedPicker()
{
    static std::unique_ptr<FilePicker> picker;
    return picker;
}
} // namespace

FilePicker &FilePicker::instance()
{
    static SystemFilePicker system;
    if (installedPicker())
        return *installedPicker();
    return system;
}

void FilePicker::setInstance(std::unique_ptr<FilePicker> picker)
{
    installedPicker() = std::move(picker);
}

QCoro::Task<std::optional<QStringList>> FilePicker::openFiles(QWidget *parent, QString caption, QString filter)
{
    const std::optional<QString> one = co_await openFile(parent, std::move(caption), std::move(filter));
    if (!one)
        co_return std::nullopt;
    co_return QStringList{*one};
}

QString SystemFilePicker::startFolder() const
{
    if (!m_lastFolder->isEmpty() && QFileInfo(*m_lastFolder).isDir())
        return *m_lastFolder;
    return UserFolders::instance().documents();
}

QCoro::Task<std::optional<QString>> SystemFilePicker::openFile(QWidget *parent, QString caption, QString filter)
{
    const std::optional<QStringList> files = co_await choose(parent, std::move(caption), std::move(filter), false);
    if (!files)
        co_return std::nullopt;
    co_return files->first();
}

QCoro::Task<std::optional<QStringList>> SystemFilePicker::openFiles(QWidget *parent, QString caption, QString filter)
{
    return choose(parent, std::move(caption), std::move(filter), true);
}

QCoro::Task<std::optional<QStringList>> SystemFilePicker::choose(QWidget *parent, QString caption, QString filter,
                                                                 bool several)
{
    // A window-modal dialog that does not block the event loop: the screen
    // that opened it may close meanwhile. The dialog stays alive until its
    // choice has been read in its own `finished` handler; it is deleted
    // afterwards. When its window goes first, the dialog goes with it, the
    // promise is dropped unfulfilled and the wait ends with no choice.
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, caption, startFolder(), filter);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);

    auto chosen = std::make_shared<std::optional<QStringList>>();
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    done->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen, done, lastFolder = m_lastFolder](int result) {
        if (result == QDialog::Accepted) {
            const QStringList files = dialog->selectedFiles();
            if (!files.isEmpty()) {
                *chosen = files;
                *lastFolder = QFileInfo(files.first()).absolutePath();
            }
        }
        done->finish();
        dialog->deleteLater();
    });
    dialog->open();
    co_await finished;
    co_return *chosen;
}
