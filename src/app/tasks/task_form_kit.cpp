#include "app/tasks/task_form_kit.h"

#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/task_dates.h"
#include "services/task_list_rules.h"
#include "ui_base/accessibility.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"
#include "ui_base/shared_icon.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using guestcolor::withOpacity;

void fillTaskPage(QWidget *page, const GuestPalette &palette)
{
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, palette.background);
    pal.setColor(QPalette::WindowText, palette.text);
    page->setPalette(pal);
}

QFrame *taskCardFrame(const GuestPalette &palette, const QColor &border, const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    setTaskCardBorder(card, palette, border);
    return card;
}

void setTaskCardBorder(QFrame *card, const GuestPalette &palette, const QColor &border)
{
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                            .arg(card->objectName(), palette.card.name(QColor::HexArgb),
                                 border.name(QColor::HexArgb)));
}

QLabel *taskLabel(const QString &text, qreal px, int weight, const QColor &color, const QString &name)
{
    QLabel *label = guestTextLabel(text, guestFont(px, weight), color);
    label->setTextFormat(Qt::PlainText);
    // The colour stands in the label's own sheet, so that a styled parent does not override it.
    label->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;").arg(color.name(QColor::HexArgb)));
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setAccessibleName(text);
    return label;
}

// ---- pill ----

TaskPill::TaskPill(const GuestPalette &palette, const QString &text, const QColor &color, bool filled,
                   const QIcon &icon, bool dot, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_text(text), m_color(color), m_filled(filled), m_icon(icon), m_dot(dot)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TaskPill::sizeHint() const
{
    const QFontMetrics fm(guestFont(12.5, 700));
    const int lead = (!m_icon.isNull() || m_dot) ? 18 : 0;
    return QSize(fm.horizontalAdvance(m_text) + lead + 22, 26);
}

void TaskPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(m_color, 0.38), 1));
    p.setBrush(m_filled ? withOpacity(m_color, 0.14) : QColor(Qt::transparent));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    qreal x = 11;
    const QColor ink = m_filled ? m_palette.text : m_color;
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QPointF(x + 4, r.center().y()), 4, 4);
        x += 18;
    } else if (!m_icon.isNull()) {
        guestDrawIcon(p, m_icon, QPointF(x, r.center().y() - 7), 14, ink);
        x += 18;
    }
    p.setPen(ink);
    p.setFont(guestFont(12.5, 700));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// ---- status chip ----

TaskStatusChip::TaskStatusChip(const GuestPalette &palette, const QString &code, const QString &label,
                               const QColor &color, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_palette(palette), m_code(code), m_color(color), m_selected(selected)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(false);
    setAccessibleChecked(this, selected);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("status_") + code);
}

QSize TaskStatusChip::sizeHint() const
{
    const QFontMetrics fm(guestFont(13.5, 800));
    return QSize(fm.horizontalAdvance(text()) + 44, 36);
}

void TaskStatusChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const qreal w = m_selected ? 1.4 : 1.0;
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setPen(QPen(m_selected ? m_color : m_palette.line, w));
    p.setBrush(m_selected ? withOpacity(m_color, 0.16) : m_palette.surface);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QPointF(18, r.center().y()), 5, 5);
    p.setPen(m_palette.text);
    p.setFont(guestFont(13.5, m_selected ? 800 : 500));
    p.drawText(QRectF(30, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        p.setPen(QPen(m_palette.focus, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }
}

// ---- avatar ----

TaskAvatar::TaskAvatar(const QString &name, int size, bool check, QWidget *parent)
    : QWidget(parent), m_initials(appInitials(name)), m_color(taskPersonColor(name)), m_size(size), m_check(check)
{
    setFixedSize(size, size);
    setAccessibleName(name);
}

void TaskAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(0, 0, m_size, m_size));
    p.setPen(QPen(Qt::white, std::max(1.5, m_size / 12.0)));
    if (m_check) {
        QPainterPath path;
        path.moveTo(m_size * 0.28, m_size * 0.52);
        path.lineTo(m_size * 0.44, m_size * 0.68);
        path.lineTo(m_size * 0.73, m_size * 0.36);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        return;
    }
    p.setFont(guestFont(m_size * 0.38, 700));
    p.drawText(rect(), Qt::AlignCenter, m_initials);
}

// ---- text boxes ----

void styleTaskTextBox(QPlainTextEdit *edit, const GuestPalette &palette, const QColor &border, qreal width)
{
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: %3px solid %4; "
                                       "border-radius: 12px; padding: 8px; }")
                            .arg(palette.surface.name(QColor::HexArgb), palette.text.name(QColor::HexArgb))
                            .arg(width)
                            .arg(border.name(QColor::HexArgb)));
}

