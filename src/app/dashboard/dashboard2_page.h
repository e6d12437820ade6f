#pragma once

// The home screen: the first screen of a signed-in member and the home
// destination of the application frame. A hero panel (greeting, counts, the
// documents and passwords tabs, the search field and the Ask button) over
// the selected tab's content.
//
// While it exists it checks the published version once (a newer one may
// replace the stack with the update screen), compares the service's
// last-document-update stamp with the stored one at start and every
// updateIntervalMs() (600 s) to offer a reload, and shows a placeholder card
// while the store's processing marker is "P". The periodic check
// (RepeatedRead) runs on Delay::after, so tests move its clock by hand; one
// check at a time, paused while the screen is hidden or its window
// minimised, and ended with the screen.

#include "app/dashboard/password_items.h"
#include "models/api_models.h"
#include "models/doc_model.h"
#include "models/label_model.h"
#include "providers/memory_data_provider.h"
#include "services/doc_query.h"
#include "ui_base/navigation.h"
#include "ui_base/queued_call.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class AppShell;
class DocumentsTabView;
class GuestAmbientAnimation;
class HomeSearchField;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class RepeatedRead;
class SlowReadNote;

// Whether the personal key is on this device: not yet known, or known.
enum class KeyPresence { unchecked, absent, present };

class Dashboard2Page : public Page {
    Q_OBJECT
public:
    static constexpr int defaultUpdateIntervalMs = 600 * 1000;
    static constexpr int compactBelowWidth = 850;
    static constexpr int maxContentWidth = 1440;
    static constexpr int ambientCycleMs = 40000;

    // `keyDocAI`: the documents preset as AI results; empty for none.
    explicit Dashboard2Page(QStringList keyDocAI, QWidget *parent = nullptr);
    ~Dashboard2Page() override;

    // Home for a screen that leaves after a change the documents list does
    // not hold yet (the end of a document's analysis): it opens at once,
    // shows the documents the store holds and reads them again itself, as
    // the pull does, keeping them shown meanwhile; a read that fails is told
    // as the pull tells it. The processing marker goes once that read has
    // ended, whatever it brought (also when home went first).
    static Dashboard2Page *withDocumentsRefresh();

    // The AI-results filter preset when it opened; empty for none.
    QStringList keyDocAI() const { return m_keyDocAI; }
    AppShell *shell() const { return m_shell; }

    // The interval of the stamp check for screens opened from now on
    // (tests); 0 or less puts back the 600 s.
    static void setUpdateIntervalMs(int ms);
    static int updateIntervalMs();

    // ---- labels ----
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The text of `key` in the session's language, else the design kit's
    // common lookup (its table, then "Error: " + key).
    static QString t(const QString &key);
    // `key` + "_one" when n is 1, else `key`; "{n}" replaced by n.
    static QString counted(const QString &key, int n);

    // ---- state ----
    bool isReady() const { return m_ready; }
    bool isReloading() const { return m_reloading; }
    bool isArchiveLoading() const { return m_archiveLoading; }
    bool isCompact() const { return m_compact; }
    int selectedTab() const { return m_selectedTab; }
    const DocFilter &filter() const { return m_filter; }
    DocSort sort() const { return m_sort; }
    const std::optional<QList<DocModel>> &archivedDocs() const { return m_archivedDocs; }
    KeyPresence keyPresence() const { return m_keyPresence; }
    std::optional<int> vaultCount() const { return m_vaultCount; }
    // The trimmed, lower-cased document search text in force.
    QString documentQuery() const { return m_docQuery; }
    QLineEdit *documentSearchEdit() const { return m_docSearch; }
    QLineEdit *passwordSearchEdit() const { return m_pwdSearch; }
    // The hero's animation; made at its first use.
    GuestAmbientAnimation *ambient();
    // Whether the placeholder card of a document under analysis shows.
    bool showsProcessingCard() const;

    // ---- actions ----
    void setTab(int index);
    // Leaves (false) or enters (true) archive mode, without waiting.
    void setArchive(bool on);
    // Archive mode: entering fetches the archived documents the first time
    // (a loader shows meanwhile); the mode is on only when they are there.
    QCoro::Task<void> switchArchive(bool on);

