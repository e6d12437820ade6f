#pragma once

// Pieces shared by the task detail, the task editor and the new-task screen:
// the rounded card, the pill, the status chip, the person avatar, the
// text-box frame, the plain-text paste, and the due date and time pickers.

#include "guest/guest_ui/guest_palette.h"
#include "models/date_time.h"
#include "models/label_model.h"
#include "models/task_models.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDate>
#include <QFrame>
#include <QIcon>
#include <QTime>

#include <functional>
#include <optional>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

// Fills a screen with the design's background and text colours.
void fillTaskPage(QWidget *page, const GuestPalette &palette);
// A rounded card in the palette's card colour with a 1-px border.
QFrame *taskCardFrame(const GuestPalette &palette, const QColor &border, const QString &name);
// Sets a card's border colour again.
void setTaskCardBorder(QFrame *card, const GuestPalette &palette, const QColor &border);
// A plain-text label (never rich text), word-wrapped.
QLabel *taskLabel(const QString &text, qreal px, int weight, const QColor &color, const QString &name = {});

// A small rounded pill: an optional dot or icon and a text. Filled pills are
// tinted with the colour at 14 %; outlined ones are transparent with the text
// in the colour; both have a border of the colour at 38 %.
class TaskPill : public QWidget {
    Q_OBJECT
public:
    TaskPill(const GuestPalette &palette, const QString &text, const QColor &color, bool filled,
             const QIcon &icon = {}, bool dot = false, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    bool isFilled() const { return m_filled; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_text;
    QColor m_color;
    bool m_filled;
    QIcon m_icon;
    bool m_dot;
};

// A status choice: a dot of the status colour and the label; selected, it is
// tinted with the colour at 16 % and bordered in it at 1.4 px, its label in
// extra bold; otherwise the surface colour and a line border.
class TaskStatusChip : public QAbstractButton {
    Q_OBJECT
public:
    TaskStatusChip(const GuestPalette &palette, const QString &code, const QString &label, const QColor &color,
                   bool selected, QWidget *parent = nullptr);
    QString code() const { return m_code; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_code;
    QColor m_color;
    bool m_selected;
};

// A person's round avatar in the person colour of the name, with the
// initials (or a check mark) in white at 0.38 of the diameter.
class TaskAvatar : public QWidget {
    Q_OBJECT
public:
    TaskAvatar(const QString &name, int size, bool check = false, QWidget *parent = nullptr);
    QString initials() const { return m_initials; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_initials;
    QColor m_color;
    int m_size;
    bool m_check;
};

// The frame of a multi-line text box: surface fill, radius 12, the border
// given.
void styleTaskTextBox(QPlainTextEdit *edit, const GuestPalette &palette, const QColor &border, qreal width);

// Inserts pasted text: over the selection (or at the caret) when `caretSet`,
// else at the end, after `joiner` when the box is not empty. The caret ends
// right after the inserted text, with nothing selected.
void pasteIntoTextBox(QPlainTextEdit *edit, const QString &text, bool caretSet, const QString &joiner = {});

// The date picker's content: a calendar from 1 January 2000 to 1 January
// 2100, the screen's Cancel and OK. Pops with the chosen QDate, or with nothing.
// It opens with the keyboard in the day grid.
class TaskDatePicker : public QWidget {
    Q_OBJECT
public:
    TaskDatePicker(const GuestPalette &palette, const QString &help, const QDate &initial,
                   const QString &cancelLabel, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }
    void choose(const QDate &date);
    void cancel();

private:
    QCalendarWidget *m_calendar;
};

// The time picker's content: hour and minute, with AM/PM on the 12-hour
// dial. Pops with the chosen QTime, or with nothing. It opens with the
// keyboard in the hour; Enter moves to the next field and is OK in the last.
class TaskTimePicker : public QWidget {
    Q_OBJECT
public:
    TaskTimePicker(const GuestPalette &palette, const QString &help, const QTime &initial, bool twelveHour,
                   const QString &cancelLabel, QWidget *parent = nullptr);
    bool isTwelveHour() const { return m_twelveHour; }
    QTime shownTime() const;
    // The label tables ("hour", "minute": the fields' accessible names; the
    // date picker's month arrows' names, "prev_month", "next_month") and
    // the lookup: the table of the session's language, else "Error: " + key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);
    void choose(const QTime &time);
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_twelveHour;
    QSpinBox *m_hour;
    QSpinBox *m_minute;
    QComboBox *m_half = nullptr;
};

// The due date and time pickers one after the other, over the screen of
// `from`: the date picker opens on the current due date (local) or today;
// then the time picker on its time or 09:00, with the 12-hour dial when
// `twelveHour`. Nothing when no date was chosen or `from` closed meanwhile;
// a closed time picker keeps the previous time, or 00:00 without a due date.
// The result is a local date-time with zero seconds.
QCoro::Task<std::optional<DateTime>> pickTaskDueDate(QWidget *from, std::optional<DateTime> current,
                                                     QString dateHelp, QString timeHelp, bool twelveHour,
                                                     QString cancelLabel);

// A label showing an icon in one colour.
QLabel *taskIconLabel(const QIcon &icon, int px, const QColor &color);
// The screens' top bar: a round icon button, the title (one line, cut with
// an ellipsis) and an optional subtitle; the caller adds buttons at the
// right of the returned layout.
class QHBoxLayout;
QWidget *taskTopBar(const GuestPalette &palette, QAbstractButton *leading, const QString &title,
                    QLabel *subtitle, QHBoxLayout **row);
// A 1-px divider in the line colour.
QFrame *taskDivider(const GuestPalette &palette);
// The colour of "important" marks, and of a status code in the current design.
QColor taskImportantColor(bool dark);
QColor taskStatusColorNow(const QString &code);

// The tasks read again after a change of a task whose result is not known
// (no owner: it runs on when the screen goes): the task of `keyTask`, when
// the service holds it, replaces the store's copy, so that a later save
// sends what the service holds. Whether the task read holds the change
// (`holds`), or nothing when the tasks could not be read.
QCoro::Task<std::optional<bool>> readTaskAgain(QString keyTask, std::function<bool(const TaskModel &)> holds);
