/*
 * Swaps the desktop services for fakes while the certificate tests run, and reads certificate PDFs
 * back with command-line tools. install() gives each fake to its service's setInstance() and keeps
 * raw pointers for the tests, so those pointers hold until uninstall() at the latest. pdfText()
 * and pageQr() both go through runTool(), which turns a failed start or a timeout into empty
 * output.
 */
#include "support/certificate_reading.h"

#include "services/clipboard.h"
#include "services/link_launcher.h"
#include "services/user_folders.h"
#include "support/fake_link_launcher.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace hbtest {

void CertificateDesk::install()
{
    auto fake = std::make_unique<FakeLinkLauncher>();
    // Taken before the move, which leaves `fake` empty.
    launcher = fake.get();
    LinkLauncher::setInstance(std::move(fake));
    auto clip = std::make_unique<MemoryClipboard>();
    clipboard = clip.get();
    Clipboard::setInstance(std::move(clip));
    downloads = std::make_unique<QTemporaryDir>();
    documents = std::make_unique<QTemporaryDir>();
    // Just the paths are handed over: the desk has to keep both QTemporaryDir objects, whose
    // destructors delete the folders.
    UserFolders::setInstance(std::make_unique<FixedUserFolders>(downloads->path(), documents->path()));
}

void CertificateDesk::uninstall()
{
    LinkLauncher::setInstance(nullptr);
    Clipboard::setInstance(nullptr);
    UserFolders::setInstance(nullptr);
    launcher = nullptr;
    clipboard = nullptr;
}

QStringList CertificateDesk::certificates(const QTemporaryDir &dir)
{
    // QDir::Time alone puts the newest first, hence Reversed.
    return QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
}

bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The exit code is not looked at: a tool that ends with code 1 still has its output returned.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return p.readAllStandardOutput();
}

QString pdfText(const QString &path)
{
    // Compatibility forms fold the faces' ligatures (fi, ff) into letters.
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}))
        .normalized(QString::NormalizationForm_KC);
}

QString pageQr(const QString &path, const QString &picture)
{
    const QString stem = QDir(screenshotDir()).absoluteFilePath(picture);
    // With -singlefile no page number is added, so the picture is exactly `stem` plus ".png".
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-singlefile"), path, stem});
    if (!QFile::exists(stem + QStringLiteral(".png")))
        return {};
    return QString::fromUtf8(runTool(QStringLiteral("zbarimg"),
                                     {QStringLiteral("--quiet"), QStringLiteral("--raw"), stem + QStringLiteral(".png")}))
        .trimmed();
}

} // namespace hbtest
