// The documents tab's filter, query, orders, facets and card texts over a
// small family held in the session store.
#include <QTest>

#include "providers/memory_data_provider.h"
#include "services/doc_query.h"

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// A document published on 2026-01-<day> at noon UTC.
DocModel doc(const QString &key, int day, const QString &type = QString())
{
    DocModel d = newDocModel();
    d.keyDoc = key;
    // The AI key differs from keyDoc, so a filter that compared the wrong one of the two would
    // find nothing.
    d.keyDocAI = key + QStringLiteral("-ai");
    // The author is the current user set in init(), so a private document counts as the user's own
    // unless a test changes the author.
    d.keyAuthor = QStringLiteral("u-ana");
    d.grokTypeDocument = type;
    // The result is dereferenced unchecked, so day must be a valid day of January.
    d.publishedDate = *DateTime::fromFields(2026, 1, day, 12, 0);
    return d;
}

// Reduces a result to its keys in order, so one comparison checks both which documents were kept
// and how they were sorted.
QStringList keys(const QList<DocModel> &docs)
{
    QStringList out;
    for (const DocModel &d : docs)
        out.append(d.keyDoc);
    return out;
}

FilterItemModel item(const QString &key, const QString &type, const QString &value)
{
    FilterItemModel f;
    f.keyFilter = key;
    f.type = type;
    f.value = value;
    return f;
}

// With on false the entry still exists in the store but marks nothing as a favourite, which is a
// different case from having no entry.
DocUserFavoriteModel favorite(const QString &keyDoc, bool on)
{
    DocUserFavoriteModel f = newDocUserFavoriteModel();
    f.keyDoc = keyDoc;
    f.isFavorite = on;
    return f;
}
} // namespace

// Makes DocModel known to Qt's meta-type system, through which the test tables store and fetch
// their columns.
Q_DECLARE_METATYPE(DocModel)

