#pragma once

// The signed-in calls under "/api/app/". A service object is made for each
// use and keeps nothing between calls; every call tests connectivity first,
// sends the bearer token of the session store, and returns its failure value
// instead of failing. Messages are translated with the AppService catalogue
// in the store's UI language.
//
// Each endpoint is one method here and one line in app_service.cpp over the
// result kinds of api_calls.h.

#include "models/api_models.h"
#include "models/doc_model.h"
#include "services/api_calls.h"

#include <QCoroTask>

class AppService {
public:
    AppService();

    // The keys of `text` replaced by their AppService texts in the UI
    // language of the session store.
    QString translate(const QString &text) const;

    // Reloads the documents into the session store: the list (empty on
    // failure), the update stamp when one came, and the processing marker
    // cleared.
    QCoro::Task<void> refreshDocs() const;

    // Documents.
    QCoro::Task<QList<DocModel>> getDocs() const;
    QCoro::Task<QString> getLastDocUpdated() const;
    QCoro::Task<ApiMessageModel> deleteDoc(const QString &keyDoc) const;

    // How the calls of this service read the session and translate.
    static api::ServiceContext context();

private:
    api::ServiceContext m_ctx;
};
