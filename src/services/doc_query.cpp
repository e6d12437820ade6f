/*
 * Filters documents by a filter and a free-text query, sorts the survivors, counts facet values
 * and derives the texts and numbers a document card shows. One filtering builds a Tests object
 * from the session store, which then judges each document in turn. Passing documents travel as
 * indices into the caller's list: passing() collects them, sorted() reorders them, and
 * applyDocFilter copies out the documents at the end. Facet functions count keys first and put
 * names to them afterwards, while the card functions look names up in the store on each call.
 */
#include "services/doc_query.h"

#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/doc_helpers.h"

#include <algorithm>
#include <vector>

namespace {
using session::store;

// The keyDoc of every favourite entry that is on.
QSet<QString> favoriteKeys()
{
    QSet<QString> keys;
    for (const DocUserFavoriteModel &f : store().favorites())
        if (f.isFavorite)
            keys.insert(f.keyDoc);
    return keys;
}

// An empty wanted list gives false, so a caller that means "no condition" has to test for
// emptiness first, as Tests::passes does.
bool anyIn(const QStringList &wanted, const QStringList &held)
{
    for (const QString &w : wanted)
        if (held.contains(w))
            return true;
    return false;
}

// One UTF-16 unit in lower case.
inline char16_t lowerUnit(char16_t c)
{
    // ASCII letters are mapped by arithmetic, 'A' (65) + 32 = 'a' (97), which spares the Unicode
    // table lookup for the bulk of plain text.
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return char16_t(QChar::toLower(char32_t(c)));
}

// The query (lower case, not empty) is a substring of the text in plain lower
// case (no accent folding). Lower-casing goes unit by unit without a copy;
// the units whose lower case is not one unit of their own (surrogate pairs,
// the dotted capital I) take the text's full lower-cased copy instead.
bool holds(const QString &text, const QString &query)
{
    const qsizetype n = text.size();
    const qsizetype m = query.size();
    const char16_t *t = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i];
        if (c == 0x0130 || (c >= 0xD800 && c <= 0xDFFF))
            return text.toLower().contains(query);
    }
    if (n < m)
        return false;
    const char16_t *q = reinterpret_cast<const char16_t *>(query.utf16());
    // The bound i + m <= n keeps t[i + k] inside the text: with n = 5 and m = 3, i runs from 0 to
    // 2. Reading q[0] relies on the query not being empty.
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (lowerUnit(t[i]) != q[0])
            continue;
        qsizetype k = 1;
        while (k < m && lowerUnit(t[i + k]) == q[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

// Everything shared by the tests of one filtering: read once per call.
struct Tests {
    // The filter and the query are held by reference, so both must outlive this object; the two
    // callers build it as a local from their own parameters.
    const DocFilter &filter;
    const QString &query;
    DocNames names;
    QSet<QString> favorites;
    QString me;
    QSet<QString> ai;
    QSet<QString> types;
    QSet<QString> authors;
    // The list-item keys whose name holds the query, worked out once.
    QSet<QString> namedKeys;
    // Whether a type (as stored) or its label holds the query, per type met.
    mutable QHash<QString, bool> typeHolds;

    // The lists compared with a single value per document become sets for quick lookup. Persons,
    // categories and locations stay lists in the filter, since there a list is matched against a
    // list.
    Tests(const DocFilter &f, const QString &q)
        : filter(f), query(q), favorites(favoriteKeys()), me(store().currentUser().keyUser),
          ai(f.ai.cbegin(), f.ai.cend()), types(f.type.cbegin(), f.type.cend()),
          authors(f.authors.cbegin(), f.authors.cend())
    {
        // Without a query the names are not needed: matchesQuery returns true before it looks at
        // namedKeys.
        if (query.isEmpty())
            return;
        for (const FilterItemModel &item : store().filterItems()) {
            // The name comes from DocNames, not from the item itself, so a repeated key is judged
            // by its first item's name, the same one that is displayed.
            const QString n = names.name(item.keyFilter);
            if (!n.isEmpty() && holds(n, query))
                namedKeys.insert(item.keyFilter);
        }
    }

    bool namesHold(const QStringList &keys) const
    {
        for (const QString &key : keys)
            if (namedKeys.contains(key))
                return true;
        return false;
    }

    // Documents share few types, so the verdict is remembered per stored type. The memo is written
    // from a const method, which ties a Tests object to one thread.
    bool typeMatches(const QString &type) const
    {
        if (type.isEmpty())
            return false;
        auto it = typeHolds.constFind(type);
        if (it == typeHolds.constEnd())
            it = typeHolds.insert(type, holds(type, query) || holds(docTypeText(type), query));
        return *it;
    }

    bool matchesQuery(const DocModel &d) const
    {
        if (query.isEmpty())
            return true;
        // The namedKeys check in front spares three list walks per document when no list name
        // holds the query.
        return holds(d.description, query) || holds(d.grokLocation, query) || holds(d.grokPeople, query) ||
               typeMatches(d.typeDocument()) || holds(d.grokSummary, query) || (!namedKeys.isEmpty() &&
               (namesHold(d.personsKey) || namesHold(d.categoriesKey) || namesHold(d.locationsKey)));
    }

    // Each condition that is set can only reject; an empty list or a flag that is off is skipped.
    // A document passes when no condition rejects it and the query matches.
    bool passes(const DocModel &d) const
    {
        if (!ai.isEmpty() && !ai.contains(d.keyDocAI))
            return false;
        if (!filter.persons.isEmpty() && !anyIn(filter.persons, d.personsKey))
            return false;
        if (!filter.categories.isEmpty() && !anyIn(filter.categories, d.categoriesKey))
            return false;
        if (!filter.locations.isEmpty() && !anyIn(filter.locations, d.locationsKey))
            return false;
        // Compares the normalised type key, whereas the query is matched against the type as
        // stored and its label.
        if (!types.isEmpty() && !types.contains(docTypeKey(d)))
            return false;
        if (!authors.isEmpty() && !authors.contains(d.keyAuthor))
            return false;
        if (filter.onlyPrivate && !(d.keyAuthor == me && d.isPrivate))
            return false;
        if (filter.onlyFavorites && !favorites.contains(d.keyDoc))
            return false;
        // The query last: it is the costly test.
        return matchesQuery(d);
    }
};

// The indices come out ascending, so the stable sorts that follow leave ties in the order of docs.
std::vector<int> passing(const QList<DocModel> &docs, const Tests &tests)
{
    std::vector<int> kept;
    for (int i = 0; i < int(docs.size()); ++i)
        if (tests.passes(docs[i]))
            kept.push_back(i);
    return kept;
}
} // namespace

// ------------------------------------------------------------------ filter

DocFilter DocFilter::copy() const
{
    // Building each list from its range gives it storage of its own at once. A field added to
    // DocFilter needs a line here too, or the copy silently falls back to its default.
    DocFilter f;
    f.persons = QStringList(persons.cbegin(), persons.cend());
    f.categories = QStringList(categories.cbegin(), categories.cend());
    f.locations = QStringList(locations.cbegin(), locations.cend());
    f.type = QStringList(type.cbegin(), type.cend());
    f.ai = QStringList(ai.cbegin(), ai.cend());
    f.authors = QStringList(authors.cbegin(), authors.cend());
    f.onlyPrivate = onlyPrivate;
    f.onlyFavorites = onlyFavorites;
    f.archive = archive;
    return f;
}

int DocFilter::activeCount() const
{
    // Two persons, three AI results and onlyPrivate give 2 + 1 + 1 = 4.
    return int(persons.size() + categories.size() + locations.size() + type.size() + authors.size()) +
           (onlyPrivate ? 1 : 0) + (onlyFavorites ? 1 : 0) + (ai.isEmpty() ? 0 : 1);
}

// ------------------------------------------------------------------ names

DocNames::DocNames()
{
    // QHash::insert would replace an earlier value, so the contains test is what lets the first
    // item of a key win.
    for (const FilterItemModel &item : store().filterItems())
        if (!m_names.contains(item.keyFilter))
            m_names.insert(item.keyFilter, item.value);
}

QString DocNames::name(const QString &key) const
{
    // The placeholder name is filtered here and not in the constructor, so a first item with that
    // name still hides a later item of the same key.
    const auto it = m_names.constFind(key);
    if (it == m_names.constEnd() || *it == MemoryDataProvider::kUnknownFilterName)
        return QString();
    return *it;
}

QStringList DocNames::names(const QStringList &keys) const
{
    // The result may be shorter than keys, so positions in the two lists do not correspond.
    QStringList out;
    for (const QString &key : keys) {
        const QString n = name(key);
        if (!n.isEmpty())
            out.append(n);
    }
    return out;
}

QString docFilterName(const QString &key)
{
    const QString n = store().getFilterNameByKey(key);
    return n == MemoryDataProvider::kUnknownFilterName ? QString() : n;
}

QStringList docFilterNames(const QStringList &keys)
{
    QStringList out;
    for (const QString &key : keys) {
        const QString n = docFilterName(key);
        if (!n.isEmpty())
            out.append(n);
    }
    return out;
}

// ------------------------------------------------------------------ folding

QString plainLower(const QString &text)
{
    // The two strings are read in parallel and must stay the same length: é is at index 8 of the
    // first, and index 8 of the second is e. "Été" thus becomes "ete".
    static const QString from = QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùúûüýÿœæ");
    static const QString to = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
    QString out = text.toLower();
    for (QChar &c : out) {
        // 0xE0 is à, the lowest character of the table, so anything below it skips the search.
        if (c.unicode() < 0xE0)
            continue;
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return out;
}

// ------------------------------------------------------------------ filtering and sorting

namespace {
// Takes the indices by value and returns them reordered. The helper vectors are indexed by
// position in docs, and only the slots of documents in order are filled and read.
std::vector<int> sorted(const QList<DocModel> &docs, std::vector<int> order, DocSort sort,
                        const QSet<QString> &favorites)
{
    // Instants read once per document, before any comparison.
    std::vector<qint64> at(docs.size(), 0);
    for (int i : order)
        at[i] = docs[i].publishedDate.toMicrosSinceEpoch();
    // The comparison must be strict: equal instants have to give false both ways for the sort to
    // be valid, and the stable sort then keeps their order.
    const auto newer = [&at](int a, int b) { return at[a] > at[b]; };
    switch (sort) {
    case DocSort::newest:
        std::stable_sort(order.begin(), order.end(), newer);
        break;
    case DocSort::oldest:
        std::stable_sort(order.begin(), order.end(), [&at](int a, int b) { return at[a] < at[b]; });
        break;
    case DocSort::favorites: {
        std::vector<char> fav(docs.size(), 0);
        for (int i : order)
            fav[i] = favorites.contains(docs[i].keyDoc) ? 1 : 0;
        // Favourites (1) come before the rest (0), and the date decides only inside each group, so
        // an old favourite still precedes a new document that is not one.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (fav[a] != fav[b])
                return fav[a] > fav[b];
            return newer(a, b);
        });
        break;
    }
    case DocSort::type: {
        // Each document's key once, before any comparison (documents of one
        // type share it).
        std::vector<QString> keys(docs.size());
        QHash<QString, QString> byType;
        for (int i : order) {
            const QString type = docs[i].typeDocument();
            auto it = byType.constFind(type);
            if (it == byType.constEnd())
                it = byType.insert(type, plainLower(docTypeText(type)));
            keys[i] = *it;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // The keys are already lower-cased and folded, so a plain comparison is enough;
            // without the folding, a label starting with é would sort after z.
            const int c = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
            if (c != 0)
                return c < 0;
            return newer(a, b);
        });
        break;
    }
    }
    return order;
}
} // namespace

