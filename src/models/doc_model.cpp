/*
 * Moves documents and their parts between the backend's JSON and plain value structs. Each
 * fromJson wraps its object in a JsonReader, which throws a ReadError naming record and member
 * when a value has the wrong type; each toJson builds a fresh object, and the order of its
 * assignments is the order of the keys. DocModel also keeps the JSON it was read from, because its
 * toJson writes the declared members only. The copy functions prepare edits, and for a whole
 * document that changes its date.
 */
#include "models/doc_model.h"

DocImageModel DocImageModel::fromJson(const Json &json)
{
    // Anything but a JSON object throws here, before a member is read. The name serves only to
    // label the ReadError.
    JsonReader r(json, "DocImageModel");
    DocImageModel m;
    m.keyImage = r.text("keyImage");
    m.keyImageThumbnail = r.text("keyImageThumbnail");
    return m;
}

Json DocImageModel::toJson() const
{
    Json j = Json::object();
    j["keyImage"] = jw::text(keyImage);
    j["keyImageThumbnail"] = jw::text(keyImageThumbnail);
    return j;
}

DocImageModel newDocImageModel() { return DocImageModel{}; }

DocPdfModel DocPdfModel::fromJson(const Json &json)
{
    JsonReader r(json, "DocPdfModel");
    DocPdfModel m;
    m.keyPdf = r.text("keyPdf");
    m.pdfName = r.text("pdfName");
    m.pages = r.list<DocImageModel>("pages");
    return m;
}

Json DocPdfModel::toJson() const
{
    Json j = Json::object();
    j["keyPdf"] = jw::text(keyPdf);
    j["pdfName"] = jw::text(pdfName);
    j["pages"] = jw::list(pages);
    return j;
}

// Members are listed by hand, so a new member must be added here too, or copies lose it without
// any error.
DocPdfModel DocPdfModel::deepCopy() const
{
    DocPdfModel m;
    m.keyPdf = keyPdf;
    m.pdfName = pdfName;
    m.pages = deepCopyList(pages);
    return m;
}

DocMessageModel DocMessageModel::fromJson(const Json &json)
{
    // Braced initialisation reads the keys in order and spares the default
    // date (a local-time lookup) on every note of a document list.
    JsonReader r(json, "DocMessageModel");
    // The values bind by position, so they must follow the declaration order of the struct; two
    // swapped texts would still compile. A note without a date gets the current local time, and a
    // date that cannot be parsed throws.
    return DocMessageModel{r.text("keyUser"), r.text("message"), r.strictDate("publishedDate")};
}

Json DocMessageModel::toJson() const
{
    Json j = Json::object();
    j["keyUser"] = jw::text(keyUser);
    j["message"] = jw::text(message);
    j["publishedDate"] = jw::date(publishedDate);
    return j;
}

DocUserFavoriteModel DocUserFavoriteModel::fromJson(const Json &json)
{
    JsonReader r(json, "DocUserFavoriteModel");
    DocUserFavoriteModel m;
    m.keyDocFavorite = r.text("keyDocFavorite");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.keyDoc = r.text("keyDoc");
    // Only a JSON boolean is accepted; a 1 or the text "true" throws.
    m.isFavorite = r.flag("isFavorite");
    return m;
}

Json DocUserFavoriteModel::toJson() const
{
    Json j = Json::object();
    j["keyDocFavorite"] = jw::text(keyDocFavorite);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyUser"] = jw::text(keyUser);
    j["keyDoc"] = jw::text(keyDoc);
    j["isFavorite"] = isFavorite;
    return j;
}

DocUserFavoriteModel newDocUserFavoriteModel() { return DocUserFavoriteModel{}; }