void pasteIntoTextBox(QPlainTextEdit *edit, const QString &text, bool caretSet, const QString &joiner)
{
    QTextCursor cursor = edit->textCursor();
    if (!caretSet) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(edit->document()->isEmpty() ? text : joiner + text);
    } else {
        cursor.insertText(text); // replaces the selection, if any
    }
    cursor.clearSelection();
    edit->setTextCursor(cursor);
}

// ---- pickers ----

namespace {
QPushButton *pickerButton(const GuestPalette &palette, const QString &label, const QString &name)
{
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    b->setAccessibleName(label);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 14px; font-weight: 700; }")
                         .arg(palette.link.name()));
    return b;
}

void pickerChrome(QWidget *content, const GuestPalette &palette, const QString &help, QVBoxLayout *col)
{
    col->setContentsMargins(20, 18, 20, 12);
    col->setSpacing(12);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, palette.card);
    pal.setColor(QPalette::WindowText, palette.text);
    pal.setColor(QPalette::Base, palette.surface);
    pal.setColor(QPalette::Text, palette.text);
    pal.setColor(QPalette::Button, palette.surface);
    pal.setColor(QPalette::ButtonText, palette.text);
    pal.setColor(QPalette::Highlight, palette.button);
    pal.setColor(QPalette::HighlightedText, palette.onButton);
    content->setPalette(pal);
    content->setAutoFillBackground(true);
    col->addWidget(taskLabel(help, 13, 700, palette.textMuted, QStringLiteral("pickerHelp")));
}

void popFrom(QWidget *content, std::optional<QVariant> value)
{
    Navigator *nav = Navigator::of(content);
    if (!nav || nav->top() != content)
        return;
    if (value)
        nav->pop(*value);
    else
        nav->pop();
}

// The calendar in the UI language (month and day names, first day of the
// week) and in the design's colours: the month bar in the button colour with
// its text and arrows in the text-on-button colour, the days in the text
// colour (weekends too), the chosen day in the button colour.
void styleCalendar(QCalendarWidget *calendar, const GuestPalette &palette, const QLocale &locale)
{
    calendar->setLocale(locale);
    calendar->setFirstDayOfWeek(locale.firstDayOfWeek());
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    QPalette pal = calendar->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
        pal.setColor(role, palette.card);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, palette.text);
    pal.setColor(QPalette::Highlight, palette.button);
    pal.setColor(QPalette::HighlightedText, palette.onButton);
    pal.setColor(QPalette::Disabled, QPalette::Text, palette.textSoft);
    calendar->setPalette(pal);
    QTextCharFormat day;
    day.setForeground(palette.text);
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(d), day);
    QTextCharFormat head;
    head.setForeground(palette.textMuted);
    head.setBackground(palette.card);
    head.setFontWeight(QFont::Bold);
    calendar->setHeaderTextFormat(head);
    const qreal dpr = calendar->devicePixelRatioF();
    for (const auto &[name, icon] : {std::pair{"qt_calendar_prevmonth", "chevron_left"},
                                     std::pair{"qt_calendar_nextmonth", "chevron_right"}})
        if (auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name)))
            arrow->setIcon(QIcon(guestTintedIcon(sharedIcon(QStringLiteral(":/doc/icons/%1.svg").arg(QLatin1String(icon))),
                                                 20, palette.onButton, dpr)));
    if (auto *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar")))
        bar->setStyleSheet(QStringLiteral("QWidget#qt_calendar_navigationbar { background: %5; }"
                                          "QToolButton { color: %1; background: transparent; border: none; font-weight: 700; }"
                                          "QToolButton:hover { background: %2; border-radius: 6px; }"
                                          "QToolButton::menu-indicator { image: none; width: 0; }"
                                          "QSpinBox { color: %3; background: %4; }")
                               .arg(palette.onButton.name(), withOpacity(palette.onButton, 0.16).name(QColor::HexArgb),
                                    palette.text.name(), palette.card.name(), palette.button.name()));
}

// Cancel and OK at the right.
void pickerActions(QWidget *content, const GuestPalette &palette, QVBoxLayout *col, const QString &cancelLabel,
                   std::function<void()> ok, std::function<void()> cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *c = pickerButton(palette, cancelLabel, QStringLiteral("pickerCancel"));
    QPushButton *o = pickerButton(palette, QStringLiteral("OK"), QStringLiteral("pickerOk"));
    QObject::connect(c, &QPushButton::clicked, content, std::move(cancel));
    QObject::connect(o, &QPushButton::clicked, content, std::move(ok));
    row->addWidget(c);
    row->addWidget(o);
    col->addLayout(row);
}
} // namespace

