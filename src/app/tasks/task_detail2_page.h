#pragma once

#include "models/doc_model.h"
#include "models/label_model.h"
#include "models/task_models.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class AppSpinner;
class EditorIconButton;
class EditorSnack;
class GuestPrimaryButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

// The detail of one task: the task itself, the status change with its
// comment, the linked document and the history of status changes, newest
// first. Administrators also edit and delete the task. The screen works on
// its own copy of the task; what it changes reaches the task list through
// the session store. It never returns a value.
class TaskDetail2Page : public Page {
    Q_OBJECT
public:
    // From this width the document card stands in a column of its own;
    // below the compact width margins, labels and buttons shrink.
    static constexpr int twoColumnsFrom = 980;
    static constexpr int compactBelow = 600;

    explicit TaskDetail2Page(TaskModel task, QWidget *parent = nullptr);

    // The label tables (the same 56 keys in the same order) and the lookup:
    // the table of the session's language, else the design kit's labels.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

    // The task as given when the screen opened.
    const TaskModel &task() const { return m_given; }
    const TaskModel &currentTask() const { return m_current; }
    QString newStatus() const { return m_newStatus; }
    std::optional<QString> commentError() const { return m_commentError; }
    bool isSubmitting() const { return m_submitting; }
    bool isDeleting() const { return m_deleting; }
    bool isTwoColumns() const { return m_twoColumns; }
    bool isCompact() const { return m_compact; }
    QPlainTextEdit *commentField() const { return m_comment; }
    GuestPrimaryButton *mainButton() const { return m_main; }
    EditorSnack *snack() const { return m_snack; }

    // The rules the screen shows.
    std::optional<int> daysLeft() const;
    QString relativeDue() const;
    bool isClosed() const;
    bool isOverdue() const;
    std::optional<DocModel> linkedDoc() const;
    QString name(const QString &keyUser) const;

    // The screen's actions, as its controls run them.
    void pickStatus(const QString &code);
    QCoro::Task<void> submitStatus();
    QCoro::Task<void> deleteTask();
    QCoro::Task<void> edit();
    void paste();
    void openDoc(const DocModel &doc);

    // The "today" of the relative due texts (tests); none: the system clock.
    static void setTodayForTests(std::optional<QDate> today);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void snack(const QString &text, bool error = false);
    void rebuildTask();      // hero, history and document cards
    void refreshStatusCard();
    void fitMainButton();
    void refreshBar();
    void placeCards();
    QWidget *buildHero();
    QWidget *buildDoc();
    QWidget *buildHistory();
    QWidget *buildStatusCard();
    void refreshCommentFrame();
    void revealCommentError();

    TaskModel m_given;
    TaskModel m_current;
    // The status the chips show chosen; it goes with a comment only when
    // the member picked it (a chip's act), else the task's status goes back
    // as the service holds it.
    QString m_newStatus;
    bool m_statusPicked = false;
    std::optional<QString> m_commentError;
    bool m_submitting = false;
    // The comment whose reply was lost and whose task could not be read
    // again (its entry, and the status the member picked for it, if any):
    // pressed again, it is not sent when the service holds it.
    struct UnsureComment {
        TaskWorkflowModel entry;
        std::optional<QString> picked;
    };
    std::optional<UnsureComment> m_unsure;
    bool m_deleting = false;
    bool m_twoColumns = false;
    bool m_compact = false;
    bool m_caretSet = false;

    EditorIconButton *m_editButton = nullptr;
    EditorIconButton *m_deleteButton = nullptr;
    AppSpinner *m_deleteSpinner = nullptr;
    QScrollArea *m_leftScroll = nullptr;
    QScrollArea *m_rightScroll = nullptr;
    QWidget *m_leftBody = nullptr;
    QVBoxLayout *m_leftCol = nullptr;
    QVBoxLayout *m_rightCol = nullptr;
    QWidget *m_columns = nullptr;
    QWidget *m_hero = nullptr;
    QWidget *m_status = nullptr;
    QWidget *m_doc = nullptr;
    QWidget *m_history = nullptr;
    QWidget *m_chipsHolder = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    EditorIconButton *m_pasteButton = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_shortcut = nullptr;
    GuestPrimaryButton *m_main = nullptr;
    EditorSnack *m_snack = nullptr;
};
