#pragma once

// The "Find events & tasks" wizard: pick a document (step 0), choose between
// the AI analysis and a task written by hand (1), follow the analysis job (2)
// and turn the items found into tasks one at a time on the new-task screen
// (3). The wizard creates nothing itself; it only remembers which items were
// turned into tasks.
//
// Opened with a document (from its detail) it starts at step 1 and offers no
// way back to step 0; opened without one (from the task list) it starts at 0.

#include "models/date_time.h"
#include "models/doc_model.h"
#include "models/label_model.h"
#include "models/task_models.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>

class JobDetailPage;
class QLineEdit;
class QVBoxLayout;
class QVariantAnimation;
struct GuestPalette;

class AnalyzeDocEvent2Page : public Page {
    Q_OBJECT
public:
    static constexpr int stepCount = 4;
    static constexpr int fadeMs = 220;
    static constexpr int newTaskFadeMs = 300;
    static constexpr int contentMaxWidth = 900;
    static constexpr int nothingFoundMaxWidth = 560;
    static constexpr int wideFrom = 600;

    explicit AnalyzeDocEvent2Page(std::optional<DocModel> doc = std::nullopt, QWidget *parent = nullptr);
    ~AnalyzeDocEvent2Page() override;

    const std::optional<DocModel> &doc() const { return m_given; }

    // ---- labels ----
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The text of `key` in the session's language; else the design kit's
    // common label.
    static QString t(const QString &key);

    // ---- display rules ----
    // The documents of step 0 for a trimmed, lower-cased search text: the
    // store's documents the member may see, newest first.
    static QList<DocModel> docsFor(const QString &keyword);
    // The names of list-item keys, empty ones dropped, in the keys' order.
    static QStringList names(const QStringList &keys);
    static QString docTitle(const DocModel &doc);
    // "" when there is none.
    static QString docSubtitle(const DocModel &doc);
    // The thumbnail keys: every picture's, then every PDF's first page's.
    static QStringList thumbs(const DocModel &doc);
    // The date tag of a found item.
    static QString dateLine(const TaskEventItemModel &item);
    // Whether an item's confidence asks the member to check it.
    static bool isToCheck(double confidence);

    // ---- state ----
    int step() const { return m_step; }
    int run() const { return m_run; }
    bool isBusy() const { return m_busy; }
    QString busyText() const { return m_busyText; }
    const QStringList &errors() const { return m_errors; }
    const QString &jobKey() const { return m_jobKey; }
    const DocModel &workingDoc() const { return m_doc; }
    const QList<TaskEventItemModel> &items() const { return m_items; }
    const QSet<int> &created() const { return m_created; }
    QString keyword() const { return m_keyword; }
    // The job view of step 2 while it is on the screen.
    JobDetailPage *jobView() const;
    QLineEdit *searchEdit() const { return m_searchEdit; }

    // The back rule: true when the back action closes the wizard.
    bool canPop() const override;
    void backRefused() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct ContentKey {
        int step = -1;
        int run = -1;
        bool busy = false;
        bool narrow = false;
        bool operator==(const ContentKey &) const = default;
    };

    void back();
    void goTo(int step);
    void closeWizard();
    void selectDoc(const DocModel &doc);
    QCoro::Task<void> analyze();
    QCoro::Task<void> loadResults();
    QCoro::Task<void> manual();
    QCoro::Task<void> createFrom(int index);
    void setBusy(const QString &text);
    // The wait under way is left: its read ends, its answer is dropped.
    void abandonWait();
    // Whether `wait` is still the wait under way.
    bool stillWaiting(const QPointer<QObject> &wait) const;
    void fail(const QString &message);

    bool narrow() const;
    // Whether the analysis step's two options stand one above the other.
    bool optionsStacked() const;
    // Builds the bars again; the step content only when `content` is set or
    // what it shows changed (the job view of step 2 stays while it can).
    void refresh(bool content = true);
    void crossFade();
    void setKeyword(const QString &text);
    void fillDocList();

    QWidget *topBar(const GuestPalette &palette);
    QWidget *errorsPanel(const GuestPalette &palette);
    QWidget *busyView(const GuestPalette &palette);
    QWidget *selectDocStep(const GuestPalette &palette);
    QWidget *analyzeStep(const GuestPalette &palette);
    QWidget *jobStep(const GuestPalette &palette);
    QWidget *resultsStep(const GuestPalette &palette);
    QWidget *docCard(const GuestPalette &palette);
    QWidget *nothingFound(const GuestPalette &palette);

    std::optional<DocModel> m_given;
    int m_step = 0;
    QLineEdit *m_searchEdit = nullptr;
    QString m_keyword;
    DocModel m_doc;
    DateTime m_docDate; // the chosen document's own publication date
    QString m_jobKey;
    int m_run = 0;
    QList<TaskEventItemModel> m_items;
    QSet<int> m_created;
    bool m_busy = false;
    // Stands for the wait under way while busy: a read waited for ends
    // with it, and leaving (back or close) ends it and drops its answer.
    QPointer<QObject> m_wait;
    QString m_busyText;
    QStringList m_errors;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_stepper = nullptr;
    QWidget *m_errorsPanel = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_docList = nullptr;
    QWidget *m_searchField = nullptr;
    QPointer<JobDetailPage> m_jobView;
    QPointer<QWidget> m_fadeLayer;
    QPointer<QVariantAnimation> m_fade;
    ContentKey m_shown;
    bool m_builtNarrow = false; // the width rule of the last build
    bool m_builtStacked = false; // the analysis step's options one above the other
};
