#include "services/doc_helpers.h"

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/message_catalogue.h"

#include <optional>

QString docTypeText(const QString &type)
{
    const QString text = type.trimmed();
    if (text.isEmpty())
        return QString();
    if (text.toLower() == QLatin1String("unknown"))
        return MessageCatalogue::app().translate(QStringLiteral("[UNCLASSIFIED]"),
                                                 MemoryDataProvider::instance().language());
    return text.left(1).toUpper() + text.mid(1);
}

QString docTypeLabel(const DocModel &doc)
{
    return docTypeText(doc.typeDocument());
}

namespace {
int favoriteIndex(const QList<DocUserFavoriteModel> &list, const QString &keyDoc)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].keyDoc == keyDoc)
            return i;
    }
    return -1;
}
} // namespace

QCoro::Task<FavoriteEnd> saveDocFavorite(QString keyDoc, bool isFavorite, AppService service, api::SessionMark session)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();

    // The optimistic change: observers show the new state at once.
    QList<DocUserFavoriteModel> favorites = store.favorites();
    const int found = favoriteIndex(favorites, keyDoc);
    std::optional<DocUserFavoriteModel> previous;
    if (found >= 0)
        previous = favorites[found].deepCopy();
    DocUserFavoriteModel entry = previous ? previous->deepCopy() : newDocUserFavoriteModel();
    entry.keyDoc = keyDoc;
    entry.keyUser = store.currentUser().keyUser;
    entry.keyFamily = store.currentFamily().keyFamily;
    entry.isFavorite = isFavorite;
    if (found >= 0)
        favorites[found] = entry;
    else
        favorites.append(entry);
    store.setFavorites(favorites);

    FavoriteEnd out;
    out.sent = co_await service.postDocFavoriteChecked(entry);
    const api::Checked<ApiKeyMessageModel> &sent = out.sent;
    const ApiKeyMessageModel &reply = sent.value;
    // Signed out meanwhile: the store is another member's now.
    if (!session.current())
        co_return out;

    if (!reply.error && !reply.key.isEmpty()) {
        // The list may have been replaced or reordered meanwhile: look the
        // entry up again by its document.
        favorites = store.favorites();
        const int now = favoriteIndex(favorites, keyDoc);
        if (now >= 0 && favorites[now].keyDocFavorite != reply.key) {
            favorites[now].keyDocFavorite = reply.key;
            store.setFavorites(favorites);
        }
        out.save = FavoriteSave::Saved;
        co_return out;
    }
    if (sent.failure == api::Failure::Unknown) {
        // The flag may have been stored: the document's entry becomes the
        // one the service holds; the other entries are left as they are
        // (their own calls may be under way). The store must hold the truth
        // even when the star's screen has gone meanwhile: the read is the
        // store's, and ends within the silence time-out by itself.
        out.save = FavoriteSave::Unknown;
        const api::ListResult<DocUserFavoriteModel> held =
            co_await AppService::unattended().inSession(session).getDocFavoriteByUserChecked();
        if (!session.current())
            co_return out;
        if (held.ok) {
            favorites = store.favorites();
            const int now = favoriteIndex(favorites, keyDoc);
            const int there = favoriteIndex(held.items, keyDoc);
            if (there >= 0 && now >= 0)
                favorites[now] = held.items[there];
            else if (there >= 0)
                favorites.append(held.items[there]);
            else if (now >= 0)
                favorites.removeAt(now);
            store.setFavorites(favorites);
            out.held = (there >= 0 && held.items[there].isFavorite) == isFavorite;
            co_return out;
        }
    }
    favorites = store.favorites();
    const int now = favoriteIndex(favorites, keyDoc);
    if (now >= 0) {
        if (previous)
            favorites[now] = *previous;
        else
            favorites.removeAt(now);
        store.setFavorites(favorites);
    }
    out.save = sent.failure == api::Failure::Unknown ? FavoriteSave::Unknown : FavoriteSave::NotSaved;
    co_return out;
}
