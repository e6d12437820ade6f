// The help pages driven through their controls: the administration panel
// with its chips and the three topics in order, the current device's section
// first and open with its chip and border, the size note, filtering with the
// sections' open states kept, a section opened through its accessible
// toggle, the step links, the page of one topic opened by "Need help?" in
// three languages, and the three label tables walked on every page.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

#include "app/admin/admin_help.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "app/help/help_link_button.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"
#include "support/fake_link_launcher.h"
#include "support/guest_screen_driving.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"

namespace {
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    return hbtest::shownChild<T>(root, name, root);
}

// The shown topics, top to bottom.
QStringList shownTopics(AdminHelp *page)
{
    QList<QWidget *> views;
    for (QWidget *w : page->findChildren<QWidget *>())
        if (w->objectName().startsWith(u"topic_"_qs) && w->isVisibleTo(page))
            views.append(w);
    std::sort(views.begin(), views.end(),
              [page](QWidget *a, QWidget *b) { return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y(); });
    QStringList out;
    for (QWidget *w : views)
        out.append(w->objectName().mid(6));
    return out;
}

// The section cards of a topic, top to bottom.
QStringList shownSections(QWidget *topic, QWidget *page)
{
    QList<QWidget *> cards;
    for (QWidget *w : topic->findChildren<QWidget *>())
        if (w->objectName().startsWith(u"section_"_qs) && w->isVisibleTo(page))
            cards.append(w);
    std::sort(cards.begin(), cards.end(),
              [page](QWidget *a, QWidget *b) { return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y(); });
    QStringList out;
    for (QWidget *w : cards)
        out.append(w->objectName().mid(8));
    return out;
}

// Every text the page shows: labels, notices and accessible names.
QStringList shownTexts(QWidget *page)
{
    QStringList out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            out.append(l->text());
        if (auto *n = qobject_cast<GuestNotice *>(w))
            out.append(n->text());
        if (!w->accessibleName().isEmpty())
            out.append(w->accessibleName());
    }
    return out;
}

const QStringList kSections{u"windows"_qs,   u"macos"_qs,     u"android"_qs,  u"ios"_qs,
                            u"pk_what"_qs,   u"pk_create"_qs, u"pk_other"_qs, u"pk_manage"_qs,
                            u"inh_what"_qs,  u"inh_setup"_qs, u"inh_use"_qs,  u"inh_change"_qs};
} // namespace

