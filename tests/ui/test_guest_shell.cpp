// The guest page frame: its two layouts, the top controls and their menus,
// the footer and the hero and form pieces; screenshots of a sample sign-up
// form in every design and language, wide and compact.
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include "constants.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/share_service.h"
#include "support/await_task.h"
#include "support/fake_link_launcher.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace {
// sampleTexts() fills this by position, so a member added or moved here needs the same change in
// all three of its lists.
struct SampleTexts {
    QString heroTitle, heroSubtitle, point1, point2, point3, title, subtitle, name, nameError, email, emailHint,
        password, code, button;
};

// Any language other than "fr" and "es" gets the English texts.
SampleTexts sampleTexts(const QString &language)
{
    if (language == QLatin1String("fr"))
        return {"Tout ce que garde votre famille, en un lieu sûr.",
                "Documents, tâches et mots de passe, partagés avec ceux qui comptent.",
                "Des documents lus et classés pour vous",
                "Des tâches avec échéances pour chacun",
                "Des mots de passe chiffrés sur votre appareil",
                "Créer un compte",
                "Quelques informations pour commencer.",
                "Nom complet",
                "Saisissez votre nom complet.",
                "E-mail",
                "nom@exemple.fr",
                "Mot de passe",
                "Code reçu par e-mail",
                "Créer mon compte"};
    if (language == QLatin1String("es"))
        return {"Todo lo que guarda tu familia, en un lugar seguro.",
                "Documentos, tareas y contraseñas, compartidos con quienes importan.",
                "Documentos leídos y ordenados para ti",
                "Tareas con fechas límite para todos",
                "Contraseñas cifradas en tu dispositivo",
                "Crear una cuenta",
                "Unos datos para empezar.",
                "Nombre completo",
                "Introduce tu nombre completo.",
                "Correo electrónico",
                "nombre@ejemplo.es",
                "Contraseña",
                "Código recibido por correo",
                "Crear mi cuenta"};
    return {"Everything your family keeps, in one safe place.",
            "Documents, tasks and passwords, shared with the people who count.",
            "Documents read and sorted for you",
            "Tasks with due dates for everyone",
            "Passwords encrypted on your device",
            "Create an account",
            "A few details to get started.",
            "Full name",
            "Enter your full name.",
            "E-mail",
            "name@example.com",
            "Password",
            "Code sent by e-mail",
            "Create my account"};
}

// Builds the sign-up form as a widget without a parent; SampleScreen hands it to the GuestShell.
// The layout is installed on the form, so each added widget becomes its child.
QWidget *sampleForm(const GuestPalette &pal, const SampleTexts &t)
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    // With no default spacing, the addSpacing() calls below are the exact gaps between the pieces.
    col->setSpacing(0);
    col->addWidget(new GuestIconBadge(pal, guestIcon("shield")));
    col->addSpacing(16);
    col->addWidget(new GuestHeading(pal, t.title, t.subtitle));
    col->addSpacing(24);
    GuestFieldOptions name;
    // The name field carries an error from the start while the e-mail field has an icon and a
    // hint, so one form covers both looks.
    name.errorText = t.nameError;
    col->addWidget(new GuestField(pal, t.name, name));
    col->addSpacing(14);
    GuestFieldOptions email;
    email.icon = guestIcon("mail");
    email.hint = t.emailHint;
    email.keyboardType = GuestKeyboard::emailAddress;
    col->addWidget(new GuestField(pal, t.email, email));
    col->addSpacing(14);
    GuestPasswordFieldOptions pw;
    pw.showStrength = true;
    pw.showCopy = true;
    auto *password = new GuestPasswordField(pal, t.password, [](const QString &) {}, pw);
    // layoutFollowsTheWidth() and screenshots() find this field by its object name, as
    // screenshots() does with "otp" below; renaming either makes findChild() return null there.
    password->setObjectName("password");
    col->addWidget(password);
    col->addSpacing(16);
    auto *codeLabel = new GuestText(t.code, guestFont(13.5, 600, 0.1), guestcolor::withOpacity(pal.text, 0.86));
    col->addWidget(codeLabel);
    col->addSpacing(8);
    auto *otp = new GuestOtpInput(pal);
    otp->setObjectName("otp");
    col->addWidget(otp);
    col->addSpacing(22);
    col->addWidget(new GuestPrimaryButton(pal, t.button, [] {}));
    return form;
}

