// Translating server messages in long texts, the work a hostile reply could
// ask for: half a megabyte and a whole megabyte of keys, known and unknown,
// and of opening brackets without a closing one. Prints the median time of
// each beside a linear pass over the same text (QString::toUpper), and how
// much the time grows when the text doubles (goal: about 2, i.e. linear).
// Fails only when a translation comes out wrong.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "services/message_catalogue.h"

namespace {
double medianMs(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString keys(qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += QStringLiteral("[MSG068] [MSG999] x");
    return text;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const MessageCatalogue &catalogue = MessageCatalogue::app();
    const QString en = QStringLiteral("en");
    struct Shape {
        const char *name;
        std::function<QString(qsizetype)> make;
    };
    const Shape shapes[] = {
        {"keys, known and unknown", keys},
        {"opening brackets only", [](qsizetype size) { return QString(size, u'['); }},
    };
    for (const Shape &shape : shapes) {
        double at[2] = {0, 0};
        double yard = 0;
        for (int i = 0; i < 2; ++i) {
            const QString text = shape.make(qsizetype(512 * 1024) << i);
            QString out;
            at[i] = medianMs([&] { out = catalogue.translate(text, en); });
            if (out.isEmpty() || out.contains(QStringLiteral("[MSG068]"))) {
                std::printf("bench_translate: the %s were not translated\n", shape.name);
                return 1;
            }
            if (i == 0)
                yard = medianMs([&] { out = text.toUpper(); });
        }
        std::printf("translate, %s: 512 KiB %.2f ms (a pass of toUpper %.2f ms, %.1fx), 1 MiB %.2f ms; "
                    "twice the text takes %.2fx the time (goal: about 2, linear)\n",
                    shape.name, at[0], yard, yard > 0 ? at[0] / yard : 0.0, at[1], at[0] > 0 ? at[1] / at[0] : 0.0);
    }
    return 0;
}