TaskDatePicker::TaskDatePicker(const GuestPalette &palette, const QString &help, const QDate &initial,
                               const QString &cancelLabel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("datePicker"));
    auto *col = new QVBoxLayout(this);
    pickerChrome(this, palette, help, col);
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setAccessibleName(help);
    // The week's first day is set before the date, or the grid marks the
    // cell where the date stood in the old order.
    styleCalendar(m_calendar, palette, QLocale(MemoryDataProvider::instance().language()));
    m_calendar->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    m_calendar->setSelectedDate(initial);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The month arrows show only a picture: a screen reader reads their names.
    for (const auto &[name, key] : {std::pair{"qt_calendar_prevmonth", "prev_month"},
                                    std::pair{"qt_calendar_nextmonth", "next_month"}})
        if (auto *arrow = m_calendar->findChild<QToolButton *>(QLatin1String(name))) {
            arrow->setAccessibleName(TaskTimePicker::translate(QLatin1String(key)));
            arrow->setToolTip(arrow->accessibleName());
        }
    col->addWidget(m_calendar);
    // The arrows move in the day grid as soon as the picker opens.
    setFocusProxy(m_calendar);
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) { choose(d); });
    pickerActions(this, palette, col, cancelLabel, [this] { choose(m_calendar->selectedDate()); }, [this] { cancel(); });
}

void TaskDatePicker::choose(const QDate &date)
{
    if (date < m_calendar->minimumDate() || date > m_calendar->maximumDate())
        return;
    popFrom(this, QVariant::fromValue(date));
}

void TaskDatePicker::cancel()
{
    popFrom(this, std::nullopt);
}

const QList<LabelModel> &TaskTimePicker::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({{"hour", "Hour"}, {"minute", "Minute"}, {"prev_month", "Previous month"}, {"next_month", "Next month"}});
    return rows;
}

const QList<LabelModel> &TaskTimePicker::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({{"hour", "Heure"}, {"minute", "Minute"}, {"prev_month", "Mois précédent"}, {"next_month", "Mois suivant"}});
    return rows;
}

const QList<LabelModel> &TaskTimePicker::labelsES()
{
    static const QList<LabelModel> rows = labelRows({{"hour", "Hora"}, {"minute", "Minuto"}, {"prev_month", "Mes anterior"}, {"next_month", "Mes siguiente"}});
    return rows;
}

QString TaskTimePicker::translate(const QString &key)
{
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}

TaskTimePicker::TaskTimePicker(const GuestPalette &palette, const QString &help, const QTime &initial,
                               bool twelveHour, const QString &cancelLabel, QWidget *parent)
    : QWidget(parent), m_twelveHour(twelveHour)
{
    setObjectName(QStringLiteral("timePicker"));
    auto *col = new QVBoxLayout(this);
    pickerChrome(this, palette, help, col);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_hour = new QSpinBox;
    m_hour->setObjectName(QStringLiteral("hour"));
    m_hour->setAccessibleName(translate(QStringLiteral("hour")));
    m_minute = new QSpinBox;
    m_minute->setObjectName(QStringLiteral("minute"));
    m_minute->setAccessibleName(translate(QStringLiteral("minute")));
    m_minute->setRange(0, 59);
    m_minute->setWrapping(true);
    m_hour->setWrapping(true);
    for (QSpinBox *s : {m_hour, m_minute}) {
        s->setFont(guestFont(28, 700));
        s->setAlignment(Qt::AlignCenter);
        s->setMinimumWidth(90);
    }
    m_minute->setDisplayIntegerBase(10);
    if (twelveHour) {
        m_hour->setRange(1, 12);
        m_hour->setValue(initial.hour() % 12 == 0 ? 12 : initial.hour() % 12);
        m_half = new QComboBox;
        m_half->setObjectName(QStringLiteral("half"));
        m_half->setAccessibleName(QStringLiteral("AM/PM"));
        m_half->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
        m_half->setCurrentIndex(initial.hour() < 12 ? 0 : 1);
    } else {
        m_hour->setRange(0, 23);
        m_hour->setValue(initial.hour());
    }
    m_minute->setValue(initial.minute());
    row->addStretch(1);
    row->addWidget(m_hour);
    row->addWidget(taskLabel(QStringLiteral(":"), 28, 700, palette.text));
    row->addWidget(m_minute);
    if (m_half)
        row->addWidget(m_half);
    row->addStretch(1);
    col->addLayout(row);
    pickerActions(this, palette, col, cancelLabel, [this] { choose(shownTime()); }, [this] { cancel(); });
    // The picker opens in the hour, and typing replaces it.
    setFocusProxy(m_hour);
    m_hour->selectAll();
}

