// hearthbox-standin: the stand-in backend as a program of its own.
//
//   hearthbox-standin [--port N] [--demo]

#include "standin/standin_backend.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char *const usage =
    "usage: hearthbox-standin [--port N] [--demo]\n"
    "  --port N   listen on 127.0.0.1 port N (1-65535); default: a free port\n"
    "  --demo     seed a demo family\n"
    "  --help     show this text\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hearthbox-standin"));

    quint16 port = 0;
    bool demo = false;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            const uint value = i + 1 < args.size() ? args[i + 1].toUInt(&ok) : 0;
            if (!ok || value == 0 || value > 65535) {
                std::fprintf(stderr, "hearthbox-standin: --port needs a number from 1 to 65535\n%s", usage);
                return 2;
            }
            port = quint16(value);
            ++i;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "hearthbox-standin: unknown argument \"%s\"\n%s", qPrintable(a), usage);
            return 2;
        }
    }

    standin::Backend backend;
    if (!backend.start(port)) {
        std::fprintf(stderr, "hearthbox-standin: cannot listen on 127.0.0.1 port %u\n", unsigned(port));
        return 1;
    }
    if (demo)
        backend.seedDemo();
    std::printf("hearthbox-standin listening on %s\n", qPrintable(backend.baseUrl()));
    std::printf("  HEARTHBOX_API_BASE=%s\n  HEARTHBOX_WEB_BASE=%s\n  HEARTHBOX_CONNECTIVITY_HOST=localhost\n",
                qPrintable(backend.baseUrl()), qPrintable(backend.baseUrl()));
    std::printf("  HEARTHBOX_ACCESS_CODE=%s\n", qPrintable(backend.accessCode()));
    if (demo) {
        std::printf("  demo data loaded\n");
        std::printf("demo accounts (password %s):\n", standin::Backend::demoPassword);
        std::printf("  %s  administrator\n", standin::Backend::demoAdminEmail);
        std::printf("  ben@demo-family.test  member, sees the documents of Ben and Lea\n");
        std::printf("  lea@demo-family.test  member who has not registered yet\n");
    }
    // The stand-in sends no e-mail: what it would send is printed here.
    backend.setMailObserver([](const standin::Mail &mail) {
        std::printf("mail to %s: %s", qPrintable(mail.to), qPrintable(mail.kind));
        if (!mail.code.isEmpty())
            std::printf(", code %s", qPrintable(mail.code));
        if (!mail.link.isEmpty())
            std::printf(", link %s", qPrintable(mail.link));
        std::printf("\n");
        std::fflush(stdout);
    });
    std::fflush(stdout);
    return app.exec();
}
