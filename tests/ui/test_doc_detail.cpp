// The document detail, its notes thread and the full-text screen against the
// stand-in with the demo family's administrator signed in: the gallery's
// items, tags, arrows, strip and keys; the title, tags and rows; the
// sensitive mask and reveal; the favourite; the administrator menu with
// archive and delete behind the confirmation page; edit, event analysis and
// the reorder save; the view record; the notes section, the thread and a
// note whose sending fails; the label tables; both layouts.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTest>

#include <argon2.h>

#include "app/doc/display_full_text_page.h"
#include "app/doc/doc_detail2_page.h"
#include "app/doc/doc_detail_widgets.h"
#include "app/doc/doc_messages2_page.h"
#include "app/doc/doc_notes.h"
#include "app/doc/docs_new2_page.h"
#include "app/doc/image_reorder_page.h"
#include "app/events/analyze_doc_event2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "standin/standin_json.h"
#include "support/sign_out_driving.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "support/unknown_change_replies.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "widgets/common_widgets.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/display_pdf_widget.h"
#include "widgets/full_screen_image_page.h"
#include "widgets/image_widget.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_controls.h"

using hbtest::awaitTask;
using hbtest::shown;

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

template <typename T = QWidget>
QList<T *> allShown(QWidget *root, const QString &name = {})
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            out.append(w);
    return out;
}

const char *const kFixture = "doc-fix";
const char *const kAna = "usr-ana";
const char *const kBen = "usr-ben";

Json image(const QString &key)
{
    return Json{{"keyImage", key.toStdString()}, {"keyImageThumbnail", (key + QStringLiteral("-t")).toStdString()}};
}

DocMessageModel note(const QString &user, const QString &text, const DateTime &when)
{
    DocMessageModel m;
    m.keyUser = user;
    m.message = text;
    m.publishedDate = when;
    return m;
}
} // namespace