// Hero column for the wide layout, built for the space it is given. The equal stretches at top and
// bottom keep the content centred vertically.
QWidget *wideHero(const SampleTexts &t, const QSize &space)
{
    auto *hero = new QWidget;
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    // Above a width of 480 the title is set at 44, otherwise at 34: a space 480 wide still gets
    // 34. The last argument limits the title to three lines.
    col->addWidget(new GuestHeroTitle(t.heroTitle, space.width() > 480 ? 44 : 34, 3));
    col->addSpacing(16);
    col->addWidget(new GuestHeroSubtitle(t.heroSubtitle));
    col->addSpacing(28);
    // Only the first entry names std::pair; it fixes the element type, and the plain braces after
    // it convert to that type.
    for (const auto &[icon, text] : {std::pair{"info", t.point1}, {"timer", t.point2}, {"lock", t.point3}}) {
        col->addWidget(new GuestHeroPoint(guestIcon(icon), text));
        col->addSpacing(12);
    }
    col->addStretch(1);
    return hero;
}

// Hero for the compact layout. It gets no size to adapt to, so the title is fixed at 26 and two
// lines, and the three points are left out.
QWidget *compactHero(const SampleTexts &t)
{
    auto *hero = new QWidget;
    auto *col = new QVBoxLayout(hero);
    col->setContentsMargins(4, 0, 0, 0);
    col->setSpacing(8);
    col->addStretch(1);
    col->addWidget(new GuestHeroTitle(t.heroTitle, 26, 2));
    col->addWidget(new GuestHeroSubtitle(t.heroSubtitle, 14.5));
    col->addStretch(1);
    return hero;
}

// A complete guest page in its own Navigator, shown as soon as it is constructed. The language and
// design it sets stay in the shared provider after it is gone, until a test or cleanup() changes
// them.
struct SampleScreen {
    SampleScreen(const QString &language, int design, QSize size, GuestShellOptions options = {})
        : ambient(GuestAmbientAnimation::guestCycleMs)
    {
        // The provider has to hold the language and design before guestPalette() and the shell's
        // constructor run, since the palette and the frame's own texts come from it.
        MemoryDataProvider::instance().setLanguage(language);
        MemoryDataProvider::instance().setDesignIndex(design);
        // Every sample starts from the same ambient value, so the backdrop does not depend on when
        // the screen was built.
        ambient.setValue(0.12);
        const GuestPalette pal = guestPalette();
        const SampleTexts t = sampleTexts(language);
        // The builder takes its own copy of the texts because the shell may call it after this
        // constructor has returned and t is gone.
        options.heroBuilder = [t](const QSize &space) { return wideHero(t, space); };
        options.compactHero = compactHero(t);
        shell = new GuestShell(pal, &ambient, sampleForm(pal, t), options);
        // Sizing before show() means the first layout already happens at the requested size, and
        // the missing transition puts the shell in place at once.
        nav.resize(size);
        nav.replaceAll(shell, Transition::none());
        nav.show();
    }
    // The shell is given the address of ambient, so the order matters: members are destroyed in
    // reverse, and nav, which was handed the shell, goes before ambient.
    GuestAmbientAnimation ambient;
    Navigator nav;
    GuestShell *shell;
};
} // namespace

// Fixture for the frame tests. Process-wide switches are set once in initTestCase(); the provider,
// link launcher and clipboard are replaced or reset around every test function and every data row.
class TestGuestShell : public QObject
{
    Q_OBJECT

