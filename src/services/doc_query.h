#pragma once

// Narrowing and ordering the family's documents, without widgets: the filter
// of the documents tab and how many facets it holds, the four orders, the
// free-text query, the facet lists offered by the tab and the filter sheet,
// accent folding for the type order, and the texts a document card shows.
//
// Everything reads the session store (list names, favourites, the current
// member and family) at the moment it is called; nothing is kept between
// calls.

#include "models/doc_model.h"

#include <QHash>
#include <QMetaType>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The filter of the documents tab. Across fields the conditions are joined
// by AND, inside one list by OR; an empty list or a flag that is off lets
// every document through. `archive` tests nothing: it chooses the archived
// documents as the list to filter.
struct DocFilter {
    QStringList persons;    // list-item keys of persons
    QStringList categories; // list-item keys of categories
    QStringList locations;  // list-item keys of places
    QStringList type;       // type keys: the trimmed, lower-cased type
    QStringList ai;         // keyDocAI values chosen by the assistant ("AI results")
    QStringList authors;    // keyUser of the members who added the documents
    bool onlyPrivate = false;
    bool onlyFavorites = false;
    bool archive = false;

    // An independent filter with the same values (lists are copied).
    DocFilter copy() const;
    // Persons + categories + locations + types + authors, plus one for each
    // flag that is on and one for a non-empty AI list (however long);
    // `archive` never counts.
    int activeCount() const;
    bool isActive() const { return activeCount() > 0; }

    bool operator==(const DocFilter &other) const = default;
};

Q_DECLARE_METATYPE(DocFilter)

// The orders of the documents tab, in the order of its menu.
enum class DocSort { newest, favorites, oldest, type };

// One value to pick, with how often it occurs (0 for authors).
struct DocFacet {
    QString key;
    QString label;
    int count = 0;

    bool operator==(const DocFacet &other) const = default;
};

// The names of list-item keys, read once from the store's list items (the
// first item of a key wins). A key without an item, or whose item is named
// "Unknown", has the empty name.
class DocNames {
public:
    DocNames();
    QString name(const QString &key) const;
    // The names of the keys in their order, empty ones dropped.
    QStringList names(const QStringList &keys) const;

private:
    QHash<QString, QString> m_names;
};

// The name of one list-item key as DocNames gives it (a lookup in the store).
QString docFilterName(const QString &key);
QStringList docFilterNames(const QStringList &keys);

// Lower case without the accents of the folding table (à→a ... ç→c, œ→o,
// æ→a), one UTF-16 code unit at a time.
QString plainLower(const QString &text);

// The documents of `docs` that pass the query (already trimmed and
// lower-cased; empty for none) and every test of the filter, in the order
// `sort`. `docs` is not changed.
QList<DocModel> applyDocFilter(const QList<DocModel> &docs, const DocFilter &filter, const QString &query,
                               DocSort sort);
// How many documents applyDocFilter would give, without building the list.
int countDocFilter(const QList<DocModel> &docs, const DocFilter &filter, const QString &query);

// Which key list of a document a facet list counts.
enum class DocFacetField { persons, categories, locations };

// The facets of one key list over the documents: every occurrence counted
// (twice in one document counts twice), keys without a name dropped, ordered
// by the lower-cased name.
QList<DocFacet> docFacets(const QList<DocModel> &docs, DocFacetField field);
// The persons facets for the people row: by count, highest first; equal
// counts keep the name order.
QList<DocFacet> docPeopleFacets(const QList<DocModel> &docs);
// The facets of the document types (blank skipped), labelled from the first
// document of each, most frequent first; equal counts keep the order of first
// occurrence.
QList<DocFacet> docTypeFacets(const QList<DocModel> &docs);
// One facet per member of the current family with a name, in the family's
// order; count 0.
QList<DocFacet> docAuthorFacets();

// ---- what a document card shows ----

// The type label; else the category names joined with " · "; else a plain
// description up to its first line break (possibly empty); else `untitled`.
QString docCardTitle(const DocModel &doc, const QString &untitled);
// The person names joined with ", ", else grokPeople as it is; a single
// blank when that is empty, so that the card keeps its height.
QString docCardPeople(const DocModel &doc);
// The first category name, or "" for none.
QString docCardCategory(const DocModel &doc);
// The thumbnail of the first picture; else of the first page of the first
// PDF (when it has pages); else "".
QString docThumbnailKey(const DocModel &doc);
// Pictures plus the pages of every PDF.
int docPageCount(const DocModel &doc);
// The current member's own private document.
bool docIsOwnPrivate(const DocModel &doc);

// The hue (0-359) of a person's avatar colour: a fixed hash of the
// lower-cased name, so that letter case does not change it.
int personHue(const QString &name);
