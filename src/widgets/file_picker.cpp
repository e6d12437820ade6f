#include "widgets/file_picker.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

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

QCoro::Task<std::optional<QString>> SystemFilePicker::openFile(QWidget *parent, QString caption, QString filter)
{
    // A window-modal dialog that does not block the event loop: the screen
    // that opened it may close meanwhile.
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr, caption, QString(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<std::optional<QStringList>> FilePicker::openFiles(QWidget *parent, QString caption, QString filter)
{
    const std::optional<QString> one = co_await openFile(parent, std::move(caption), std::move(filter));
    if (!one)
        co_return std::nullopt;
    co_return QStringList{*one};
}

QCoro::Task<std::optional<QStringList>> SystemFilePicker::openFiles(QWidget *parent, QString caption, QString filter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr, caption, QString(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files;
}