    hbtest::FakeLinkLauncher *links = nullptr;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // With instant motion and manual delays, checks can follow an action directly instead of
        // waiting for animations or timers.
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        auto fake = std::make_unique<hbtest::FakeLinkLauncher>();
        // Ownership moves to LinkLauncher in the next line. This plain pointer is kept to read the
        // launched links and must not be used once cleanup() has replaced the instance.
        links = fake.get();
        LinkLauncher::setInstance(std::move(fake));
        Clipboard::setInstance(std::make_unique<MemoryClipboard>());
    }
    void cleanup()
    {
        hbtest::awaitTask(ShareService().delCurrentSetting());
        // contactButton() installs a factory that captures a local variable by reference, so it
        // must not stay installed after that test returns.
        GuestTopControls::setContactPageFactory({});
        LinkLauncher::setInstance(nullptr);
        Clipboard::setInstance(nullptr);
        MemoryDataProvider::resetForTests();
    }

    void layoutFollowsTheWidth();
    void backControls();
    void contactButton();
    void menusMarkTheCurrentChoice();
    void choosingWritesAndRebuilds();
    void footer();
    void heroAndHeadingPieces();
    void screenshots_data();
    void screenshots();
};

void TestGuestShell::layoutFollowsTheWidth()
{
    // 940 is the narrowest wide layout; the resize to 939 below takes the first compact width.
    SampleScreen screen("en", 0, QSize(940, 700));
    GuestShell *shell = screen.shell;
    // The layout may switch only once events are processed, so the check is retried for a while
    // instead of being made once.
    QTRY_VERIFY(shell->isWide());
    // No onBack was given, so neither layout offers a back control.
    QVERIFY(!shell->backControl());
    QVERIFY(shell->heroContent());
    QVERIFY(!shell->topControls()->onDark());
    QCOMPARE(shell->logo()->height(), 40);
    QVERIFY(shell->child()->isVisible());

    screen.nav.resize(939, 700);
    QTRY_VERIFY(!shell->isWide());
    QVERIFY(!shell->backControl());
    QVERIFY(shell->topControls()->onDark());
    QCOMPARE(shell->logo()->height(), 36);
    // The backdrop runs 48 under the sheet's rounded top.
    QCOMPARE(shell->backdrop()->height(), 224 + 48);
    QVERIFY(shell->child()->isVisible());
    // The hero area itself is 224 high; the backdrop measured above is 272 because of the part
    // under the sheet.
    QCOMPARE(shell->heroContent()->parentWidget()->height(), 224);

    // The form is the same widget in both layouts and keeps what was typed.
    auto *password = shell->child()->findChild<GuestPasswordField *>("password");
    // The text is set in the compact layout and read back in the wide one, so a form rebuilt on
    // the way would lose it.
    password->setText("kept");
    screen.nav.resize(1200, 700);
    QTRY_VERIFY(shell->isWide());
    QCOMPARE(shell->child()->findChild<GuestPasswordField *>("password")->text(), QStringLiteral("kept"));
}

