// The administration menu on the stand-in's demo family: the entries a member
// and an administrator see, the wide and narrow layouts at the 900 px body
// boundary, the first section asked for (taken, hidden or unknown), the back
// road on narrow screens, the account card, the log-out tile, a change of
// language, and screenshots.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/admin/admin_family.h"
#include "app/admin/admin_page.h"
#include "app/admin/admin_widgets.h"
#include "app/admin/member_edit_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "support/admin_screen_driving.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"
#include "widgets/confirm_message_widget.h"

namespace {
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// The shell's rail takes 88 px from 850 px of window: a window of 988 px
// gives the page a body of 900 px.
constexpr int wideWindow = AdminPage::wideFrom + AppShell::railWidth;
} // namespace

class TestAdminPage : public hbtest::AdminScreenTest {
    Q_OBJECT

    AdminPage *open(const QString &section, int width, int height = 800)
    {
        auto *page = hbtest::openAlone(nav, new AdminPage(section), QSize(width, height));
        hbtest::settleReplaced();
        return page;
    }

    QString headingText(const QString &key)
    {
        auto *label = shown<QLabel>(QStringLiteral("group_") + key);
        return label ? label->text() : QString();
    }

private slots:
    void init() { startFresh(); }
    void cleanup() { tearDown(); }