    // ---- the documents tab ----
    // The documents the tab filters: the archived ones in archive mode (an
    // empty list while there are none), else the store's.
    QList<DocModel> baseDocs() const;
    // The base documents that pass the query and the filter, in the order.
    QList<DocModel> results() const;
    // Replaces the filter (its archive flag as given) and rebuilds the tab.
    void setFilter(DocFilter filter);
    void setSort(DocSort sort);
    // Empties the search and the filter; archive mode stays.
    void clearAll();
    // How many documents `draft` would show with the current query; unknown
    // while it asks for archived documents that are not fetched yet.
    std::optional<int> countFor(const DocFilter &draft) const;
    // The filter sheet over the store's documents; applies what it returns.
    QCoro::Task<void> openFilterSheet();
    // Flips the member's favourite on a document at once; a refusal rolls
    // back and says so.
    QCoro::Task<void> toggleDocFavorite(DocModel doc);
    // Opens the document's detail, then rebuilds (fetching the archived
    // documents again in archive mode).
    QCoro::Task<void> openDocument(DocModel doc);
    // Rebuilds the tab from the event loop (a tapped control is part of
    // what goes).
    void scheduleTabRefresh();
    // Opens the assistant with the search text, trimmed.
    void askAi();
    // Focuses the search field of the selected tab (Ctrl+K, Cmd+K).
    void focusSearch();
    // The stamp check and the favourites load write only to the store; the
    // page, their `owner`, ends its read when it goes.
    static QCoro::Task<void> checkForUpdates(QObject *owner);
    static QCoro::Task<void> loadFavorites(QObject *owner);
    // The documents area shows a loader while it runs, unless `quiet`.
    QCoro::Task<void> reload(bool quiet = false);
    // The create menu: a bottom sheet of the two roads, then the chosen one.
    QCoro::Task<void> create();
    QCoro::Task<void> newDocument();
    QCoro::Task<void> newPassword();
    // Whether the personal key is on this device, and the vault's count.
    QCoro::Task<void> checkKey();
    // The key check, then the list loaded from the vault read it counted
    // (one read of the vault).
    QCoro::Task<void> refreshPasswords();

    // ---- the passwords tab (dashboard2_passwords.cpp) ----
    // The loaded entries in the service's order; none until the first load.
    const std::optional<QList<PwdListItem>> &pwdItems() const { return m_pwdItems; }
    bool isPwdLoading() const { return m_pwdLoading; }
    // The last count or load could not read the vault: the tab shows the
    // load-error view rather than an empty vault.
    bool hasPwdLoadError() const { return m_pwdLoadError || m_vaultCountFailed; }
    // The trimmed, lower-cased password search text in force.
    QString passwordQuery() const { return m_pwdQuery; }
    QString pwdTypeFilter() const { return m_pwdType; }
    bool pwdFavoritesOnly() const { return m_pwdFavoritesOnly; }
    // Change the filters and rebuild the tab.
    void setPwdTypeFilter(const QString &code);
    void setPwdFavoritesOnly(bool on);
    // Empties the password search text and both filters.
    void clearPwdFilters();
    // Drops a type filter and favourites-only that nothing matches any more.
    void dropStalePwdFilters();
    // Fetches and decrypts the visible fields of every entry; does nothing
    // while a load runs.
    QCoro::Task<void> loadPasswords();
    // Flips the entry's favourite at once; a refusal puts it back and says so.
    QCoro::Task<void> togglePwdFavorite(QString keyPwd);
    QCoro::Task<void> openPassword(PwdModel entry);
    QCoro::Task<void> openKeySetup();

    // The notices of the documents tab (archive mode, new documents), in
    // order; none takes no room.
    QList<QWidget *> banners(const QString &inProgress, bool newDocsAvailable);