void TestGuestShell::backControls()
{
    int backs = 0;
    GuestShellOptions options;
    options.onBack = [&] { ++backs; };
    SampleScreen screen("fr", 1, QSize(1100, 700), options);
    GuestShell *shell = screen.shell;
    QTRY_VERIFY(shell->isWide());
    // qobject_cast gives null for another class, so the QVERIFY checks the kind of control as well
    // as its presence: a text link when wide, an icon button when compact.
    auto *link = qobject_cast<GuestBackLink *>(shell->backControl());
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral("Retour"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(backs, 1);

    screen.nav.resize(600, 700);
    QTRY_VERIFY(!shell->isWide());
    // The control is fetched again after the resize because the compact layout uses a different
    // widget.
    auto *button = qobject_cast<GuestIconButton *>(shell->backControl());
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Retour"));
    QCOMPARE(button->iconColor(), QColor(Qt::white));
    // Beside a back button the compact logo is 30 high, against 36 without one in
    // layoutFollowsTheWidth().
    QCOMPARE(shell->logo()->height(), 30);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(backs, 2);

    GuestShellOptions labelled;
    labelled.onBack = [] {};
    // A label given in the options takes the place of the translated default.
    labelled.backLabel = QStringLiteral("Back to sign-in");
    SampleScreen other("en", 0, QSize(1100, 700), labelled);
    QTRY_VERIFY(other.shell->isWide());
    QCOMPARE(qobject_cast<GuestBackLink *>(other.shell->backControl())->text(), QStringLiteral("Back to sign-in"));
}

void TestGuestShell::contactButton()
{
    GuestShellOptions noContact;
    noContact.showContact = false;
    SampleScreen without("en", 0, QSize(1100, 700), noContact);
    QTRY_VERIFY(without.shell->isWide());
    // Without contact the design and language buttons remain, and contactButton() returns null.
    QCOMPARE(without.shell->topControls()->buttons().size(), 2);
    QVERIFY(!without.shell->topControls()->contactButton());

    SampleScreen with("es", 2, QSize(1100, 700));
    QTRY_VERIFY(with.shell->isWide());
    GuestTopControls *top = with.shell->topControls();
    QCOMPARE(top->buttons().size(), 3);
    QCOMPARE(top->contactButton()->toolTip(), QStringLiteral("Contáctanos"));
    QCOMPARE(top->designButton()->toolTip(), QStringLiteral("Tema"));
    QCOMPARE(top->languageButton()->toolTip(), QStringLiteral("Idioma"));

    // The factory stores the page it creates here, so the test can tell whether the page on top of
    // the navigator is that very one. A QPointer turns null if the page is deleted.
    QPointer<QWidget> contactPage;
    GuestTopControls::setContactPageFactory([&] {
        contactPage = new Page;
        return contactPage.data();
    });
    QTest::mouseClick(top->contactButton(), Qt::LeftButton);
    QCOMPARE(with.nav.depth(), 2);
    QCOMPARE(with.nav.top(), contactPage.data());
    // The duration is reported as 500 even though motion is set to instant for the tests.
    QCOMPARE(with.nav.lastTransitionMs(), 500);
}

void TestGuestShell::menusMarkTheCurrentChoice()
{
    // "de" is not among the offered languages: the flag and the labels fall back to English, yet
    // no language entry is marked as selected.
    MemoryDataProvider::instance().setLanguage("de");
    MemoryDataProvider::instance().setDesignIndex(9);
    const GuestPalette pal = guestPalette();
    GuestTopControls top(pal, false, true, [] {});
    top.show();
    QCOMPARE(top.flagAsset(), QStringLiteral("assets/svg/usa.svg"));

    top.openLanguageMenu();
    QVERIFY(top.openMenu());
    QCOMPARE(top.openMenu()->entries().size(), 3);
    QStringList names;
    for (const GuestMenuEntry &e : top.openMenu()->entries()) {
        names << e.label;
        QVERIFY(!e.selected);
    }
    QCOMPARE(names, (QStringList{"English", "Français", "Español"}));
    // The language menu is closed before the design menu opens, as openMenu() is used for both.
    top.openMenu()->close();

    top.openDesignMenu();
    QVERIFY(top.openMenu());
    const auto entries = top.openMenu()->entries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].label, QStringLiteral("Dark"));
    // The menu has its own label for a design: the one named Mint in designs() appears as "Green".
    QCOMPARE(entries[3].label, QStringLiteral("Green"));
    QVERIFY(entries[3].selected); // index 9 is clamped to Mint
    QVERIFY(!entries[0].selected && !entries[1].selected && !entries[2].selected);
    QCOMPARE(top.openMenu()->size(), top.openMenu()->sizeHint());
    // The row size matters beyond looks, since choosingWritesAndRebuilds() clicks at the centres
    // of these rectangles.
    QCOMPARE(top.openMenu()->entryRect(0).size(), QSizeF(170, 48));
    const QImage menuShot = top.openMenu()->grab().toImage();
    QVERIFY(menuShot.save(hbtest::screenshotPath("guest_design_menu", "mint", "en", menuShot.width())));
    top.openMenu()->close();

    for (const auto &[code, flag] : {std::pair{"fr", "assets/svg/france.svg"}, {"es", "assets/svg/spain.svg"},
                                     {"en", "assets/svg/usa.svg"}}) {
        // The language is set before the controls are built, and a new instance is made for each
        // code, so each flag comes from a fresh read.
        MemoryDataProvider::instance().setLanguage(code);
        GuestTopControls again(pal, true, false, [] {});
        QCOMPARE(again.flagAsset(), QString::fromLatin1(flag));
    }
}

