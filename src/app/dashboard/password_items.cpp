/*
 * Derives the display and search texts of vault entries and picks the ones a list shows.
 * pwdItemRetitle has to have run on an item before pwdVisibleItems sees it, since the query looks
 * in searchText and the sort uses title.
 */
#include "app/dashboard/password_items.h"

#include "helpers/pwd_texts.h"

#include <algorithm>

void pwdItemRetitle(PwdListItem &item)
{
    const auto [title, subtitle] = pwdTitles(item.type, item.values);
    // The raw values and their translations both go in, so a choice value is found by either.
    QStringList words = item.values.values();
    for (const QString &v : std::as_const(item.values))
        words.append(pwdTr(v));
    item.title = title;
    item.subtitle = subtitle;
    item.searchText = words.join(QLatin1Char(' ')).toLower();
}

QString pwdItemTypeName(const PwdListItem &item)
{
    return item.type ? pwdTr(item.type->name) : QString();
}

QList<PwdListItem> pwdVisibleItems(const QList<PwdListItem> &items, bool favoritesOnly, const QString &typeFilter,
                                   const QString &query)
{
    struct Shown {
        const PwdListItem *item;
        QString key; // the lower-cased title
    };
    QList<Shown> shown;
    for (const PwdListItem &item : items) {
        if (favoritesOnly && !item.entry.isFavorite)
            continue;
        if (!typeFilter.isEmpty() && (!item.type || item.type->code != typeFilter))
            continue;
        if (!query.isEmpty() && !item.searchText.contains(query)
            && !pwdItemTypeName(item).toLower().contains(query))
            continue;
        // The pointer refers into items, so no item is copied until the sort is done, and the
        // lower-cased title is made once per item instead of at each comparison.
        shown.append({&item, item.title.toLower()});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) {
        if (a.item->readable != b.item->readable)
            return a.item->readable;
        if (a.item->entry.isFavorite != b.item->entry.isFavorite)
            return a.item->entry.isFavorite;
        return a.key < b.key;
    });
    QList<PwdListItem> out;
    for (const Shown &s : shown)
        out.append(*s.item);
    return out;
}
