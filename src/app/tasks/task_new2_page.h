#pragma once

#include "models/doc_model.h"
#include "models/label_model.h"
#include "models/task_models.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"
#include "ui_base/way_out.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class EditorIconButton;
class EditorSnack;
class GuestPrimaryButton;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

// Turns one event or task found in a document into a task of the family, or
// takes a task entered by hand (the empty found item). Pre-fills the form
// from the item, offers the dates the analysis found, and creates the task;
// pops with true after a successful create, with nothing otherwise. It also
// puts the task into the member's own calendar, by link or as a file.
class TaskNew2Page : public Page {
    Q_OBJECT
public:
    static constexpr int twoColumnsFrom = 980;
    static constexpr int narrowBelow = 600;

    TaskNew2Page(TaskEventItemModel item, DocModel doc, QWidget *parent = nullptr);

    const TaskEventItemModel &item() const { return m_item; }
    const DocModel &doc() const { return m_doc; }

    // The label tables (the same 67 keys in the same order) and the lookup:
    // the table of the session's language, else the design kit's labels.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

    const TaskModel &task() const { return m_task; }
    QStringList errors() const { return m_errors; }
    std::optional<QString> titleError() const { return m_titleError; }
    bool isBusy() const { return m_busy; }
    std::optional<int> selectedCandidate() const { return m_selected; }
    const QList<TaskEventDateCandidateModel> &candidates() const { return m_candidates; }
    bool fromAi() const;
    bool isDirty() const;
    bool isTwoColumns() const { return m_twoColumns; }
    bool isNarrow() const { return m_narrow; }
    // The title box: up to two lines shown, no line break held.
    QPlainTextEdit *titleField() const { return m_title; }
    QString titleText() const;
    QPlainTextEdit *descriptionField() const { return m_description; }
    EditorSnack *snack() const { return m_snack; }
    // The due date as the date box shows it ("" without one), and its
    // relative day.
    QString dueText() const;
    QString relativeText() const;

    // The screen's actions, as its controls run them.
    QCoro::Task<void> create();
    QCoro::Task<void> leave();
    QCoro::Task<void> pickDateTime();
    void useCandidate(int index);
    void clearDue();
    void toggleAssignee(const QString &keyUser);
    void setStatus(const QString &code);
    void setImportant(bool on);
    void paste();
    void addGoogle();
    void addIcs();

    bool canPop() const override { return m_busy ? m_wayOut.isOpen() : !isDirty(); }
    void backRefused() override;

    // The "today" of the relative day (tests); none: the system clock.
    static void setTodayForTests(std::optional<QDate> today);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void refreshChrome();
    void showSnack(const QString &text, bool error);
    QString fmtDateTime(const DateTime &value) const;
    QWidget *buildBanner();
    QWidget *buildPeople();
    QWidget *buildStatus();
    QWidget *buildDocCard();
    QWidget *buildDue();
    QWidget *buildCalendar();
    bool calendarShown() const;

    TaskEventItemModel m_item;
    DocModel m_doc;
    TaskModel m_task;
    // What the member set on the form since it opened (a title or
    // description typed, a date, a status, the importance, the people picked
    // in or out): what a press that changes a task made by an earlier press
    // writes over the task as the service holds it.
    change::Edits m_edits;
    // The people the form showed at each press that sent the task: one the
    // form no longer shows was taken out by the member after it went.
    QStringList m_sentPeople;
    // A task sent whose result is not known, while the tasks have not been
    // read to say whether it was made.
    std::optional<TaskModel> m_unsure;
    // The record name of the new task's changes (it has no key yet).
    QString m_newRecord;
    std::optional<QString> m_titleError;
    QStringList m_errors;
    bool m_busy = false;
    WayOut m_wayOut;
    bool m_done = false;
    bool m_asking = false;
    std::optional<int> m_selected;
    QList<TaskEventDateCandidateModel> m_candidates;
    bool m_twoColumns = false;
    bool m_narrow = false;
    bool m_caretSet = false;
    bool m_calendarWasShown = false;

    EditorIconButton *m_close = nullptr;
    GuestPrimaryButton *m_create = nullptr;
    QFrame *m_errorsPanel = nullptr;
    QLabel *m_errorsText = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_mainCol = nullptr;
    QVBoxLayout *m_sideCol = nullptr;
    QWidget *m_side = nullptr;
    QFrame *m_taskCard = nullptr;
    QPlainTextEdit *m_title = nullptr;
    QLabel *m_titleErrorLabel = nullptr;
    QPlainTextEdit *m_description = nullptr;
    EditorIconButton *m_pasteButton = nullptr;
    QList<QWidget *> m_cards;
    EditorSnack *m_snack = nullptr;
};