void TestGuestShell::choosingWritesAndRebuilds()
{
    MemoryDataProvider::instance().setDesignIndex(1);
    int changes = 0;
    // The callback needs the shell, but the shell is built from the options that hold the
    // callback. The pointer is filled in after construction and before anything is chosen.
    GuestShell *shellRef = nullptr;
    GuestShellOptions options;
    options.onChanged = [&] {
        ++changes;
        shellRef->setGuestPalette(guestPalette()); // the screen rebuilds
    };
    SampleScreen screen("en", 1, QSize(1100, 700), options);
    shellRef = screen.shell;
    QTRY_VERIFY(screen.shell->isWide());

    // Choosing the design that is already current still saves and reports.
    screen.shell->topControls()->openDesignMenu();
    GuestMenu *menu = screen.shell->topControls()->openMenu();
    QVERIFY(menu);
    // Row 1 is Pink, the design already in use.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(1).center().toPoint());
    QCOMPARE(changes, 1);
    auto record = hbtest::awaitTask(ShareService().getCurrentSetting());
    QVERIFY(record.has_value());
    QCOMPARE(record->indexDesign, 1);

    // A new language is in the session at once and on the rebuilt frame.
    QTRY_VERIFY(screen.shell->topControls());
    screen.shell->topControls()->openLanguageMenu();
    // The menu is fetched again because the choice above rebuilt the frame, so the earlier pointer
    // must not be used.
    menu = screen.shell->topControls()->openMenu();
    // Row 2 is Español, following the order checked in menusMarkTheCurrentChoice().
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(2).center().toPoint());
    QCOMPARE(changes, 2);
    QCOMPARE(MemoryDataProvider::instance().language(), QStringLiteral("es"));
    record = hbtest::awaitTask(ShareService().getCurrentSetting());
    QCOMPARE(record->language, QStringLiteral("es"));
    // Saving a language writes the full record, so the design chosen earlier has to be there
    // still.
    QCOMPARE(record->indexDesign, 1);
    QTRY_VERIFY(screen.shell->topControls());
    QCOMPARE(screen.shell->topControls()->flagAsset(), QStringLiteral("assets/svg/spain.svg"));
    QCOMPARE(screen.shell->footer()->privacyLink()->text(), QStringLiteral("Privacidad"));

    // chooseDesign() is called without a menu and must have the same effect: the session holds the
    // new index, and onChanged gives the shell the new palette.
    screen.shell->topControls()->chooseDesign(3);
    QCOMPARE(MemoryDataProvider::instance().designIndex(), 3);
    QCOMPARE(screen.shell->guestPalette(), GuestPalette::of(designs()[3]));
}

void TestGuestShell::footer()
{
    AppSettings settings = AppSettings::defaults();
    // The base has no slash at its end; the expected links below show "/policy/" and "/terms/"
    // joined to it.
    settings.webBase = QStringLiteral("https://web.example.test");
    setAppSettings(settings);
    MemoryDataProvider::instance().setLanguage("fr");
    GuestFooter footer(guestPalette());
    // The prefix ends in "v" and the version follows without a space. The next check spells out
    // the result, so a change of version has to be made there too.
    QCOMPARE(footer.copyrightText(), guestT("footer_copyright_prefix") + constants::appVersion);
    QCOMPARE(footer.copyrightText(), QStringLiteral("© Hearthbox · France · v1.0.0+37"));
    QCOMPARE(footer.privacyLink()->text(), QStringLiteral("Confidentialité"));
    QCOMPARE(footer.termsLink()->text(), QStringLiteral("Conditions d'utilisation"));
    QTest::mouseClick(footer.privacyLink(), Qt::LeftButton);
    QTest::mouseClick(footer.termsLink(), Qt::LeftButton);
    // Comparing the whole list checks the order and that each click launched exactly one link.
    QCOMPARE(links->launched, (QList<QUrl>{QUrl("https://web.example.test/policy/"),
                                           QUrl("https://web.example.test/terms/")}));
    // cleanup() does not touch the app settings, so this test puts the defaults back itself.
    setAppSettings(AppSettings::defaults());

    // The common label has its text in the three languages.
    for (const char *lang : {"en", "fr", "es"})
        QCOMPARE(guestLabel(lang, "footer_copyright_prefix"), QStringLiteral("© Hearthbox · France · v"));
    QCOMPARE(GuestShell::heroCopyright(), QStringLiteral("© Hearthbox · France"));
}

