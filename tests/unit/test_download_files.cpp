// Saving a downloaded file under a name from outside: the plain-name rule
// and the guarded write.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "helpers/download_files.h"

// Pins down how a name from outside becomes a file on disk: plainFileName cuts and judges a name,
// pictureFileName takes one from a link, and saveInFolder writes the bytes. Qt Test runs a slot
// ending in _data first, then calls the slot of the same name once for each row it added. An empty
// expected text means refusal in the first table and a made-up name in the second. The write test
// uses a temporary folder and looks at both the returned text, empty on success, and the files
// left on disk.
class TestDownloadFiles : public QObject
{
    Q_OBJECT

private slots:
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain"); // "" when not plain
        QTest::newRow("plain") << "scan-1.jpg" << "scan-1.jpg";
        QTest::newRow("unicode") << QStringLiteral("reçu été.png") << QStringLiteral("reçu été.png");
        QTest::newRow("dot file") << ".hidden.png" << ".hidden.png";
        QTest::newRow("device lookalike") << "console.png" << "console.png";
        QTest::newRow("com0") << "com0.png" << "com0.png";
        // Back-slashes cut like slashes whatever the platform, and what follows the last one is
        // kept.
        QTest::newRow("back-slashes") << "..\\..\\evil.png" << "evil.png";
        QTest::newRow("slash") << "a/b.png" << "b.png";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("drive") << "C:\\Windows\\win.ini" << "win.ini";
        // With no separator after the drive there is nothing to cut, so the colon stays in the
        // name and the name is refused; in the row above the cut removes it.
        QTest::newRow("drive relative") << "C:evil.png" << "";
        QTest::newRow("trailing slash") << "folder/" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot-dot") << ".." << "";
        // The name rules apply to what the cut leaves, here "..", not to the whole text.
        QTest::newRow("dot-dot after slash") << "a/.." << "";
        QTest::newRow("CON") << "CON" << "";
        QTest::newRow("con lower") << "con" << "";
        QTest::newRow("nul.txt") << "nul.txt" << "";
        // A device name counts up to the first dot with blanks dropped, so this is NUL;
        // "console.png" and "com0.png" above only resemble one.
        QTest::newRow("NUL blank extension") << "NUL .tar.gz" << "";
        QTest::newRow("aux") << "Aux.png" << "";
        QTest::newRow("prn") << "prn" << "";
        QTest::newRow("COM9") << "COM9.jpg" << "";
        QTest::newRow("lpt1") << "lpt1" << "";
        QTest::newRow("conin") << "CONIN$" << "";
        QTest::newRow("line feed") << "a\nb.png" << "";
        QTest::newRow("carriage return") << "a\rb.png" << "";
        // The length of 7 is needed: without it the text would end at the zero byte and the row
        // would test just "a".
        QTest::newRow("nul char") << QString::fromUtf8("a\0b.png", 7) << "";
        QTest::newRow("escape") << "a\x1b[31m.png" << "";
        QTest::newRow("del") << "a\x7f.png" << "";
        QTest::newRow("c1 control") << QStringLiteral("a\u0085b.png") << "";
        QTest::newRow("less") << "a<b.png" << "";
        QTest::newRow("greater") << "a>b.png" << "";
        QTest::newRow("colon") << "a:b.png" << "";
        QTest::newRow("quote") << "a\"b.png" << "";
        QTest::newRow("bar") << "a|b.png" << "";
        QTest::newRow("question") << "a?.png" << "";
        QTest::newRow("star") << "*.png" << "";
        // Windows drops a final dot or blank when it opens a file, so this name would land on
        // "a.png".
        QTest::newRow("final dot") << "a.png." << "";
        QTest::newRow("final blank") << "a.png " << "";
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QCOMPARE(downloads::plainFileName(name), plain);
    }

    void linkNames_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name"); // "" for the fallback
        QTest::newRow("segment") << "https://files.example/media/scan-1.jpg?expires=1&signature=ab" << "scan-1.jpg";
        QTest::newRow("decoded") << "https://files.example/media/my%20scan.png" << "my scan.png";
        // Decoding gives "a/b.png", and the part after that slash is the name.
        QTest::newRow("encoded slash stays in its segment") << "https://files.example/a%2Fb.png" << "b.png";
        QTest::newRow("encoded backslashes") << "https://files.example/x/..%5C..%5Cevil.png" << "evil.png";
        QTest::newRow("no path") << "https://files.example" << "";
        QTest::newRow("root") << "https://files.example/?x=1" << "";
        QTest::newRow("trailing slash") << "https://files.example/media/" << "";
        QTest::newRow("device") << "https://files.example/media/CON" << "";
        QTest::newRow("encoded dots") << "https://files.example/media/%2E%2E" << "";
    }
    void linkNames()
    {
        QFETCH(QString, link);
        QFETCH(QString, name);
        const QString got = downloads::pictureFileName(QUrl(link));
        // The fallback carries a number the test can't foresee, so only its shape is matched: 1000
        // to 9999, with the pattern anchored at both ends.
        if (name.isEmpty())
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("img_[1-9][0-9]{3}\\.png")))
                         .match(got)
                         .hasMatch(),
                     qPrintable(got));
        else
            QCOMPARE(got, name);
    }

    // The write replaces a file of that name, makes a missing folder, and
    // refuses what is not a plain name or a link planted in the folder.
    void saveInFolder()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // Only the path is built here; the first save has to create the folder.
        const QString folder = temp.filePath(QStringLiteral("Downloads"));
        QCOMPARE(downloads::saveInFolder(folder, QStringLiteral("a.png"), "one"), QString());
        QCOMPARE(downloads::saveInFolder(folder, QStringLiteral("a.png"), "two"), QString());
        QFile a(QDir(folder).filePath(QStringLiteral("a.png")));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("two"));

        // This would land in the temporary folder beside Downloads, where the check below looks
        // for it.
        QVERIFY(!downloads::saveInFolder(folder, QStringLiteral("../b.png"), "x").isEmpty());
        QVERIFY(!downloads::saveInFolder(folder, QStringLiteral("nul"), "x").isEmpty());
        // An empty folder must give an error text instead of a write relative to the current
        // directory.
        QVERIFY(!downloads::saveInFolder(QString(), QStringLiteral("c.png"), "x").isEmpty());
        QVERIFY(!QFile::exists(temp.filePath(QStringLiteral("b.png"))));

        const QString outside = temp.filePath(QStringLiteral("outside.txt"));
        // The target does not exist, so a write that followed the link would create it, and the
        // check after the save would find it.
        QVERIFY(QFile::link(outside, QDir(folder).filePath(QStringLiteral("link.png"))));
        QVERIFY(!downloads::saveInFolder(folder, QStringLiteral("link.png"), "x").isEmpty());
        QVERIFY(!QFile::exists(outside));

        // System is needed to list a link whose target is missing, and Hidden would show a
        // leftover dot file. Entries come sorted by name.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, (QStringList{QStringLiteral("a.png"), QStringLiteral("link.png")}));
    }
};

QTEST_GUILESS_MAIN(TestDownloadFiles)
#include "test_download_files.moc"
