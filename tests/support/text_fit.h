#pragma once

// Whether a label shows its whole text: the height its wrapped lines need at
// the width it was given, against the height it was given.

#include <QLabel>
#include <QString>
#include <QTest>

namespace hbtest {
// The rows of a fitting test: 1,280 and 800 px wide, each in English,
// French and Spanish, in the columns width and language.
inline void addWidthLanguageRows()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("language");
    for (const int width : {1280, 800})
        for (const char *language : {"en", "fr", "es"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(width).arg(QLatin1String(language))))
                << width << QString::fromLatin1(language);
}

// "" when the label's text stands whole; otherwise what it needs and has.
inline QString labelCut(const QLabel *label)
{
    const QRect box = label->contentsRect();
    const int flags = (label->wordWrap() ? int(Qt::TextWordWrap) : 0) | int(label->alignment() & Qt::AlignHorizontal_Mask);
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000), flags, label->text());
    if (needed.height() <= box.height() && needed.width() <= box.width())
        return {};
    return QStringLiteral("\"%1\" needs %2 x %3, given %4 x %5")
        .arg(label->text())
        .arg(needed.width())
        .arg(needed.height())
        .arg(box.width())
        .arg(box.height());
}
} // namespace hbtest
