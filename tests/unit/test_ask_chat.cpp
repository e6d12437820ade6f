// HB_TEST_IN_TWO_ZONES: the history's date groups are counted between local midnights.
// The assistant's rules without widgets: cleaning an answer of its source
// tags, the order of its sources, the cited documents, the light
// formatting, the date groups, the history's order and search, and the
// shared text.
#include <QTest>

#include "services/ask_chat.h"

using ask::DateGroup;
using ask::Segment;

// QTest keeps column values in QVariant, so the types used in addColumn and QFETCH are declared to
// the meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Segment>)
Q_DECLARE_METATYPE(DateTime)

namespace {
// Sets the two keys that the tests tell apart: keyDocAI is what a cited identifier is matched
// against, keyDoc shows which document was found.
DocModel doc(const QString &keyDoc, const QString &keyDocAI)
{
    DocModel d = newDocModel();
    d.keyDoc = keyDoc;
    d.keyDocAI = keyDocAI;
    return d;
}

// Makes one item per question. Every answer holds the words "answer" and "lease", so a search that
// looked into answers would be noticed. The default date, the epoch, stands for a missing one.
ChatModel chat(const QString &key, const QStringList &questions, const DateTime &published = DateTime::epochUtc())
{
    ChatModel c;
    c.keyDocAskChat = key;
    c.publishedDate = published;
    for (const QString &q : questions) {
        ChatItemModel item;
        item.userquestion = q;
        item.airesponse.response = QStringLiteral("answer about ") + q + QStringLiteral(" lease");
        c.chatItems.append(item);
    }
    return c;
}

// The result is dereferenced unchecked, so the fields must form a real date. The UTC argument is
// left out, which gives local time.
DateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return *DateTime::fromFields(y, m, d, h, min);
}
} // namespace

