#pragma once

// The assistant: the member asks questions about the family's documents and
// the backend answers from them, naming the documents it used. The screen
// shows the conversation as bubbles, turns the cited documents into chips and
// cards that open the document read-only, and keeps the key under which the
// backend stores the conversation. Beside it (or in a sheet on narrow
// bodies) the stored conversations, grouped by date, searchable, reopened or
// deleted; in its header the categories that questions are restricted to.

#include "models/chat_models.h"
#include "models/doc_model.h"
#include "models/label_model.h"
#include "services/ask_chat.h"
#include "services/local_clock.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <memory>

class QLabel;
class AppShell;
class AskComposer;
class AskConversationsPanel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

// The assistant screen, with an optional first question.
class Ask2Page : public Page {
    Q_OBJECT
public:
    // Body widths: the history column from 900 px, the sources column from 1,250 px.
    static constexpr int historyFromWidth = 900;
    static constexpr int sourcesFromWidth = 1250;
    static constexpr int historyWidth = 290;
    static constexpr int sourcesWidth = 300;

    // One entry of the conversation shown.
    struct Msg {
        bool isUser = false;
        QString text;
        QStringList sources; // keyDocAI of the cited documents, each once
        QDateTime time;
        bool isError = false;
    };

    explicit Ask2Page(const QString &initialQuestion = {}, QWidget *parent = nullptr);
    ~Ask2Page() override;
    QString initialQuestion() const { return m_initialQuestion; }
    AppShell *shell() const { return m_shell; }

    // The label tables and the lookup: the session language's table, then
    // the kit's common labels.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);
    // The label of a date group of the history.
    static QString groupLabel(ask::DateGroup group);

    // The clock of message times and date groups (tests set their own).
    static void setClockForTests(std::shared_ptr<LocalClock> clock);
    static QDateTime now();

    const QList<Msg> &messages() const { return m_messages; }
    const QList<DocModel> &sourceDocs() const { return m_sourceDocs; }
    const QString &chatKey() const { return m_chatKey; }
    const QList<ChatModel> &chats() const { return m_chats; }
    bool isBusy() const { return m_busy; }
    // Whether the conversations are being read (the history's loader shows).
    bool isLoadingChats() const { return m_loadingChats; }
    // Whether "Delete all" is under way (the history shows a busy loader of
    // its own, with no way to read again).
    bool isDeletingChats() const { return m_deletingChats; }
    // Why the last load of the conversations failed; empty after a load
    // that succeeded.
    const QString &chatsFailure() const { return m_chatsFailure; }
    const QString &searchText() const { return m_searchText; }
    const QStringList &selectedCategories() const { return m_selectedCategories; }
    // The filter button's label for the selection.
    QString filterLabel() const;
    // The conversation shown, as shared.
    QString conversationText() const;
    // Whether the body is wide enough for the history column.
    bool showsHistoryColumn() const { return m_wide; }
    bool showsSourcesColumn() const;

    // Asks one question; ignored when blank or while a question waits.
    QCoro::Task<void> send(QString text);
    // An empty conversation under a new key; the categories stay.
    void newChat();
    // Shows a stored conversation; later questions continue it.
    void openConversation(const ChatModel &chat);
    QCoro::Task<void> deleteConversation(ChatModel chat);
    QCoro::Task<void> deleteAll();
    // Reads the conversations; a new load gives up the one under way (its
    // read is dropped), so that only the latest shows its end.
    QCoro::Task<void> loadChats();
    // Hands the conversation shown to the share facility.
    void share();
    void shareText(const QString &text);
    void copyText(const QString &text);
    // The history's search text, trimmed and lower-cased.
    void setSearchText(const QString &text);
    QCoro::Task<void> openConversationsSheet();
    QCoro::Task<void> openFilterSheet();
    void openDoc(const DocModel &doc);
    void openVoice();

    // The entry an answer makes: its text cleaned, its sources in order,
    // its documents added to sourceDocs.
    Msg assistantEntry(const QString &response, const QStringList &keyDocs, const QDateTime &time);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class AskBody;
    void build();
    void rebuild();
    void bodyResized(int width);
    void refreshHeader();
    // The title cut to the room the header's other parts leave it.
    void fitTitle();
    void refreshMessages();
    void refreshSources();
    void refreshHistory();
    void scrollToBottom();
    QCoro::Task<void> init();
    // After an answer was lost: the conversations are read again, and the
    // conversation `key` is shown as the service holds it when the service
    // holds `question` beyond the `answered` exchanges that were shown (the
    // answer it gave replaces the failure entry).
    QCoro::Task<void> readAgain(QString key, QString question, qsizetype answered);
    QWidget *makeWelcome();
    QWidget *makeHeader();

    QString m_initialQuestion;
    AppShell *m_shell = nullptr;

    QList<Msg> m_messages;
    QList<DocModel> m_sourceDocs;
    QString m_chatKey;
    QList<ChatModel> m_chats;
    bool m_loadingChats = false;
    // The load under way: the owner of its read.
    QPointer<QObject> m_chatsLoad;
    bool m_deletingChats = false;
    QString m_chatsFailure;
    bool m_busy = false;
    QString m_searchText;
    QStringList m_selectedCategories;

    bool m_wide = false;
    int m_bodyWidth = 0;
    bool m_started = false;
    QWidget *m_body = nullptr;
    QWidget *m_historyColumn = nullptr;
    QWidget *m_historyDivider = nullptr;
    AskConversationsPanel *m_historyPanel = nullptr;
    QPointer<AskConversationsPanel> m_sheetPanel;
    QWidget *m_sourcesColumn = nullptr;
    QWidget *m_sourcesDivider = nullptr;
    QVBoxLayout *m_sourcesList = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    QWidget *m_headerBox = nullptr;
    QPointer<QLabel> m_title;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_welcome = nullptr;
    AskComposer *m_composer = nullptr;
};
