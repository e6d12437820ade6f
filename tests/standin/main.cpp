// hearthbox-standin: the stand-in backend as a program of its own.
//
//   hearthbox-standin [--port N] [--demo] [--demo-tasks N] [--job-step-ms N]
//                     [--fail PATH=KIND[@SECONDS[-UNTIL]]]... [--set KIND:KEY:FIELD=JSON@SECONDS]...
//                     [--show KIND:KEY@SECONDS]... [--trace]

#include "standin/standin_backend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>

#include <cstdio>

using standin::Json;

namespace {

// Printed to stdout for --help, and to stderr after the error line when an argument is refused.
// The limits named here are written again as numbers in the parsers below and in main, so a limit
// has to be changed in both places.
const char *const usage =
    "usage: hearthbox-standin [--port N] [--demo] [--demo-tasks N] [--job-step-ms N]\n"
    "  --port N   listen on 127.0.0.1 port N (1-65535); default: a free port\n"
    "  --demo     seed a demo family\n"
    "  --demo-tasks N  also give the demo family N generated tasks (at most 100000)\n"
    "  --job-step-ms N  how long each step of a document or event job takes (default 1500)\n"
    "  --fail PATH=KIND[@SECONDS[-UNTIL]]  from SECONDS after the start (default 0), and until UNTIL\n"
    "             seconds after it if given, answer requests to PATH\n"
    "             with KIND: close (no answer), 500, drip (one byte a second), hold (never),\n"
    "             big (a 30 MB array of numbers), lost (done, then closed unanswered),\n"
    "             lostN (the same after N seconds, 1 to 600),\n"
    "             slow (answered as usual after two seconds), slowN (after N seconds, 1 to 600),\n"
    "             refused (the answer to a session the service does not know), 401;\n"
    "             a PATH ending in \"*\" is a prefix\n"
    "  --set KIND:KEY:FIELD=JSON@SECONDS  SECONDS after the start, another member's change: the\n"
    "             field FIELD of the record KEY set to the JSON value, with KIND doc, task or pwd\n"
    "             (a document's change stamps the documents' last change)\n"
    "  --show KIND:KEY@SECONDS  SECONDS after the start, print the record KEY (KIND doc, task or pwd)\n"
    "             as the service holds it, on one line\n"
    "  --trace    print each request as it comes: the seconds since the start, the method and\n"
    "             the path's first three segments (what follows them, which may hold a code, is left out)\n"
    "  --help     show this text\n";

// Another member's change of one field of a record, at a moment (--set).
struct PlannedChange {
    QString kind;  // doc, task, pwd
    QString key;
    std::string field;
    // Null, with an empty field name, when the plan comes from --show, which only names a record.
    Json value;
    // Fractions of a second are kept to the millisecond: "@1.5" gives 1500.
    int afterMs = 0;
};

// Returns a reference into `d`, so that --set writes to the stored records themselves. Any kind
// other than doc and task ends at the passwords; plannedChange has to refuse unknown kinds
// beforehand.
QList<Json> &recordsOf(standin::FamilyData &d, const QString &kind)
{
    return kind == QLatin1String("doc") ? d.docs : kind == QLatin1String("task") ? d.tasks : d.pwds;
}

// The member that holds a record's key in its JSON. It has to know the same kinds as recordsOf,
// since the two are used together to find a record.
std::string keyNameOf(const QString &kind)
{
    return kind == QLatin1String("doc") ? "keyDoc" : kind == QLatin1String("task") ? "keyTask" : "keyPwd";
}

// KIND:KEY[:FIELD=JSON]@SECONDS: a change of one field (`withValue`), or
// only the record named (--show).
std::optional<PlannedChange> plannedChange(const QString &arg, bool withValue = true)
{
    // The last "@" and the first "=" are the borders, so the JSON value may hold both characters:
    // doc:k1:title="a=b@c"@5 gives the value "a=b@c" and 5 seconds. Without a value the head
    // simply ends at the "@".
    const qsizetype at = arg.lastIndexOf(QLatin1Char('@'));
    const qsizetype eq = withValue ? arg.indexOf(QLatin1Char('=')) : at;
    if (at < 0 || eq < 0 || eq > at)
        return std::nullopt;
    // Only the part before the "=" is split, so colons inside the JSON value do no harm. A colon
    // inside the key or the field gives too many parts, and the argument is refused.
    const QStringList head = arg.left(eq).split(QLatin1Char(':'));
    if (head.size() != (withValue ? 3 : 2) || !QStringList{"doc", "task", "pwd"}.contains(head[0]) || head[1].isEmpty()
        || (withValue && head[2].isEmpty()))
        return std::nullopt;
    bool ok = false;
    const double seconds = arg.mid(at + 1).toDouble(&ok);
    if (!ok || seconds < 0 || seconds > 3600)
        return std::nullopt;
    if (!withValue)
        return PlannedChange{head[0], head[1], std::string(), Json(nullptr), int(seconds * 1000)};
    // With the last argument false the parser returns a discarded value instead of throwing, which
    // becomes a refusal here. The value must be full JSON: a text needs its quotes, so title=abc
    // is refused and title="abc" is read.
    const Json value = Json::parse(arg.mid(eq + 1, at - eq - 1).toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return PlannedChange{head[0], head[1], head[2].toStdString(), value, int(seconds * 1000)};
}

// A failure to play on one path, from a moment on (--fail).
struct PlannedFailure {
    // Kept as typed, with a trailing "*" if there is one; the same bytes later set the behaviour
    // and clear it.
    QByteArray path;
    standin::Behaviour behaviour;
    int afterMs = 0;
    int untilMs = 0; // 0: for good
};

// Reads one --fail argument; anything malformed gives nullopt, which main answers with the usage
// text. For example "/docs*=slow3@10-20" gives the path "/docs*", a delay of 3000 ms, afterMs
// 10000 and untilMs 20000. Unlike --set, the moments are whole seconds.
std::optional<PlannedFailure> plannedFailure(const QString &text)
{
    // The first "=" ends the path, so a path cannot contain one itself.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0 || !text.startsWith(QLatin1Char('/')))
        return std::nullopt;
    PlannedFailure out;
    out.path = text.left(eq).toUtf8();
    QString kind = text.mid(eq + 1);
    if (const qsizetype at = kind.indexOf(QLatin1Char('@')); at >= 0) {
        // "10-20" gives two parts and "10" one. An empty part, as in "10-" or "-20", fails as a
        // number below and refuses the argument.
        const QStringList moments = kind.mid(at + 1).split(QLatin1Char('-'));
        if (moments.size() > 2)
            return std::nullopt;
        bool ok = false;
        const uint seconds = moments[0].toUInt(&ok);
        if (!ok || seconds > 3600)
            return std::nullopt;
        out.afterMs = int(seconds) * 1000;
        if (moments.size() == 2) {
            const uint until = moments[1].toUInt(&ok);
            // The end must lie after the beginning, so it is at least one second, and an untilMs
            // of 0 stays free to mean "for good".
            if (!ok || until <= seconds || until > 3600)
                return std::nullopt;
            out.untilMs = int(until) * 1000;
        }
        // Cuts the moments off, leaving "slow3" of "slow3@10-20": the comparisons below expect the
        // bare kind.
        kind.truncate(at);
    }
    if (kind == QLatin1String("close"))
        out.behaviour = standin::Behaviour::close();
    else if (kind == QLatin1String("500"))
        out.behaviour = standin::Behaviour::answer(500, "{}");
    else if (kind == QLatin1String("drip"))
        out.behaviour = standin::Behaviour::drip(standin::Reply::raw(200, QByteArray(100000, ' '), "application/json"), 1000);
    else if (kind == QLatin1String("lost"))
        out.behaviour = standin::Behaviour::routeThenClose();
    else if (kind.startsWith(QLatin1String("lost"))) {
        // The plain "lost" was matched before this branch; here it would be refused, because no
        // number follows its four letters. "lost30" leaves "30", a delay of 30000 ms, and "lostx"
        // is refused.
        bool ok = false;
        const uint seconds = kind.mid(4).toUInt(&ok);
        if (!ok || seconds == 0 || seconds > 600)
            return std::nullopt;
        out.behaviour = standin::Behaviour::routeThenClose();
        out.behaviour.delayMs = int(seconds) * 1000;
    }
    else if (kind == QLatin1String("big")) {
        // The body is "1," 15,728,640 times between "[" and "1]", 31,457,283 bytes together. The
        // last "1" has no comma after it, which keeps the array valid JSON.
        QByteArray body = "[";
        body += QByteArray("1,").repeated(15 * 1024 * 1024);
        body += "1]";
        out.behaviour = standin::Behaviour::answer(200, body);
    } else if (kind == QLatin1String("slow")) {
        out.behaviour = standin::Behaviour::delayRoute(2000);
    } else if (kind.startsWith(QLatin1String("slow"))) {
        bool ok = false;
        // Read like lostN: "slow3" leaves "3" and delays by 3000 ms. The plain "slow" has to be
        // compared first, as it has no number to read.
        const uint seconds = kind.mid(4).toUInt(&ok);
        if (!ok || seconds == 0 || seconds > 600)
            return std::nullopt;
        out.behaviour = standin::Behaviour::delayRoute(int(seconds) * 1000);
    }
    else if (kind == QLatin1String("hold"))
        out.behaviour = standin::Behaviour::hold();
    else if (kind == QLatin1String("refused"))
        out.behaviour = standin::Behaviour::answer(
            standin::Reply::json(standin::Json{{"error", true}, {"message", "[MSG013]"}}));
    else if (kind == QLatin1String("401"))
        out.behaviour = standin::Behaviour::answer(401, "{}");
    else
        return std::nullopt;
    return out;
}

// A key's bytes as upper-case hexadecimal in groups of four joined by "-".
QString readableKey(const QByteArray &key)
{
    QString readable;
    const QString hex = QString::fromLatin1(key.toHex().toUpper());
    // The separator goes before a group, except the first, so none is left at the end. The bytes
    // 1a 2b 3c give "1A2B-3C": a last group may be shorter than four digits, and an empty key
    // gives an empty text.
    for (qsizetype i = 0; i < hex.size(); i += 4)
        readable += (i ? QStringLiteral("-") : QString()) + hex.mid(i, 4);
    return readable;
}

} // namespace

// Reads the whole command line before anything starts, so a refused argument ends the program with
// 2 and no port opened. Then come the backend, its data, the timers and the printed introduction,
// and last the event loop. A port that cannot be opened ends it with 1.
int main(int argc, char *argv[])
{
    // Has to exist before arguments() is called and before timers are made; it is also the context
    // object of the callbacks below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hearthbox-standin"));

    // 0 asks for any free port, which is why --port itself refuses 0.
    quint16 port = 0;
    bool demo = false;
    // -1 means that the option was not given and the backend keeps its own step time; 0 is a value
    // the user may choose.
    qint64 jobStepMs = -1;
    int generatedTasks = 0;
    QList<PlannedFailure> failures;
    QList<PlannedChange> changes;
    QList<PlannedChange> shows;
    bool trace = false;
    const QStringList args = QCoreApplication::arguments();
    // Starts at 1 to pass over the program's name. An option with a value moves `i` on once more,
    // so that the value is not read as an option of its own.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            // When no argument follows, toUInt is not called and `ok` stays false, so one test
            // refuses both a missing and a malformed number.
            const uint value = i + 1 < args.size() ? args[i + 1].toUInt(&ok) : 0;
            if (!ok || value == 0 || value > 65535) {
                std::fprintf(stderr, "hearthbox-standin: --port needs a number from 1 to 65535\n%s", usage);
                return 2;
            }
            port = quint16(value);
            ++i;
        } else if (a == QLatin1String("--demo-tasks")) {
            bool ok = false;
            const uint value = i + 1 < args.size() ? args[i + 1].toUInt(&ok) : 0;
            if (!ok || value > 100000) {
                std::fprintf(stderr, "hearthbox-standin: --demo-tasks needs a number from 0 to 100000\n%s", usage);
                return 2;
            }
            // The generated tasks go to the demo family, so the option turns the demo data on by
            // itself, even with a count of 0.
            demo = true;
            generatedTasks = int(value);
            ++i;
        } else if (a == QLatin1String("--job-step-ms")) {
            bool ok = false;
            const uint value = i + 1 < args.size() ? args[i + 1].toUInt(&ok) : 0;
            if (!ok || value > 600000) {
                std::fprintf(stderr, "hearthbox-standin: --job-step-ms needs a number from 0 to 600000\n%s", usage);
                return 2;
            }
            jobStepMs = qint64(value);
            ++i;
        } else if (a == QLatin1String("--fail")) {
            const std::optional<PlannedFailure> failure =
                i + 1 < args.size() ? plannedFailure(args[i + 1]) : std::nullopt;
            if (!failure) {
                std::fprintf(stderr, "hearthbox-standin: --fail needs PATH=KIND[@SECONDS[-UNTIL]]\n%s", usage);
                return 2;
            }
            failures.append(*failure);
            ++i;
        } else if (a == QLatin1String("--set")) {
            const std::optional<PlannedChange> change = i + 1 < args.size() ? plannedChange(args[i + 1]) : std::nullopt;
            if (!change) {
                std::fprintf(stderr, "hearthbox-standin: --set needs KIND:KEY:FIELD=JSON@SECONDS\n%s", usage);
                return 2;
            }
            changes.append(*change);
            ++i;
        } else if (a == QLatin1String("--show")) {
            // The false asks for the short form without a field and a value.
            const std::optional<PlannedChange> show =
                i + 1 < args.size() ? plannedChange(args[i + 1], false) : std::nullopt;
            if (!show) {
                std::fprintf(stderr, "hearthbox-standin: --show needs KIND:KEY@SECONDS\n%s", usage);
                return 2;
            }
            shows.append(*show);
            ++i;
        } else if (a == QLatin1String("--trace")) {
            trace = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "hearthbox-standin: unknown argument \"%s\"\n%s", qPrintable(a), usage);
            return 2;
        }
    }

    // Lives in main until the event loop has ended, so the callbacks below can hold it by
    // reference.
    standin::Backend backend;
    if (!backend.start(port)) {
        std::fprintf(stderr, "hearthbox-standin: cannot listen on 127.0.0.1 port %u\n", unsigned(port));
        return 1;
    }
    // The family has to be seeded before the generated tasks are added to it.
    if (demo)
        backend.seedDemo();
    if (generatedTasks > 0)
        backend.seedGeneratedTasks(generatedTasks);
    if (jobStepMs >= 0)
        backend.setJobStepMs(jobStepMs);
    // The timers fire only once app.exec() runs, so even a failure planned for 0 seconds begins
    // after the introduction is printed. The callback keeps its own copy of the plan.
    for (const PlannedFailure &failure : std::as_const(failures))
        QTimer::singleShot(failure.afterMs, &app, [&backend, failure] {
            backend.server().setBehaviour(failure.path, failure.behaviour);
            std::printf("now failing %s\n", failure.path.constData());
            // Output to a pipe or a file is buffered in blocks, so without the flush a reader
            // would learn of the failure late.
            std::fflush(stdout);
        });
    // A failure with an end gets a second timer of its own. Both count from the start, so "@10-20"
    // lasts ten seconds, not twenty.
    for (const PlannedFailure &failure : std::as_const(failures))
        if (failure.untilMs > 0)
            QTimer::singleShot(failure.untilMs, &app, [&backend, failure] {
                backend.server().clearBehaviour(failure.path);
                std::printf("no longer failing %s\n", failure.path.constData());
                std::fflush(stdout);
            });
    for (const PlannedChange &change : std::as_const(changes))
        QTimer::singleShot(change.afterMs, &app, [&backend, change] {
            // The callback's result is handed back by withData: true when a record was found and
            // changed. Only the first record with the key is changed.
            const bool done = backend.withData([&change](standin::FamilyData &d) {
                QList<Json> &records = recordsOf(d, change.kind);
                const std::string keyName = keyNameOf(change.kind);
                for (Json &r : records) {
                    // A record without the key member counts as having an empty key, and that
                    // matches nothing, since plannedChange refuses an empty key.
                    if (r.value(keyName, std::string()) != change.key.toStdString())
                        continue;
                    // Replaces the field or adds it if the record has none, without checking that
                    // the name or the type suits the record.
                    r[change.field] = change.value;
                    if (change.kind == QLatin1String("doc"))
                        d.lastDocUpdated = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                    return true;
                }
                return false;
            });
            // Prints, for example, "changed task k1.title", or "found no task k1.title" when no
            // record has the key.
            std::printf("%s %s %s.%s\n", done ? "changed" : "found no", qPrintable(change.kind), qPrintable(change.key),
                        change.field.c_str());
            std::fflush(stdout);
        });
    for (const PlannedChange &show : std::as_const(shows))
        QTimer::singleShot(show.afterMs, &app, [&backend, show] {
            // The record is turned into text inside the callback, so no reference to the stored
            // data is kept for the printing. dump() without an indent writes one line, with line
            // breaks inside texts escaped; "none" stands for a record that was not found.
            const std::string line = backend.withData([&show](standin::FamilyData &d) {
                for (const Json &r : std::as_const(recordsOf(d, show.kind)))
                    if (r.value(keyNameOf(show.kind), std::string()) == show.key.toStdString())
                        return r.dump();
                return std::string("none");
            });
            std::printf("record %s %s: %s\n", qPrintable(show.kind), qPrintable(show.key), line.c_str());
            std::fflush(stdout);
        });
    QElapsedTimer clock;
    clock.start();
    // How many of the recorded requests are already printed. Each tick goes on from there, which
    // relies on the server's list only growing at its end.
    qsizetype traced = 0;
    QTimer tracer;
    if (trace) {
        // The server's list is polled, so the time printed is the moment of the tick that found
        // the request, usually up to a tenth of a second after it came.
        QObject::connect(&tracer, &QTimer::timeout, &app, [&backend, &clock, &traced] {
            const QList<standin::RecordedRequest> requests = backend.server().requests();
            for (; traced < requests.size(); ++traced) {
                const standin::RecordedRequest &r = requests[traced];
                // The leading "/" makes the first segment empty, so four segments hold three
                // names: "/a/b/c/d" is shown as "/a/b/c/...", and "/a/b/c" stays whole.
                const QList<QByteArray> segments = r.path().split('/');
                QByteArray shown = segments.mid(0, 4).join('/');
                if (segments.size() > 4)
                    shown += "/...";
                std::printf("trace %.2f s %s %s\n", double(clock.elapsed()) / 1000.0, r.method.constData(),
                            shown.constData());
            }
            std::fflush(stdout);
        });
        tracer.start(100);
    }
    // The address is asked of the backend, not built from `port`, which is still 0 when a free
    // port was chosen.
    std::printf("hearthbox-standin listening on %s\n", qPrintable(backend.baseUrl()));
    std::printf("  HEARTHBOX_API_BASE=%s\n  HEARTHBOX_WEB_BASE=%s\n  HEARTHBOX_CONNECTIVITY_HOST=localhost\n",
                qPrintable(backend.baseUrl()), qPrintable(backend.baseUrl()));
    std::printf("  HEARTHBOX_ACCESS_CODE=%s\n", qPrintable(backend.accessCode()));
    // Also true after --demo-tasks alone, which sets `demo` while the arguments are read.
    if (demo) {
        std::printf("  demo data loaded\n");
        if (generatedTasks > 0)
            std::printf("  with %d generated tasks\n", generatedTasks);
        std::printf("demo accounts (password %s):\n", standin::Backend::demoPassword);
        std::printf("  %s  administrator\n", standin::Backend::demoAdminEmail);
        std::printf("  ben@demo-family.test  member, sees the documents of Ben and Lea\n");
        std::printf("  lea@demo-family.test  member who has not registered yet\n");
        // The administrator's vault opens once this personal key is imported.
        const QByteArray key = standin::Backend::demoSecurityKey();
        const QString readable = readableKey(key);
        // The same key bytes in two spellings: hexadecimal groups to type, and URL-safe Base64
        // after "SF1:" as the text of a QR code.
        std::printf("demo personal key of %s:\n  security key %s\n  QR text SF1:%s\n  secret phrase \"%s\"\n",
                    standin::Backend::demoAdminEmail, qPrintable(readable),
                    key.toBase64(QByteArray::Base64UrlEncoding).constData(), qPrintable(standin::Backend::demoPhrase()));
        std::printf("demo inheritance keys of the family (sign in with both):\n");
        for (const QByteArray &k : standin::Backend::demoInheritanceKeys())
            std::printf("  %s  (QR text SF1:%s)\n", qPrintable(readableKey(k)),
                        k.toBase64(QByteArray::Base64UrlEncoding).constData());
    }
    // The stand-in sends no e-mail: what it would send is printed here.
    backend.setMailObserver([](const standin::Mail &mail) {
        std::printf("mail to %s: %s", qPrintable(mail.to), qPrintable(mail.kind));
        // A mail may carry a code, a link, both or neither; the line is put together from what
        // there is and ended once below.
        if (!mail.code.isEmpty())
            std::printf(", code %s", qPrintable(mail.code));
        if (!mail.link.isEmpty())
            std::printf(", link %s", qPrintable(mail.link));
        std::printf("\n");
        std::fflush(stdout);
    });
    // Nor does it pass contact messages on to a support team: each is printed.
    backend.setContactObserver([](const standin::Json &body) {
        // A member that is missing or is not a text gives an empty text, so an incomplete message
        // is still printed rather than ending in an exception.
        const auto field = [&body](const char *key) {
            const auto it = body.find(key);
            return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        std::printf("contact message from %s <%s> (%s, %s, %s):\n", qPrintable(field("name")),
                    qPrintable(field("email")), qPrintable(field("topic")), qPrintable(field("source")),
                    qPrintable(field("submitted_at")));
        // Marks every line of the message, so its text stands apart from the program's own output.
        // An empty message still prints one line with the mark alone.
        for (const QString &line : field("message").split(QLatin1Char('\n')))
            std::printf("  | %s\n", qPrintable(line));
        std::fflush(stdout);
    });
    // Sends the introduction out before the loop takes over; a script that reads the address
    // through a pipe would otherwise wait for it.
    std::fflush(stdout);
    // The timers, the observers and the trace run from inside this call; the locals they refer to
    // stay alive until it returns.
    return app.exec();
}
