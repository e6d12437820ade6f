#pragma once

#include "models/json_record.h"

// One stored picture, kept by the backend under two keys. Also a member's
// avatar and a task's picture.
struct DocImageModel {
    QString keyImage;
    QString keyImageThumbnail;

    static DocImageModel fromJson(const Json &json);
    Json toJson() const;
    DocImageModel deepCopy() const { return *this; }
};

DocImageModel newDocImageModel();

// One PDF file of a document, with one picture per page.
struct DocPdfModel {
    QString keyPdf;
    QString pdfName;
    QList<DocImageModel> pages;

    static DocPdfModel fromJson(const Json &json);
    Json toJson() const;
    DocPdfModel deepCopy() const;
};

// One note on a document.
struct DocMessageModel {
    QString keyUser;
    QString message;
    DateTime publishedDate = DateTime::nowLocal();

    static DocMessageModel fromJson(const Json &json);
    Json toJson() const;
    DocMessageModel deepCopy() const { return *this; }
};

// One member's favourite flag on one document.
struct DocUserFavoriteModel {
    QString keyDocFavorite;
    QString keyFamily;
    QString keyUser;
    QString keyDoc;
    bool isFavorite = false;

    static DocUserFavoriteModel fromJson(const Json &json);
    Json toJson() const;
    DocUserFavoriteModel deepCopy() const { return *this; }
};

DocUserFavoriteModel newDocUserFavoriteModel();

// One family document.
struct DocModel {
    QString keyDoc;
    QString keyDocAI;
    QString keyFamily;
    QString keyAuthor;
    // Base64 ciphertext when isDescriptionEncrypted is true.
    QString description;
    bool isPrivate = false;
    QStringList categoriesKey;
    QStringList personsKey;
    QStringList locationsKey;
    QList<DocMessageModel> messages;
    QString grokTypeDocument;
    QString grokLocation;
    QString grokPeople;
    QString grokDocDate;
    // The UTC epoch when the backend sent none.
    DateTime publishedDate = DateTime::epochUtc();
    QString grokSummary;
    // "Y" for an archived document.
    QString archive;
    QList<DocImageModel> pictures;
    QList<DocPdfModel> pdfs;
    QString fulltext;
    bool isDescriptionEncrypted = false;
    QString userTypeDocument;
    // The document as the service sent it (every key, unknown ones too, each
    // value in its own spelling); empty for one made here. A save of the
    // whole record is built from it (RecordBody), never from the members.
    Json wire;

    static DocModel fromJson(const Json &json);
    // Key order as declared, except that "grokSummary" precedes "publishedDate".
    Json toJson() const;
    // An independent copy whose publishedDate is the current local time.
    DocModel deepCopy() const;

    // The type to show and filter on: the member's own type, trimmed, when
    // not blank; otherwise the analysed type as is.
    QString typeDocument() const;
};

DocModel newDocModel();
// The keys of a document's pictures, then of its PDFs, in their order.
QStringList docFileKeys(const DocModel &doc);
