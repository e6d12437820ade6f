// The two key certificates read back with the PDF tools a member's machine
// would use: one A4 page, the texts (pdftotext), the QR code decoded from the
// rendered page (pdftoppm, zbarimg) back to the key, the link of the
// inheritance certificate, the date in each language, the lines left out,
// and the file that never replaces another one.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "helpers/certificate_pdf.h"
#include "helpers/personal_key.h"
#include "services/key_certificates.h"
#include "services/local_clock.h"
#include "services/user_folders.h"

#include "support/await_task.h"
#include "support/certificate_reading.h"
#include "support/test_paths.h"

namespace {
// The bytes 00 to 0F in order, so a swapped or lost byte shows up in the expected texts:
// 0001-0203-... in the printed groups and AAECAw... in the QR code.
QByteArray range16()
{
    QByteArray b;
    for (int i = 0; i < 16; ++i)
        b.append(char(i));
    return b;
}

using hbtest::haveTool;
using hbtest::pageQr;
using hbtest::pdfText;

QString writeTemp(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A PNG picture: a disc of `color` on a transparent square.
QByteArray picturePng(const QColor &color)
{
    // The canvas is 240 by 160 and the ellipse's box starts at x = 40 with a width of 160, so the
    // disc touches the top and bottom edges and leaves 40 clear pixels on either side.
    QImage image(240, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(40, 0, 160, 160));
    // The painter has to let go of the image before it is saved, so that all drawing has reached
    // the pixels.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestKeyCertificates : public QObject {
    Q_OBJECT

    QTemporaryDir downloads;
    // Both folders live as long as the test object, so certificates from earlier tests and rows
    // remain beside the later ones.
    QTemporaryDir documents;

private slots:
    void initTestCase()
    {
        // Test mode points the writable standard locations at separate test folders, away from the
        // user's own data.
        QStandardPaths::setTestModeEnabled(true);
        // A skip in `initTestCase` skips the whole class, so the tests below can run these tools
        // without checking for them again.
        if (!haveTool("pdftotext") || !haveTool("pdftoppm") || !haveTool("zbarimg") || !haveTool("pdfinfo"))
            QSKIP("poppler-utils and zbar-tools are needed (scripts/setup)");
        // The certificates print the current day, so the clock is fixed at 5 March 2025, the date
        // that the expected texts spell out.
        keycertificates::setClock(std::make_shared<ManualLocalClock>(QDateTime(QDate(2025, 3, 5), QTime(9, 30))));
    }

    void init()
    {
        // Runs before every test function and every data row, which puts both folders back after
        // `foldersInOrder` has replaced them.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(downloads.path(), documents.path()));
    }

    // Takes the fixed folders out while the temporary directories still exist; those are removed
    // later with the test object.
    void cleanupTestCase() { UserFolders::setInstance(nullptr); }

    void recoveryCertificate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QString>("heading");
        QTest::newRow("en") << u"en"_qs << u"Issued on: March 5, 2025"_qs << u"Issued to: Ana Lima"_qs;
        QTest::newRow("fr") << u"fr"_qs << u"Délivré le: 5 mars 2025"_qs << u"Délivré à: Ana Lima"_qs;
        QTest::newRow("es") << u"es"_qs << u"Emitido el: 5 de marzo de 2025"_qs << u"Emitido a: Ana Lima"_qs;
        // A language without its own labels fails softly: each label turns into "Error: " plus its
        // code, while the date takes the English form.
        QTest::newRow("other language")
            << u"de"_qs << u"Error: issued_on: March 5, 2025"_qs << u"Error: issued_to: Ana Lima"_qs;
    }
    void recoveryCertificate()
    {
        QFETCH(QString, language);
        QFETCH(QString, issued);
        QFETCH(QString, heading);
        const RecoveryMaterial material{KeyBytes(range16()), u"river-lamp-horse-banana-mountain"_qs};
        const QString path = hbtest::awaitTask(Pdf::generateKeySensitiveData(
            material, picturePng(QColor(0x2a, 0x6f, 0xdb)), language, picturePng(QColor(0xB7, 0x89, 0x2B)), u"Ana Lima"_qs));

        // With both folders available, the downloads folder is the one used.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(downloads.path()).absoluteFilePath());
        // The pattern is anchored so the whole name has to match: the stem, a number from 1000 to
        // 9999, and the extension. The number differs from run to run, so only its form is
        // checked.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(u"recovery-certificate[1-9][0-9]{3}\\.pdf"_qs))
                     .match(QFileInfo(path).fileName())
                     .hasMatch(),
                 qPrintable(path));

        const QString info = QString::fromUtf8(hbtest::runTool(u"pdfinfo"_qs, {path}));
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_qs)), qPrintable(info));
        // A4 is 210 by 297 mm; at 72 points to 25.4 mm that makes 595.28 by 841.89, which pdfinfo
        // shows rounded.
        QVERIFY2(info.contains(u"595 x 842 pts (A4)"_qs), qPrintable(info));

        // The French and Spanish labels put a space before the colon of
        // their own text; the separator the page adds is ": ".
        const QString text = pdfText(path).simplified().replace(u" :"_qs, u":"_qs);
        QVERIFY2(text.contains(u"0001-0203-0405-0607-0809-0A0B-0C0D-0E0F"_qs), qPrintable(text));
        QVERIFY2(text.contains(u"river-lamp-horse-banana-mountain"_qs), qPrintable(text));
        QVERIFY2(text.contains(issued), qPrintable(text));
        QVERIFY2(text.contains(heading), qPrintable(text));
        // The expected label goes through the same steps as the page text, `simplified` for line
        // breaks and then the colon replacement; otherwise a wrapped or French label would not be
        // found.
        QVERIFY2(text.contains(Pdf::translate(u"keep_safe"_qs, language).simplified().replace(u" :"_qs, u":"_qs)),
                 qPrintable(text));
        // The holder's line has to come before the date in the extracted text.
        QVERIFY(text.indexOf(heading) < text.indexOf(issued));

        const QString qr = pageQr(path, u"certificate_recovery_%1"_qs.arg(language));
        // The code carries "SF1:" followed by the key in Base64: 16 bytes become 24 characters,
        // the last two of them padding.
        QCOMPARE(qr, u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs);
        // Closes the circle: the text decoded from the rendered page goes through the key reader
        // and must give the original 16 bytes.
        QCOMPARE(personalkey::readSecurityKey(qr)->view().toByteArray(), range16());
    }

    // Without pictures and holder: the seal's words, no "Issued to" line.
    void recoveryCertificateWithoutPicturesOrHolder()
    {
        // The first six bytes are picked for the two characters in which Base64 alphabets differ.
        // FB FF BF splits into the 6-bit values 62, 63, 62, 63, and EF BE FF into 59, 59, 59, 63.
        // The expected "-_-_777_" below therefore proves the URL-safe alphabet, where the standard
        // one would give "+/+/777/".
        const RecoveryMaterial material{KeyBytes(QByteArray::fromHex("fbffbfefbeff00112233445566778899")),
                                        u"café"_qs};
        // Covers two ways to have no usable picture: one argument is absent, the other holds bytes
        // that are no image. Neither may stop the certificate from being made.
        const QString path = hbtest::awaitTask(
            Pdf::generateKeySensitiveData(material, std::nullopt, u"en"_qs, QByteArray("not a picture"), QString()));
        const QString text = pdfText(path).simplified();
        QVERIFY2(text.contains(u"SECURE"_qs) && text.contains(u"KEY"_qs), qPrintable(text));
        QVERIFY(!text.contains(u"Issued to"_qs));
        QVERIFY(text.contains(u"FBFF-BFEF-BEFF-0011-2233-4455-6677-8899"_qs));
        QVERIFY(text.contains(u"café"_qs));
        QCOMPARE(pageQr(path, u"certificate_recovery_plain"_qs), u"SF1:-_-_777_ABEiM0RVZneImQ=="_qs);
    }

    // `lines` holds the texts expected on the page from top to bottom; an empty holder or key
    // number must remove its line, label included.
    void inheritanceCertificate_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("keyNumber");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all lines") << u"Ana Lima"_qs << u"Key 1 of 2"_qs
                                   << QStringList{u"Account holder: Ana Lima"_qs, u"Key: Key 1 of 2"_qs,
                                                  u"Issued on: March 5, 2025"_qs};
        QTest::newRow("no holder") << QString() << u"Key 2 of 2"_qs
                                   << QStringList{u"Key: Key 2 of 2"_qs, u"Issued on: March 5, 2025"_qs};
        QTest::newRow("no key number") << u"Ana Lima"_qs << QString()
                                       << QStringList{u"Account holder: Ana Lima"_qs, u"Issued on: March 5, 2025"_qs};
    }
    void inheritanceCertificate()
    {
        QFETCH(QString, holder);
        QFETCH(QString, keyNumber);
        QFETCH(QStringList, lines);
        const QString path = hbtest::awaitTask(InheritanceKeyPdf::generateInheritanceKey(
            KeyBytes(range16()), std::nullopt, keyNumber, u"en"_qs, picturePng(QColor(0xB7, 0x89, 0x2B)), holder));
        QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(u"inheritance-key-certificate[1-9][0-9]{3}\\.pdf"_qs))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
        const QString text = pdfText(path).simplified();
        // One comparison covers both presence and order. `indexOf` gives -1 for a missing line,
        // which is never greater than `at`, and a line found before its predecessor fails too.
        // Starting at -1 lets the first line sit at index 0.
        qsizetype at = -1;
        for (const QString &line : lines) {
            const qsizetype found = text.indexOf(line);
            QVERIFY2(found > at, qPrintable(line + u" in "_qs + text));
            at = found;
        }
        QCOMPARE(text.contains(u"Account holder"_qs), !holder.isEmpty());
        // The colon and space matter: the bare word "Key" may occur elsewhere on the page, while
        // "Key: " belongs to the label.
        QCOMPARE(text.contains(u"Key: "_qs), !keyNumber.isEmpty());
        const QString site = InheritanceKeyPdf::siteAddress();
        QVERIFY(site.endsWith(u'/'));
        QVERIFY2(text.contains(u"Download the app: "_qs + site), qPrintable(text));
        QVERIFY(text.contains(u"LEGACY"_qs));

        // The link annotation over the line.
        QFile f(path);
        // pdftotext gives only the visible text, so the link is looked for in the raw bytes of the
        // file.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(raw.contains("/Subtype /Link"));
        // Parentheses delimit a PDF string, so including both of them makes the whole address
        // match, not just its beginning. On failure the last 2000 bytes are printed.
        QVERIFY2(raw.contains("/URI (" + site.toLatin1() + ")"), raw.right(2000).constData());

        if (holder.isEmpty())
            pageQr(path, u"certificate_inheritance_noholder"_qs);
        else
            QCOMPARE(pageQr(path, u"certificate_inheritance_%1"_qs.arg(keyNumber.isEmpty() ? u"nokey"_qs : u"en"_qs)),
                     u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs);
    }

    void dateForms_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << QDate(2025, 3, 5) << u"en"_qs << u"March 5, 2025"_qs;
        QTest::newRow("fr") << QDate(2025, 3, 5) << u"fr"_qs << u"5 mars 2025"_qs;
        QTest::newRow("es") << QDate(2025, 3, 5) << u"es"_qs << u"5 de marzo de 2025"_qs;
        // A language outside the three known ones gets the English form.
        QTest::newRow("other") << QDate(2025, 3, 5) << u"pt"_qs << u"March 5, 2025"_qs;
        QTest::newRow("fr accents") << QDate(2024, 2, 29) << u"fr"_qs << u"29 février 2024"_qs;
        QTest::newRow("fr august") << QDate(2031, 8, 1) << u"fr"_qs << u"1 août 2031"_qs;
        QTest::newRow("es december") << QDate(2025, 12, 31) << u"es"_qs << u"31 de diciembre de 2025"_qs;
        // The year must come out as 10000, with no digit grouping and no cut to four digits, and
        // the day as 9 without a leading zero.
        QTest::newRow("en january, long year") << QDate(10000, 1, 9) << u"en"_qs << u"January 9, 10000"_qs;
    }
    void dateForms()
    {
        QFETCH(QDate, date);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(certificatepdf::dateText(date, language), text);
    }

    void labelTablesMatch()
    {
        // Reduces a label table to its codes in order. Comparing these lists requires every
        // language to have the same codes at the same positions, whatever the texts say.
        const auto codes = [](const QList<LabelModel> &rows) {
            QStringList out;
            for (const LabelModel &r : rows)
                out.append(r.code);
            return out;
        };
        QCOMPARE(Pdf::labelsEN().size(), 11);
        QCOMPARE(codes(Pdf::labelsFR()), codes(Pdf::labelsEN()));
        QCOMPARE(codes(Pdf::labelsES()), codes(Pdf::labelsEN()));
        QCOMPARE(InheritanceKeyPdf::labelsEN().size(), 12);
        QCOMPARE(codes(InheritanceKeyPdf::labelsFR()), codes(InheritanceKeyPdf::labelsEN()));
        QCOMPARE(codes(InheritanceKeyPdf::labelsES()), codes(InheritanceKeyPdf::labelsEN()));
        // An unknown code comes back visibly marked instead of as an empty text or an exception.
        QCOMPARE(Pdf::translate(u"nope"_qs, u"en"_qs), u"Error: nope"_qs);
    }

    // Every name but one taken: the free one is found and nothing that was
    // there changes; all taken: a failure, no file replaced.
    void neverReplacesAFile()
    {
        QTemporaryDir dir;
        // The numbers 1000 to 9999 make 9000 possible names. Leaving out 4321 creates 8999 files
        // and exactly one free name, so the result no longer depends on which number is tried
        // first.
        for (int n = 1000; n <= 9999; ++n) {
            if (n == 4321)
                continue;
            QFile f(dir.filePath(u"recovery-certificate%1.pdf"_qs.arg(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        const QString path = keycertificates::writeNew(dir.path(), Pdf::fileStem, "new");
        QCOMPARE(QFileInfo(path).fileName(), u"recovery-certificate4321.pdf"_qs);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("new"));
        QFile other(dir.filePath(u"recovery-certificate1000.pdf"_qs));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("old"));

        // The previous call took the last free name, so this one has nowhere to write and must
        // throw.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, keycertificates::writeNew(dir.path(), Pdf::fileStem, "again"));
        // 8999 prepared files plus the one written make 9000; the failed call left no extra file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 9000);
    }

    void foldersInOrder()
    {
        // An empty path means that the folder is not available, so with no downloads folder the
        // certificate goes to the documents folder.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), documents.path()));
        const RecoveryMaterial material{KeyBytes(range16()), u"p"_qs};
        const QString path = hbtest::awaitTask(
            Pdf::generateKeySensitiveData(material, std::nullopt, u"en"_qs, std::nullopt, QString()));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(documents.path()).absoluteFilePath());

        // With neither folder there is no place left to write; the error has to reach the caller
        // through the awaited task.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), QString()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 hbtest::awaitTask(Pdf::generateKeySensitiveData(material, std::nullopt, u"en"_qs,
                                                                                 std::nullopt, QString())));
    }
};

QTEST_MAIN(TestKeyCertificates)
#include "test_key_certificates.moc"