class TestDocQuery : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each table row. The store is shared by the whole process, so
    // without the reset favourites, users or a language set by one test would reach the next.
    void init()
    {
        MemoryDataProvider::resetForTests();
        UserModel me;
        me.keyUser = QStringLiteral("u-ana");
        me.name = QStringLiteral("Ana");
        store().setCurrentUser(me);
        // The items give names to the keys used below. Keys such as p-gone and c-gone are left out
        // on purpose, to stand for references that no longer resolve. The item named Unknown is
        // expected to be treated like those in the search and in the facets.
        store().setFilterItems({item("p-ana", "persons", "Ana"), item("p-ben", "persons", "Ben"),
                                item("p-lea", "persons", "léa"), item("c-home", "categories", "Home"),
                                item("c-bank", "categories", "Bank"), item("l-lyon", "locations", "Lyon"),
                                item("p-ghost", "persons", "Unknown")});
    }

    // ---- the filter record ----

    void activeCount_data()
    {
        QTest::addColumn<DocFilter>("filter");
        QTest::addColumn<int>("count");
        DocFilter ai;
        // The keys of an AI result form one condition, so the count is 1 however many there are.
        ai.ai = QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("AI preset of five keys counts once") << ai << 1;
        DocFilter mixed;
        // The other lists count each key: one person plus two categories gives 3.
        mixed.persons = QStringList{"p-ana"};
        mixed.categories = QStringList{"c-home", "c-bank"};
        QTest::newRow("one person and two categories") << mixed << 3;
        DocFilter archive;
        // Archive mode adds nothing to the count, so a filter with only this set is not active.
        archive.archive = true;
        QTest::newRow("archive mode alone") << archive << 0;
        DocFilter flags;
        // Two flags at one each, plus one author, one type and one place, gives 5.
        flags.onlyPrivate = true;
        flags.onlyFavorites = true;
        flags.authors = QStringList{"u-ben"};
        flags.type = QStringList{"invoice"};
        flags.locations = QStringList{"l-lyon"};
        QTest::newRow("flags, author, type and place") << flags << 5;
        QTest::newRow("empty") << DocFilter() << 0;
    }
    void activeCount()
    {
        QFETCH(DocFilter, filter);
        QFETCH(int, count);
        QCOMPARE(filter.activeCount(), count);
        // isActive() must agree with the count, including the archive row, where both say there is
        // nothing.
        QCOMPARE(filter.isActive(), count > 0);
        // A copy is equal and independent.
        DocFilter copy = filter.copy();
        QCOMPARE(copy, filter);
        copy.persons.append(QStringLiteral("x"));
        QVERIFY(!filter.persons.contains(QStringLiteral("x")));
    }

    // ---- folding and the type order ----

    void plainLower_data()
    {
        // Folding lowers the case and then maps accented letters to plain ones through a table,
        // one letter for one letter.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capital with accent") << "Écrit" << "ecrit";
        QTest::newRow("every vowel") << "ÀÁÂÃÄÅ ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ ÝŸ" << "aaaaaa eeee iiii ooooo uuuu yy";
        QTest::newRow("c and n") << "Ça, Ñandú" << "ca, nandu";
        // Œ becomes o, not oe, so the folded text has as many letters as the original.
        QTest::newRow("ligatures fold to one letter") << "Œuvre, Ætna" << "ouvre, atna";
        // Letters the table does not hold are only lowered: Ø becomes ø, and ß stays as it is.
        QTest::newRow("outside the table") << "Straße Øre" << "straße øre";
        QTest::newRow("empty") << "" << "";
    }
    void plainLower()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The :: reaches the free function, which the slot of the same name would otherwise hide.
        QCOMPARE(::plainLower(text), expected);
    }

    // An empty type sorts first. Écrit comes before Facture only because it is compared as ecrit;
    // by its raw code it would follow every plain letter. "facture " and "Facture" compare equal
    // once trimmed and lowered, so the date decides and day 5 comes before day 1.
    void typeOrderFoldsAccentsAndPutsNoTypeFirst()
    {
        store().setLanguage(QStringLiteral("en"));
        const QList<DocModel> docs = {doc("facture", 1, "Facture"), doc("ecrit", 2, "Écrit"), doc("none", 3, ""),
                                      doc("unknown", 4, "unknown"), doc("facture-newer", 5, "facture ")};
        QCOMPARE(keys(applyDocFilter(docs, DocFilter(), QString(), DocSort::type)),
                 (QStringList{"none", "ecrit", "facture-newer", "facture", "unknown"}));
    }

    void datesAndFavouritesOrder()
    {
        // The input is in neither order, so a sort that did nothing would fail both checks.
        const QList<DocModel> docs = {doc("b", 2), doc("a", 1), doc("d", 4), doc("c", 3)};
        QCOMPARE(keys(applyDocFilter(docs, DocFilter(), QString(), DocSort::newest)), (QStringList{"d", "c", "b", "a"}));
        QCOMPARE(keys(applyDocFilter(docs, DocFilter(), QString(), DocSort::oldest)), (QStringList{"a", "b", "c", "d"}));
        // No favourites: the same as newest; an entry that is off does not count.
        store().setFavorites({favorite("a", false)});
        QCOMPARE(keys(applyDocFilter(docs, DocFilter(), QString(), DocSort::favorites)),
                 (QStringList{"d", "c", "b", "a"}));
        // Favourites form a first group and the rest a second, each newest first: c (day 3) and a
        // (day 1), then d (day 4) and b (day 2).
        store().setFavorites({favorite("a", true), favorite("c", true)});
        QCOMPARE(keys(applyDocFilter(docs, DocFilter(), QString(), DocSort::favorites)),
                 (QStringList{"c", "a", "d", "b"}));
        // The given list stays as it was.
        QCOMPARE(keys(docs), (QStringList{"b", "a", "d", "c"}));
    }

    // ---- the query ----

    void query_data()
    {
        QTest::addColumn<DocModel>("document");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        DocModel summary = doc("s", 1);
        summary.grokSummary = QStringLiteral("ELECTRICITY bill, ecrit");
        QTest::newRow("summary in capitals") << summary << "electricity" << true;
        // The query lowers case but keeps accents, unlike the type order: é does not find the
        // plain ecrit in this summary.
        QTest::newRow("accent does not fold") << summary << "é" << false;
        DocModel accented = doc("a", 1);
        accented.description = QStringLiteral("Écrit à Lyon");
        QTest::newRow("accented description, accented query") << accented << "écrit" << true;
        DocModel capitals = doc("k", 1);
        capitals.grokPeople = QStringLiteral("LÉA MARTIN");
        QTest::newRow("accented capitals") << capitals << "léa m" << true;
        DocModel dotted = doc("i", 1);
        dotted.grokLocation = QStringLiteral("İzmir");
        // Lowering İ gives i followed by a combining dot, U+0307. That mark stands between i and
        // z, so the plain izmir is not a substring; the next row types the mark and matches.
        QTest::newRow("dotted capital I lowers to two units") << dotted << "izmir" << false;
        QTest::newRow("dotted capital I, its own lower case") << dotted << QString::fromUtf8("i\u0307zmir") << true;
        DocModel deseret = doc("d", 1);
        deseret.grokSummary = QString::fromUtf8("\U00010400bc");
        // This capital takes two UTF-16 units, so lowering the text unit by unit would leave it
        // unchanged and miss the match.
        QTest::newRow("letter beyond the first plane") << deseret << QString::fromUtf8("\U00010428b") << true;
        DocModel category = doc("c", 1);
        category.categoriesKey = QStringList{"c-bank"};
        QTest::newRow("category name") << category << "ban" << true;
        DocModel unknown = doc("u", 1, "unknown");
        QTest::newRow("type label of unknown") << unknown << "unclassified" << true;
        // The letters unkn do not occur in the label Unclassified, so this match proves that the
        // stored type is searched beside its label.
        QTest::newRow("type as stored") << unknown << "unkn" << true;
        DocModel ghost = doc("g", 1);
        ghost.personsKey = QStringList{"p-gone", "p-ghost"};
        // The search looks at the names of linked items, not at their keys, so a key that resolves
        // to nothing adds no text.
        QTest::newRow("key without item") << ghost << "p-gone" << false;
        QTest::newRow("item named Unknown") << ghost << "unknown" << false;
        DocModel person = doc("p", 1);
        person.personsKey = QStringList{"p-lea"};
        QTest::newRow("person name") << person << "léa" << true;
        DocModel place = doc("l", 1);
        place.grokLocation = QStringLiteral("12 Linden Street");
        place.locationsKey = QStringList{"l-lyon"};
        QTest::newRow("analysed place") << place << "linden" << true;
        QTest::newRow("place name") << place << "lyon" << true;
        QTest::newRow("nothing") << place << "paris" << false;
    }
    void query()
    {
        QFETCH(DocModel, document);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QCOMPARE(applyDocFilter({document}, DocFilter(), query, DocSort::newest).size(), found ? 1 : 0);
        // The count must agree with the length of the filtered list for the same filter and query.
        QCOMPARE(countDocFilter({document}, DocFilter(), query), found ? 1 : 0);
    }

    // ---- the filter's tests ----

    void filterTests_data()
    {
        QTest::addColumn<DocFilter>("filter");
        QTest::addColumn<QStringList>("kept");
        DocFilter orAnd;
        // Keys within one list are alternatives, while different lists must all match. The
        // document lea-bank is in c-home too, whatever its key suggests, so it is the person test
        // alone that keeps it out.
        orAnd.persons = QStringList{"p-ana", "p-ben"};
        orAnd.categories = QStringList{"c-home"};
        QTest::newRow("A or B, and C") << orAnd << QStringList{"ana-home", "ben-home"};
        DocFilter priv;
        // Needs both the private flag and the current user as author; others-private has the flag
        // but belongs to u-ben.
        priv.onlyPrivate = true;
        QTest::newRow("only my private") << priv << QStringList{"mine-private"};
        DocFilter fav;
        fav.onlyFavorites = true;
        // lea-bank has a favourite entry that is off, so it must not appear.
        QTest::newRow("only favourites") << fav << QStringList{"ben-home"};
        DocFilter ai;
        // Matching goes by keyDocAI. A key that fits no document is ignored and does not empty the
        // result.
        ai.ai = QStringList{"lea-bank-ai", "nothing-ai"};
        QTest::newRow("AI results") << ai << QStringList{"lea-bank"};
        DocFilter type;
        // The filter holds the trimmed, lower-case key, and " INVOICE " is brought to the same
        // form before comparing.
        type.type = QStringList{"invoice"};
        QTest::newRow("type key") << type << QStringList{"ana-home", "lea-bank"};
        DocFilter authors;
        authors.authors = QStringList{"u-ben"};
        QTest::newRow("author") << authors << QStringList{"ben-home", "others-private"};
        DocFilter archive;
        archive.archive = true;
        // The flag removes none of the five documents, so they come back newest first, from day 5
        // down to day 1.
        QTest::newRow("archive tests nothing")
            << archive << QStringList{"ana-home", "ben-home", "lea-bank", "mine-private", "others-private"};
    }
    void filterTests()
    {
        QFETCH(DocFilter, filter);
        QFETCH(QStringList, kept);
        DocModel anaHome = doc("ana-home", 5, " INVOICE ");
        anaHome.personsKey = QStringList{"p-ana"};
        anaHome.categoriesKey = QStringList{"c-home"};
        DocModel benHome = doc("ben-home", 4);
        benHome.keyAuthor = QStringLiteral("u-ben");
        // p-ben is second in the list, so a test of the first person alone would lose this
        // document.
        benHome.personsKey = QStringList{"p-lea", "p-ben"};
        benHome.categoriesKey = QStringList{"c-bank", "c-home"};
        DocModel leaBank = doc("lea-bank", 3, "invoice");
        leaBank.personsKey = QStringList{"p-lea"};
        leaBank.categoriesKey = QStringList{"c-home"};
        DocModel minePrivate = doc("mine-private", 2);
        minePrivate.isPrivate = true;
        DocModel othersPrivate = doc("others-private", 1);
        othersPrivate.keyAuthor = QStringLiteral("u-ben");
        othersPrivate.isPrivate = true;
        store().setFavorites({favorite("ben-home", true), favorite("lea-bank", false)});
        const QList<DocModel> docs = {anaHome, benHome, leaBank, minePrivate, othersPrivate};
        QCOMPARE(keys(applyDocFilter(docs, filter, QString(), DocSort::newest)), kept);
        QCOMPARE(countDocFilter(docs, filter, QString()), int(kept.size()));
    }

    // ---- facets ----

    void keyFacetsCountEveryOccurrenceAndSortByName()
    {
        DocModel a = doc("a", 1);
        // The repeated p-lea counts twice, so léa reaches 2 from this one document. p-gone has no
        // item and p-ghost is named Unknown, so neither gets a facet.
        a.personsKey = QStringList{"p-lea", "p-ben", "p-lea", "p-gone", "p-ghost"};
        DocModel b = doc("b", 2);
        b.personsKey = QStringList{"p-ana"};
        DocModel c = doc("c", 3);
        c.personsKey = QStringList{"p-ana", "p-ben"};
        const QList<DocFacet> byName = docFacets({a, b, c}, DocFacetField::persons);
        QCOMPARE(byName, (QList<DocFacet>{{"p-ana", "Ana", 2}, {"p-ben", "Ben", 2}, {"p-lea", "léa", 2}}));
        // The people row: by count, equal counts in name order.
        DocModel d = doc("d", 4);
        // Ben's third occurrence puts him ahead of Ana. Ana and léa remain level at 2 and keep
        // their name order.
        d.personsKey = QStringList{"p-ben"};
        QCOMPARE(docPeopleFacets({a, b, c, d}),
                 (QList<DocFacet>{{"p-ben", "Ben", 3}, {"p-ana", "Ana", 2}, {"p-lea", "léa", 2}}));
        QVERIFY(docFacets({a, b, c}, DocFacetField::locations).isEmpty());
    }

    // Types are grouped by their trimmed, lower-case form, and a blank type gets no facet. The
    // label comes from the first spelling met, so " INVOICE " in document 2 gives INVOICE, not
    // Invoice. The highest count leads, and equal counts keep the order in which the types first
    // appear: receipt, unknown, tax.
    void typeFacetsMergeCaseAndBlanks()
    {
        store().setLanguage(QStringLiteral("en"));
        const QList<DocModel> docs = {doc("1", 1, "receipt"), doc("2", 2, " INVOICE "), doc("3", 3, ""),
                                      doc("4", 4, "invoice"),  doc("5", 5, "Unknown"),  doc("6", 6, "tax")};
        QCOMPARE(docTypeFacets(docs), (QList<DocFacet>{{"invoice", "INVOICE", 2},
                                                       {"receipt", "Receipt", 1},
                                                       {"unknown", "Unclassified", 1},
                                                       {"tax", "Tax", 1}}));
        DocFilter f;
        f.type = QStringList{"invoice"};
        // The facet's key, used as a filter, must find the same two documents that the facet
        // counted.
        QCOMPARE(keys(applyDocFilter(docs, f, QString(), DocSort::oldest)), (QStringList{"2", "4"}));
    }

    // The order follows the family's member list, not the user list, so Ben precedes Ana. A member
    // without a name (u-new) or without a user record (u-gone) is left out. The function is given
    // no documents, and the expected counts are 0.
    void authorFacetsNamedMembersInFamilyOrder()
    {
        UserModel ana, ben, nameless;
        ana.keyUser = QStringLiteral("u-ana");
        ana.name = QStringLiteral("Ana");
        ben.keyUser = QStringLiteral("u-ben");
        ben.name = QStringLiteral("Ben");
        nameless.keyUser = QStringLiteral("u-new");
        store().setUsers({ana, ben, nameless});
        FamilyModel family;
        for (const char *key : {"u-ben", "u-new", "u-gone", "u-ana"}) {
            FamilyMemberModel m;
            m.keyUser = QString::fromLatin1(key);
            family.members.append(m);
        }
        store().setCurrentFamily(family);
        QCOMPARE(docAuthorFacets(), (QList<DocFacet>{{"u-ben", "Ben", 0}, {"u-ana", "Ana", 0}}));
    }

    // ---- card texts ----

    void cardTitle_data()
    {
        QTest::addColumn<DocModel>("document");
        QTest::addColumn<QString>("title");
        DocModel unknown = doc("u", 1, "unknown");
        unknown.categoriesKey = QStringList{"c-home"};
        QTest::newRow("unknown type, not the categories") << unknown << "Unclassified";
        DocModel categories = doc("c", 1);
        // Names are joined in the document's own key order, and the key without an item leaves no
        // gap or extra separator.
        categories.categoriesKey = QStringList{"c-gone", "c-home", "c-bank"};
        QTest::newRow("category names") << categories << "Home · Bank";
        DocModel lineBreak = doc("b", 1);
        lineBreak.categoriesKey = QStringList{"c-gone"};
        // The first line is empty here, and that empty text is the title; the fallback applies
        // only when the description itself is empty or encrypted.
        lineBreak.description = QStringLiteral("\nabc");
        QTest::newRow("description starting with a break") << lineBreak << "";
        // Still has the unresolved category and the description, so only the flag changes the
        // outcome.
        DocModel encrypted = lineBreak;
        encrypted.isDescriptionEncrypted = true;
        QTest::newRow("encrypted description") << encrypted << "Document";
        DocModel lines = doc("l", 1);
        lines.description = QStringLiteral("First line\nsecond");
        QTest::newRow("first line") << lines << "First line";
        QTest::newRow("nothing") << doc("n", 1) << "Document";
    }
    void cardTitle()
    {
        QFETCH(DocModel, document);
        QFETCH(QString, title);
        store().setLanguage(QStringLiteral("en"));
        QCOMPARE(docCardTitle(document, QStringLiteral("Document")), title);
    }

    void cardPeopleAndMarks()
    {
        DocModel d = doc("d", 1);
        // The analysed text shows only while no person is linked.
        d.grokPeople = QStringLiteral("Ana Martin");
        QCOMPARE(docCardPeople(d), QStringLiteral("Ana Martin"));
        d.personsKey = QStringList{"p-ben", "p-gone", "p-ana"};
        // Linked names replace the analysed text and follow the key order, not the alphabet; the
        // unresolved key is skipped.
        QCOMPARE(docCardPeople(d), QStringLiteral("Ben, Ana"));
        // With nobody to show, the result is a single space, not an empty text.
        QCOMPARE(docCardPeople(doc("e", 1)), QStringLiteral(" "));
        QCOMPARE(docCardCategory(d), QString());
        d.categoriesKey = QStringList{"c-gone", "c-bank", "c-home"};
        // The first category that resolves is used, so c-gone is passed over.
        QCOMPARE(docCardCategory(d), QStringLiteral("Bank"));

        // Someone else's private document carries no lock mark.
        d.isPrivate = true;
        QVERIFY(docIsOwnPrivate(d));
        // The flag is still set; changing the author alone must turn the result to false.
        d.keyAuthor = QStringLiteral("u-ben");
        QVERIFY(!docIsOwnPrivate(d));
    }

    void pictureAndCount_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QList<int>>("pdfPages");
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<int>("count");
        // Pictures come before PDFs for the thumbnail, while the count adds both: 2 + 3 = 5.
        QTest::newRow("two pictures and a PDF of three pages") << 2 << QList<int>{3} << "pic-1-t" << 5;
        QTest::newRow("one picture") << 1 << QList<int>{} << "pic-1-t" << 1;
        QTest::newRow("PDF pages") << 0 << QList<int>{2, 1} << "pdf-1-page-1-t" << 3;
        // Only the first PDF is asked for a thumbnail. It has no pages, so the key is empty even
        // though the second PDF brings the count to 4.
        QTest::newRow("first PDF without pages") << 0 << QList<int>{0, 4} << "" << 4;
        QTest::newRow("nothing") << 0 << QList<int>{} << "" << 0;
    }
    void pictureAndCount()
    {
        QFETCH(int, pictures);
        QFETCH(QList<int>, pdfPages);
        QFETCH(QString, thumbnail);
        QFETCH(int, count);
        DocModel d = doc("d", 1);
        // Numbering starts at 1 to match the expected keys, such as pic-1-t.
        for (int i = 1; i <= pictures; ++i)
            d.pictures.append(DocImageModel{QStringLiteral("pic-%1").arg(i), QStringLiteral("pic-%1-t").arg(i)});
        for (int p = 0; p < int(pdfPages.size()); ++p) {
            DocPdfModel pdf;
            pdf.keyPdf = QStringLiteral("pdf-%1").arg(p + 1);
            // The pages get only a thumbnail key, so a result taken from keyImage would be empty
            // and fail.
            for (int i = 1; i <= pdfPages[p]; ++i)
                pdf.pages.append(DocImageModel{QString(), QStringLiteral("pdf-%1-page-%2-t").arg(p + 1).arg(i)});
            d.pdfs.append(pdf);
        }
        QCOMPARE(docThumbnailKey(d), thumbnail);
        QCOMPARE(docPageCount(d), count);
    }

    // The hue is worked out from the name with its case ignored, so three spellings of one name
    // share 337. The exact numbers are fixed here because any change to the calculation would give
    // people a different colour.
    void personHueIgnoresCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hue");
        QTest::newRow("Alice") << "Alice" << 337;
        QTest::newRow("alice") << "alice" << 337;
        QTest::newRow("ALICE") << "ALICE" << 337;
        QTest::newRow("Zadiv Viviz") << "Zadiv Viviz" << 191;
    }
    void personHueIgnoresCase()
    {
        QFETCH(QString, name);
        QFETCH(int, hue);
        QCOMPARE(personHue(name), hue);
    }
};

QTEST_GUILESS_MAIN(TestDocQuery)
#include "test_doc_query.moc"