    void menuFollowsTheRights_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("member") << QString::fromLatin1(hbtest::benEmail)
                                << QStringList{"grp_account", "grp_family", "grp_support"}
                                << QStringList{"MY ACCOUNT", "FAMILY", "HELP & SUPPORT"}
                                << QStringList{"settings", "yourkey", "family", "help", "contactus"};
        QTest::newRow("administrator") << QString::fromLatin1(standin::Backend::demoAdminEmail)
                                       << QStringList{"grp_account", "grp_family", "grp_support", "grp_advanced"}
                                       << QStringList{"MY ACCOUNT", "FAMILY", "HELP & SUPPORT", "ADVANCED"}
                                       << QStringList{"settings", "yourkey", "family", "inheritance", "lists", "help",
                                                      "contactus", "logs"};
    }
    void menuFollowsTheRights()
    {
        QFETCH(QString, email);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, sections);
        hbtest::signInMember(*backend, qPrintable(email));
        for (const int width : {wideWindow, wideWindow - 1}) {
            AdminPage *page = open({}, width);
            QCOMPARE(page->visibleGroupKeys(), groups);
            QCOMPARE(page->visibleSectionKeys(), sections);
            for (int i = 0; i < groups.size(); ++i)
                QCOMPARE(headingText(groups[i]), headings[i]);
            if (!groups.contains("grp_advanced"))
                QVERIFY(!shown(QStringLiteral("group_grp_advanced")));
            for (const QString &key : {"settings", "yourkey", "family", "inheritance", "lists", "help", "contactus", "logs"})
                QCOMPARE(bool(shown(QStringLiteral("entry_") + key)), sections.contains(key));
            // The administrators' entries carry the shield and its tooltip.
            if (auto *lists = shown(QStringLiteral("entry_lists"))) {
                auto *shield = lists->findChild<QWidget *>(QStringLiteral("adminOnly"));
                QVERIFY(shield);
                QCOMPARE(shield->toolTip(), QStringLiteral("Administrators only"));
            }
            QVERIFY(!shown(QStringLiteral("entry_family"))->findChild<QWidget *>(QStringLiteral("adminOnly")));
        }
    }

    // The 900 px body is the boundary; a section the member does not see is
    // ignored: wide shows the first one, narrow the home list.
    void hiddenSectionIsIgnoredAtBothLayouts()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        AdminPage *page = open(QStringLiteral("lists"), wideWindow);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("adminBody"))->width(), AdminPage::wideFrom);
        QVERIFY(page->isWide());
        QVERIFY(!page->selectedKey());
        QCOMPARE(page->currentKey(), QStringLiteral("settings"));
        QVERIFY(shown(QStringLiteral("entry_settings"))->property("current").toBool());
        QVERIFY(!shown(QStringLiteral("entry_family"))->property("current").toBool());
        QCOMPARE(page->sectionPageKey(), QStringLiteral("settings"));
        QVERIFY(shown(QStringLiteral("page_settings")));
        QCOMPARE(shown<QLabel>(QStringLiteral("sectionTitle"))->text(), QStringLiteral("Preferences"));

        page = open(QStringLiteral("lists"), wideWindow - 1);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("adminBody"))->width(), AdminPage::wideFrom - 1);
        QVERIFY(!page->isWide());
        QVERIFY(shown(QStringLiteral("adminHome")));
        QVERIFY(!page->sectionPage());
        QVERIFY(shown(QStringLiteral("accountCard")));
        QVERIFY(shown(QStringLiteral("logoutTile")));
    }

    void narrowOpensOnTheSectionAndBackShowsTheList()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        AdminPage *page = open(QStringLiteral("family"), wideWindow - 1);
        QCOMPARE(page->selectedKey(), std::optional<QString>(QStringLiteral("family")));
        QVERIFY(qobject_cast<AdminFamily *>(shown(QStringLiteral("page_family"))));
        QVERIFY(!shown(QStringLiteral("adminHome")));
        QVERIFY(shown(QStringLiteral("sectionBack")));
        QVERIFY(!page->canPop());

        // The back key returns to the list and stays on the page.
        QTest::keyClick(shown(QStringLiteral("page_family")), Qt::Key_Escape);
        hbtest::settleReplaced();
        QVERIFY(!page->selectedKey());
        QVERIFY(shown(QStringLiteral("adminHome")));
        QVERIFY(page->canPop());
        QVERIFY(!nav->back());

        // An entry opens its section; the back button returns again.
        hbtest::clickCentre(shown(QStringLiteral("entry_help")));
        hbtest::settleReplaced();
        QVERIFY(shown(QStringLiteral("page_help")));
        hbtest::clickCentre(shown(QStringLiteral("sectionBack")));
        hbtest::settleReplaced();
        QVERIFY(shown(QStringLiteral("adminHome")));

        // Widening keeps the selection; narrowing with none shows the list.
        hbtest::clickCentre(shown(QStringLiteral("entry_contactus")));
        hbtest::settleReplaced();
        nav->resize(1280, 800);
        hbtest::settleReplaced();
        QVERIFY(page->isWide());
        QCOMPARE(page->currentKey(), QStringLiteral("contactus"));
        QVERIFY(shown(QStringLiteral("entry_contactus"))->property("current").toBool());
        page->clearSelection();
        nav->resize(700, 800);
        hbtest::settleReplaced();
        QVERIFY(shown(QStringLiteral("adminHome")));
    }

    // The window crossing the 900 px boundary while the member editor covers
    // the menu: back on the menu, the section is laid out for the new size
    // (its cards drawn, not an empty body beside the rail). The size reaches
    // the page while it shows again; its views are built once it has shown.
    void sectionIsLaidOutAgainAfterAResizeUnderTheEditor_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("wide to narrow") << 1280 << 700;
        QTest::newRow("narrow to wide") << 800 << 1280;
    }
    void sectionIsLaidOutAgainAfterAResizeUnderTheEditor()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        AdminPage *page = open(QStringLiteral("family"), from);
        auto *family = qobject_cast<AdminFamily *>(page->sectionPage());
        QVERIFY(family);
        QTRY_VERIFY(!family->isLoading());
        hbtest::settleReplaced();
        // With the transitions of a real run, from the keyboard.
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        Motion::setInstantForTests(false);
        shown(QStringLiteral("addMember"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(shown(QStringLiteral("addMember")), Qt::Key_Space);
        QTRY_VERIFY(qobject_cast<MemberEditPage *>(nav->top()));
        QTRY_VERIFY(!nav->isAnimating());
        hbtest::settleReplaced();
        for (int w = from; to > from ? w < to : w > to; w += (to > from ? 50 : -50)) {
            nav->resize(w, 800);
            QTest::qWait(5);
        }
        nav->resize(to, 800);
        hbtest::settleReplaced();
        hbtest::clickCentre(shown(QStringLiteral("back")));
        QTRY_COMPARE(nav->top(), page);
        QTRY_VERIFY(!nav->isAnimating());
        Motion::setInstantForTests(true);
        hbtest::settleReplaced();
        QCOMPARE(page->isWide(), to >= wideWindow);
        QCOMPARE(page->sectionPage(), family);
        // The focus is back on the button that opened the editor.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && focused->isVisible());
        QCOMPARE(focused->objectName(), QStringLiteral("addMember"));
        QVERIFY(family->isVisible());
        // The own card lies inside the window, at a real size.
        QWidget *card = shown(QStringLiteral("card_usr-ana"));
        QVERIFY(card);
        const QRect inWindow(card->mapTo(nav.get(), QPoint(0, 0)), card->size());
        QVERIFY2(nav->rect().intersects(inWindow) && card->width() > 200 && card->height() > 40,
                 qPrintable(QStringLiteral("card at %1,%2 %3x%4")
                                .arg(inWindow.x()).arg(inWindow.y()).arg(inWindow.width()).arg(inWindow.height())));
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("admin_page_after_editor"), "dark", "en", to));
    }

    // Choosing a section, by the keyboard or a click, leaves the focus on the
    // chosen entry (wide) or on the section's back tile (narrow), and going
    // back on its entry: never on the shell's first item, where Qt moves it
    // when the menu that held it is drawn again.
    void choosingASectionKeepsTheFocusOnTheMenu_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("wide, keyboard") << true << true;
        QTest::newRow("wide, click") << true << false;
        QTest::newRow("narrow, keyboard") << false << true;
        QTest::newRow("narrow, click") << false << false;
    }
    void choosingASectionKeepsTheFocusOnTheMenu()
    {
        QFETCH(bool, wide);
        QFETCH(bool, keyboard);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        hbtest::openAlone(nav, new AdminPage(QString()), QSize(wide ? 1280 : wideWindow - 1, 800), true);
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        hbtest::settleReplaced();
        const auto choose = [&](const QString &name) {
            QWidget *control = shown(name);
            QVERIFY(control);
            if (keyboard) {
                control->setFocus(Qt::TabFocusReason);
                QTest::keyClick(control, Qt::Key_Space);
            } else {
                hbtest::clickCentre(control);
            }
            hbtest::settleReplaced();
        };
        const auto focusedName = [] {
            QWidget *focused = QApplication::focusWidget();
            return focused && focused->isVisible() ? focused->objectName() : QStringLiteral("(none)");
        };
        QVERIFY(shown(QStringLiteral("railItem_nav_home")));
        choose(QStringLiteral("entry_family"));
        QVERIFY(shown(QStringLiteral("page_family")));
        QCOMPARE(focusedName(), wide ? QStringLiteral("entry_family") : QStringLiteral("sectionBack"));
        choose(wide ? QStringLiteral("entry_lists") : QStringLiteral("sectionBack"));
        QVERIFY(shown(wide ? QStringLiteral("page_lists") : QStringLiteral("adminHome")));
        QCOMPARE(focusedName(), wide ? QStringLiteral("entry_lists") : QStringLiteral("entry_family"));
    }

    // Alt+Left is a back key with the focus anywhere in a narrow section,
    // on its back tile too.
    void altLeftLeavesANarrowSectionFromItsBackTile()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        AdminPage *page = open(QStringLiteral("family"), wideWindow - 1);
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QWidget *back = shown(QStringLiteral("sectionBack"));
        QVERIFY(back);
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Left, Qt::AltModifier);
        hbtest::settleReplaced();
        QVERIFY(!page->selectedKey());
        QVERIFY(shown(QStringLiteral("adminHome")));
        QCOMPARE(nav->top(), page);
    }

    // The preferences, inheritance and help pages paint their own
    // background, which would cover the corners of the section frame's
    // outline and leave loose lines along its edges: their frame has none.
    // The other sections keep the outlined frame around them.
    void sectionFrameOutlinesOnlyPagesThatShowIt_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("settings") << "settings" << false;
        QTest::newRow("inheritance") << "inheritance" << false;
        QTest::newRow("help") << "help" << false;
        QTest::newRow("family") << "family" << true;
    }
    void sectionFrameOutlinesOnlyPagesThatShowIt()
    {
        QFETCH(QString, section);
        QFETCH(bool, outlined);
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        open(section, 1280);
        QTest::qWait(50);
        hbtest::settleReplaced();
        QWidget *frame = shown(QStringLiteral("sectionFrame"));
        QVERIFY(frame);
        const QImage image = nav->grab().toImage();
        QVERIFY(image.save(hbtest::screenshotPath(QStringLiteral("admin_page_section_") + section, "dark", "en", 1280)));
        // An edge pixel of the frame against one a few pixels inside it.
        const auto edgeAndInside = [&](QPoint edge, QPoint inward) {
            const QPoint at = frame->mapTo(nav.get(), edge);
            return std::pair{image.pixelColor(at).rgb(), image.pixelColor(at + inward).rgb()};
        };
        const auto [top, belowTop] = edgeAndInside(QPoint(frame->width() / 2, 0), QPoint(0, 4));
        const auto [left, rightOfLeft] = edgeAndInside(QPoint(0, frame->height() / 2), QPoint(4, 0));
        QCOMPARE(top != belowTop, outlined);
        QCOMPARE(left != rightOfLeft, outlined);
    }

    // On a wide page the section's page is made afresh on a change of
    // section, and kept when only the menu is drawn again.
    void sectionPagesAreMadeAfreshPerSection()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        AdminPage *page = open(QStringLiteral("settings"), 1280);
        QPointer<QWidget> settings = page->sectionPage();
        QVERIFY(settings);
        store().setDesignIndex(2);
        hbtest::settleReplaced();
        QCOMPARE(page->sectionPage(), settings.data());
        hbtest::clickCentre(shown(QStringLiteral("entry_logs")));
        hbtest::settleReplaced();
        QVERIFY(!settings);
        QCOMPARE(page->sectionPageKey(), QStringLiteral("logs"));
        store().setDesignIndex(0);
    }

    void accountCardShowsTheMemberAndOpensTheEditor()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        open({}, 1280);
        auto *card = shown(QStringLiteral("accountCard"));
        QCOMPARE(card->accessibleName(), QStringLiteral("Ana Martin"));
        QCOMPARE(card->findChild<AdminPill *>(QStringLiteral("accountRole"))->text(),
                 QStringLiteral("Family administrator"));
        hbtest::clickCentre(card);
        QTRY_VERIFY(qobject_cast<MemberEditPage *>(nav->top()));
        auto *editor = static_cast<MemberEditPage *>(nav->top());
        QCOMPARE(editor->user().keyUser, QStringLiteral("usr-ana"));
        QVERIFY(editor->member().admin);

        hbtest::signInMember(*backend, hbtest::benEmail);
        UserModel nameless = store().currentUser();
        nameless.name.clear();
        store().setCurrentUser(nameless);
        open({}, 1280);
        card = shown(QStringLiteral("accountCard"));
        QCOMPARE(card->accessibleName(), QStringLiteral("—"));
        QCOMPARE(card->findChild<AdminPill *>(QStringLiteral("accountRole"))->text(), QStringLiteral("Family member"));

        // Without a key the card opens nothing.
        UserModel keyless = store().currentUser();
        keyless.keyUser.clear();
        store().setCurrentUser(keyless);
        open({}, 1280);
        hbtest::clickCentre(shown(QStringLiteral("accountCard")));
        QCoreApplication::processEvents();
        QVERIFY(qobject_cast<AdminPage *>(nav->top()));
    }

    void logOutTileAsksThenSignsOut()
    {
        hbtest::signInMember(*backend, hbtest::benEmail);
        secure->entries.insert(QStringLiteral("token"), store().token());
        secure->entries.insert(QStringLiteral("sessionSecret"), store().sessionSecret());
        store().setLanguage(QStringLiteral("es"));
        open({}, 700);
        auto *tile = shown(QStringLiteral("logoutTile"));
        QCOMPARE(tile->accessibleName(), QStringLiteral("Cerrar sesión"));
        hbtest::clickCentre(tile);
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        hbtest::clickCentre(static_cast<ConfirmMessageWidget *>(nav->top())->confirmButton());
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QVERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
        QCOMPARE(store().language(), QStringLiteral("es"));
        QVERIFY(store().token().isEmpty());
        store().setLanguage(QStringLiteral("en"));
    }

    void languageChangeRedrawsTheMenu()
    {
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        open({}, 1280);
        QCOMPARE(headingText(QStringLiteral("grp_support")), QStringLiteral("HELP & SUPPORT"));
        store().setLanguage(QStringLiteral("fr"));
        hbtest::settleReplaced();
        QCOMPARE(headingText(QStringLiteral("grp_support")), QStringLiteral("AIDE ET ASSISTANCE"));
        QCOMPARE(shown(QStringLiteral("entry_settings"))->accessibleName(), QStringLiteral("Préférences"));
        store().setLanguage(QStringLiteral("en"));
    }

    void labelTablesMatch()
    {
        const QStringList keys = hbtest::labelCodes(AdminPage::labelsEN());
        QCOMPARE(hbtest::labelCodes(AdminPage::labelsFR()), keys);
        QCOMPARE(hbtest::labelCodes(AdminPage::labelsES()), keys);
        // Another language, or a key of no table, goes to the kit's labels.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(AdminPage::t(QStringLiteral("logout")), QStringLiteral("Error: logout"));
        store().setLanguage(QStringLiteral("en"));
        QCOMPARE(AdminPage::t(QStringLiteral("back")), QStringLiteral("Back"));
        QCOMPARE(AdminPage::t(QStringLiteral("no_such_key")), QStringLiteral("Error: no_such_key"));
    }

    void screenshots_data()
    {
        hbtest::screenshotColumns();
        QTest::newRow("wide dark en") << 1280 << 860 << 0 << "en";
        QTest::newRow("narrow dark en") << 700 << 1100 << 0 << "en";
        QTest::newRow("wide light fr") << 1280 << 860 << 2 << "fr";
        QTest::newRow("narrow pink es") << 420 << 1100 << 1 << "es";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        hbtest::signInMember(*backend, standin::Backend::demoAdminEmail);
        store().setDesignIndex(int(QStringList{"dark", "pink", "light", "green"}.indexOf(designName)));
        store().setLanguage(language);
        open({}, width, height);
        QTest::qWait(300);
        hbtest::settleReplaced();
        nav->grab().save(hbtest::screenshotPath("admin_page", designName, language, width));
        store().setDesignIndex(0);
        store().setLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAdminPage)
#include "test_admin_page.moc"