DocModel DocModel::fromJson(const Json &json)
{
    // Read in the order the backend writes the keys, which keeps the
    // reader's key search on its fast path.
    JsonReader r(json, "DocModel");
    DocModel m;
    m.keyDoc = r.text("keyDoc");
    m.keyDocAI = r.text("keyDocAI");
    m.keyFamily = r.text("keyFamily");
    m.keyAuthor = r.text("keyAuthor");
    m.description = r.text("description");
    m.isPrivate = r.flag("isPrivate");
    m.categoriesKey = r.textList("categoriesKey");
    m.personsKey = r.textList("personsKey");
    m.locationsKey = r.textList("locationsKey");
    m.messages = r.list<DocMessageModel>("messages");
    m.grokTypeDocument = r.text("grokTypeDocument");
    m.grokLocation = r.text("grokLocation");
    m.grokPeople = r.text("grokPeople");
    m.grokDocDate = r.text("grokDocDate");
    m.grokSummary = r.text("grokSummary");
    // A missing or null date gives the UTC epoch, not the current time as for a note, so an
    // undated document does not pass for a new one. A text that is not a date still throws.
    m.publishedDate = r.strictDateEpochWhenMissing("publishedDate");
    m.archive = r.text("archive");
    m.pictures = r.list<DocImageModel>("pictures");
    m.pdfs = r.list<DocPdfModel>("pdfs");
    m.fulltext = r.text("fulltext");
    m.isDescriptionEncrypted = r.flag("isDescriptionEncrypted");
    m.userTypeDocument = r.text("userTypeDocument");
    // A full copy of the input, so later changes to the caller's object do not reach it, at the
    // price of holding each document twice.
    m.wire = json;
    return m;
}

// Leaves wire out: a key that the struct does not declare is absent from the result.
Json DocModel::toJson() const
{
    Json j = Json::object();
    j["keyDoc"] = jw::text(keyDoc);
    j["keyDocAI"] = jw::text(keyDocAI);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyAuthor"] = jw::text(keyAuthor);
    j["description"] = jw::text(description);
    j["isPrivate"] = isPrivate;
    j["categoriesKey"] = jw::textList(categoriesKey);
    j["personsKey"] = jw::textList(personsKey);
    j["locationsKey"] = jw::textList(locationsKey);
    j["messages"] = jw::list(messages);
    j["grokTypeDocument"] = jw::text(grokTypeDocument);
    j["grokLocation"] = jw::text(grokLocation);
    j["grokPeople"] = jw::text(grokPeople);
    j["grokDocDate"] = jw::text(grokDocDate);
    j["grokSummary"] = jw::text(grokSummary);
    j["publishedDate"] = jw::date(publishedDate);
    j["archive"] = jw::text(archive);
    j["pictures"] = jw::list(pictures);
    j["pdfs"] = jw::list(pdfs);
    j["fulltext"] = jw::text(fulltext);
    j["isDescriptionEncrypted"] = isDescriptionEncrypted;
    j["userTypeDocument"] = jw::text(userTypeDocument);
    return j;
}

// Works from a hand-written list of members: one that is added to the struct but not here would
// come back as its default in every copy.
DocModel DocModel::deepCopy() const
{
    DocModel m;
    m.keyDoc = keyDoc;
    m.keyDocAI = keyDocAI;
    m.keyFamily = keyFamily;
    m.keyAuthor = keyAuthor;
    m.description = description;
    m.isPrivate = isPrivate;
    m.categoriesKey = categoriesKey;
    m.personsKey = personsKey;
    m.locationsKey = locationsKey;
    m.messages = deepCopyList(messages);
    m.grokTypeDocument = grokTypeDocument;
    m.grokLocation = grokLocation;
    m.grokPeople = grokPeople;
    m.grokDocDate = grokDocDate;
    // A copy is the start of an edit: it carries the time of the edit.
    m.publishedDate = DateTime::nowLocal();
    m.grokSummary = grokSummary;
    m.archive = archive;
    m.pictures = deepCopyList(pictures);
    m.pdfs = deepCopyList(pdfs);
    m.fulltext = fulltext;
    m.isDescriptionEncrypted = isDescriptionEncrypted;
    m.userTypeDocument = userTypeDocument;
    // Still holds the values as received, including the old publishedDate. RecordBody prefers
    // these to the members, so an edited value has to be put into the body with set, pick or
    // append to be saved.
    m.wire = wire;
    return m;
}

QString DocModel::typeDocument() const
{
    // For example "  Invoice " gives "Invoice", while a text of three spaces trims to nothing and
    // gives grokTypeDocument untrimmed.
    const QString own = userTypeDocument.trimmed();
    return own.isEmpty() ? grokTypeDocument : own;
}

// Differs from a plain DocModel{} only in the date, which would otherwise be the epoch.
DocModel newDocModel()
{
    DocModel m;
    m.publishedDate = DateTime::nowLocal();
    return m;
}

// Two pictures a and b and one PDF c give a, b, c. Thumbnails and the page pictures of a PDF are
// not included, and empty or repeated keys are passed on as they are.
QStringList docFileKeys(const DocModel &doc)
{
    QStringList keys;
    for (const DocImageModel &p : doc.pictures)
        keys.append(p.keyImage);
    for (const DocPdfModel &p : doc.pdfs)
        keys.append(p.keyPdf);
    return keys;
}
