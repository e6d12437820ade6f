#include "app/tasks/task_filter_sheet2.h"

#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/navigation.h"
#include "widgets/flow_box.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using guestcolor::withOpacity;

TaskFilterSheet2::TaskFilterSheet2(const GuestPalette &palette, TaskFilter2 filter, QStringList candidates,
                                   NameOf nameOf, Lookup t, Counter counter, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_filter(std::move(filter)), m_candidates(std::move(candidates)),
      m_nameOf(std::move(nameOf)), m_t(std::move(t)), m_counter(std::move(counter)),
      m_redraw(this, [this] { redraw(); })
{
    setObjectName(QStringLiteral("taskFilterSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 10, 0, 16);
    col->setSpacing(0);

    // Drag handle.
    auto *handle = new QWidget;
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;")
                              .arg(withOpacity(palette.textMuted, 0.5).name(QColor::HexArgb)));
    col->addWidget(handle, 0, Qt::AlignHCenter);
    col->addSpacing(10);

    // Header: the title and Reset.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(22, 0, 16, 6);
    auto *title = guestTextLabel(m_t(QStringLiteral("filter_title")), guestFont(19, 800), palette.text);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setWordWrap(false);
    header->addWidget(title, 1);
    auto *resetLink = new GuestLinkButton(palette, m_t(QStringLiteral("reset")), [this] { reset(); }, {}, true);
    resetLink->setObjectName(QStringLiteral("resetButton"));
    resetLink->setAccessibleName(m_t(QStringLiteral("reset")));
    header->addWidget(resetLink);
    col->addLayout(header);

    // Body, scrolling when it does not fit.
    m_scroll = new QScrollArea;
    guestThinScrollBars(m_scroll, guestPalette());
    m_scroll->setObjectName(QStringLiteral("sheetBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    col->addWidget(m_scroll, 1);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(palette.line.name(QColor::HexArgb)));
    col->addWidget(divider);
    col->addSpacing(14);

    // Footer: Cancel (a third) and the show button (two thirds).
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 0, 20, 0);
    footer->setSpacing(12);
    auto *cancelButton = new GuestSecondaryButton(palette, taskIcon(QStringLiteral("close")), m_t(QStringLiteral("cancel")),
                                                  [this] { cancel(); });
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(m_t(QStringLiteral("cancel")));
    footer->addWidget(cancelButton, 1);
    m_show = new GuestPrimaryButton(palette, QString(), [this] { confirm(); });
    m_show->setObjectName(QStringLiteral("showButton"));
    m_show->setButtonIcon(taskIcon(QStringLiteral("check")));
    footer->addWidget(m_show, 2);
    col->addLayout(footer);

    redraw();
}

int TaskFilterSheet2::count() const
{
    return m_counter ? m_counter(m_filter) : 0;
}

QWidget *TaskFilterSheet2::sectionLabel(const QString &key)
{
    auto *label = guestTextLabel(m_t(key).toUpper(), guestFont(12, 800, 0.8), m_palette.textMuted);
    label->setObjectName(QStringLiteral("section_") + key);
    return label;
}

QWidget *TaskFilterSheet2::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sheetSections"));
    body->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(22, 8, 22, 16);
    col->setSpacing(10);

    // Status.
    col->addWidget(sectionLabel(QStringLiteral("status")));
    auto *statuses = new FlowBox(8, 8);
    for (const QString &code : taskFilterStatusCodes()) {
        auto *chip = new TaskChoiceChip(m_palette, m_t(code), m_filter.statuses.contains(code),
                                        [this, code] { toggleStatus(code); });
        chip->setObjectName(QStringLiteral("status_") + code);
        statuses->add(chip);
    }
    col->addWidget(statuses);
    col->addSpacing(8);

    // Due date.
    col->addWidget(sectionLabel(QStringLiteral("due_date")));
    auto *dues = new FlowBox(8, 8);
    for (const QString &value : {QString(), QStringLiteral("overdue"), QStringLiteral("today"), QStringLiteral("week"),
                                 QStringLiteral("month")}) {
        const QString key = value.isEmpty() ? QStringLiteral("due_all") : QStringLiteral("due_") + value;
        auto *chip = new TaskChoiceChip(m_palette, m_t(key), m_filter.due == value, [this, value] { setDue(value); });
        chip->setObjectName(key);
        dues->add(chip);
    }
    col->addWidget(dues);
    col->addSpacing(8);

    // Assigned to, when the family has members.
    if (!m_candidates.isEmpty()) {
        col->addWidget(sectionLabel(QStringLiteral("assignee")));
        auto *people = new FlowBox(8, 8);
        auto *anyone = new TaskChoiceChip(m_palette, m_t(QStringLiteral("anyone")), m_filter.assignees.isEmpty(),
                                          [this] { clearAssignees(); });
        anyone->setObjectName(QStringLiteral("anyone"));
        people->add(anyone);
        for (const QString &key : m_candidates) {
            auto *chip = new TaskChoiceChip(m_palette, m_nameOf(key), m_filter.assignees.contains(key),
                                            [this, key] { toggleAssignee(key); }, taskIcon(QStringLiteral("person")));
            chip->setObjectName(QStringLiteral("assignee_") + key);
            people->add(chip);
        }
        col->addWidget(people);
        col->addSpacing(8);
    }

    // Important only.
    auto *important = new QWidget;
    important->setObjectName(QStringLiteral("importantRow"));
    important->setAttribute(Qt::WA_StyledBackground);
    important->setStyleSheet(QStringLiteral("#importantRow{background:%1;border:1px solid %2;border-radius:12px;}")
                                 .arg(m_palette.surface.name(QColor::HexArgb), m_palette.line.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(important);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(new GuestTintedIcon(taskIcon(QStringLiteral("star")), 20,
                                       TaskListRules::importantColor(m_palette.isDark)));
    auto *label = guestTextLabel(m_t(QStringLiteral("favorites_only")), guestFont(14.5, 600), m_palette.text);
    row->addWidget(label, 1);
    auto *sw = new TaskSwitch(m_palette, m_filter.important, [this](bool on) { setImportant(on); });
    sw->setObjectName(QStringLiteral("importantSwitch"));
    sw->setAccessibleName(m_t(QStringLiteral("favorites_only")));
    row->addWidget(sw);
    col->addWidget(important);
    col->addSpacing(8);

    // Sort by.
    col->addWidget(sectionLabel(QStringLiteral("sort_by")));
    for (TaskSort2 sort : kTaskSorts) {
        const bool selected = m_filter.sort == sort;
        TaskSortRow::Arrow arrow = TaskSortRow::Arrow::none;
        if (selected && sort != TaskSort2::smart) {
            // Up whenever the list runs from the smallest value to the largest.
            const bool newestFirstByDefault = sort == TaskSort2::created || sort == TaskSort2::updated;
            const bool ascending = newestFirstByDefault ? m_filter.descending : !m_filter.descending;
            arrow = ascending ? TaskSortRow::Arrow::up : TaskSortRow::Arrow::down;
        }
        const QString key = QStringLiteral("sort_") + taskSortName(sort);
        auto *sortRow = new TaskSortRow(m_palette, m_t(key),
                                        sort == TaskSort2::smart ? m_t(QStringLiteral("sort_smart_info")) : QString(),
                                        selected, arrow, [this, sort] { tapSort(sort); });
        sortRow->setObjectName(key);
        col->addWidget(sortRow);
    }
    col->addStretch(1);
    return body;
}

void TaskFilterSheet2::redraw()
{
    m_redraw.cancel();
    const int scrollY = m_scroll->verticalScrollBar()->value();
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    QWidget *body = buildBody();
    m_scroll->setWidget(body);
    body->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setValue(scrollY);
    const QString label = m_t(QStringLiteral("show_n")).replace(QStringLiteral("{n}"), QString::number(count()));
    m_show->setLabel(label);
    m_show->setAccessibleName(label);
}

void TaskFilterSheet2::scheduleRedraw()
{
    // From the event loop: the tapped control is part of what goes.
    m_redraw.schedule();
}

void TaskFilterSheet2::toggleStatus(const QString &code)
{
    TaskFilter2::toggle(m_filter.statuses, code);
    scheduleRedraw();
}

void TaskFilterSheet2::setDue(const QString &due)
{
    m_filter.due = due;
    scheduleRedraw();
}

void TaskFilterSheet2::clearAssignees()
{
    m_filter.assignees.clear();
    scheduleRedraw();
}

void TaskFilterSheet2::toggleAssignee(const QString &keyUser)
{
    TaskFilter2::toggle(m_filter.assignees, keyUser);
    scheduleRedraw();
}

void TaskFilterSheet2::setImportant(bool on)
{
    m_filter.important = on;
    scheduleRedraw();
}

void TaskFilterSheet2::tapSort(TaskSort2 sort)
{
    if (m_filter.sort == sort && sort != TaskSort2::smart) {
        m_filter.descending = !m_filter.descending;
    } else {
        m_filter.sort = sort;
        m_filter.descending = false;
    }
    scheduleRedraw();
}

void TaskFilterSheet2::reset()
{
    m_filter.statuses.clear();
    m_filter.due.clear();
    m_filter.assignees.clear();
    m_filter.important = false;
    m_filter.sort = TaskSort2::smart;
    m_filter.descending = false;
    scheduleRedraw();
}

void TaskFilterSheet2::cancel()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

void TaskFilterSheet2::confirm()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop(QVariant::fromValue(m_filter));
}

QSize TaskFilterSheet2::sizeHint() const
{
    // The whole body when the window allows; the navigator caps the height.
    const QWidget *body = m_scroll->widget();
    const int width = qMax(320, this->width() > 100 ? this->width() : 640);
    const int bodyH = !body ? 0 : body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    return QSize(640, 10 + 5 + 10 + 40 + bodyH + 1 + 14 + GuestPrimaryButton::buttonHeight + 16);
}

void TaskFilterSheet2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = 24;
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.right(), r.bottom() + 1);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(m_palette.card);
    p.drawPath(path);
}