// Each slot builds its own models and calls the functions in ask directly, so the slots share no
// state and their order does not matter.
class TestAskChat : public QObject {
    Q_OBJECT

private slots:
    void clean_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        // The cut runs from the first tag to the last bracket on the line and takes the blank
        // before it, so " and " goes too. Both identifiers are still found.
        QTest::newRow("two tags on one line") << "See [ID: 3fa] and [ID: 9bc]." << "See." << QStringList{"3fa", "9bc"};
        QTest::newRow("upper-case digit ends the identifier") << "Due [ID: 3FA]" << "Due" << QStringList{"3"};
        QTest::newRow("no ID keeps outer blanks") << "  It ends in May. \n" << "  It ends in May. \n" << QStringList{};
        // Removing a tag and reading its identifier follow different rules: removal accepts "[ID:"
        // directly followed by text, while an identifier needs the blank after the colon.
        QTest::newRow("tag without blank: removed, no identifier") << "Paid [ID:doc-003-ai]" << "Paid" << QStringList{};
        // Identifiers are read from the whole response, not only from bracketed tags, and repeats
        // are kept. Text outside brackets is not removed.
        QTest::newRow("identifier outside brackets") << "ID: abc\nSee [ID: abc]" << "ID: abc\nSee" << QStringList{"abc", "abc"};
        // The cut must stay within one line. Across lines it would run from the first tag to the
        // last and swallow "- Lease".
        QTest::newRow("tags on separate lines keep the lines")
            << "Here:\n- Invoice [ID: a1]\n- Lease [ID: b2]" << "Here:\n- Invoice\n- Lease" << QStringList{"a1", "b2"};
        // The word between the tags is lost, yet both identifiers are reported.
        QTest::newRow("first tag to last bracket of the line") << "A [ID: 1] middle [ID: 2] tail" << "A tail"
                                                              << QStringList{"1", "2"};
        // Outer blanks are trimmed only if the response holds "ID:"; compare the row without it
        // above, which keeps them.
        QTest::newRow("trimmed once it holds ID:") << "  x ID: 7 " << "x ID: 7" << QStringList{"7"};
    }
    void clean()
    {
        QFETCH(QString, response);
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        const ask::Cleaned c = ask::clean(response);
        QCOMPARE(c.text, text);
        QCOMPARE(c.ids, ids);
    }

    void sourcesKeepTheRepliesKeysFirstAndEachOnce()
    {
        // The first list keeps its order, then the second adds what is new: 3fa is appended once,
        // and 9bc is skipped because it is already there.
        QCOMPARE(ask::sources({"9bc", "111"}, {"3fa", "9bc", "3fa"}), (QStringList{"9bc", "111", "3fa"}));
        QCOMPARE(ask::sources({}, {"b", "a", "b"}), (QStringList{"b", "a"}));
        QCOMPARE(ask::sources({"x", "x"}, {}), (QStringList{"x"}));
    }

    void citedDocumentsAreAddedOnceAndUnknownOnesSkipped()
    {
        // d2 and d3 share the key bb on purpose, to show which of them is taken.
        const QList<DocModel> store = {doc("d1", "aa"), doc("d2", "bb"), doc("d3", "bb")};
        QList<DocModel> cited;
        // The result follows the order of the identifiers, not of the store: bb gives d2, zz is
        // unknown and skipped, aa gives d1.
        ask::addToDocs(cited, store, {"bb", "zz", "aa"});
        // The list is added to, not rebuilt. Both documents are already in it, so this call
        // changes neither its size nor its order.
        ask::addToDocs(cited, store, {"aa", "bb"});
        QCOMPARE(cited.size(), 2);
        // The first document with that keyDocAI counts.
        QCOMPARE(cited[0].keyDoc, QStringLiteral("d2"));
        QCOMPARE(cited[1].keyDoc, QStringLiteral("d1"));
        QVERIFY(!ask::docByAI(store, "zz"));
    }

    void parseMarkdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Segment>>("segments");
        QTest::newRow("heading") << "## Total" << QList<Segment>{{true, "Total"}};
        // The line breaks around a heading stay in the plain segments beside it, so the bold text
        // is the heading alone.
        QTest::newRow("heading among lines")
            << "Intro\n# Sum\nend" << QList<Segment>{{false, "Intro\n"}, {true, "Sum"}, {false, "\nend"}};
        // Both bullet signs become "•" with two blanks. A single star is not taken for bold, and
        // the two lines stay in one plain segment.
        QTest::newRow("bullets") << "- item\n* other" << QList<Segment>{{false, "•  item\n•  other"}};
        // Three line breaks before the bullet shrink to one.
        QTest::newRow("blank lines before a bullet go") << "List:\n\n\n- a" << QList<Segment>{{false, "List:\n•  a"}};
        QTest::newRow("bold across a line break")
            << "a **b\nc** d" << QList<Segment>{{false, "a "}, {true, "b\nc"}, {false, " d"}};
        // Without a closing pair the stars are ordinary text.
        QTest::newRow("lone marker stays") << "5 ** 2" << QList<Segment>{{false, "5 ** 2"}};
        QTest::newRow("markup stays text") << "<b>x</b> <img src=y>" << QList<Segment>{{false, "<b>x</b> <img src=y>"}};
        // Empty text gives one empty plain segment, not an empty list.
        QTest::newRow("empty") << "" << QList<Segment>{{false, ""}};
    }
    void parseMarkdown()
    {
        QFETCH(QString, text);
        QFETCH(QList<Segment>, segments);
        const QList<Segment> got = ask::parseMarkdown(text);
        // The sizes are compared first. A failed QCOMPARE leaves the slot, so the loop cannot
        // index past the end of the expected list.
        QCOMPARE(got.size(), segments.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].bold, segments[i].bold);
            QCOMPARE(got[i].text, segments[i].text);
        }
    }

    void titleAndThumbnailOfACitedDocument()
    {
        DocModel d = doc("d", "a");
        // Stands in for the category lookup with its three outcomes: a name, an empty name, and
        // "Unknown" for any other key.
        const auto names = [](const QString &k) {
            return k == QLatin1String("c1") ? QStringLiteral("Bank") : k == QLatin1String("c2") ? QString() : QStringLiteral("Unknown");
        };
        // The empty name of c2 and the "Unknown" of gone are dropped, while c1 listed twice is
        // shown twice.
        d.categoriesKey = {"c2", "c1", "gone", "c1"};
        QCOMPARE(ask::docTitle(d, names, "Document"), QStringLiteral("Bank · Bank"));
        d.categoriesKey = {"gone"};
        QCOMPARE(ask::docTitle(d, names, "Document"), QStringLiteral("Document"));
        // The type is used because no category gives a usable name, and its first letter is
        // raised. Before it was set, the title fell back to the text passed in.
        d.grokTypeDocument = QStringLiteral("invoice");
        QCOMPARE(ask::docTitle(d, names, "Document"), QStringLiteral("Invoice"));

        QCOMPARE(ask::thumbKey(d), QString());
        DocPdfModel pdf;
        d.pdfs = {pdf};
        // The first PDF may have no pages, so its page list must not be indexed unchecked.
        QCOMPARE(ask::thumbKey(d), QString()); // a PDF without pages
        DocImageModel page;
        page.keyImageThumbnail = QStringLiteral("pdf-thumb");
        d.pdfs[0].pages = {page};
        QCOMPARE(ask::thumbKey(d), QStringLiteral("pdf-thumb"));
        DocImageModel pic;
        pic.keyImageThumbnail = QStringLiteral("pic-thumb");
        // The PDF page is still there, so this result shows that a picture wins over it.
        d.pictures = {pic};
        QCOMPARE(ask::thumbKey(d), QStringLiteral("pic-thumb"));
    }

    void dateGroup_data()
    {
        QTest::addColumn<DateTime>("published");
        QTest::addColumn<int>("group");
        QTest::newRow("00:01 today") << local(2026, 3, 10, 0, 1) << int(DateGroup::today);
        QTest::newRow("in the future") << local(2026, 4, 1) << int(DateGroup::today);
        QTest::newRow("23:59 yesterday") << local(2026, 3, 9, 23, 59) << int(DateGroup::yesterday);
        QTest::newRow("two days back") << local(2026, 3, 8, 12) << int(DateGroup::last7Days);
        // Whole calendar days are counted, not spans of 24 hours. This time and the next row's
        // differ by one minute, but midnight lies between them: 4 March is six days back, 3 March
        // is seven.
        QTest::newRow("six days back") << local(2026, 3, 4, 0, 0) << int(DateGroup::last7Days);
        QTest::newRow("seven days back") << local(2026, 3, 3, 23, 59) << int(DateGroup::older);
        QTest::newRow("no date") << DateTime::epochUtc() << int(DateGroup::older);
    }
    void dateGroup()
    {
        QFETCH(DateTime, published);
        QFETCH(int, group);
        // A fixed clock keeps the rows independent of the day the test runs. It is evening, so
        // 23:59 on 9 March is under 24 hours ago and still counts as yesterday.
        const QDateTime now(QDate(2026, 3, 10), QTime(18, 30));
        QCOMPARE(int(ask::dateGroup(published, now)), group);
    }

    void historyOrderAndSearch()
    {
        // The undated chat is put in the middle of the input, so it comes last only if the sort
        // moves it there.
        const QList<ChatModel> sorted = ask::sortedChats({chat("old", {"Q"}, local(2026, 1, 1)), chat("none", {}),
                                                          chat("new", {"Q"}, local(2026, 3, 1)),
                                                          chat("new2", {"Q"}, local(2026, 3, 1))});
        QStringList keys;
        for (const ChatModel &c : sorted)
            keys.append(c.keyDocAskChat);
        // Newest first, equal dates in their order, the missing date last.
        QCOMPARE(keys, (QStringList{"new", "new2", "old", "none"}));

        // The word stands in the second question and in capitals, so finding "lease" needs a
        // search over more than the first question that ignores case.
        const ChatModel lease = chat("c", {"Where is the car?", "When does the LEASE end?"});
        QVERIFY(ask::chatMatches(lease, ""));
        QVERIFY(ask::chatMatches(lease, "lease"));
        QVERIFY(!ask::chatMatches(lease, "answer"));   // answers are not searched
        // Without items: listed unfiltered, never found by a search (its "None" title included).
        QVERIFY(ask::chatMatches(chat("e", {}), ""));
        // A chat without questions gives a search nothing to match.
        QVERIFY(!ask::chatMatches(chat("e", {}), "none"));
    }

    void shareText()
    {
        // The flag picks the label: true for the user, false for the assistant. Another blank
        // follows the label's own, hence two after the colon, and each message ends with a blank
        // and a line break.
        const QString text = ask::shareText({{true, "When does the lease end?"}, {false, "It ends in May."}},
                                            "Conversation from Hearthbox:\n\n", "You: ", "Assistant: ");
        QCOMPARE(text, QStringLiteral("Conversation from Hearthbox:\n\nYou:  When does the lease end? \nAssistant:  It "
                                      "ends in May. \n"));
        // Without messages only the heading is left.
        QCOMPARE(ask::shareText({}, "H\n\n", "You: ", "Assistant: "), QStringLiteral("H\n\n"));
    }
};

QTEST_GUILESS_MAIN(TestAskChat)
#include "test_ask_chat.moc"
