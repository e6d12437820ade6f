// HB_TEST_WITH_ZXING: the QR pictures are read back with ZXing-cpp.
// The picture picker, the QR view and the tinted vector picture.
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "guest/guest_ui/guest_palette.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "services/signal_wait.h"
#include "support/test_paths.h"
#include "widgets/file_picker.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/qr_view.h"
#include "widgets/svg_widget.h"
#include "widgets/take_picture_widget.h"

namespace {
// Opens when the test says so.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// Answers the file dialog as the test scripted it.
class ScriptedPicker : public FilePicker
{
public:
    std::optional<QString> answer;
    Gate *gate = nullptr; // when set, the dialog stays open until the gate opens
    QStringList filters;
    QCoro::Task<std::optional<QString>> openFile(QWidget *, QString, QString filter) override
    {
        filters.append(filter);
        if (gate)
            co_await nextEmission(gate, &Gate::opened);
        co_return answer;
    }
};

// The QR view's picture on white with a quiet zone of four modules, read back.
ZXing::Result readBack(QrView &view, QImage *drawn = nullptr)
{
    // Drawn as the view draws itself, without a window background.
    QImage picture(view.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (drawn)
        *drawn = picture;
    const int quiet = 4 * picture.width() / qMax(1, view.moduleCount()) + 4;
    QImage page(picture.size() + QSize(2 * quiet, 2 * quiet), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(quiet, quiet, picture);
    p.end();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    return ZXing::ReadBarcode({page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                               int(page.bytesPerLine())},
                              hints);
}
} // namespace

class TestPictureQrSvg : public QObject
{
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    ScriptedPicker *picker = nullptr;
    QTemporaryDir temp;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        Motion::setInstantForTests(true);
        MemoryDataProvider::resetForTests();
        auto fake = std::make_unique<ScriptedPicker>();
        picker = fake.get();
        FilePicker::setInstance(std::move(fake));
        nav = std::make_unique<Navigator>();
        nav->resize(800, 640);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        nav.reset();
        FilePicker::setInstance(nullptr);
    }

    void qrReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("authenticator link")
            << "otpauth://totp/Hearthbox:ana%40demo-family.test?secret=JBSWY3DPEHPK3PXP&issuer=Hearthbox" << 196;
        QTest::newRow("wifi") << "WIFI:T:WPA;S:Cabin by the lake;P:p@ss;w0rd\\;x;;" << 180;
        QTest::newRow("accents") << QStringLiteral("Crème brûlée, año, ✓") << 196;
        QTest::newRow("long") << QString(600, QLatin1Char('h')) + QStringLiteral("-end") << 400;
    }
    // The view's picture decodes back to its text, byte for byte (UTF-8, byte
    // mode, level L); dark modules are black, light ones transparent, and no
    // quiet zone is added.
    void qrReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QrView view(text, size);
        QCOMPARE(view.size(), QSize(size, size));
        QVERIFY(view.moduleCount() >= 21);
        QImage drawn;
        const ZXing::Result result = readBack(view, &drawn);
        QVERIFY2(result.isValid(), qPrintable(text));
        const QByteArray bytes(reinterpret_cast<const char *>(result.bytes().data()), qsizetype(result.bytes().size()));
        QCOMPARE(bytes, text.toUtf8());
        QCOMPARE(QString::fromStdString(result.ecLevel()), QStringLiteral("L"));
        // The finder pattern starts at the very corner; the separator next to
        // it is light, so transparent.
        QCOMPARE(drawn.pixelColor(0, 0), QColor(0, 0, 0));
        const qreal module = qreal(size) / view.moduleCount();
        QCOMPARE(drawn.pixelColor(int(7.5 * module), int(0.5 * module)).alpha(), 0);
        if (QTest::currentDataTag() == QLatin1String("wifi"))
            QVERIFY(drawn.save(hbtest::screenshotPath(QStringLiteral("qr_view"), QStringLiteral("any"), QStringLiteral("en"), size)));
    }

    // The smallest version that holds the bytes at level L: 17 bytes fit
    // version 1 (21 modules), 18 need version 2 (25).
    void qrSmallestVersion()
    {
        QCOMPARE(qrModules(QString(17, QLatin1Char('a'))).size(), 21);
        QCOMPARE(qrModules(QString(18, QLatin1Char('a'))).size(), 25);
        QCOMPARE(qrModules(QString(3000, QLatin1Char('a'))).size(), 0); // too long: nothing drawn
    }

    // 26 wide unless told, height by proportions, every drawn pixel in the
    // colour with its transparency kept.
    void svgTinted()
    {
        SvgWidget plain(QStringLiteral("image.svg"), 0xFF3366CC);
        QCOMPARE(plain.drawnSize(), QSizeF(26, 26));
        QCOMPARE(plain.size(), QSize(26, 26));
        SvgWidget big(QStringLiteral("help.svg"), 0x80FF0000, 80);
        QCOMPARE(big.drawnSize().width(), 80.0);
        const QImage image = plain.render(2);
        QCOMPARE(image.size(), QSize(52, 52));
        int opaque = 0, clear = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0) {
                    ++clear;
                    continue;
                }
                if (c.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(c.rgba(), QColor(0x33, 0x66, 0xCC).rgba());
                }
            }
        }
        QVERIFY(opaque > 200);
        QVERIFY(clear > 200);
        const QImage half = big.render(1);
        int maxAlpha = 0;
        for (int y = 0; y < half.height(); ++y)
            for (int x = 0; x < half.width(); ++x)
                maxAlpha = qMax(maxAlpha, half.pixelColor(x, y).alpha());
        QCOMPARE(maxAlpha, 0x80);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows") << "C:\\Users\\ana\\Pictures\\cat.png" << "cat.png";
        QTest::newRow("qt") << "C:/Users/ana/Pictures/dog.jpeg" << "dog.jpeg";
        QTest::newRow("mixed") << "C:/Users/ana\\Pictures/bird.gif" << "bird.gif";
        QTest::newRow("no separator") << "fish.webp" << "fish.webp";
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(TakePictureWidget::fileNameOf(path), name);
    }

    // A 4000 x 3000 picture reaches the caller unchanged, with its name; the
    // dialog offers the one filter; a cancel does nothing.
    void pickAPicture()
    {
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(QColor(20, 120, 90));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(big.save(&buffer, "JPG", 80));
        const QString path = writeFile(QStringLiteral("holiday.jpg"), bytes);

        QList<std::pair<QByteArray, QString>> picked;
        auto *page = new TakePictureWidget(QStringLiteral("Profile picture"),
                                           QStringLiteral("Choose a picture of yourself from your computer."),
                                           [&](const QByteArray &b, const QString &n) { picked.append({b, n}); });
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        QCOMPARE(page->card()->width(), 640);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("take_picture"), guestDesign().name,
                                                        QStringLiteral("en"), 800)));

        picker->answer = std::nullopt;
        QCoro::waitFor(page->choosePicture());
        QVERIFY(picked.isEmpty());
        QVERIFY(!page->fileName());

        picker->answer = path;
        QCoro::waitFor(page->choosePicture());
        QCOMPARE(picker->filters.last(),
                 QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked[0].first, bytes);
        QCOMPARE(picked[0].second, QStringLiteral("holiday.jpg"));
        QCOMPARE(page->fileName(), QStringLiteral("holiday.jpg"));
        // The screen stays: closing it is the caller's business.
        QCOMPARE(nav->top(), page);

        // A file that cannot be read: nothing is handed on.
        picker->answer = temp.filePath(QStringLiteral("gone.png"));
        QCoro::waitFor(page->choosePicture());
        QCOMPARE(picked.size(), 1);
    }

    // The screen closed while the dialog was open: the choice goes nowhere.
    void closedWhileTheDialogIsOpen()
    {
        const QString path = writeFile(QStringLiteral("a.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
        Gate gate;
        picker->gate = &gate;
        picker->answer = path;
        int calls = 0;
        auto *page = new TakePictureWidget(QStringLiteral("T"), QStringLiteral("X"), [&](const QByteArray &, const QString &) {
            ++calls;
        });
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        QCoro::Task<void> choosing = page->choosePicture();
        nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        emit gate.opened();
        QCoro::waitFor(std::move(choosing));
        QCOMPARE(calls, 0);
    }

    // The cancel and back controls close the screen.
    void cancelCloses()
    {
        auto *page = new TakePictureWidget(QStringLiteral("T"), QStringLiteral("X"), [](const QByteArray &, const QString &) {});
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        QCOMPARE(nav->depth(), 2);
        const auto buttons = page->findChildren<QAbstractButton *>();
        QAbstractButton *cancel = nullptr;
        for (QAbstractButton *b : buttons)
            if (b->text() == QLatin1String("Cancel"))
                cancel = b;
        QVERIFY(cancel);
        cancel->click();
        QCOMPARE(nav->depth(), 1);
    }
};

QTEST_MAIN(TestPictureQrSvg)
#include "test_picture_qr_svg.moc"