    // How far the wheel must pull past the top of the content (in eighths of
    // a degree, three notches) to refresh the selected tab.
    static constexpr int pullToRefreshDelta = 360;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void scheduleBuild();
    void refresh();
    void scheduleRefresh();
    void refreshTab();
    void rebuildContent();
    QWidget *hero(int documents, bool compact);
    // Fills the hero's panel (what it held goes, its backdrop stays).
    void fillHero(QWidget *panel, int documents, bool compact);
    // The selected tab's body, new.
    QWidget *newTab();
    // Puts the selected tab's body in the place of the current one: a new
    // one, or (unless `rebuild`) the kept documents body when what it was
    // made from is unchanged.
    void replaceTab(bool rebuild);
    // What the documents body is made from besides the store, whose changes
    // count in m_docsRevision: a body made from equal inputs shows what a new
    // one would.
    struct DocsTabInputs {
        quint64 revision = 0;
        DocFilter filter;
        DocSort sort = DocSort::newest;
        QString query;
        bool archiveLoading = false;
        bool reloading = false;
        bool compact = false;
        bool operator==(const DocsTabInputs &other) const = default;
    };
    DocsTabInputs docsTabInputs() const;
    // Something the documents body shows changed (the store's documents,
    // favourites, members, list names, markers, date format, language or
    // design; the archived documents).
    void documentsChanged() { ++m_docsRevision; }
    QWidget *tabs(bool compact);
    QWidget *heroPill(const QString &icon, const QString &text);
    QWidget *askAiButton();
    QWidget *createOption(const QColor &color, const QString &icon, const QString &subtitle, const QString &title,
                          int index);
    void keepSearchFields();
    void onSearchChanged();
    void onPasswordSearchChanged();
    bool computeCompact() const;
    // The screen exists and is still one of its navigator's routes (a
    // replaced stack leaves it alive until the event loop deletes it).
    static bool stillShown(const QPointer<Dashboard2Page> &self);
    QCoro::Task<void> init();
    QCoro::Task<void> refreshDocumentsAfterChange();
    // The note that a read under a loader of the screen waits (the start
    // check's, the documents' reload or archive, the passwords' check or
    // load). One note, kept across the rebuilds while it waits: parked on
    // the page before a rebuild, placed under the loader shown after it.
    void parkSlowNote();
    void placeSlowNote();
    // The note's "Try again": the reads under the loader shown are dropped
    // and made afresh.
    void readAfresh();
    // The owner of the passwords tab's reads (the key check's count and the
    // list), dropped by "Try again".
    QObject *pwdReads();
    // A read of the vault, with the entries whose star changed meanwhile.
    struct VaultRead;
    // The key check, and with the key the vault's count: the vault read it
    // is counted from, or none (no key, or the check given up).
    QCoro::Task<std::shared_ptr<VaultRead>> checkKeyAndCount();
    // The load of the list from `vault` (a refresh's count), or from a read
    // of its own when none is given.
    QCoro::Task<void> loadPasswordsFrom(std::shared_ptr<VaultRead> vault);

    QStringList m_keyDocAI;
    // The stamp check every updateIntervalMs(), one at a time, while shown.
    RepeatedRead *m_stampChecks = nullptr;
    AppShell *m_shell = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_contentColumn = nullptr;
    QWidget *m_hero = nullptr;
    QWidget *m_heroPanel = nullptr;
    bool m_heroCompact = false;
    QWidget *m_tab = nullptr;
    // The documents body, kept (hidden) while the passwords tab shows, with
    // what it was made from.
    QPointer<DocumentsTabView> m_docsView;
    DocsTabInputs m_docsViewInputs;
    quint64 m_docsRevision = 0;
    HomeSearchField *m_docField = nullptr;
    HomeSearchField *m_pwdField = nullptr;

    bool m_ready = false;
    bool m_archiveLoading = false;
    // The documents area shows the reload's loader.
    bool m_reloading = false;
    // A reload runs, with its loader or quiet.
    bool m_reloadUnderWay = false;
    // The stamp and the favourites are read by the reload it opened with.
    bool m_readsByReload = false;
    QLineEdit *m_docSearch = nullptr;
    QString m_docQuery;
    DocFilter m_filter;
    DocSort m_sort = DocSort::newest;
    std::optional<QList<DocModel>> m_archivedDocs;
    GuestAmbientAnimation *m_ambient = nullptr;
    int m_selectedTab = 0;
    KeyPresence m_keyPresence = KeyPresence::unchecked;
    std::optional<int> m_vaultCount;
    QLineEdit *m_pwdSearch = nullptr;
    QString m_pwdQuery;
    bool m_vaultCountFailed = false;
    std::optional<QList<PwdListItem>> m_pwdItems;
    bool m_pwdLoading = false;
    bool m_pwdLoadError = false;
    QString m_pwdType;
    bool m_pwdFavoritesOnly = false;
    QPointer<SlowReadNote> m_slowNote;
    // The start check's loader, while it shows.
    QPointer<QWidget> m_startLoader;
    // The owners of the reads that "Try again" drops: each read ends with
    // its owner, and a read whose owner went leaves the state to the one
    // made in its place.
    QPointer<QObject> m_initRead;
    QPointer<QObject> m_reloadRead;
    QPointer<QObject> m_archiveRead;
    QPointer<QObject> m_pwdReads;

    // Documents whose star change is under way.
    QSet<QString> m_favoritesUnderWay;
    bool m_compact = false;
    bool m_firstShown = false;
    QueuedCall m_build;
    QueuedCall m_refresh;
    QueuedCall m_tabRefresh;
};