// Enter in a field (the spin boxes and the AM/PM box leave it to us) moves
// to the next field; from the last it is OK.
void TaskTimePicker::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QList<QWidget *> fields{m_hour, m_minute};
        if (m_half)
            fields.append(m_half);
        QWidget *focus = focusWidget();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (focus != fields[i] && !fields[i]->isAncestorOf(focus))
                continue;
            if (i + 1 < fields.size())
                fields[i + 1]->setFocus(Qt::TabFocusReason);
            else if (!e->isAutoRepeat())
                choose(shownTime());
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

QTime TaskTimePicker::shownTime() const
{
    int h = m_hour->value();
    if (m_twelveHour)
        h = h % 12 + (m_half->currentIndex() == 1 ? 12 : 0);
    return QTime(h, m_minute->value());
}

void TaskTimePicker::choose(const QTime &time)
{
    popFrom(this, QVariant::fromValue(time));
}

void TaskTimePicker::cancel()
{
    popFrom(this, std::nullopt);
}

QCoro::Task<std::optional<DateTime>> pickTaskDueDate(QWidget *from, std::optional<DateTime> current,
                                                     QString dateHelp, QString timeHelp, bool twelveHour,
                                                     QString cancelLabel)
{
    QPointer<QWidget> self(from);
    Navigator *nav = Navigator::of(from);
    if (!nav)
        co_return std::nullopt;
    const GuestPalette palette = guestPalette();
    std::optional<DateTime> local;
    if (current)
        local = current->toLocal();
    DialogOptions options;
    options.maxWidth = 420;
    options.background = palette.card;
    const QDate initialDate = local ? QDate(local->year(), local->month(), local->day()) : QDate::currentDate();
    const std::optional<QDate> date =
        co_await nav->showDialog<QDate>(new TaskDatePicker(palette, dateHelp, initialDate, cancelLabel), options);
    if (!self || !date)
        co_return std::nullopt;
    nav = Navigator::of(self);
    if (!nav)
        co_return std::nullopt;
    const QTime initialTime = local ? QTime(local->hour(), local->minute()) : QTime(9, 0);
    const std::optional<QTime> time =
        co_await nav->showDialog<QTime>(new TaskTimePicker(palette, timeHelp, initialTime, twelveHour, cancelLabel), options);
    if (!self)
        co_return std::nullopt;
    const QTime chosen = time ? *time : (local ? QTime(local->hour(), local->minute()) : QTime(0, 0));
    co_return DateTime::fromFields(date->year(), date->month(), date->day(), chosen.hour(), chosen.minute());
}

QLabel *taskIconLabel(const QIcon &icon, int px, const QColor &color)
{
    auto *l = new QLabel;
    l->setPixmap(guestTintedIcon(icon, px, color, l->devicePixelRatioF()));
    l->setFixedSize(px, px);
    l->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return l;
}

QWidget *taskTopBar(const GuestPalette &palette, QAbstractButton *leading, const QString &title, QLabel *subtitle,
                    QHBoxLayout **row)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *r = new QHBoxLayout(bar);
    r->setContentsMargins(12, 10, 16, 10);
    r->setSpacing(8);
    r->addWidget(leading);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *t = taskLabel(title, 18, 800, palette.text, QStringLiteral("title"));
    t->setWordWrap(false);
    // Level with the button at the left when there is no subtitle.
    t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->setMinimumWidth(40);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(t);
    if (subtitle)
        titles->addWidget(subtitle);
    r->addLayout(titles, 1);
    *row = r;
    return bar;
}

QFrame *taskDivider(const GuestPalette &palette)
{
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dpal = divider->palette();
    dpal.setColor(QPalette::Window, palette.line);
    divider->setPalette(dpal);
    return divider;
}

QColor taskImportantColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFFD43B : 0xFFE67700);
}

QColor taskStatusColorNow(const QString &code)
{
    const GuestPalette p = guestPalette();
    return taskStatusColor(code, p.isDark, p.accent);
}

QCoro::Task<std::optional<bool>> readTaskAgain(QString keyTask, std::function<bool(const TaskModel &)> holds)
{
    // In the session of the change it decides: a member who signed out
    // meanwhile reads and keeps nothing.
    const api::ListResult<TaskModel> tasks = co_await change::readBack(api::SessionMark()).getTasksChecked();
    if (!tasks.ok)
        co_return std::nullopt;
    for (const TaskModel &task : tasks.items) {
        if (task.keyTask != keyTask)
            continue;
        MemoryDataProvider::instance().updateTask(task);
        co_return holds(task);
    }
    co_return false;
}
