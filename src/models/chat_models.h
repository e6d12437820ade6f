#pragma once

#include "models/json_record.h"

// An answer inside a stored conversation. A missing "error" counts as not
// failed here, unlike in the reply to a question.
struct AIResponse {
    bool error = false;
    QString message;
    QString response;
    QStringList keyDocs; // "keyDocAI" of each source document

    static AIResponse fromJson(const Json &json);
    Json toJson() const;
};

// One question of a conversation and its answer.
struct ChatItemModel {
    QString userquestion;
    AIResponse airesponse;
    DateTime questionDate = DateTime::nowLocal();

    static ChatItemModel fromJson(const Json &json);
    Json toJson() const;
};

// One stored conversation of the assistant.
struct ChatModel {
    QString keyDocAskChat;
    QString keyFamily;
    QString keyUser;
    QList<ChatItemModel> chatItems;
    DateTime publishedDate = DateTime::epochUtc();

    static ChatModel fromJson(const Json &json);
    Json toJson() const;
};

// The backend's answer to one question. A missing "error" counts as failed.
struct AIResponseModel {
    bool error = true;
    QString message;
    QString response;
    QStringList keyDocs;
    qint64 totalTokenCount = 0;

    static AIResponseModel fromJson(const Json &json);
    Json toJson() const;
};

// The failed answer: "error" true, no text, no sources.
AIResponseModel newAIResponseModel();
