// The personal key's Argon2id derivation (12288 KiB, 3 passes, one lane, 32
// bytes) through libargon2, as the application runs it, beside the argon2
// command-line tool on the same phrase and salt, both measured in this run.
// Prints the median of each, their ratio and the bound of 1.2; fails only
// when it cannot run or the two disagree on the key.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "helpers/personal_key.h"

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("argon2"));
    if (tool.isEmpty()) {
        std::printf("bench_argon2: the argon2 tool is not installed (Debian package argon2, scripts/setup)\n");
        return 1;
    }
    // The command line takes the salt as an argument: a printable one.
    const QByteArray salt = "hearthbox-salt16";
    const QString phrase = QStringLiteral("river-lamp-horse-banana-mountain");
    const QStringList args = {QString::fromLatin1(salt), QStringLiteral("-id"), QStringLiteral("-t"),
                              QString::number(personalkey::argonPasses), QStringLiteral("-k"),
                              QString::number(personalkey::argonMemoryKiB), QStringLiteral("-p"),
                              QString::number(personalkey::argonLanes), QStringLiteral("-l"),
                              QString::number(personalkey::dataKeySize), QStringLiteral("-r")};

    const int rounds = 9;
    std::vector<double> lib, cli;
    QByteArray libHex, cliHex;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const KeyBytes key = personalkey::deriveDataKey(KeyBytes(salt), phrase);
        lib.push_back(double(t.nsecsElapsed()) / 1e6);
        libHex = key.view().toByteArray().toHex();

        QProcess p;
        t.restart();
        p.start(tool, args);
        p.write(phrase.toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::printf("bench_argon2: the argon2 tool failed\n");
            return 1;
        }
        cli.push_back(double(t.nsecsElapsed()) / 1e6);
        cliHex = p.readAllStandardOutput().trimmed();
    }
    if (libHex != cliHex) {
        std::printf("bench_argon2: the keys differ (library %s, tool %s)\n", libHex.constData(), cliHex.constData());
        return 1;
    }
    const double l = median(lib);
    const double c = median(cli);
    std::printf("Argon2id 12288 KiB, 3 passes, 1 lane, 32 bytes; median of %d runs each\n", rounds);
    std::printf("  libargon2 (application)   %8.2f ms\n", l);
    std::printf("  argon2 command-line tool  %8.2f ms (process start included)\n", c);
    std::printf("  ratio library / tool      %8.3f (bound 1.2: %s)\n", l / c, l / c <= 1.2 ? "within" : "OVER");
    return 0;
}