void TestGuestShell::heroAndHeadingPieces()
{
    // Sizes 32 and 32.5 lie on either side of a step: up to 32 the title has looser letters and
    // lines, just above it both are tighter.
    GuestHeroTitle at32("Title", 32);
    // Fonts keep letter spacing in 1/64 px.
    QVERIFY(qAbs(at32.textFont().letterSpacing() - -0.6) < 1.0 / 64);
    QCOMPARE(at32.lineHeight(), 1.12);
    GuestHeroTitle above("Title", 32.5);
    // -1.2 px is -76.8 steps of 1/64, which cannot be stored exactly, hence a tolerance of one
    // step.
    QVERIFY(qAbs(above.textFont().letterSpacing() - -1.2) < 1.0 / 64);
    QCOMPARE(above.lineHeight(), 1.08);
    QCOMPARE(above.color(), QColor(Qt::white));

    GuestHeroTitle cut("A hero title long enough to need more than two lines at this narrow width", 34, 2);
    // Wrapping depends on the width, so the title is resized before its lines are counted.
    cut.resize(220, 200);
    QCOMPARE(cut.shownLines(), 2);
    QVERIFY(cut.isElided());

    GuestHeroSubtitle sub("Subtitle");
    QCOMPARE(sub.color(), guestcolor::withOpacity(Qt::white, 0.74));

    const GuestPalette pal = GuestPalette::of(designs()[2]);
    GuestHeading alone(pal, "Title", "");
    // An empty subtitle creates no text widget at all, so callers of subtitleText() must expect
    // null.
    QVERIFY(!alone.subtitleText());
    GuestHeading both(pal, "Title", "Subtitle");
    QVERIFY(both.subtitleText());
    QCOMPARE(both.subtitleText()->color(), pal.textMuted);
    QCOMPARE(both.titleText()->color(), pal.text);
}

void TestGuestShell::screenshots_data()
{
    QTest::addColumn<int>("design");
    QTest::addColumn<QString>("language");
    // Four designs in three languages make 12 rows with names such as "Pink_fr"; with two sizes
    // each, the test saves 24 images.
    for (int d = 0; d < designs().size(); ++d)
        for (const char *lang : {"en", "fr", "es"})
            QTest::newRow(qPrintable(designs()[d].name + "_" + lang)) << d << QString::fromLatin1(lang);
}

void TestGuestShell::screenshots()
{
    QFETCH(int, design);
    QFETCH(QString, language);
    for (const QSize size : {QSize(1280, 720), QSize(800, 600)}) {
        SampleScreen screen(language, design, size);
        QVERIFY(QTest::qWaitForWindowExposed(&screen.nav));
        // 1280 gives the wide layout and 800 the compact one, using the same limit of 940 as
        // layoutFollowsTheWidth().
        QTRY_COMPARE(screen.shell->isWide(), size.width() >= 940);
        auto *password = screen.shell->child()->findChild<GuestPasswordField *>("password");
        password->field()->lineEdit()->setFocus();
        // Sending keys to the line edit goes through the field's own input handling, as typing
        // would.
        QTest::keyClicks(password->field()->lineEdit(), "Hearth-2024");
        screen.shell->child()->findChild<GuestOtpInput *>("otp")->setText("1234");
        // Pending layout and update events are handled before the grab, so the image shows the
        // text just entered.
        QApplication::processEvents();
        const QImage shot = screen.nav.grab().toImage();
        // A grabbed image is measured in device pixels, so this equality holds at a scale factor
        // of 1.
        QCOMPARE(shot.size(), size);
        QVERIFY(shot.save(
            hbtest::screenshotPath("guest_frame", designs()[design].name.toLower(), language, size.width())));
    }
}

QTEST_MAIN(TestGuestShell)
#include "test_guest_shell.moc"