QList<DocModel> applyDocFilter(const QList<DocModel> &docs, const DocFilter &filter, const QString &query,
                               DocSort sort)
{
    const Tests tests(filter, query);
    // The sort uses the favourites set that the tests read, so filtering and ordering agree on
    // which documents are favourites.
    const std::vector<int> order = sorted(docs, passing(docs, tests), sort, tests.favorites);
    QList<DocModel> out;
    out.reserve(qsizetype(order.size()));
    for (int i : order)
        out.append(docs[i]);
    return out;
}

int countDocFilter(const QList<DocModel> &docs, const DocFilter &filter, const QString &query)
{
    // Runs the same tests as applyDocFilter, so the two agree on the number, and skips the
    // sorting.
    const Tests tests(filter, query);
    int n = 0;
    for (const DocModel &d : docs)
        if (tests.passes(d))
            ++n;
    return n;
}

// ------------------------------------------------------------------ facets

QList<DocFacet> docFacets(const QList<DocModel> &docs, DocFacetField field)
{
    // Maps a key to its position in facets, not to a pointer, because appending may move the
    // elements. Keys B, A, B give positions B = 0, A = 1 and counts 2 and 1.
    QHash<QString, int> index;
    QList<DocFacet> facets;
    for (const DocModel &d : docs) {
        const QStringList &keys = field == DocFacetField::persons      ? d.personsKey
                                  : field == DocFacetField::categories ? d.categoriesKey
                                                                       : d.locationsKey;
        for (const QString &key : keys) {
            auto it = index.find(key);
            if (it == index.end()) {
                index.insert(key, int(facets.size()));
                facets.append(DocFacet{key, QString(), 1});
            } else {
                ++facets[*it].count;
            }
        }
    }
    const DocNames names;
    QList<DocFacet> named;
    for (DocFacet &f : facets) {
        f.label = names.name(f.key);
        if (!f.label.isEmpty())
            named.append(f);
    }
    // Each label is lower-cased once and paired with its position. Accents are not folded here,
    // unlike in the type order: "Éva" sorts after "Zoe".
    std::vector<std::pair<QString, int>> keys;
    keys.reserve(size_t(named.size()));
    for (int i = 0; i < int(named.size()); ++i)
        keys.emplace_back(named[i].label.toLower(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    QList<DocFacet> out;
    for (const auto &k : keys)
        out.append(named[k.second]);
    return out;
}

QList<DocFacet> docPeopleFacets(const QList<DocModel> &docs)
{
    // The list arrives in name order and the stable sort preserves it among ties: Anna 2, Bob 5,
    // Carl 2 becomes Bob, Anna, Carl.
    QList<DocFacet> facets = docFacets(docs, DocFacetField::persons);
    std::stable_sort(facets.begin(), facets.end(), [](const DocFacet &a, const DocFacet &b) { return a.count > b.count; });
    return facets;
}

QList<DocFacet> docTypeFacets(const QList<DocModel> &docs)
{
    QHash<QString, int> index;
    QList<DocFacet> facets;
    for (const DocModel &d : docs) {
        // Grouping uses the key that Tests::passes compares with the filter's types, so picking a
        // facet selects the very documents it counted.
        const QString key = docTypeKey(d);
        if (key.isEmpty())
            continue;
        auto it = index.find(key);
        if (it == index.end()) {
            index.insert(key, int(facets.size()));
            facets.append(DocFacet{key, docTypeLabel(d), 1});
        } else {
            ++facets[*it].count;
        }
    }
    std::stable_sort(facets.begin(), facets.end(), [](const DocFacet &a, const DocFacet &b) { return a.count > b.count; });
    return facets;
}

QList<DocFacet> docAuthorFacets()
{
    QList<DocFacet> out;
    for (const FamilyMemberModel &m : store().currentFamily().members) {
        const QString name = store().getUser(m.keyUser).name;
        // The key is the member's keyUser, the value DocFilter::authors is matched with.
        if (!name.isEmpty())
            out.append(DocFacet{m.keyUser, name, 0});
    }
    return out;
}

// ------------------------------------------------------------------ card texts

QString docCardTitle(const DocModel &doc, const QString &untitled)
{
    const QString label = docTypeLabel(doc);
    if (!label.isEmpty())
        return label;
    const QStringList categories = docFilterNames(doc.categoriesKey);
    if (!categories.isEmpty())
        return categories.join(QStringLiteral(" · "));
    // An encrypted description is never used as a title; such a document falls through to
    // untitled.
    if (!doc.description.isEmpty() && !doc.isDescriptionEncrypted) {
        const qsizetype br = doc.description.indexOf(QLatin1Char('\n'));
        // "Rent\nMay" has its break at 4 and gives "Rent". A description that begins with a break
        // gives an empty title, not untitled.
        return br < 0 ? doc.description : doc.description.left(br);
    }
    return untitled;
}

QString docCardPeople(const DocModel &doc)
{
    const QStringList people = docFilterNames(doc.personsKey);
    // The chosen persons replace grokPeople entirely; the two are not merged.
    const QString text = people.isEmpty() ? doc.grokPeople : people.join(QStringLiteral(", "));
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString docCardCategory(const DocModel &doc)
{
    // value(0) yields an empty string on an empty list, where first() would be invalid.
    return docFilterNames(doc.categoriesKey).value(0);
}

QString docThumbnailKey(const DocModel &doc)
{
    if (!doc.pictures.isEmpty())
        return doc.pictures.first().keyImageThumbnail;
    // Only the first PDF is looked at: if it has no pages the result is empty, even when a later
    // PDF has some.
    if (!doc.pdfs.isEmpty() && !doc.pdfs.first().pages.isEmpty())
        return doc.pdfs.first().pages.first().keyImageThumbnail;
    return QString();
}

int docPageCount(const DocModel &doc)
{
    int n = int(doc.pictures.size());
    for (const DocPdfModel &pdf : doc.pdfs)
        n += int(pdf.pages.size());
    return n;
}

bool docIsOwnPrivate(const DocModel &doc)
{
    // The same condition as onlyPrivate in Tests::passes, which reads the member's key once for a
    // whole list; the two need to change together.
    return doc.isPrivate && doc.keyAuthor == store().currentUser().keyUser;
}

int personHue(const QString &name)
{
    quint32 h = 7;
    // For "a": 7 * 31 + 97 = 314, hue 314. For "ab": 314 * 31 + 98 = 9832, and 9832 % 360 = 112.
    // Unsigned arithmetic may wrap harmlessly, as the mask keeps just the low 31 bits. An empty
    // name gives 7. Changing a constant would recolour existing avatars.
    for (const QChar c : name.toLower())
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return int(h % 360u);
}
