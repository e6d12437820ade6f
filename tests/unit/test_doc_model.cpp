// HB_TEST_IN_TWO_ZONES: document dates are checked under UTC and Europe/Paris.
#include <QTest>

#include "models/doc_model.h"

namespace {

Json parse(const QString &text) { return Json::parse(text.toStdString()); }
// JSON compared as its text, so that a mismatch shows both sides.
QString dumped(const Json &j) { return QString::fromStdString(j.dump()); }

// A document as the backend sends it, every key filled, in writer order.
const char *kFullDoc = R"({
  "keyDoc": "doc-1", "keyDocAI": "ai-1", "keyFamily": "fam-1", "keyAuthor": "user-1",
  "description": "Facture été", "isPrivate": true,
  "categoriesKey": ["c1", "c2"], "personsKey": ["p1"], "locationsKey": [],
  "messages": [{"keyUser": "user-2", "message": "Payée", "publishedDate": "2024-03-01T09:15:00.125Z"}],
  "grokTypeDocument": "invoice", "grokLocation": "Lyon", "grokPeople": "A. Martin", "grokDocDate": "2024-02-28",
  "grokSummary": "Electricity bill", "publishedDate": "2024-03-01T08:00:00.000250",
  "archive": "Y",
  "pictures": [{"keyImage": "i1", "keyImageThumbnail": "t1"}],
  "pdfs": [{"keyPdf": "pdf1", "pdfName": "bill.pdf", "pages": [{"keyImage": "pg1", "keyImageThumbnail": "pt1"}]}],
  "fulltext": "line 1\nline 2", "isDescriptionEncrypted": false, "userTypeDocument": " Bill "
})";

// Accepts a time that is local, not UTC, and lies between before and this call. The caller must
// take before ahead of the code under test, or a correct time could fall outside the range.
bool isNow(const DateTime &d, const DateTime &before)
{
    return !d.isUtc() && d >= before && d <= DateTime::nowUtc();
}

} // namespace

class TestDocModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyObjectReadsDefaults()
    {
        const DocModel d = DocModel::fromJson(Json::object());
        QVERIFY(d.keyDoc.isEmpty() && d.fulltext.isEmpty() && !d.isPrivate && !d.isDescriptionEncrypted);
        QVERIFY(d.categoriesKey.isEmpty() && d.messages.isEmpty() && d.pictures.isEmpty() && d.pdfs.isEmpty());
        QVERIFY(d.publishedDate.isUtc());
        // A document without a date reads as the epoch in UTC, not as the current time; only a
        // fixed value lets a missing date be told from a fresh one.
        QCOMPARE(d.publishedDate.toMicrosSinceEpoch(), 0);
        // Kept as the reference for the null case below: both inputs must write the same text.
        const Json j = d.toJson();
        QCOMPARE(dumped(j["publishedDate"]), QStringLiteral(R"("1970-01-01T00:00:00.000Z")"));
        QCOMPARE(dumped(j["keyDoc"]), QStringLiteral(R"("")"));
        QCOMPARE(dumped(j["categoriesKey"]), QStringLiteral("[]"));
        // null reads exactly like a missing key
        const Json nulls = parse(R"({"publishedDate":null,"messages":null,"keyDoc":null,"isPrivate":null})");
        QCOMPARE(dumped(DocModel::fromJson(nulls).toJson()), dumped(j));
    }

    void fullDocumentRoundTrips()
    {
        const Json in = parse(QString::fromUtf8(kFullDoc));
        const DocModel d = DocModel::fromJson(in);
        QCOMPARE(d.description, QStringLiteral("Facture été"));
        QCOMPARE(d.messages.size(), 1);
        QCOMPARE(d.pdfs.at(0).pages.at(0).keyImageThumbnail, QStringLiteral("pt1"));
        // The fraction .000250 lies wholly below the millisecond, so a reader that stops at
        // milliseconds would give 0 here.
        QCOMPARE(d.publishedDate.microsecond(), 250);
        // Comparing the dumps checks the spelling of the values as well as their content. The
        // document date must come back with six decimals and no zone, while the note's date keeps
        // its three decimals and its Z.
        QCOMPARE(dumped(d.toJson()), dumped(in));
    }

    void publishedDateKeepsItsZone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("zulu") << "2024-05-06T10:00:00Z" << "2024-05-06T10:00:00.000Z";
        // The instant is kept but the offset is not: 12:00 at +02:00 is written as 10:00 in UTC.
        QTest::newRow("offset") << "2024-05-06T12:00:00+02:00" << "2024-05-06T10:00:00.000Z";
        // Text without a zone is local time and is written back without a Z. The expected text
        // therefore holds in whatever zone the test runs.
        QTest::newRow("local") << "2024-05-06T10:00:00" << "2024-05-06T10:00:00.000";
        QTest::newRow("date only") << "2024-05-06" << "2024-05-06T00:00:00.000";
    }
    void publishedDateKeepsItsZone()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        Json in = Json::object();
        in["publishedDate"] = text.toStdString();
        // The same text also goes into a note, since that record reads its own publishedDate.
        in["messages"] = Json::array({Json{{"publishedDate", text.toStdString()}}});
        const Json out = DocModel::fromJson(in).toJson();
        QCOMPARE(QString::fromStdString(out["publishedDate"].get<std::string>()), written);
        QCOMPARE(QString::fromStdString(out["messages"][0]["publishedDate"].get<std::string>()), written);
    }

    // Each row holds one wrong value, with the record and member that the error must name. Nothing
    // is skipped or replaced by a default: a single bad value at any depth tested here stops the
    // read of the document.
    void badValuesFailTheWholeDocument_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("member");
        // An empty string is a value that fails to parse, unlike null or a missing key, which give
        // the default date.
        QTest::newRow("empty date") << R"({"publishedDate":""})" << "DocModel" << "publishedDate";
        QTest::newRow("junk date") << R"({"publishedDate":"yesterday"})" << "DocModel" << "publishedDate";
        QTest::newRow("numeric date") << R"({"publishedDate":1700000000})" << "DocModel" << "publishedDate";
        QTest::newRow("flag as string") << R"({"isPrivate":"true"})" << "DocModel" << "isPrivate";
        QTest::newRow("text as number") << R"({"fulltext":12})" << "DocModel" << "fulltext";
        QTest::newRow("key list not array") << R"({"personsKey":"p1"})" << "DocModel" << "personsKey";
        // Deliberately stricter than deferring the error to first use.
        QTest::newRow("key list with number") << R"({"categoriesKey":["c1",2]})" << "DocModel" << "categoriesKey";
        QTest::newRow("messages not array") << R"({"messages":{}})" << "DocModel" << "messages";
        // An error inside a nested record names that record, not the document that contains it.
        QTest::newRow("note without date text") << R"({"messages":[{"publishedDate":""}]})" << "DocMessageModel"
                                                << "publishedDate";
        // The empty first note is valid, so the error must come from the second element. This
        // shows that reading goes on past the first one.
        QTest::newRow("second note bad") << R"({"messages":[{},{"message":false}]})" << "DocMessageModel"
                                         << "message";
        // The element is not an object, so the error belongs to the list member of the document
        // and not to a member of the picture record.
        QTest::newRow("picture not object") << R"({"pictures":["i1"]})" << "DocModel" << "pictures";
        QTest::newRow("pdfs not array") << R"({"pdfs":{"keyPdf":"x"}})" << "DocModel" << "pdfs";
        QTest::newRow("pages not array") << R"({"pdfs":[{"pages":"x"}]})" << "DocPdfModel" << "pages";
        QTest::newRow("page key as number") << R"({"pdfs":[{"pages":[{"keyImage":3}]}]})" << "DocImageModel"
                                            << "keyImage";
        // With no object there is no member to blame, so the member name is empty.
        QTest::newRow("not an object") << R"("doc")" << "DocModel" << "";
    }
    void badValuesFailTheWholeDocument()
    {
        QFETCH(QString, json);
        QFETCH(QString, record);
        QFETCH(QString, member);
        try {
            DocModel::fromJson(parse(json));
            // Without this a read that wrongly succeeds would leave the test passing, as the
            // comparisons run only in the handler.
            QFAIL("read succeeded");
        } catch (const ReadError &e) {
            QCOMPARE(QString::fromLatin1(e.record()), record);
            QCOMPARE(QString::fromLatin1(e.member()), member);
        }
    }

    void smallRecordsReadMissingKeysEmpty()
    {
        const DocPdfModel pdf = DocPdfModel::fromJson(parse(R"({"keyPdf":"p","pdfName":"a.pdf"})"));
        QVERIFY(pdf.pages.isEmpty());
        const DocImageModel img = DocImageModel::fromJson(parse(R"({"keyImage":"i"})"));
        QCOMPARE(img.keyImage, QStringLiteral("i"));
        QCOMPARE(img.keyImageThumbnail, QString());
        const auto fav = DocUserFavoriteModel::fromJson(parse(R"({"keyDoc":"d","isFavorite":true})"));
        QVERIFY(fav.isFavorite);
        // Flags take JSON booleans only; the number 1 is not read as true.
        QVERIFY_THROWS_EXCEPTION(ReadError, DocUserFavoriteModel::fromJson(parse(R"({"isFavorite":1})")));
        const DateTime before = DateTime::nowUtc();
        // A note without a date takes the current local time.
        QVERIFY(isNow(DocMessageModel::fromJson(Json::object()).publishedDate, before));
    }

    void typeDocument_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("grok");
        QTest::addColumn<QString>("expected");
        QTest::newRow("member's type wins") << "Contract" << "invoice" << "Contract";
        QTest::newRow("trimmed") << "  Contract\t" << "invoice" << "Contract";
        QTest::newRow("blank falls back") << " \t " << "invoice" << "invoice";
        // Only the member's own type is trimmed. The fallback is returned as stored, so " Invoice
        // " keeps its spaces.
        QTest::newRow("empty falls back") << "" << " Invoice " << " Invoice ";
        QTest::newRow("both empty") << "" << "" << "";
    }
    void typeDocument()
    {
        QFETCH(QString, user);
        QFETCH(QString, grok);
        QFETCH(QString, expected);
        DocModel d = newDocModel();
        d.userTypeDocument = user;
        d.grokTypeDocument = grok;
        QCOMPARE(d.typeDocument(), expected);
    }

    void emptyForms()
    {
        const DateTime before = DateTime::nowUtc();
        const DocModel d = newDocModel();
        // A new form starts at the current local time, whereas a document read without a date
        // starts at the epoch.
        QVERIFY(isNow(d.publishedDate, before));
        QVERIFY(d.keyDoc.isEmpty() && d.messages.isEmpty() && !d.isPrivate);
        // The dumps show that empty texts and false flags are written out, not dropped.
        const Json img = newDocImageModel().toJson();
        QCOMPARE(dumped(img), dumped(parse(R"({"keyImage":"","keyImageThumbnail":""})")));
        QCOMPARE(dumped(newDocUserFavoriteModel().toJson()),
                 dumped(parse(R"({"keyDocFavorite":"","keyFamily":"","keyUser":"","keyDoc":"","isFavorite":false})")));
    }

    // deepCopy() gives the document a new date and leaves the rest equal. The test first proves
    // that equality, then edits the copy at several depths and checks that the original still
    // writes the text it was read from.
    void deepCopyTakesNowAndIsIndependent()
    {
        const Json in = parse(QString::fromUtf8(kFullDoc));
        const DocModel original = DocModel::fromJson(in);
        const DateTime before = DateTime::nowUtc();
        DocModel copy = original.deepCopy();
        QVERIFY(isNow(copy.publishedDate, before));
        // Only the document's own date is renewed; the dates of its notes stay as they were.
        QCOMPARE(copy.messages.at(0).publishedDate.toIso(), QStringLiteral("2024-03-01T09:15:00.125Z"));

        // Everything but the date is the same.
        Json written = copy.toJson();
        // The new date is the one expected difference, so the old one is put back before the whole
        // texts are compared.
        written["publishedDate"] = in["publishedDate"];
        QCOMPARE(dumped(written), dumped(in));

        // The edits cover a list's length, its elements, and pages two levels down inside a PDF.
        // Sharing at any of these levels would show up in the original's dump below.
        copy.categoriesKey.append("c3");
        copy.personsKey[0] = "p9";
        copy.messages[0].message = "changed";
        copy.pictures[0].keyImage = "changed";
        copy.pictures.append(newDocImageModel());
        copy.pdfs[0].pages[0].keyImage = "changed";
        copy.pdfs[0].pdfName = "changed.pdf";
        QCOMPARE(dumped(original.toJson()), dumped(in));

        DocModel copy2 = original.deepCopy();
        // Ordinary copy construction must be independent too: clearing the pages in copy2 leaves
        // fromCopy with its one page.
        const DocModel fromCopy = copy2;
        copy2.pdfs[0].pages.clear();
        QCOMPARE(fromCopy.pdfs[0].pages.size(), 1);

        // The small records keep every member, dates included.
        const DocMessageModel note = original.messages.at(0).deepCopy();
        QVERIFY(note.publishedDate.identical(original.messages.at(0).publishedDate));
        QCOMPARE(dumped(original.pdfs.at(0).deepCopy().toJson()), dumped(original.pdfs.at(0).toJson()));
    }
};

QTEST_GUILESS_MAIN(TestDocModel)
#include "test_doc_model.moc"