class TestAdminHelp : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    hbtest::FakeLinkLauncher *launcher = nullptr;

    AdminHelp *open(AdminHelp *page, int width = 900)
    {
        return hbtest::openAlone(nav, page, QSize(width, 900));
    }
    void click(QWidget *root, const QString &name)
    {
        QWidget *w = shown(root, name);
        QVERIFY2(w, qPrintable(name));
        root->ensurePolished();
        hbtest::clickCentre(w);
        hbtest::settleReplaced();
    }
    void snap(const QString &view)
    {
        hbtest::settleReplaced();
        nav->grab().save(hbtest::screenshotPath(u"help_"_qs + view, hbtest::designName(store().designIndex()),
                                                store().language(), nav->width()));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        store().setLanguage(u"en"_qs);
        auto fake = std::make_unique<hbtest::FakeLinkLauncher>();
        launcher = fake.get();
        LinkLauncher::setInstance(std::move(fake));
    }
    void cleanup()
    {
        nav.reset();
        LinkLauncher::setInstance(nullptr);
    }

    // The administration panel: header, chips with "All" chosen, the three
    // topics in order, the current device's section first, open, with its
    // chip and its accent border; the size note with the new documents'
    // limit.
    void panelShowsEveryTopic()
    {
        AdminHelp *page = open(new AdminHelp());
        QVERIFY(!shown(page, u"back"_qs));
        QCOMPARE(shown<QLabel>(page, u"helpTitle"_qs)->text(), u"Help"_qs);
        const QStringList chipNames{u"chip_all"_qs, u"chip_import"_qs, u"chip_key"_qs, u"chip_inh"_qs};
        const QStringList chipLabels{u"All"_qs, u"Import files"_qs, u"Personal key"_qs, u"Inheritance"_qs};
        for (int i = 0; i < chipNames.size(); ++i) {
            auto *chip = shown<DocSelectChip>(page, chipNames[i]);
            QVERIFY2(chip, qPrintable(chipNames[i]));
            QCOMPARE(chip->label(), chipLabels[i]);
            QCOMPARE(chip->isSelected(), i == 0);
        }
        QCOMPARE(shownTopics(page), (QStringList{u"chip_import"_qs, u"chip_key"_qs, u"chip_inh"_qs}));
        QWidget *import = shown(page, u"topic_chip_import"_qs);
        QCOMPARE(shownSections(import, page), (QStringList{u"windows"_qs, u"macos"_qs, u"android"_qs, u"ios"_qs}));

        for (const QString &id : kSections) {
            const bool open = id == u"windows" || id == u"pk_what" || id == u"inh_what";
            QCOMPARE(page->isSectionOpen(id), open);
            QCOMPARE(bool(shown(page, u"help_body_"_qs + id)), open);
            QCOMPARE(shown<QAbstractButton>(page, u"help_"_qs + id)->isChecked(), open);
        }
        // Only the current device's section has the chip and the accent border.
        QWidget *windows = shown(page, u"section_windows"_qs);
        QCOMPARE(shown(windows, u"yourDevice"_qs)->accessibleName(), u"Your device"_qs);
        QVERIFY(!shown(shown(page, u"section_macos"_qs), u"yourDevice"_qs));
        const QColor accent = guestPalette().accent;
        const QImage look = windows->grab().toImage();
        QCOMPARE(look.pixelColor(look.width() / 2, 0).rgb(), accent.rgb());
        QCOMPARE(look.pixelColor(look.width() / 2, 1).rgb(), accent.rgb());
        const QImage other = shown(page, u"section_macos"_qs)->grab().toImage();
        QVERIFY(other.pixelColor(other.width() / 2, 1).rgb() != accent.rgb());

        QCOMPARE(shown<QLabel>(page, u"all_1"_qs)->text(),
                 u"Accepted formats: PNG, JPEG, GIF and PDF, up to 25 MB per file."_qs);
        QCOMPARE(AdminHelp::fileLimitMb(), 25);
        snap(u"panel"_qs);
    }

    // Choosing "Personal key" shows that topic alone; the states chosen
    // there hold after "All" and back, and a section opened through its
    // accessible toggle opens as a tap opens it.
    void filterKeepsOpenStates()
    {
        AdminHelp *page = open(new AdminHelp());
        click(page, u"chip_key"_qs);
        QCOMPARE(shownTopics(page), QStringList{u"chip_key"_qs});
        QVERIFY(shown<DocSelectChip>(page, u"chip_key"_qs)->isSelected());
        QVERIFY(!shown<DocSelectChip>(page, u"chip_all"_qs)->isSelected());
        click(page, u"help_pk_what"_qs);
        QVERIFY(!page->isSectionOpen(u"pk_what"_qs));
        QVERIFY(!shown(page, u"help_body_pk_what"_qs));
        click(page, u"help_pk_create"_qs);
        QVERIFY(shown(page, u"pk_create_warn_2"_qs));

        click(page, u"chip_all"_qs);
        QCOMPARE(shownTopics(page), (QStringList{u"chip_import"_qs, u"chip_key"_qs, u"chip_inh"_qs}));
        QVERIFY(!shown(page, u"help_body_pk_what"_qs));
        QVERIFY(shown(page, u"help_body_pk_create"_qs));
        QVERIFY(shown(page, u"help_body_windows"_qs));
        QVERIFY(!shown(page, u"help_body_macos"_qs));

        // The accessible toggle of a title row.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(shown(page, u"help_macos"_qs));
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->state().checkable);
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(page->isSectionOpen(u"macos"_qs));
        QVERIFY(shown(page, u"help_body_macos"_qs));
        QVERIFY(shown<QAbstractButton>(page, u"help_macos"_qs)->isChecked());
        // And the keyboard.
        QWidget *ios = shown(page, u"help_ios"_qs);
        ios->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ios, Qt::Key_Space);
        QVERIFY(page->isSectionOpen(u"ios"_qs));

        click(page, u"chip_inh"_qs);
        QCOMPARE(shownTopics(page), QStringList{u"chip_inh"_qs});
        click(page, u"chip_all"_qs);
        QVERIFY(shown(page, u"help_body_macos"_qs));
        QVERIFY(shown(page, u"help_body_ios"_qs));
        QVERIFY(!shown(page, u"help_body_pk_what"_qs));
        snap(u"filtered"_qs);

        // A new page starts again from the table.
        page = open(new AdminHelp());
        QVERIFY(page->isSectionOpen(u"pk_what"_qs));
        QVERIFY(!page->isSectionOpen(u"macos"_qs));
    }

    // A step with a link has its button and opens the address; the others
    // have none.
    void stepLinks()
    {
        AdminHelp *page = open(new AdminHelp(HelpTopic::importData, true));
        QVERIFY(shown(shown(page, u"win_3"_qs), u"win_3_link"_qs));
        QVERIFY(!shown(page, u"win_1"_qs)->findChild<GuestSecondaryButton *>());
        QVERIFY(!shown(page, u"win_4"_qs)->findChild<GuestSecondaryButton *>());
        click(page, u"win_3_link"_qs);
        QCOMPARE(launcher->launched, QList<QUrl>{QUrl(AdminHelp::googleDriveDownloadUrl)});
        click(page, u"help_macos"_qs);
        click(page, u"mac_4_link"_qs);
        QCOMPARE(launcher->launched.last(), QUrl(AdminHelp::oneDriveDownloadUrl));
        click(page, u"mac_3_link"_qs);
        QCOMPARE(launcher->launched.last(), QUrl(AdminHelp::googleDriveDownloadUrl));
        // A link the system cannot open is reported.
        launcher->opens = false;
        click(page, u"win_3_link"_qs);
        QCOMPARE(hbtest::noticeOf(nav), u"Could not launch this url!"_qs);
    }

    // "Need help?" in each language opens the topic alone on a page of its
    // own: back button, title, no chips, the first section open.
    void helpLinkOpensOneTopic_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first");
        QTest::newRow("en") << u"en"_qs << u"Need help?"_qs << u"Help"_qs << u"How does it work?"_qs;
        QTest::newRow("fr") << u"fr"_qs << u"Besoin d'aide ?"_qs << u"Aide"_qs << u"Comment ça marche\u00A0?"_qs;
        QTest::newRow("es") << u"es"_qs << u"¿Necesitas ayuda?"_qs << u"Ayuda"_qs << u"¿Cómo funciona?"_qs;
    }
    void helpLinkOpensOneTopic()
    {
        QFETCH(QString, language);
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(QString, first);
        store().setLanguage(language);
        auto *host = new Page;
        auto *button = new HelpLinkButton(HelpTopic::inheritance, host);
        button->move(10, 10);
        button->adjustSize();
        nav = std::make_unique<Navigator>();
        nav->resize(900, 900);
        nav->replaceAll(host, Transition::none());
        nav->show();
        QCOMPARE(button->accessibleName(), link);
        hbtest::clickCentre(button);
        QTRY_VERIFY(qobject_cast<AdminHelp *>(nav->top()));
        auto *page = qobject_cast<AdminHelp *>(nav->top());
        QCOMPARE(page->topic(), std::optional<HelpTopic>(HelpTopic::inheritance));
        QVERIFY(page->standalone());
        QVERIFY(shown(page, u"back"_qs));
        QCOMPARE(shown<QLabel>(page, u"helpTitle"_qs)->text(), title);
        QVERIFY(!shown(page, u"helpChips"_qs));
        QVERIFY(!shown(page, u"chip_all"_qs));
        QCOMPARE(shownTopics(page), QStringList{u"chip_inh"_qs});
        QCOMPARE(shownSections(shown(page, u"topic_chip_inh"_qs), page).first(), u"inh_what"_qs);
        QCOMPARE(shown<QAbstractButton>(page, u"help_inh_what"_qs)->accessibleName(), first);
        QVERIFY(shown(page, u"help_body_inh_what"_qs));
        QVERIFY(!shown(page, u"help_body_inh_setup"_qs));
        snap(u"inheritance"_qs);
        click(page, u"back"_qs);
        QTRY_COMPARE(nav->top(), static_cast<QWidget *>(host));
    }

    // The three tables carry the same keys in the same order, and no page
    // of any language shows a missing label once every section is open; the
    // size note reads in each language's unit.
    void labelTablesOnEveryPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note");
        QTest::newRow("en") << u"en"_qs << u"up to 25 MB per file."_qs;
        QTest::newRow("fr") << u"fr"_qs << u"jusqu'à 25 Mo par fichier."_qs;
        QTest::newRow("es") << u"es"_qs << u"hasta 25 MB por archivo."_qs;
    }
    void labelTablesOnEveryPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, note);
        QCOMPARE(hbtest::labelCodes(AdminHelp::labelsFR()), hbtest::labelCodes(AdminHelp::labelsEN()));
        QCOMPARE(hbtest::labelCodes(AdminHelp::labelsES()), hbtest::labelCodes(AdminHelp::labelsEN()));
        store().setLanguage(language);
        const QList<std::optional<HelpTopic>> pages{std::nullopt, HelpTopic::importData, HelpTopic::personalKey,
                                                    HelpTopic::inheritance};
        for (const auto &topic : pages) {
            AdminHelp *page = open(new AdminHelp(topic, topic.has_value()));
            for (const QString &id : kSections)
                if (shown(page, u"help_"_qs + id) && !page->isSectionOpen(id))
                    click(page, u"help_"_qs + id);
            for (const QString &text : shownTexts(page))
                QVERIFY2(!text.startsWith(u"Error: "_qs) && !text.contains(u"{mb}"_qs), qPrintable(text));
            if (!topic)
                snap(u"all_open"_qs);
        }
        AdminHelp *page = open(new AdminHelp(HelpTopic::importData, true));
        QVERIFY(shown<QLabel>(page, u"all_1"_qs)->text().endsWith(note));
        QCOMPARE(AdminHelp::translate(u"missing"_qs), u"Error: missing"_qs);
        QCOMPARE(AdminHelp::translate(u"help"_qs, u"de"_qs), u"Error: help"_qs);
    }

    // The narrow window keeps the column inside it.
    void narrowWindow()
    {
        AdminHelp *page = open(new AdminHelp(), 420);
        QWidget *windows = shown(page, u"section_windows"_qs);
        QVERIFY(windows->mapTo(page, QPoint(windows->width(), 0)).x() <= page->width());
        snap(u"narrow"_qs);
    }
};

QTEST_MAIN(TestAdminHelp)
#include "test_admin_help.moc"