class TestDocDetail : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;
    MemoryClipboard *clipboard = nullptr;

    // The demo administrator's personal key, as the personal-key screen
    // stores it once imported.
    void storePersonalKey()
    {
        const QByteArray phrase = standin::Backend::demoPhrase().trimmed().toUtf8();
        const QByteArray salt = standin::Backend::demoSecurityKey();
        QByteArray key(32, '\0');
        QCOMPARE(argon2id_hash_raw(3, 12288, 1, phrase.constData(), size_t(phrase.size()), salt.constData(),
                                   size_t(salt.size()), key.data(), size_t(key.size())),
                 int(ARGON2_OK));
        const QString keyUser = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + keyUser, QString::fromLatin1(salt.toHex()));
        secure->entries.insert(StorageService::phrasePrefix + keyUser, standin::Backend::demoPhrase());
        secure->entries.insert(StorageService::dataKeyPrefix + keyUser, QString::fromLatin1(key.toBase64()));
    }

    // A document of the stand-in (and of the store, when `inStore`): two
    // pictures, a PDF of three pages without a name, a PDF without pages.
    DocModel addFixture(bool inStore = true, std::function<void(Json &)> adjust = {})
    {
        Json j = Json::object();
        j["keyDoc"] = kFixture;
        j["keyDocAI"] = "doc-fix-ai";
        j["keyFamily"] = "fam-demo";
        j["keyAuthor"] = kAna;
        j["description"] = "";
        j["isPrivate"] = false;
        j["categoriesKey"] = Json::array({"flt-cat-home", "flt-missing"});
        j["personsKey"] = Json::array({"flt-person-ana"});
        j["locationsKey"] = Json::array();
        j["messages"] = Json::array();
        j["grokTypeDocument"] = "invoice";
        j["grokLocation"] = "12 Linden Street, Lyon";
        j["grokPeople"] = "   ";
        j["grokDocDate"] = "2026-02-05";
        j["grokSummary"] = "Electricity invoice for January.";
        j["publishedDate"] = "2026-02-05T08:12:00.000";
        j["archive"] = "";
        j["pictures"] = Json::array({image("img-005-1"), image("img-005-2")});
        Json pages = Json::array({image("pdf-001-p1"), image("pdf-001-p2"), image("pdf-003-p1")});
        j["pdfs"] = Json::array({Json{{"keyPdf", "pdf-001"}, {"pdfName", ""}, {"pages", pages}},
                                 Json{{"keyPdf", "pdf-003"}, {"pdfName", "empty.pdf"}, {"pages", Json::array()}}});
        j["fulltext"] = "Line one\nLine two\nLine three\nLine four\nLine five\nLine six";
        j["isDescriptionEncrypted"] = false;
        j["userTypeDocument"] = "";
        if (adjust)
            adjust(j);
        backend.withData([&](standin::FamilyData &d) {
            d.docs.removeIf([](const Json &x) { return x["keyDoc"] == kFixture; });
            d.docs.append(j);
        });
        const DocModel doc = DocModel::fromJson(j);
        if (inStore) {
            QList<DocModel> docs = store().docs();
            docs.append(doc);
            store().setDocs(docs);
        }
        return doc;
    }

    DocDetail2Page *open(const QString &keyDoc, bool readOnly = false, std::optional<DocModel> doc = std::nullopt,
                         int width = 1280, int height = 800)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        auto *page = new DocDetail2Page(keyDoc, readOnly, std::move(doc));
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        return page;
    }

    QList<standin::RecordedRequest> requestsTo(const QByteArray &path)
    {
        return backend.server().requestsTo(path);
    }

    QList<Json> viewRecords()
    {
        QList<Json> out;
        for (const auto &r : requestsTo("/api/app/postFamilyLog/"))
            if (r.json().value("actionName", std::string()) == "[DOC_MSG04]")
                out.append(r.json());
        return out;
    }

    // The activity entries of the changes (the view record apart).
    int changeEntries()
    {
        int n = 0;
        for (const auto &r : requestsTo("/api/app/postFamilyLog/"))
            n += r.json().value("actionName", std::string()) != "[DOC_MSG04]";
        return n;
    }

    QString noticeTitle() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleName() : QString(); }
    QString noticeText() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

    void shoot(QWidget *page, const QString &screen, int width)
    {
        const QString path = hbtest::screenshotPath(screen, QStringLiteral("dark"), store().language(), width);
        QVERIFY(page->grab().save(path));
    }

    QStringList tileMessages(QWidget *root)
    {
        QStringList out;
        QList<NoteTile *> tiles = allShown<NoteTile>(root);
        std::sort(tiles.begin(), tiles.end(),
                  [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        for (NoteTile *t : tiles)
            out << t->message();
        return out;
    }

    QList<NoteBubble *> bubbles(QWidget *root)
    {
        QList<NoteBubble *> list = allShown<NoteBubble>(root);
        std::sort(list.begin(), list.end(),
                  [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return list;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        auto clip = std::make_unique<MemoryClipboard>();
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
        QVERIFY(hbtest::startDemoStandin(backend));
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        DocNotes::instance().resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        backend.seedDemo();
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        clipboard->value.clear();
        hbtest::signInHome(backend, hbtest::favorites);
    }
    void cleanup()
    {
        nav.reset();
        hbtest::endPendingWork();
    }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
        Clipboard::setInstance(nullptr);
    }

    // ---- the gallery ----

    void galleryItems_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QList<int>>("pdfPages");
        QTest::addColumn<QStringList>("pdfNames");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("two pictures and a PDF without a name")
            << 2 << QList<int>{3} << QStringList{""} << QStringList{"1 / 3", "2 / 3", "PDF"};
        QTest::newRow("a PDF without pages adds nothing")
            << 1 << QList<int>{0, 2} << QStringList{"none.pdf", "lease.pdf"} << QStringList{"1 / 2", "lease.pdf"};
        QTest::newRow("one picture") << 1 << QList<int>{} << QStringList{} << QStringList{"1 / 1"};
        QTest::newRow("nothing") << 0 << QList<int>{0} << QStringList{"x.pdf"} << QStringList{};
    }
    // Items, tags, arrows, strip, badge and reorder link for a set of files;
    // Left and Right page through them and stop at the ends.
    void galleryItems()
    {
        QFETCH(int, pictures);
        QFETCH(QList<int>, pdfPages);
        QFETCH(QStringList, pdfNames);
        QFETCH(QStringList, tags);
        DocModel doc = addFixture(true, [&](Json &j) {
            Json pics = Json::array();
            for (int i = 0; i < pictures; ++i)
                pics.push_back(image(i == 0 ? QStringLiteral("img-005-1") : QStringLiteral("img-005-2")));
            j["pictures"] = pics;
            Json pdfs = Json::array();
            for (int p = 0; p < pdfPages.size(); ++p) {
                Json pages = Json::array();
                for (int i = 0; i < pdfPages[p]; ++i)
                    pages.push_back(image(QStringLiteral("pdf-001-p%1").arg(i % 2 + 1)));
                pdfs.push_back(Json{{"keyPdf", "pdf-001"}, {"pdfName", pdfNames[p].toStdString()}, {"pages", pages}});
            }
            j["pdfs"] = pdfs;
        });
        DocDetail2Page *page = open(kFixture);
        const int n = int(tags.size());
        QCOMPARE(DocDetail2Page::mediaOf(doc).size(), n);
        if (n == 0) {
            QWidget *empty = shown(page, "emptyGallery");
            QVERIFY(empty);
            QCOMPARE(empty->height(), 200);
            QVERIFY(!shown(page, "positionTag"));
            QVERIFY(!shown(page, "thumbStrip"));
            QVERIFY(!shown(page, "reorder"));
            QTest::keyClick(page, Qt::Key_Right);
            QCOMPARE(page->galleryIndex(), 0);
            return;
        }
        auto tagText = [&] { return shown<GlassTag>(page, "positionTag")->text(); };
        QCOMPARE(tagText(), tags[0]);
        QCOMPARE(bool(shown(page, "previous")), n >= 2);
        QCOMPARE(bool(shown(page, "thumbStrip")), n >= 2);
        QCOMPARE(bool(shown(page, "reorder")), pictures >= 2);
        if (n >= 2) {
            QList<GalleryThumb *> thumbs = allShown<GalleryThumb>(page);
            QCOMPARE(thumbs.size(), n);
            for (int i = 0; i < n; ++i)
                QCOMPARE(thumbs[i]->isPdf(), i >= pictures);
            QVERIFY(thumbs[0]->isSelected());
            QVERIFY(!shown<ArrowButton>(page, "previous")->isActive());
        }
        // The keyboard walks to the end and stays there.
        for (int i = 1; i < n + 1; ++i) {
            QTest::keyClick(page, Qt::Key_Right);
            QCOMPARE(page->galleryIndex(), qMin(i, n - 1));
            QCOMPARE(tagText(), tags[qMin(i, n - 1)]);
        }
        if (n >= 2) {
            QVERIFY(!shown<ArrowButton>(page, "next")->isActive());
            QVERIFY(shown<ArrowButton>(page, "previous")->isActive());
            QVERIFY(allShown<GalleryThumb>(page).last()->isSelected());
            QCOMPARE(page->pager()->currentIndex(), n - 1);
        }
        // A modifier makes the arrow a different key.
        QTest::keyClick(page, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(page->galleryIndex(), n - 1);
        QTest::keyClick(page, Qt::Key_Left);
        QCOMPARE(page->galleryIndex(), qMax(0, n - 2));
    }

    // The arrows, the strip and a tap on the tag; a text field keeps its
    // arrow keys.
    void galleryControls()
    {
        addFixture();
        DocDetail2Page *page = open(kFixture);
        QTest::mouseClick(shown(page, "next"), Qt::LeftButton);
        QCOMPARE(page->galleryIndex(), 1);
        QTest::mouseClick(allShown<GalleryThumb>(page)[2], Qt::LeftButton);
        QCOMPARE(page->galleryIndex(), 2);
        QCOMPARE(shown<GlassTag>(page, "openTag")->text(), QStringLiteral("Open PDF"));
        QTest::mouseClick(shown(page, "previous"), Qt::LeftButton);
        QCOMPARE(shown<GlassTag>(page, "openTag")->text(), QStringLiteral("Enlarge"));

        // Arrows typed into the note field move its cursor, not the gallery.
        QLineEdit *edit = page->noteField()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Left);
        QCOMPARE(page->galleryIndex(), 1);
        QCOMPARE(edit->cursorPosition(), 1);
        QTest::keyClick(edit, Qt::Key_Right);
        QCOMPARE(page->galleryIndex(), 1);

        // The tag opens the item shown full screen; the PDF opens its viewer.
        QTest::mouseClick(shown(page, "openTag"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<FullScreenImagePage *>(nav->top()));
        QCOMPARE(nav->lastTransitionMs(), 400);
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        page->goTo(2);
        page->openMedia(page->galleryIndex());
        auto *pdf = qobject_cast<DisplayPDFWidget *>(nav->top());
        QVERIFY(pdf);
        QCOMPARE(pdf->pdf().keyPdf, QStringLiteral("pdf-001"));
    }

    // ---- title, tags and rows ----

    void titleAndRows()
    {
        addFixture(true, [](Json &j) { j["isPrivate"] = true; });
        DocDetail2Page *page = open(kFixture);
        QCOMPARE(shown<GuestText>(page, "heading")->text(), QStringLiteral("Invoice"));
        QStringList pills;
        for (Pill *p : allShown<Pill>(shown(page, "tags")))
            pills << p->text();
        // The category without a name is left out.
        QCOMPARE(pills, (QStringList{"Home", "Private"}));
        QCOMPARE(shown<QLabel>(page, "byline")->text(),
                 QStringLiteral("Added 02/05/2026 08:12 · by ") + store().getUser(kAna).name);
        QVERIFY(shown(page, "summaryCard"));
        // A blank value shows the dash and no copy button; a value copies as stored.
        auto *people = shown<InfoRow>(page, "peopleRow");
        QCOMPARE(people->shownValue(), QStringLiteral("—"));
        QVERIFY(!people->copyButton());
        auto *place = shown<InfoRow>(page, "locationRow");
        QTest::mouseClick(place->copyButton(), Qt::LeftButton);
        QCOMPARE(clipboard->value, QStringLiteral("12 Linden Street, Lyon"));
        QCOMPARE(noticeText(), QStringLiteral("Copied!"));
        Delay::advanceForTests(1999);
        QVERIFY(nav->isNoticeShown());
        Delay::advanceForTests(2);
        QVERIFY(!nav->isNoticeShown());
        QCOMPARE(allShown<ChipsRow>(page, "locationsRow").first()->names(), QStringList());
        // The text card: four lines and the link; copy copies the whole text.
        QCOMPARE(shown<GuestText>(page, "fulltext")->text(), QStringLiteral("Line one\nLine two\nLine three\nLine four…"));
        QTest::mouseClick(shown(page, "copyFullText"), Qt::LeftButton);
        QVERIFY(clipboard->value.endsWith(QStringLiteral("Line six")));
        QTest::mouseClick(shown(page, "seeFullText"), Qt::LeftButton);
        auto *full = qobject_cast<DisplayFullTextPage *>(nav->top());
        QVERIFY(full);
        QCOMPARE(full->text(), QStringLiteral("Line one\nLine two\nLine three\nLine four\nLine five\nLine six"));
        QCOMPARE(shown<QLabel>(full, "title")->text(), QStringLiteral("Full Text"));
        shoot(full, QStringLiteral("display_full_text"), 1280);
    }

    void titleFallsBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("title");
        QTest::newRow("type") << "unknown" << QStringList{"flt-cat-home"} << "Unclassified";
        QTest::newRow("categories") << "" << QStringList{"flt-cat-home", "flt-x", "flt-cat-car"} << "Home · Car";
        QTest::newRow("nothing resolvable") << "" << QStringList{"flt-x"} << "Document Detail";
    }
    void titleFallsBack()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, categories);
        QFETCH(QString, title);
        DocModel doc = newDocModel();
        doc.grokTypeDocument = type;
        doc.categoriesKey = categories;
        QCOMPARE(DocDetail2Page::titleOf(doc), title);
    }

    // An unknown key: the empty record, and the view is still recorded.
    void unknownDocument()
    {
        DocDetail2Page *page = open(QStringLiteral("doc-gone"), true);
        QCOMPARE(shown<GuestText>(page, "heading")->text(), QStringLiteral("Document Detail"));
        QVERIFY(shown(page, "emptyGallery"));
        QVERIFY(!shown(page, "textCard"));
        QCOMPARE(shown<InfoRow>(page, "typeRow")->shownValue(), QStringLiteral("—"));
        QVERIFY(shown(page, "noNotes"));
        QTRY_COMPARE(viewRecords().size(), 1);
        QCOMPARE(viewRecords()[0].value("keyDoc", std::string("?")), std::string());
    }

    // ---- modes and the administrator menu ----

    void modes_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("administrator") << "ana" << false << false << true << QStringList{"archive", "delete"};
        QTest::newRow("administrator, archived") << "ana" << false << true << true << QStringList{"delete"};
        QTest::newRow("administrator, read-only") << "ana" << true << false << false << QStringList{};
        QTest::newRow("member") << "ben" << false << false << true << QStringList{};
    }
    void modes()
    {
        QFETCH(QString, who);
        QFETCH(bool, readOnly);
        QFETCH(bool, archived);
        QFETCH(bool, actions);
        QFETCH(QStringList, menu);
        // Ben is a member without administration rights.
        if (who == QLatin1String("ben"))
            store().setCurrentUser(store().getUser(kBen));
        QCOMPARE(store().isCurrentUserAdmin(), who == QLatin1String("ana"));
        const DocModel doc = addFixture(!archived, [&](Json &j) { j["archive"] = archived ? "Y" : ""; });
        DocDetail2Page *page = open(kFixture, readOnly, archived ? std::optional<DocModel>(doc) : std::nullopt);
        QCOMPARE(bool(shown(page, "createEvent")), actions);
        QCOMPARE(bool(shown(page, "edit")), actions);
        QCOMPARE(bool(shown(page, "reorder")), actions);
        QVERIFY(shown(page, "favorite"));
        QCOMPARE(bool(shown(page, "more")), !menu.isEmpty());
        QCOMPARE(bool(shown(page, "noteField")), true);
        bool archivedPill = false;
        for (Pill *p : allShown<Pill>(page, "pill"))
            archivedPill = archivedPill || p->text() == QLatin1String("Archived");
        QCOMPARE(archivedPill, archived);
        if (menu.isEmpty())
            return;
        QTest::mouseClick(shown(page, "more"), Qt::LeftButton);
        auto *popup = page->findChild<DetailMenu *>(QStringLiteral("detailMenu"));
        QVERIFY(popup);
        QStringList values;
        for (const DetailMenuEntry &e : popup->entries())
            values << e.value;
        QCOMPARE(values, menu);
        popup->close();
    }

    // The compact bar turns the two actions into icon buttons.
    void compactBar()
    {
        addFixture();
        DocDetail2Page *page = open(kFixture, false, std::nullopt, 849, 760);
        QVERIFY(page->isCompactBar());
        QVERIFY(!page->isWide());
        QVERIFY(qobject_cast<GuestIconButton *>(shown(page, "edit")));
        nav->resize(850, 760);
        QCoreApplication::processEvents();
        QVERIFY(!page->isCompactBar());
        QVERIFY(qobject_cast<BarButton *>(shown(page, "edit")));
        QVERIFY(static_cast<BarButton *>(shown(page, "edit"))->isPrimary());
    }

    void archiveAndDelete_data()
    {
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("refused");
        QTest::newRow("archive") << false << false;
        QTest::newRow("delete") << true << false;
        QTest::newRow("archive refused") << false << true;
        QTest::newRow("delete refused") << true << true;
    }
    // Behind the confirmation page (cancel first): the call, the busy layer,
    // then the activity record; success closes with the document and drops it
    // from the store, a refusal shows the message and stays.
    void archiveAndDelete()
    {
        QFETCH(bool, del);
        QFETCH(bool, refused);
        addFixture();
        const QByteArray path = QByteArray(del ? "/api/app/deleteDoc/" : "/api/app/setDocArchive/") + kFixture;
        if (refused)
            backend.server().setBehaviour(path, standin::Behaviour::answer(standin::Reply::json(
                                                    Json{{"error", true}, {"message", "[MSG066]"}})));
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        QTest::mouseClick(shown(page, "more"), Qt::LeftButton);
        auto *popup = page->findChild<DetailMenu *>(QStringLiteral("detailMenu"));
        QVERIFY(popup);
        const int index = del ? 1 : 0;
        popup->choose(index);
        auto *confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(confirm);
        QCOMPARE(confirm->isDanger(), del);
        QCOMPARE(confirm->titleWidget()->text(), del ? QStringLiteral("Delete this document!")
                                                     : QStringLiteral("Archive this document!"));
        shoot(confirm, del ? QStringLiteral("doc_detail_confirm_delete") : QStringLiteral("doc_detail_confirm_archive"), 1280);
        // Cancel: nothing happens.
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(nav->top(), page);
        QCoreApplication::processEvents();
        QCOMPARE(requestsTo(path).size(), 0);

        // Confirm by Enter, with the call held to see the busy layer.
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
        });
        backend.server().setBehaviour(path, refused ? standin::Behaviour::hold(standin::Reply::json(
                                                          Json{{"error", true}, {"message", "[MSG066]"}}))
                                                    : standin::Behaviour::holdRoute());
        QTest::mouseClick(shown(page, "more"), Qt::LeftButton);
        page->findChild<DetailMenu *>(QStringLiteral("detailMenu"))->choose(index);
        confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(confirm);
        QTest::keyClick(confirm, Qt::Key_Return);
        QTRY_COMPARE(nav->top(), page);
        QTRY_VERIFY(page->isBusy());
        QVERIFY(shown(page, "busyLayer"));
        shoot(page, QStringLiteral("doc_detail_busy"), 1280);
        // The back keys wait for the answer too.
        pressBackKeys(page);
        QCOMPARE(nav->top(), page);
        QTRY_COMPARE(requestsTo(path).size(), 1);
        auto logged = [&] {
            for (const auto &r : requestsTo("/api/app/postFamilyLog/"))
                if (r.json().value("actionName", std::string()) == (del ? "[DOC_MSG03]" : "[DOC_MSG05]")
                    && r.json().value("keyDoc", std::string()) == kFixture
                    && r.json().value("category", std::string()) == "[DOC]")
                    return true;
            return false;
        };
        // The activity record goes once the service holds the change; a
        // refusal records nothing.
        backend.server().waitUntilQuiet(300, 2000);
        QVERIFY(!logged());
        QCOMPARE(backend.server().release(path), 1);
        if (refused) {
            backend.server().waitUntilQuiet(300, 2000);
            QVERIFY(!logged());
        } else {
            QTRY_VERIFY(logged());
        }
        if (refused) {
            QTRY_VERIFY(!page->isBusy());
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeTitle(), QStringLiteral("Error"));
            QVERIFY(!noticeText().isEmpty());
            QCOMPARE(nav->top(), page);
            QVERIFY(!store().getDoc(kFixture).keyDoc.isEmpty());
        } else {
            QTRY_VERIFY(!guard || nav->top() != page);
            QVERIFY(store().getDoc(kFixture).keyDoc.isEmpty());
        }
    }

    // A deletion or archiving whose reply does not come never holds the
    // member: after a while the busy layer offers the way back, and Escape
    // leaves too; what the service then answers is told where the member is.
    void aBusyLayerOffersTheWayBack_data()
    {
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("refused");
        QTest::newRow("delete, done after leaving") << true << false;
        QTest::newRow("delete, refused after leaving") << true << true;
        QTest::newRow("archive, refused after leaving") << false << true;
    }
    void aBusyLayerOffersTheWayBack()
    {
        QFETCH(bool, del);
        QFETCH(bool, refused);
        addFixture();
        const QByteArray path = (del ? QByteArray("/api/app/deleteDoc/") : QByteArray("/api/app/setDocArchive/")) + kFixture;
        backend.server().setBehaviour(path, refused ? standin::Behaviour::hold(standin::Reply::json(
                                                          Json{{"error", true}, {"message", "[MSG066]"}}))
                                                    : standin::Behaviour::holdRoute());
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
        });
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        QTest::mouseClick(shown(page, "more"), Qt::LeftButton);
        page->findChild<DetailMenu *>(QStringLiteral("detailMenu"))->choose(del ? 1 : 0);
        auto *confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(page->isBusy());
        QTRY_COMPARE(requestsTo(path).size(), 1);
        // At first the wait holds the back keys, and offers no way back.
        pressBackKeys(page);
        QCOMPARE(nav->top(), page);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("busyBack")));
        Delay::advanceForTests(DocDetail2Page::busyWayOutMs);
        QWidget *back = shown(page, "busyBack");
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
        shoot(page, QStringLiteral("doc_detail_busy_way_back"), 1280);
        // Escape leaves at once, the reply still held.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
        QTRY_VERIFY(!guard || nav->top() != page);
        QVERIFY(!nav->isNoticeShown());
        QCOMPARE(backend.server().release(path), 1);
        if (refused) {
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeTitle(), QStringLiteral("Error"));
            QVERIFY(!noticeText().isEmpty());
            QVERIFY(!store().getDoc(kFixture).keyDoc.isEmpty());
        } else {
            QTRY_VERIFY(store().getDoc(kFixture).keyDoc.isEmpty());
        }
    }

    // An archiving whose reply is lost or unreadable may have been done: the
    // archive is read again, and a second press never takes the document
    // out of it (the service's setting switches it back and forth). When
    // that read could not be made, the second press reads the archive, finds
    // the document there and tells the member so before the page closes.
    void unknownArchiveStaysArchived_data()
    {
        hbtest::addUnknownChangeRows(R"({"error":0,"message":[]})", R"({"error":false,"message":"ok"})",
                                     "archive read at once", "archive unread");
    }
    void unknownArchiveStaysArchived()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, rereadFails);
        QFETCH(QString, told);
        addFixture();
        const QByteArray path = QByteArray("/api/app/setDocArchive/") + kFixture;
        const auto archivedThere = [&] {
            bool archived = false;
            backend.withData([&](standin::FamilyData &d) {
                for (const Json &x : d.docs)
                    if (x["keyDoc"] == kFixture)
                        archived = x["archive"] == "Y";
            });
            return archived;
        };
        backend.server().setBehaviour(path, reply);
        if (rereadFails)
            backend.server().setBehaviour("/api/app/getDocsArchived/", standin::Behaviour::answer(500, "{}"));
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        startArchive(page);
        QTRY_COMPARE(requestsTo(path).size(), 1);
        QTRY_VERIFY(!guard || (nav->top() == page && !page->isBusy() && nav->isNoticeShown()));
        QVERIFY(archivedThere());
        if (rereadFails) {
            QVERIFY(guard);
            QCOMPARE(noticeText(), told);
            QVERIFY(!store().getDoc(kFixture).keyDoc.isEmpty());
            // Pressed again while the archive cannot be read: nothing is
            // asked, nothing is sent.
            nav->hideNotice();
            startDetached(page->archive());
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(nav->top(), page);
            QCOMPARE(noticeText(), QStringLiteral("A server error occurred. Please try again later."));
            // Once it can, the archive says it is done, and the member is
            // told so, as for another member's archiving.
            nav->hideNotice();
            backend.server().clearBehaviour("/api/app/getDocsArchived/");
            startDetached(page->archive());
        }
        QTRY_VERIFY(!guard || nav->top() != page);
        if (rereadFails) {
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeText(),
                     QStringLiteral("The document \u201CInvoice\u201D was already archived: nothing was sent."));
        }
        QCOMPARE(requestsTo(path).size(), 1);
        QVERIFY(archivedThere());
        QVERIFY(store().getDoc(kFixture).keyDoc.isEmpty());
    }

    // The service flips the archive, so every archiving reads the document
    // first. Archived meanwhile by another member while Ana's page is open,
    // or by an archiving of hers whose reply was lost and whose read failed
    // (then a note on the document, done, and its page opened again): it
    // stays archived, nothing is sent, Ana is told it already was, and home
    // no longer lists it.
    void anArchivedDocumentStaysArchived_data()
    {
        QTest::addColumn<bool>("byAnother");
        QTest::newRow("archived by another member while the page is open") << true;
        QTest::newRow("an archiving not known, a note, then Archive again") << false;
    }
    void anArchivedDocumentStaysArchived()
    {
        QFETCH(bool, byAnother);
        addFixture();
        const QByteArray path = QByteArray("/api/app/setDocArchive/") + kFixture;
        const auto archivedThere = [&] {
            bool archived = false;
            backend.withData([&](standin::FamilyData &d) {
                for (const Json &x : d.docs)
                    if (x["keyDoc"] == kFixture)
                        archived = x["archive"] == "Y";
            });
            return archived;
        };
        DocDetail2Page *page = open(kFixture);
        if (byAnother) {
            // Ben's archiving, stamped as the service stamps a change.
            backend.withData([](standin::FamilyData &d) {
                for (Json &x : d.docs)
                    if (x["keyDoc"] == kFixture)
                        x["archive"] = "Y";
                d.lastDocUpdated = QStringLiteral("2030-01-01T00:00:00.000Z");
            });
        } else {
            backend.server().setBehaviour(path, standin::Behaviour::routeThenClose());
            backend.server().setBehaviour("/api/app/getDocsArchived/", standin::Behaviour::answer(500, "{}"));
            startArchive(page);
            QTRY_COMPARE(requestsTo(path).size(), 1);
            QTRY_VERIFY(nav->top() == page && !page->isBusy() && nav->isNoticeShown());
            QVERIFY(archivedThere());
            backend.server().clearBehaviours();
            DocModel copy = store().getDoc(kFixture);
            const DocMessageModel added = DocNotes::instance().add(copy, QStringLiteral("Paid on the 3rd."));
            QTRY_VERIFY(!DocNotes::instance().isSending(kFixture, added));
            QVERIFY(!DocNotes::instance().isUnconfirmed(kFixture, added));
            nav->hideNotice();
            page = open(kFixture);
        }
        const qsizetype sent = requestsTo(path).size();
        const int entries = changeEntries();
        QPointer<DocDetail2Page> guard(page);
        startArchive(page);
        QTRY_VERIFY(!guard || nav->top() != page);
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(noticeText(), QStringLiteral("The document \u201CInvoice\u201D was already archived: nothing was sent."));
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(requestsTo(path).size(), sent);
        QVERIFY(archivedThere());
        QVERIFY(store().getDoc(kFixture).keyDoc.isEmpty());
        QCOMPARE(changeEntries(), entries);
    }

    // A change of a page that goes while it waits (the stack replaced: a
    // lock): one still waiting for a connection is never sent, and the store
    // keeps what the service holds; one that went out and whose reply
    // trickles ends within the silence time-out, and the read of what the
    // service holds decides it. Either way the member is told by name where
    // they are, and no activity entry records what the service does not
    // hold.
    void aChangeOfALeftPageEnds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("queued"); // the connections taken before it is sent
        for (const char *change : {"favourite", "archive", "delete"}) {
            QTest::addRow("%s, not sent yet", change) << QString::fromLatin1(change) << true;
            QTest::addRow("%s, gone out, trickling", change) << QString::fromLatin1(change) << false;
        }
    }
    void aChangeOfALeftPageEnds()
    {
        QFETCH(QString, change);
        QFETCH(bool, queued);
        const hbtest::SilenceTimeout quick(1);
        addFixture();
        const QByteArray path = change == QLatin1String("favourite") ? QByteArray("/api/app/postDocFavorite/")
                                : change == QLatin1String("archive") ? QByteArray("/api/app/setDocArchive/") + kFixture
                                                                     : QByteArray("/api/app/deleteDoc/") + kFixture;
        // An archiving reads the document first: that read is what waits.
        const QByteArray waiting =
            change == QLatin1String("archive") && queued ? QByteArray("/api/app/getLastDocUpdated") : path;
        const auto underWay = [&] { return hbtest::requestsUnderWay(waiting); };
        const bool favouriteBefore = store().isDocFavorite(kFixture);
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, path);
        QVERIFY(!busy || busy->ok());
        if (change == QLatin1String("favourite")) {
            QTest::mouseClick(shown(page, "favorite"), Qt::LeftButton);
            QVERIFY(page->isFavoriteBusy());
        } else {
            QTest::mouseClick(shown(page, "more"), Qt::LeftButton);
            page->findChild<DetailMenu *>(QStringLiteral("detailMenu"))->choose(change == QLatin1String("delete") ? 1 : 0);
            auto *confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
            QVERIFY(confirm);
            QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
            QTRY_VERIFY(page->isBusy());
        }
        if (queued)
            QTRY_COMPARE(underWay(), 1);
        else
            QTRY_COMPARE(requestsTo(path).size(), 1);
        // The page goes.
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!guard);
        if (queued) {
            // A read after the connections freed is answered; the change
            // waiting before it was dropped.
            QVERIFY(busy->releaseThenRead());
            QCOMPARE(requestsTo(path).size(), 0);
        } else {
            // Far inside the calls' deadline: only the page's going ends it.
            QTRY_VERIFY_WITH_TIMEOUT(underWay() == 0, 20000);
            QCOMPARE(requestsTo(path).size(), 1);
        }
        // The trickling reply never let the service act: the store shows the
        // document and its flag as the service holds them.
        QTRY_COMPARE(store().isDocFavorite(kFixture), favouriteBefore);
        QVERIFY(!store().getDoc(kFixture).keyDoc.isEmpty());
        const QString name = change == QLatin1String("favourite") ? QStringLiteral("The star")
                             : change == QLatin1String("archive") ? QStringLiteral("The archiving")
                                                                  : QStringLiteral("The deletion");
        const QString told = name + QStringLiteral(" of the document \u201CInvoice\u201D: ")
            + (queued ? QStringLiteral("not sent, the screen was closed before it went out.")
                      : QStringLiteral("not done."));
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(noticeText(), told);
        // Nothing the service holds: no activity entry.
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(changeEntries(), 0);
    }

    // A change under way when the member signs out (at once, from the
    // sign-out's wait): once its reply comes, nothing of it is read again,
    // logged or told on the sign-in screen.
    void aSignOutEndsAChangeSilently_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("favourite") << QStringLiteral("favourite");
        QTest::newRow("archive") << QStringLiteral("archive");
    }
    void aSignOutEndsAChangeSilently()
    {
        QFETCH(QString, change);
        addFixture();
        const bool star = change == QLatin1String("favourite");
        const QByteArray path = star ? QByteArray("/api/app/postDocFavorite/") : QByteArray("/api/app/setDocArchive/") + kFixture;
        backend.server().setBehaviour(path, standin::Behaviour::holdRouteThenClose());
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
        });
        DocDetail2Page *page = open(kFixture);
        if (star) {
            QTest::mouseClick(shown(page, "favorite"), Qt::LeftButton);
        } else {
            startArchive(page);
        }
        QTRY_COMPARE(requestsTo(path).size(), 1);
        const auto reads = [&] {
            return requestsTo("/api/app/getDocFavoriteByUser/").size() + requestsTo("/api/app/getDocsArchived/").size()
                + requestsTo("/api/app/getDocs/").size();
        };
        const qsizetype readsBefore = reads();
        hbtest::signOutAtOnce(nav.get());
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(nav->isNoticeShown());
        const QString told = nav->noticeMessage();
        backend.server().release(path);
        backend.server().waitUntilQuiet(300, 2000);
        QCoreApplication::processEvents();
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(nav->noticeMessage(), told);
        QVERIFY2(!told.contains(QStringLiteral("may have been done")), qPrintable(told));
        QCOMPARE(reads(), readsBefore);
        QCOMPARE(changeEntries(), 0);
    }

    // The result of a successful archive is the document itself.
    void archiveClosesWithTheDocument()
    {
        addFixture();
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        auto *page = new DocDetail2Page(QString::fromLatin1(kFixture), false);
        std::optional<DocModel> result;
        bool done = false;
        [](Navigator *n, QWidget *p, std::optional<DocModel> *out, bool *flag) -> QCoro::Task<void> {
            *out = co_await n->push<DocModel>(p, Transition::none());
            *flag = true;
        }(nav.get(), page, &result, &done);
        QCoreApplication::processEvents();
        startArchive(page);
        QTRY_VERIFY(done);
        QVERIFY(result);
        QCOMPARE(result->keyDoc, QString::fromLatin1(kFixture));
    }

    // ---- the view record ----

    void viewRecordOncePerOpening_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void viewRecordOncePerOpening()
    {
        QFETCH(bool, readOnly);
        addFixture();
        DocDetail2Page *page = open(kFixture, readOnly);
        QTRY_COMPARE(viewRecords().size(), 1);
        const Json record = viewRecords()[0];
        QCOMPARE(record.value("keyDoc", std::string()), std::string(kFixture));
        QCOMPARE(record.value("category", std::string()), std::string("[DOC]"));
        // Back from pushed screens: no new record.
        page->openMedia(0);
        nav->back();
        QTest::mouseClick(shown(page, "seeFullText"), Qt::LeftButton);
        nav->back();
        startDetached(page->openNotes());
        QTRY_VERIFY(qobject_cast<DocMessages2Page *>(nav->top()));
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        QTest::qWait(50);
        QCOMPARE(viewRecords().size(), 1);
    }

    // An archived document given by the caller is shown although the store
    // lacks it, and its view is recorded with its key.
    void givenDocumentIsShown()
    {
        const DocModel doc = addFixture(false, [](Json &j) {
            j["archive"] = "Y";
            j["grokTypeDocument"] = "contract";
        });
        QVERIFY(store().getDoc(kFixture).keyDoc.isEmpty());
        DocDetail2Page *page = open(kFixture, false, doc);
        QCOMPARE(shown<GuestText>(page, "heading")->text(), QStringLiteral("Contract"));
        QTRY_COMPARE(viewRecords().size(), 1);
        QCOMPARE(viewRecords()[0].value("keyDoc", std::string()), std::string(kFixture));
    }

    // Offline: no record reaches the service and nothing is shown.
    void offlineOpening()
    {
        addFixture();
        setConnectivity(std::make_shared<FixedConnectivity>(false));
        DocDetail2Page *page = open(kFixture);
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/app/postFamilyLog/").size(), 0);
        QVERIFY(!nav->isNoticeShown());
        QVERIFY(page->isVisible());
    }

    // ---- sensitive text ----

    void sensitiveReveal_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("keyStored");
        QTest::addColumn<bool>("garbled");
        QTest::addColumn<QString>("revealed");
        QTest::addColumn<QString>("error");
        QTest::newRow("own, key stored") << kAna << true << false << "Passport number 19AB23456, kept in the desk drawer."
                                         << "";
        QTest::newRow("own, no key") << kAna << false << false
                                     << "Unable to decrypt: either there is no key, or your keys are incorrect." << "";
        QTest::newRow("own, not encrypted data")
            << kAna << true << true << "Unable to decrypt: either there is no key, or your keys are incorrect." << "";
        QTest::newRow("another member's") << kBen << true << false << ""
                                          << "This text was encrypted by Ben and can only be seen by that person.";
    }
    // The mask is always 18 dots; the author reveals, hides and copies; a
    // failure shows in place; another member only gets a message.
    void sensitiveReveal()
    {
        QFETCH(QString, author);
        QFETCH(bool, keyStored);
        QFETCH(bool, garbled);
        QFETCH(QString, revealed);
        QFETCH(QString, error);
        DocModel passport = store().getDoc(QStringLiteral("doc-007"));
        QVERIFY(passport.isDescriptionEncrypted);
        passport.keyAuthor = author;
        if (garbled)
            passport.description = QStringLiteral("bm90IGEgY2lwaGVydGV4dA==");
        if (keyStored)
            storePersonalKey();
        DocDetail2Page *page = open(passport.keyDoc, false, passport);
        QCOMPARE(shown<QLabel>(page, "sensitiveText")->text(), QString(18, QChar(0x2022)));
        QVERIFY(!shown(page, "description"));
        QTest::mouseClick(shown(page, "toggleSensitive"), Qt::LeftButton);
        if (!error.isEmpty()) {
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeText(), error.replace(QStringLiteral("Ben"), store().getUser(kBen).name));
            QVERIFY(!page->revealed());
            return;
        }
        QTRY_VERIFY(page->revealed());
        QVERIFY(!page->isDecrypting());
        QCOMPARE(shown<QLabel>(page, "sensitiveText")->text(), revealed);
        QCOMPARE(static_cast<GuestLinkButton *>(shown(page, "toggleSensitive"))->text(), QStringLiteral("Hide"));
        QTest::mouseClick(shown(page, "copySensitive"), Qt::LeftButton);
        QCOMPARE(clipboard->value, revealed);
        if (!garbled && keyStored)
            shoot(page, QStringLiteral("doc_detail_sensitive"), 1280);
        QTest::mouseClick(shown(page, "toggleSensitive"), Qt::LeftButton);
        QTRY_VERIFY(!page->revealed());
        QCOMPARE(shown<QLabel>(page, "sensitiveText")->text(), QString(18, QChar(0x2022)));
    }

    // The mask's length does not follow the text's; an empty encrypted
    // description has no block but keeps its pill.
    void sensitiveMaskLength_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("short") << "YQ==";
        QTest::newRow("long") << QString(400, QLatin1Char('A'));
        QTest::newRow("empty") << "";
    }
    void sensitiveMaskLength()
    {
        QFETCH(QString, description);
        addFixture(true, [&](Json &j) {
            j["description"] = description.toStdString();
            j["isDescriptionEncrypted"] = true;
        });
        DocDetail2Page *page = open(kFixture);
        bool pill = false;
        for (Pill *p : allShown<Pill>(page, "pill"))
            pill = pill || p->text() == QLatin1String("Encrypted data");
        QVERIFY(pill);
        if (description.isEmpty()) {
            QVERIFY(!shown(page, "sensitiveBlock"));
            return;
        }
        QCOMPARE(shown<QLabel>(page, "sensitiveText")->text(), QString(18, QChar(0x2022)));
    }

    // ---- favourite ----

    void favorite_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("stored"); // what the service holds in the end
        QTest::addColumn<QString>("notice");
        QTest::newRow("stored") << "answer" << true << QString();
        QTest::newRow("refused") << "500" << false
                                 << "Unable to update the favorite. Check your connection and try again.";
        // The reply is lost: the flags are read again before the star can be
        // pressed again, and the star shows what the service holds; what the
        // read decided is told as such, never as "may have been done".
        QTest::newRow("reply lost after it was stored") << "routeThenClose" << true << QString();
        QTest::newRow("connection closed unanswered") << "close" << false
                                                      << "Unable to update the favorite. Check your connection and try again.";
    }
    void favorite()
    {
        QFETCH(QString, reply);
        QFETCH(bool, stored);
        QFETCH(QString, notice);
        addFixture();
        if (reply == QLatin1String("500"))
            backend.server().setBehaviour("/api/app/postDocFavorite/", standin::Behaviour::answer(500, "{}"));
        else if (reply == QLatin1String("routeThenClose"))
            backend.server().setBehaviour("/api/app/postDocFavorite/", standin::Behaviour::routeThenClose());
        else if (reply == QLatin1String("close"))
            backend.server().setBehaviour("/api/app/postDocFavorite/", standin::Behaviour::close());
        DocDetail2Page *page = open(kFixture);
        const qsizetype reads = requestsTo("/api/app/getDocFavoriteByUser/").size();
        QCOMPARE(shown(page, "favorite")->accessibleName(), QStringLiteral("Add to favorites"));
        QTest::mouseClick(shown(page, "favorite"), Qt::LeftButton);
        QVERIFY(page->isFavoriteBusy());
        QVERIFY(!shown(page, "favorite")->isEnabled());
        QTRY_VERIFY(!page->isFavoriteBusy());
        QCOMPARE(store().isDocFavorite(kFixture), stored);
        QCOMPARE(shown(page, "favorite")->accessibleName(),
                 stored ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
        if (notice.isEmpty())
            QVERIFY(!nav->isNoticeShown());
        else
            QCOMPARE(noticeText(), notice);
        QCOMPARE(requestsTo("/api/app/postDocFavorite/").size(), 1);
        // A lost reply reads the flags again, once.
        const bool lost = reply == QLatin1String("routeThenClose") || reply == QLatin1String("close");
        QCOMPARE(requestsTo("/api/app/getDocFavoriteByUser/").size() - reads, lost ? 1 : 0);
    }

    // ---- edit, event analysis and reorder ----

    void editAndCreateEvent()
    {
        addFixture();
        DocDetail2Page *page = open(kFixture);
        QTest::mouseClick(shown(page, "edit"), Qt::LeftButton);
        auto *editor = qobject_cast<DocsNew2Page *>(nav->top());
        QVERIFY(editor);
        QVERIFY(!editor->isNew());
        QCOMPARE(editor->doc()->keyDoc, QString::fromLatin1(kFixture));
        QCOMPARE(nav->lastTransitionMs(), 400);
        // Back without a result: the page takes the store's document again.
        DocModel changed = store().getDoc(kFixture);
        changed.grokTypeDocument = QStringLiteral("receipt");
        store().updateDoc(changed);
        nav->back();
        QTRY_COMPARE(shown<GuestText>(page, "heading")->text(), QStringLiteral("Receipt"));

        QTest::mouseClick(shown(page, "createEvent"), Qt::LeftButton);
        auto *events = qobject_cast<AnalyzeDocEvent2Page *>(nav->top());
        QVERIFY(events);
        QCOMPARE(events->doc()->keyDoc, QString::fromLatin1(kFixture));
        QCOMPARE(nav->lastTransitionMs(), 400);
        nav->back();
        QTRY_COMPARE(nav->top(), page);
    }

    void reorderSave_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("docsHeld");
        QTest::newRow("saved") << false << false;
        QTest::newRow("saved, documents read held") << false << true;
        QTest::newRow("refused") << true << false;
    }
    // The reorder screen's result is sent under the busy layer; success
    // closes the detail, without waiting for the documents read that
    // follows (home shows the new cover once it ends, and the marker goes
    // then); a refusal shows the message and stays. Cancelling changes
    // nothing.
    void reorderSave()
    {
        QFETCH(bool, refused);
        QFETCH(bool, docsHeld);
        // The service takes pictures or one PDF, not both.
        addFixture(true, [](Json &j) { j["pdfs"] = Json::array(); });
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        QTest::mouseClick(shown(page, "reorder"), Qt::LeftButton);
        auto *reorder = qobject_cast<ImageReorderPage *>(nav->top());
        QVERIFY(reorder);
        QCOMPARE(reorder->doc().keyDoc, QString::fromLatin1(kFixture));
        QVERIFY(reorder->flag());
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        QCoreApplication::processEvents();
        QVERIFY(!page->isBusy());
        QCOMPARE(requestsTo("/api/app/postDocEdit2/false").size(), 0);

        const QByteArray path = "/api/app/postDocEdit2/false";
        backend.server().setBehaviour(path, refused ? standin::Behaviour::hold(standin::Reply::json(Json{
                                                          {"key", ""}, {"error", true}, {"message", "[MSG074]"}}))
                                                    : standin::Behaviour::holdRoute());
        const QByteArray docsPath = "/api/app/getDocs/";
        QTest::mouseClick(shown(page, "reorder"), Qt::LeftButton);
        reorder = qobject_cast<ImageReorderPage *>(nav->top());
        QVERIFY(reorder);
        DocModel result = reorder->doc().deepCopy();
        std::reverse(result.pictures.begin(), result.pictures.end());
        store().setInProgress(MemoryDataProvider::kInProgress);
        nav->pop(result);
        QTRY_VERIFY(page->isBusy());
        QVERIFY(shown(page, "busyLayer"));
        pressBackKeys(page);
        QCOMPARE(nav->top(), page);
        QTRY_COMPARE(requestsTo(path).size(), 1);
        const Json sent = requestsTo(path)[0].json();
        QCOMPARE(sent["pictures"][0]["keyImage"], Json("img-005-2"));
        // The order was built on the documents read before its post; the
        // read after it is the one held.
        const qsizetype docsReads = requestsTo(docsPath).size();
        if (docsHeld)
            backend.server().setBehaviour(docsPath, standin::Behaviour::holdRoute());
        QCOMPARE(backend.server().release(path), 1);
        if (refused) {
            QTRY_VERIFY(!page->isBusy());
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeTitle(), QStringLiteral("Error"));
            QCOMPARE(nav->top(), page);
        } else {
            QTRY_VERIFY(!guard || nav->top() != page);
            QTRY_VERIFY(requestsTo(docsPath).size() > docsReads);
            if (docsHeld) {
                // Left while the read is still held; it goes on.
                QCOMPARE(store().inProgress(), MemoryDataProvider::kInProgress);
                QCOMPARE(backend.server().release(docsPath), 1);
            }
            QTRY_COMPARE(store().inProgress(), QString());
        }
    }

    // A picture order whose reply is lost may have been stored: the save
    // sends the whole document, so the documents are read again (a later
    // save then starts from what the service holds), and their order says
    // whether it was done, on the page or, once it was left by the busy
    // layer's way back, where the member is.
    void aLostOrderIsReadAgain_data()
    {
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<bool>("docsFail");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("told"); // {what} for the order's name; empty: no notice
        const QString lost = hbtest::unknownChangeReplies("{}", "{}").first().told;
        QTest::newRow("lost after it was stored")
            << standin::Behaviour::routeThenClose() << false << false << true << QString();
        QTest::newRow("closed before it was stored")
            << standin::Behaviour::close() << false << false << false << QStringLiteral("{what}: not done.");
        QTest::newRow("lost after it was stored, documents not read")
            << standin::Behaviour::holdRouteThenClose() << true << false << true << lost;
        QTest::newRow("left, lost after it was stored")
            << standin::Behaviour::holdRouteThenClose() << false << true << true << QStringLiteral("{what}: done.");
    }
    void aLostOrderIsReadAgain()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, docsFail);
        QFETCH(bool, leave);
        QFETCH(bool, stored);
        QFETCH(QString, told);
        addFixture(true, [](Json &j) { j["pdfs"] = Json::array(); });
        const QByteArray path = "/api/app/postDocEdit2/false";
        const QByteArray docsPath = "/api/app/getDocs/";
        backend.server().setBehaviour(path, reply);
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
        });
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        const QString before = store().getDoc(kFixture).pictures.first().keyImage;
        const QString what = QStringLiteral("The new picture order of the document \u201C%1\u201D")
                                 .arg(DocDetail2Page::titleOf(store().getDoc(kFixture)));
        QTest::mouseClick(shown(page, "reorder"), Qt::LeftButton);
        auto *reorder = qobject_cast<ImageReorderPage *>(nav->top());
        QVERIFY(reorder);
        DocModel result = reorder->doc().deepCopy();
        std::reverse(result.pictures.begin(), result.pictures.end());
        const QString after = result.pictures.first().keyImage;
        QVERIFY(after != before);
        nav->pop(result);
        QTRY_VERIFY(page->isBusy());
        QTRY_COMPARE(requestsTo(path).size(), 1);
        if (docsFail) {
            // The order was built on the documents read before its post;
            // they cannot be read after it.
            backend.server().setBehaviour(docsPath, standin::Behaviour::answer(500, "{}"));
            QCOMPARE(backend.server().release(path), 1);
        }
        if (leave) {
            Delay::advanceForTests(DocDetail2Page::busyWayOutMs);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
            QTRY_VERIFY(!guard || nav->top() != page);
            QVERIFY(!nav->isNoticeShown());
            QCOMPARE(backend.server().release(path), 1);
        }
        // The documents are read again after the post, whatever the page
        // does.
        const auto readAfterThePost = [&] {
            bool posted = false;
            for (const standin::RecordedRequest &r : backend.server().requests()) {
                posted = posted || r.path() == path;
                if (posted && r.path() == docsPath)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(readAfterThePost());
        QString heldThere;
        backend.withData([&](standin::FamilyData &d) {
            for (const Json &x : d.docs)
                if (x["keyDoc"] == kFixture)
                    heldThere = QString::fromStdString(x["pictures"][0]["keyImage"].get<std::string>());
        });
        QCOMPARE(heldThere, stored ? after : before);
        if (told.isEmpty()) {
            // Done: the page leaves as after a save answered, and the store
            // holds the service's order.
            QTRY_VERIFY(!guard || nav->top() != page);
            QTRY_COMPARE(store().getDoc(kFixture).pictures.first().keyImage, after);
            QVERIFY(!nav->isNoticeShown());
            return;
        }
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(noticeText(), QString(told).replace(QStringLiteral("{what}"), what));
        if (!leave) {
            QCOMPARE(nav->top(), page);
            QVERIFY(!page->isBusy());
        }
        if (!docsFail)
            QCOMPARE(store().getDoc(kFixture).pictures.first().keyImage, stored ? after : before);
    }

    // A picture order after an earlier change of the document whose result
    // stayed unknown (a note or the archiving whose reply was lost, and the
    // document could not be read again) is built on the document read again
    // first, from the documents or the archive: what the service holds (the
    // note, the archive) is sent with the member's order. When that read
    // fails, nothing is sent, the reason shows and the document stays
    // unsure: the next order reads it first too. Left by the busy layer's
    // way back while the document is read first (after an earlier order
    // whose reply was lost, the documents unread), nothing was sent: the
    // member is told so where they are, and the document stays unsure.
    void anOrderAfterAnUnknownChangeReadsFirst_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("leave");
        QTest::newRow("after a note") << QStringLiteral("note") << false << false;
        QTest::newRow("after an archiving") << QStringLiteral("archive") << false << false;
        QTest::newRow("after a note, documents not read") << QStringLiteral("note") << true << false;
        QTest::newRow("after an order, left while the document is read first")
            << QStringLiteral("order") << false << true;
    }
    void anOrderAfterAnUnknownChangeReadsFirst()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, readFails);
        QFETCH(bool, leave);
        addFixture(true, [](Json &j) { j["pdfs"] = Json::array(); });
        const QByteArray path = "/api/app/postDocEdit2/false";
        const QByteArray docsPath = "/api/app/getDocs/";
        const QByteArray archivePath = "/api/app/getDocsArchived/";
        const bool note = earlier == QLatin1String("note");
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        const auto reorderReversed = [&] {
            QTest::mouseClick(shown(page, "reorder"), Qt::LeftButton);
            auto *reorder = qobject_cast<ImageReorderPage *>(nav->top());
            QVERIFY(reorder);
            DocModel result = reorder->doc().deepCopy();
            std::reverse(result.pictures.begin(), result.pictures.end());
            store().setInProgress(MemoryDataProvider::kInProgress);
            nav->pop(result);
        };
        if (earlier == QLatin1String("order")) {
            // An order whose reply is lost after the service took it, with
            // the documents unread after its post (it was built on those
            // read before): the document stays unsure.
            backend.server().setBehaviour(path, standin::Behaviour::holdRouteThenClose());
            reorderReversed();
            QTRY_COMPARE(requestsTo(path).size(), 1);
            backend.server().setBehaviour(docsPath, standin::Behaviour::answer(500, "{}"));
            QCOMPARE(backend.server().release(path), 1);
            QTRY_VERIFY(nav->top() == page && !page->isBusy() && nav->isNoticeShown());
            QVERIFY(change::Outbox::instance().unsure(QStringLiteral("doc:") + kFixture));
        } else if (note) {
            // A note whose reply is lost after the service took it, with the
            // documents unread: the document stays unsure.
            backend.server().setBehaviour("/api/app/postNewMessage/", standin::Behaviour::routeThenClose());
            backend.server().setBehaviour(docsPath, standin::Behaviour::answer(500, "{}"));
            DocModel copy = store().getDoc(kFixture);
            const DocMessageModel added = DocNotes::instance().add(copy, QStringLiteral("Paid on the 3rd."));
            QTRY_VERIFY(!DocNotes::instance().isSending(kFixture, added));
            QVERIFY(DocNotes::instance().isUnconfirmed(kFixture, added));
        } else {
            // An archiving whose reply is lost after it was done, with the
            // archive unread.
            backend.server().setBehaviour(QByteArray("/api/app/setDocArchive/") + kFixture,
                                          standin::Behaviour::routeThenClose());
            backend.server().setBehaviour(archivePath, standin::Behaviour::answer(500, "{}"));
            startArchive(page);
            QTRY_VERIFY(nav->top() == page && !page->isBusy() && nav->isNoticeShown());
        }
        backend.server().clearBehaviours();
        if (readFails)
            backend.server().setBehaviour(docsPath, standin::Behaviour::answer(500, "{}"));
        nav->hideNotice();
        const qsizetype docsReads = requestsTo(docsPath).size();
        if (leave) {
            const qsizetype sent = requestsTo(path).size();
            const QString what = QStringLiteral("The new picture order of the document \u201C%1\u201D")
                                     .arg(DocDetail2Page::titleOf(store().getDoc(kFixture)));
            backend.server().setBehaviour(docsPath, standin::Behaviour::holdRoute());
            reorderReversed();
            QTRY_VERIFY(requestsTo(docsPath).size() > docsReads);
            QVERIFY(page->isBusy());
            Delay::advanceForTests(DocDetail2Page::busyWayOutMs);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
            QTRY_VERIFY(!guard);
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeText(), what + QStringLiteral(": not sent, the screen was closed before it went out."));
            backend.server().release(docsPath);
            backend.server().clearBehaviours();
            backend.server().waitUntilQuiet(300, 3000);
            QCOMPARE(requestsTo(path).size(), sent);
            QVERIFY(change::Outbox::instance().unsure(QStringLiteral("doc:") + kFixture));
            return;
        }
        reorderReversed();
        if (readFails) {
            QTRY_VERIFY(requestsTo(docsPath).size() > docsReads);
            QTRY_VERIFY(!page->isBusy());
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(noticeText(), QStringLiteral("A server error occurred. Please try again later."));
            QCOMPARE(nav->top(), page);
            QCOMPARE(requestsTo(path).size(), 0);
            QCOMPARE(store().inProgress(), QString());
            // Once the documents can be read, the next order reads them first.
            backend.server().clearBehaviours();
            nav->hideNotice();
            reorderReversed();
        }
        QTRY_COMPARE(requestsTo(path).size(), 1);
        QVERIFY(requestsTo(docsPath).size() > docsReads);
        QCOMPARE(requestsTo(archivePath).size() > 0, !note);
        const Json sent = requestsTo(path)[0].json();
        QCOMPARE(sent["pictures"][0]["keyImage"], Json("img-005-2"));
        if (note) {
            QCOMPARE(sent["messages"].size(), size_t(1));
            QCOMPARE(sent["messages"][0]["message"], Json("Paid on the 3rd."));
        } else {
            QCOMPARE(sent["archive"], Json("Y"));
        }
        QTRY_VERIFY(!guard || nav->top() != page);
        // The service holds the order and what the earlier change made.
        backend.withData([&](standin::FamilyData &d) {
            for (const Json &x : d.docs) {
                if (x["keyDoc"] != kFixture)
                    continue;
                QCOMPARE(x["pictures"][0]["keyImage"], Json("img-005-2"));
                QCOMPARE(x["messages"].size(), size_t(note ? 1 : 0));
                QCOMPARE(x["archive"], Json(note ? "" : "Y"));
            }
        });
    }

    // ---- notes ----
    // ---- notes ----

    // Five notes: the three newest, newest first, the count and "See all";
    // the thread shows all five, oldest first.
    void notesSectionAndThread()
    {
        const DateTime base = DateTime::nowLocal().addDays(-10);
        addFixture(true, [&](Json &j) {
            Json notes = Json::array();
            const QList<int> order{2, 0, 4, 1, 3}; // stored out of order
            for (int i : order)
                notes.push_back(note(i % 2 ? QString::fromLatin1(kBen) : QString::fromLatin1(kAna),
                                     QStringLiteral("note %1").arg(i), base.addSeconds(3600 * i))
                                    .toJson());
            j["messages"] = notes;
        });
        DocDetail2Page *page = open(kFixture);
        QCOMPARE(shown<DetailCard>(page, "notesCard")->title(), QStringLiteral("Notes · 5"));
        QVERIFY(shown(page, "seeNotes"));
        QCOMPARE(tileMessages(page), (QStringList{"note 4", "note 3", "note 2"}));
        shoot(page, QStringLiteral("doc_detail_wide"), 1280);
        QTest::mouseClick(shown(page, "seeNotes"), Qt::LeftButton);
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        QCOMPARE(nav->lastTransitionMs(), 300);
        QStringList messages;
        for (NoteBubble *b : bubbles(thread))
            messages << b->message();
        QCOMPARE(messages, (QStringList{"note 0", "note 1", "note 2", "note 3", "note 4"}));
        QCOMPARE(shown<Pill>(thread, "countBadge")->text(), QStringLiteral("5"));
        QCOMPARE(shown<GuestText>(thread, "docTitle")->text(), QStringLiteral("Invoice"));
    }

    void noNotes()
    {
        addFixture();
        DocDetail2Page *page = open(kFixture);
        QCOMPARE(shown<DetailCard>(page, "notesCard")->title(), QStringLiteral("Notes"));
        QCOMPARE(shown<QLabel>(page, "noNotes")->text(), QStringLiteral("No notes yet. Add the first one for your family."));
        QVERIFY(!shown(page, "seeNotes"));
        startDetached(page->openNotes());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        QCOMPARE(shown<QLabel>(thread, "noNotes")->text(), QStringLiteral("No notes yet"));
        QVERIFY(shown(thread, "noNotesHint"));
        QVERIFY(!shown(thread, "countBadge"));
        shoot(thread, QStringLiteral("doc_messages_empty"), 1280);
    }

    // The note field: blank gives "* required" (typing clears it); a note
    // shows at once as the first tile, reaches the store and the service
    // with the three body keys in order, and the field empties.
    void addNoteFromDetail()
    {
        addFixture();
        DocDetail2Page *page = open(kFixture);
        GuestField *field = page->noteField();
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("   "));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(page->noteField()->errorText(), std::optional<QString>(QStringLiteral("* required")));
        QTest::keyClicks(page->noteField()->lineEdit(), QStringLiteral(" The boiler was serviced. "));
        QCOMPARE(page->noteField()->errorText(), std::nullopt);
        QTest::keyClick(page->noteField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(tileMessages(page), QStringList{"The boiler was serviced."});
        QCOMPARE(page->noteField()->text(), QString());
        QCOMPARE(shown<DetailCard>(page, "notesCard")->title(), QStringLiteral("Notes · 1"));
        QCOMPARE(store().getDoc(kFixture).messages.size(), 1);
        QCOMPARE(store().getDoc(kFixture).messages[0].keyUser, QString::fromLatin1(kAna));
        QTRY_COMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
        const Json body = requestsTo("/api/app/postNewMessage/")[0].json();
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"keyDoc", "keyDocAI", "newMessage"}));
        QCOMPARE(body["newMessage"], Json("The boiler was serviced."));
        QCOMPARE(body["keyDocAI"], Json("doc-fix-ai"));
        // The service stored it; nothing is marked.
        QTest::qWait(50);
        QVERIFY(!shown(page, "notSent"));
        QVERIFY(!nav->isNoticeShown());
        // The send button works like Enter.
        QTest::keyClicks(page->noteField()->lineEdit(), QStringLiteral("Second"));
        QTest::mouseClick(shown(page, "sendNote"), Qt::LeftButton);
        QCOMPARE(tileMessages(page).first(), QStringLiteral("Second"));
    }

    void failedNote_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("no connection") << "offline" << "No internet connection";
        QTest::newRow("server error") << "500" << "";
        QTest::newRow("refusal") << "refused" << "";
    }
    // A note whose sending fails shows the error notice and a "Not sent"
    // mark in the section and in the thread; it stays in the list.
    void failedNote()
    {
        QFETCH(QString, how);
        addFixture();
        if (how == QLatin1String("offline"))
            setConnectivity(std::make_shared<FixedConnectivity>(false));
        else if (how == QLatin1String("500"))
            backend.server().setBehaviour("/api/app/postNewMessage/", standin::Behaviour::answer(500, "{}"));
        else
            backend.server().setBehaviour("/api/app/postNewMessage/",
                                          standin::Behaviour::answer(standin::Reply::json(
                                              Json{{"error", true}, {"message", "[MSG067]"}})));
        DocDetail2Page *page = open(kFixture);
        page->noteField()->lineEdit()->setFocus();
        QTest::keyClicks(page->noteField()->lineEdit(), QStringLiteral("Offline note"));
        QTest::keyClick(page->noteField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(tileMessages(page), QStringList{"Offline note"});
        QTRY_VERIFY(shown(page, "notSent"));
        QVERIFY(nav->isNoticeShown());
        QCOMPARE(noticeTitle(), QStringLiteral("Error"));
        QVERIFY(!noticeText().isEmpty());
        QCOMPARE(shown(page, "notSent")->accessibleName(), QStringLiteral("Not sent"));
        QCOMPARE(store().getDoc(kFixture).messages.size(), 1);
        if (how == QLatin1String("500"))
            shoot(page, QStringLiteral("doc_detail_note_not_sent"), 1280);
        startDetached(page->openNotes());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        QVERIFY(bubbles(thread).first()->isUnsent());
    }

    void noteReplyLost_data()
    {
        QTest::addColumn<bool>("done");        // the service added the note before the connection closed
        QTest::addColumn<bool>("rereadFails"); // the documents cannot be read again
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("told");
        const QString note = QStringLiteral("The note \u201CPaid on the 3rd.\u201D: ");
        QTest::newRow("added") << true << false << QString() << note + "done.";
        QTest::newRow("not added") << false << false << "Not sent" << note + "not done.";
        QTest::newRow("added, not read again")
            << true << true << "Sending not confirmed"
            << note + "it is not known whether this was done. Check before trying again.";
    }
    // A note sent from the thread whose reply is lost may have been added:
    // the document's notes are read again and decide it, what became of the
    // note is told by name, and
    // the thread and the detail under it show the service's notes (the note
    // once, unmarked) when it holds the note, the note as not sent when it
    // does not, and as not confirmed when the notes cannot be read.
    void noteReplyLost()
    {
        QFETCH(bool, done);
        QFETCH(bool, rereadFails);
        QFETCH(QString, mark);
        QFETCH(QString, told);
        addFixture();
        DocDetail2Page *page = open(kFixture);
        startDetached(page->openNotes());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        backend.server().setBehaviour("/api/app/postNewMessage/",
                                      done ? standin::Behaviour::routeThenClose() : standin::Behaviour::close());
        if (rereadFails)
            backend.server().setBehaviour("/api/app/getDocs/", standin::Behaviour::answer(500, "{}"));
        thread->composer()->setPlainText(QStringLiteral("Paid on the 3rd."));
        thread->submit();
        QTRY_COMPARE(requestsTo("/api/app/getDocs/").size(), 1);
        backend.server().waitUntilQuiet(100);
        QTRY_COMPARE(noticeText(), told);
        QCOMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
        backend.server().clearBehaviours();
        const api::ListResult<DocModel> service = awaitTask(AppService().getDocsChecked());
        QVERIFY(service.ok);
        QList<DocMessageModel> held;
        for (const DocModel &d : service.items)
            if (d.keyDoc == QLatin1String(kFixture))
                held = d.messages;
        QCOMPARE(held.size(), done ? 1 : 0);

        QTRY_COMPARE(bubbles(thread).size(), 1);
        NoteBubble *bubble = bubbles(thread).first();
        QCOMPARE(bubble->message(), QStringLiteral("Paid on the 3rd."));
        QTRY_COMPARE(bubbles(thread).first()->isUnsent(), !mark.isEmpty());
        if (!mark.isEmpty())
            QCOMPARE(shown(thread, "notSent")->accessibleName(), mark);
        QCOMPARE(thread->document().messages.size(), 1);
        QCOMPARE(store().getDoc(kFixture).messages.size(), 1);
        if (done && !rereadFails) {
            // The service's note, with the service's date.
            QCOMPARE(thread->document().messages[0].publishedDate, held[0].publishedDate);
            QCOMPARE(store().getDoc(kFixture).messages[0].publishedDate, held[0].publishedDate);
        }
        nav->pop();
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(tileMessages(page), QStringList{"Paid on the 3rd."});
        QCOMPARE(page->document().messages.size(), 1);
        QCOMPARE(bool(shown(page, "notSent")), !mark.isEmpty());
        if (!mark.isEmpty())
            QCOMPARE(shown(page, "notSent")->accessibleName(), mark);
    }

    // A note is the member's and goes on when its screens are left, but no
    // screen waits for its reply: one that trickles ends within the silence
    // time-out as a result not known, the notes are read again, and a note
    // the service lacks is marked not sent.
    void aTricklingNoteEndsWithoutItsScreens()
    {
        const hbtest::SilenceTimeout quick(1);
        addFixture();
        DocDetail2Page *page = open(kFixture);
        startDetached(page->openNotes());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        backend.server().setBehaviour("/api/app/postNewMessage/", hbtest::tricklingReply());
        thread->composer()->setPlainText(QStringLiteral("Paid on the 3rd."));
        thread->submit();
        QTRY_COMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
        QCOMPARE(store().getDoc(kFixture).messages.size(), 1);
        const DocMessageModel sent = store().getDoc(kFixture).messages[0];
        nav->replaceAll(new Page, Transition::none());
        // Far inside the calls' deadline: only the note's own bound ends it.
        QTRY_VERIFY_WITH_TIMEOUT(DocNotes::instance().isUnsent(kFixture, sent), 20000);
        QCOMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
        QVERIFY(requestsTo("/api/app/getDocs/").size() >= 1);
    }

    // An archived document opened from home (given, not in the store) keeps
    // the notes added here, in the detail and in the thread, after Edit and
    // back.
    void notesStayAfterEditOnAGivenDocument()
    {
        const DocModel doc = addFixture(false, [](Json &j) { j["archive"] = "Y"; });
        DocDetail2Page *page = open(kFixture, false, doc);
        page->noteField()->lineEdit()->setFocus();
        QTest::keyClicks(page->noteField()->lineEdit(), QStringLiteral("From the detail"));
        QTest::keyClick(page->noteField()->lineEdit(), Qt::Key_Return);
        startDetached(page->openNotes());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        thread->composer()->setPlainText(QStringLiteral("From the thread"));
        thread->submit();
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(tileMessages(page), (QStringList{"From the thread", "From the detail"}));
        QTest::mouseClick(shown(page, "edit"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DocsNew2Page *>(nav->top()));
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        // The page takes its document again once the editor has closed.
        QTest::qWait(100);
        QCOMPARE(tileMessages(page), (QStringList{"From the thread", "From the detail"}));
        QCOMPARE(page->document().messages.size(), 2);
    }

    void aNoteKeepsAChangeMadeMeanwhile_data()
    {
        QTest::addColumn<QString>("noteFrom"); // empty: no note
        QTest::addColumn<bool>("order");       // then the picture order, from the detail
        QTest::newRow("picture order, no note") << QString() << true;
        QTest::newRow("note from the detail") << QStringLiteral("detail") << false;
        QTest::newRow("note from the thread") << QStringLiteral("thread") << false;
        QTest::newRow("note from the detail, then the picture order") << QStringLiteral("detail") << true;
        QTest::newRow("note from the thread, then the picture order") << QStringLiteral("thread") << true;
    }
    // While the detail (and its thread) show the document, Ben changes it on
    // the service (its description, and a note of his) and a documents read
    // brings that into the store. A note added then goes onto the store's
    // copy of the document, never the page's older one: the store keeps
    // Ben's change, and a picture order pressed after the note (which sends
    // the whole document) leaves the service holding Ben's change, the note
    // and the new order.
    void aNoteKeepsAChangeMadeMeanwhile()
    {
        QFETCH(QString, noteFrom);
        QFETCH(bool, order);
        // The service takes pictures or one PDF, not both.
        addFixture(true, [](Json &j) { j["pdfs"] = Json::array(); });
        DocDetail2Page *page = open(kFixture);
        QPointer<DocDetail2Page> guard(page);
        DocMessages2Page *thread = nullptr;
        if (noteFrom == QLatin1String("thread")) {
            startDetached(page->openNotes());
            thread = qobject_cast<DocMessages2Page *>(nav->top());
            QVERIFY(thread);
        }
        const QString description = QStringLiteral("Kept in the blue folder.");
        const QString bensNote = QStringLiteral("Paid by Ben.");
        backend.withData([&](standin::FamilyData &d) {
            for (Json &x : d.docs) {
                if (x["keyDoc"] != kFixture)
                    continue;
                x["description"] = description.toStdString();
                x["messages"].push_back(
                    note(QString::fromLatin1(kBen), bensNote, DateTime::nowLocal().addSeconds(-60)).toJson());
            }
        });
        QVERIFY(awaitTask(AppService().refreshDocs()).ok);
        QCOMPARE(store().getDoc(kFixture).description, description);
        const auto messagesOf = [](const QList<DocMessageModel> &notes) {
            QStringList out;
            for (const DocMessageModel &n : notes)
                out << n.message;
            return out;
        };
        QStringList expected{bensNote};
        const QString mine = QStringLiteral("Filed with the 2025 taxes.");
        if (!noteFrom.isEmpty()) {
            if (thread) {
                thread->composer()->setPlainText(mine);
                thread->submit();
                // The thread's own copy shows it.
                QCOMPARE(bubbles(thread).last()->message(), mine);
            } else {
                page->noteField()->lineEdit()->setFocus();
                QTest::keyClicks(page->noteField()->lineEdit(), mine);
                QTest::keyClick(page->noteField()->lineEdit(), Qt::Key_Return);
                QCOMPARE(tileMessages(page).first(), mine);
            }
            expected << mine;
            // The store holds Ben's change with the note added to it.
            const DocModel held = store().getDoc(kFixture);
            QCOMPARE(held.description, description);
            QCOMPARE(messagesOf(held.messages), expected);
        }
        const auto serviceCopy = [&] {
            DocModel out;
            backend.withData([&](standin::FamilyData &d) {
                for (const Json &x : d.docs)
                    if (x["keyDoc"] == kFixture)
                        out = DocModel::fromJson(x);
            });
            return out;
        };
        if (order) {
            if (thread) {
                nav->back();
                QTRY_COMPARE(nav->top(), page);
            }
            // Pressed at once: the order waits for the note's end.
            QTest::mouseClick(shown(page, "reorder"), Qt::LeftButton);
            auto *reorder = qobject_cast<ImageReorderPage *>(nav->top());
            QVERIFY(reorder);
            DocModel result = reorder->doc().deepCopy();
            std::reverse(result.pictures.begin(), result.pictures.end());
            nav->pop(result);
            QTRY_COMPARE(requestsTo("/api/app/postDocEdit2/false").size(), 1);
            QTRY_VERIFY(!guard || nav->top() != page);
        }
        QTRY_COMPARE(messagesOf(serviceCopy().messages), expected);
        const DocModel there = serviceCopy();
        QCOMPARE(there.description, description);
        QCOMPARE(there.pictures.first().keyImage, order ? QStringLiteral("img-005-2") : QStringLiteral("img-005-1"));
        QCOMPARE(requestsTo("/api/app/postNewMessage/").size(), noteFrom.isEmpty() ? 0 : 1);
    }

    // A documents read that lands while a note is on its way replaces the
    // store's copy with one the service made before it took the note: once
    // the service took it, the store's copy holds the note again, so that a
    // later save of the whole document carries it.
    void aNoteTakenAfterADocumentsReadIsKeptInTheStore()
    {
        addFixture(true);
        DocDetail2Page *page = open(kFixture);
        backend.server().setBehaviour("/api/app/postNewMessage/", standin::Behaviour::holdRoute());
        const QString mine = QStringLiteral("Read twice.");
        page->noteField()->lineEdit()->setFocus();
        QTest::keyClicks(page->noteField()->lineEdit(), mine);
        QTest::keyClick(page->noteField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
        const auto holdsMine = [&] {
            for (const DocMessageModel &n : store().getDoc(kFixture).messages)
                if (n.message == mine)
                    return true;
            return false;
        };
        QVERIFY(holdsMine());
        QVERIFY(awaitTask(AppService().refreshDocs()).ok);
        QVERIFY(!holdsMine());
        int released = 0;
        QTRY_VERIFY((released += backend.server().release("/api/app/postNewMessage/")) == 1);
        QTRY_VERIFY(!DocNotes::instance().isSending(kFixture, page->document().messages.last()));
        QVERIFY(holdsMine());
        backend.server().clearBehaviours();
    }

    // A document that the store lacks gets the note on its own object only.
    void noteOnDocumentOutsideTheStore()
    {
        const DocModel doc = addFixture(false);
        const QList<DocModel> before = store().docs();
        DocDetail2Page *page = open(kFixture, true, doc);
        page->noteField()->lineEdit()->setFocus();
        QTest::keyClicks(page->noteField()->lineEdit(), QStringLiteral("Read-only note"));
        QTest::keyClick(page->noteField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(page->document().messages.size(), 1);
        QCOMPARE(store().docs().size(), before.size());
        QVERIFY(store().getDoc(kFixture).keyDoc.isEmpty());
        QTRY_COMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
    }

    // Separators before the first note of each day; authors grouped within
    // a day; own notes never show avatar or name.
    void threadGrouping()
    {
        const QDateTime now = QDateTime::currentDateTime();
        auto at = [&](int daysAgo, int minute) {
            return DateTime::fromQDateTime(QDateTime(now.date().addDays(-daysAgo), QTime(9, minute)));
        };
        DocModel doc = addFixture(false);
        const QString ana = QString::fromLatin1(kAna);
        const QString ben = QString::fromLatin1(kBen);
        const QString lea = QStringLiteral("usr-lea");
        doc.messages = {
            note(ben, "b1", at(3, 0)), note(ben, "b2", at(3, 1)), // same member, same day
            note(ben, "b3", at(1, 0)),                             // a new day: shown again
            note(lea, "l1", at(1, 1)), note(ben, "b4", at(1, 2)),  // another member between
            note(ana, "a1", at(0, 0)), note(ana, "a2", at(0, 1)),
        };
        nav = std::make_unique<Navigator>();
        nav->resize(900, 800);
        nav->replaceAll(new DocMessages2Page(doc), Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QStringList separators;
        QList<QWidget *> seps = allShown<QWidget>(thread, "daySeparator");
        std::sort(seps.begin(), seps.end(),
                  [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        for (QWidget *s : seps)
            separators << s->accessibleName();
        QCOMPARE(separators, (QStringList{formatDateOnly(at(3, 0)), "Yesterday", "Today"}));
        QList<bool> authors;
        QList<bool> mine;
        for (NoteBubble *b : bubbles(thread)) {
            authors << b->showsAuthor();
            mine << b->isMine();
        }
        QCOMPARE(authors, (QList<bool>{true, false, true, true, true, false, false}));
        QCOMPARE(mine, (QList<bool>{false, false, false, false, false, true, true}));
        shoot(thread, QStringLiteral("doc_messages"), 900);
        // A long press copies the note.
        QWidget *bubble = bubbles(thread).first()->bubble();
        QTest::mousePress(bubble, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::qWait(NoteBubble::longPressMs + 150);
        QTest::mouseRelease(bubble, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(clipboard->value, QStringLiteral("b1"));
        QCOMPARE(noticeText(), QStringLiteral("Copied!"));
    }

    void dayLabels_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today, early") << 0 << 0 << "Today";
        QTest::newRow("yesterday, late") << 1 << 23 << "Yesterday";
        QTest::newRow("two days") << 2 << 12 << "date";
        QTest::newRow("tomorrow") << -1 << 8 << "date";
    }
    void dayLabels()
    {
        QFETCH(int, daysAgo);
        QFETCH(int, hour);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 29), QTime(0, 30)); // a daylight-saving change in Europe
        const DateTime date = DateTime::fromQDateTime(QDateTime(now.date().addDays(-daysAgo), QTime(hour, 0)));
        QCOMPARE(DocMessages2Page::dayLabel(date, now), expected == QLatin1String("date") ? formatDateOnly(date) : expected);
        store().setDateFormat(QStringLiteral("eu"));
        if (expected == QLatin1String("date"))
            QCOMPARE(DocMessages2Page::dayLabel(date, now), date.toLocal().toQDateTime().toString("dd/MM/yyyy"));
    }

    // The composer: blank keeps Send dimmed, Shift+Enter breaks the line,
    // Enter sends; the detail shows the note after the thread closes.
    void composer()
    {
        DocModel doc = addFixture();
        DocDetail2Page *page = open(kFixture);
        startDetached(page->openNotes());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        NoteComposerEdit *edit = thread->composer();
        edit->setFocus();
        QVERIFY(!thread->sendButton()->isEnabled());
        QTest::keyClicks(edit, QStringLiteral("  "));
        QVERIFY(!thread->sendButton()->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(thread->document().messages.size(), 0);
        QTest::keyClicks(edit, QStringLiteral("F"));
        QVERIFY(thread->sendButton()->isEnabled());
        QTest::keyClicks(edit, QStringLiteral("irst line"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(edit, QStringLiteral("second line"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("  First line\nsecond line"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->toPlainText(), QString());
        QCOMPARE(thread->document().messages.size(), 1);
        QCOMPARE(thread->document().messages[0].message, QStringLiteral("First line\nsecond line"));
        QVERIFY(!thread->sendButton()->isEnabled());
        QTRY_COMPARE(requestsTo("/api/app/postNewMessage/").size(), 1);
        QTest::mouseClick(shown(thread, "back"), Qt::LeftButton);
        QTRY_COMPARE(nav->top(), page);
        QTRY_COMPARE(tileMessages(page), QStringList{"First line\nsecond line"});
        QCOMPARE(store().getDoc(kFixture).messages.size(), 1);
        Q_UNUSED(doc);
    }

    // A long thread opens at its newest note.
    void threadOpensAtTheNewest()
    {
        DocModel doc = addFixture(false);
        const DateTime base = DateTime::nowLocal().addDays(-1);
        for (int i = 0; i < 40; ++i)
            doc.messages.append(note(QString::fromLatin1(kBen), QStringLiteral("note %1").arg(i), base.addSeconds(i)));
        nav = std::make_unique<Navigator>();
        nav->resize(800, 600);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        nav->push(new DocMessages2Page(doc), Transition::none());
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QScrollBar *bar = thread->list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void notesStandWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("800") << 800;
    }
    // Every note of the thread is shown whole: each text is given the height
    // its lines need at the width it is given; a short note keeps to one line.
    void notesStandWhole()
    {
        QFETCH(int, width);
        DocModel doc = addFixture(false);
        const QString shortNote = QStringLiteral("Paid by bank transfer on the 3rd.");
        QString longNote;
        while (longNote.size() < 600)
            longNote += QStringLiteral("The boiler was serviced and the receipt is in the blue folder. ");
        longNote = longNote.left(600).trimmed();
        const DateTime base = DateTime::nowLocal().addSeconds(-600);
        const QString me = store().currentUser().keyUser;
        doc.messages = {note(QString::fromLatin1(kBen), shortNote, base), note(me, shortNote, base.addSeconds(1)),
                        note(QString::fromLatin1(kBen), longNote, base.addSeconds(2)), note(me, longNote, base.addSeconds(3))};
        nav = std::make_unique<Navigator>();
        nav->resize(width, 720);
        nav->replaceAll(new DocMessages2Page(doc), Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        auto *thread = qobject_cast<DocMessages2Page *>(nav->top());
        QVERIFY(thread);
        const QList<NoteBubble *> shownBubbles = bubbles(thread);
        QCOMPARE(shownBubbles.size(), 4);
        for (NoteBubble *b : shownBubbles) {
            auto *text = b->findChild<QLabel *>("bubbleText");
            QVERIFY(text);
            QCOMPARE(text->text(), b->message());
            QVERIFY2(text->heightForWidth(text->width()) <= text->height(),
                     qPrintable(QStringLiteral("%1 px wide, %2 px given, %3 px needed: %4")
                                    .arg(text->width())
                                    .arg(text->height())
                                    .arg(text->heightForWidth(text->width()))
                                    .arg(b->message().left(30))));
            const int lineSpacing = text->fontMetrics().lineSpacing();
            QVERIFY2(text->height() <= text->heightForWidth(text->width()) + lineSpacing, "no empty lines below");
            if (b->message() == shortNote)
                QVERIFY2(text->height() < 2 * lineSpacing, "a short note keeps to one line");
            else
                QVERIFY(text->height() >= 4 * lineSpacing);
        }
        shoot(thread, QStringLiteral("doc_messages_long"), width);
    }

    // ---- labels and layouts ----

    void labelTables()
    {
        auto codes = [](const QList<LabelModel> &rows) {
            QStringList out;
            for (const auto &r : rows)
                out << r.code;
            return out;
        };
        for (const auto &[en, fr, es, size] :
             {std::tuple{&DocDetail2Page::labelsEN(), &DocDetail2Page::labelsFR(), &DocDetail2Page::labelsES(), 56},
              std::tuple{&DocMessages2Page::labelsEN(), &DocMessages2Page::labelsFR(), &DocMessages2Page::labelsES(), 12},
              std::tuple{&DisplayFullTextPage::labelsEN(), &DisplayFullTextPage::labelsFR(),
                         &DisplayFullTextPage::labelsES(), 1}}) {
            QStringList keys = codes(*en);
            QCOMPARE(keys.size(), size);
            QCOMPARE(keys.removeDuplicates(), 0);
            QCOMPARE(codes(*fr), keys);
            QCOMPARE(codes(*es), keys);
            for (const auto *table : {en, fr, es})
                for (const auto &row : *table)
                    QVERIFY2(!row.value.isEmpty(), qPrintable(row.code));
        }
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("detail");   // "added"
        QTest::addColumn<QString>("back");     // common label through the detail
        QTest::addColumn<QString>("thread");   // "today"
        QTest::addColumn<QString>("fullText"); // the title
        QTest::newRow("en") << "en" << "Added" << "Back" << "Today" << "Full Text";
        QTest::newRow("fr") << "fr" << "Ajouté le" << "Retour" << "Aujourd'hui" << "Texte intégral";
        QTest::newRow("es") << "es" << "Añadido el" << "Atrás" << "Hoy" << "Texto completo";
        QTest::newRow("other") << "de" << "Error: added" << "Back" << "Error: today" << "Error: title";
    }
    void lookups()
    {
        QFETCH(QString, language);
        QFETCH(QString, detail);
        QFETCH(QString, back);
        QFETCH(QString, thread);
        QFETCH(QString, fullText);
        store().setLanguage(language);
        QCOMPARE(DocDetail2Page::t(QStringLiteral("added")), detail);
        QCOMPARE(DocDetail2Page::t(QStringLiteral("back")), back);
        QCOMPARE(DocMessages2Page::t(QStringLiteral("today")), thread);
        QCOMPARE(DisplayFullTextPage::translate(), fullText);
    }

    void layouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("galleryHeight");
        QTest::newRow("wide") << 1280 << "en" << true << 640;
        QTest::newRow("wide, narrowest") << 900 << "fr" << true << 640;
        QTest::newRow("narrow") << 899 << "es" << false << 460;
        QTest::newRow("phone") << 380 << "en" << false << 361;
    }
    // Two columns from 900 px (the gallery from the body's height), one
    // column below (the gallery from the width).
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, wide);
        QFETCH(int, galleryHeight);
        store().setLanguage(language);
        addFixture(true, [](Json &j) {
            j["description"] = "Kept in the blue folder.";
            j["messages"] = Json::array({note(QString::fromLatin1(kBen), "Paid on time.", DateTime::nowLocal()).toJson()});
        });
        DocDetail2Page *page = open(kFixture, false, std::nullopt, width, 900);
        QCOMPARE(page->isWide(), wide);
        QCOMPARE(bool(shown(page, "galleryScroll")), wide);
        QCOMPARE(shown(page, "galleryBox")->height(), galleryHeight);
        // The thumbnails, not the full pictures, are asked for.
        QTRY_COMPARE(page->pager()->pages().first()->state(), PictureView::State::Shown);
        for (GalleryThumb *thumb : allShown<GalleryThumb>(page))
            QTRY_COMPARE(thumb->findChild<ImageWidget *>()->state(), PictureView::State::Shown);
        for (ImageWidget *w : page->findChildren<ImageWidget *>())
            QVERIFY2(w->imageKey().endsWith(QLatin1String("-t")), qPrintable(w->imageKey()));
        shoot(page, QStringLiteral("doc_detail"), width);
    }

private:
    // Escape and Alt+Left where the keyboard focus is.
    void pressBackKeys(QWidget *page)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : page;
        QTest::keyClick(target, Qt::Key_Escape);
        target = QApplication::focusWidget() ? QApplication::focusWidget() : page;
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        QCoreApplication::processEvents();
    }
    static void startDetached(QCoro::Task<void> task)
    {
        [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
    }
    void startArchive(DocDetail2Page *page)
    {
        startDetached(page->archive());
        auto *confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    }
};

QTEST_MAIN(TestDocDetail)
#include "test_doc_detail.moc"
