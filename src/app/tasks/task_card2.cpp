/*
 * Shows one task as a card and works out the height such a card needs. setTask stores the task,
 * derive turns it into ready texts and colours, and the fixed height follows from them; painting
 * and the star's tooltip area then ask layoutAt for the positions. Heights also come without a
 * widget, through extentOf and heightAt, which measure as little as they can and share widths
 * through Measures and TitleWidths. The two calculations must give the same height, so a change to
 * spacing, fonts or wrapping in layoutAt belongs in heightAt too.
 */
#include "app/tasks/task_card2.h"

#include "app/shell/app_shell.h"
#include "app/tasks/task_list_widgets.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/paint_bands.h"
#include "widgets/image_widget.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

using guestcolor::withOpacity;

namespace {
constexpr int kBar = 4;
constexpr int kPad = 14;
constexpr int kTileX = kBar + kPad;
// The text column starts after the bar, the padding, the tile and a gap of 14; kRight keeps 14 +
// 18 + 10 = 42 free at the other end for the chevron.
constexpr int kTextX = kTileX + TaskCard2::tileSize + 14;
constexpr int kRight = kPad + 18 + 10; // padding, chevron, gap
// Holds the 16 px star and the gap before it.
constexpr int kStarRoom = 22;
constexpr int kPillH = 24;
constexpr int kPillGap = 8;
// The lowest card still holds the whole tile with padding above and below; changing the tile or
// the padding alone stops the build here.
static_assert(TaskCard2::minimumHeight == kPad + TaskCard2::tileSize + kPad);

QFont titleFont()
{
    return guestFont(15.5, 700);
}
QFont descFont()
{
    return guestFont(13, 400);
}
QFont pillFont()
{
    return guestFont(12, 600);
}
QFont peopleFont()
{
    return guestFont(12.5, 500);
}

// Trimming the whole text first skips leading blank lines: "\n\n Buy milk \nand bread" gives "Buy
// milk". The result is empty exactly when the text holds nothing but white space, which is the
// test extentOf makes without building the string.
QString firstDescriptionLine(const QString &description)
{
    const QString trimmed = description.trimmed();
    if (trimmed.isEmpty())
        return {};
    return trimmed.section(QLatin1Char('\n'), 0, 0).trimmed();
}

int statusPillWidth(const QString &text)
{
    // The 24 is more than the 16 that paintEvent takes off for its margins, so a pill at its full
    // width does not cut its text: a text of 60 gives a pill of 84 and about 67 of room.
    return QFontMetrics(pillFont()).horizontalAdvance(text) + 24;
}
int duePillWidth(const QString &text)
{
    // Icon 14, gap 5, text, then 24 for the ends. paintEvent starts the text 29 in and keeps 6
    // free at the right, 35 in all against the 43 added here.
    return 14 + 5 + QFontMetrics(pillFont()).horizontalAdvance(text) + 24;
}

// Title widths kept from one pass over the list to the next (a list opened
// again, or laid out again after a change, measures only new titles). They
// belong to the title font: a change of font starts afresh.
struct TitleWidths {
    QString fontKey;
    QHash<QString, int> widths;

    static TitleWidths &shared()
    {
        static TitleWidths cache;
        return cache;
    }
    // Must run before of() whenever the title font may have changed, as of() does not look at the
    // font itself; the Measures constructor does this.
    void follow(const QString &key)
    {
        if (key != fontKey) {
            fontKey = key;
            widths.clear();
        }
    }
    int of(const QFontMetrics &fm, const QString &title)
    {
        auto it = widths.constFind(title);
        if (it != widths.constEnd())
            return *it;
        // A bound on memory: at 100000 titles the whole table is dropped and fills again from the
        // titles asked for next.
        if (widths.size() >= 100000)
            widths.clear();
        return *widths.insert(title, fm.horizontalAdvance(title));
    }
};

QPainterPath roundedPath(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}
} // namespace

// Positions in the card's own pixels for one width. A descTop of -1 means there is no description
// line, and paintEvent tests for that.
struct TaskCard2::Layout {
    int textW = 0;
    int titleLines = 1;
    int titleTop = kPad;
    int titleLineH = 0;
    int descTop = -1;
    int descH = 0;
    QRect statusPill;
    QRect duePill;
    int peopleTop = 0;
    int height = 0;
};

TaskCard2::Layout TaskCard2::layoutAt(int width) const
{
    Layout l;
    // The floor of 40 keeps the column's width positive on a very narrow card.
    l.textW = qMax(40, width - kTextX - kRight);
    const QFontMetrics tf(titleFont());
    l.titleLineH = tf.height();
    // The star counts as part of the title: in a column of 300, a title of 290 takes one line, but
    // two when it is important, since 290 + 22 = 312.
    const int titleW = tf.horizontalAdvance(m_title) + (m_task.isImportant ? kStarRoom : 0);
    l.titleLines = titleW > l.textW ? 2 : 1;
    int y = kPad + l.titleLines * l.titleLineH;
    if (!m_description.isEmpty()) {
        l.descTop = y + 3;
        l.descH = QFontMetrics(descFont()).height();
        y = l.descTop + l.descH;
    }
    y += 9;
    const int sw = statusPillWidth(m_status);
    const int dw = duePillWidth(m_due);
    l.statusPill = QRect(kTextX, y, qMin(sw, l.textW), kPillH);
    // Pills of 90 and 130 need 228 with their gap and share a row in a column of 300. Otherwise
    // the due pill goes 6 below the status pill, and the two rows take 54 instead of 24. A pill
    // wider than the column is cut to it and its text elided when painted.
    if (sw + kPillGap + dw <= l.textW) {
        l.duePill = QRect(kTextX + sw + kPillGap, y, dw, kPillH);
        y += kPillH;
    } else {
        l.duePill = QRect(kTextX, y + kPillH + 6, qMin(dw, l.textW), kPillH);
        y += 2 * kPillH + 6;
    }
    l.peopleTop = y + 9;
    y = l.peopleTop + avatarSize;
    l.height = qMax(y + kPad, minimumHeight);
    return l;
}

TaskCard2::TaskCard2(const GuestPalette &palette, const TaskListRules &rules, TaskModel task,
                     std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_rules(rules)
{
    setObjectName(QStringLiteral("taskCard"));
    // The height is fixed because setTask alone decides it from the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTask(std::move(task));
}

TaskCard2::Measures::Measures() : title(titleFont()), descHeight(QFontMetrics(descFont()).height())
{
    // Ties the shared title widths to the present font before any title is measured with this
    // object.
    TitleWidths::shared().follow(titleFont().key());
    // Wider than any due label: a date with its time, or many days late.
    const QFontMetrics pf(pillFont());
    int widest = 0;
    for (const QString &sample : {QStringLiteral("00/00/0000 00:00"), QStringLiteral("88888 d de retraso"),
                                  QStringLiteral("Sans échéance"), QStringLiteral("Sin fecha límite"),
                                  QStringLiteral("Aujourd'hui"), QStringLiteral("Dans 6 jours"),
                                  QStringLiteral("Error: due_today_short")})
        widest = qMax(widest, pf.horizontalAdvance(sample));
    // Must add the same paddings as duePillWidth, or the shortcut in heightAt would compare
    // against a wrong limit.
    widestDuePill = 14 + 5 + widest + 24;
}

// Pass one Measures when measuring many tasks, so that font metrics and pill widths are worked out
// once. Its today must be set by the caller, because due labels are worded against it; without a
// Measures, a private one takes the day from the rules.
int TaskCard2::heightFor(const TaskListRules &rules, const TaskModel &task, int width, Measures *measures)
{
    // The same derivation as a card's, without a widget.
    std::optional<Measures> own;
    if (!measures) {
        own.emplace();
        own->today = rules.today();
        measures = &*own;
    }
    Extent extent = extentOf(rules, task, *measures);
    return heightAt(extent, width, rules, task, *measures);
}

// Gathers what does not depend on the width, so one Extent can serve several widths. The exact
// title and due widths are left for heightAt to fill in when it needs them.
TaskCard2::Extent TaskCard2::extentOf(const TaskListRules &rules, const TaskModel &task, Measures &measures)
{
    Extent e;
    // An empty title is shown as a dash, hence one character.
    const qsizetype chars = task.title.isEmpty() ? 1 : task.title.size();
    e.star = task.isImportant ? kStarRoom : 0;
    // An upper limit reached without measuring: 10 characters of at most 20 each give 200. The cap
    // at 1 << 28 keeps a huge title within int, with room to add the star.
    e.titleBound = int(qMin<qsizetype>(chars * measures.title.maxWidth(), 1 << 28));
    for (QChar c : task.description)
        if (!c.isSpace()) {
            e.description = true;
            break;
        }
    // Measured once per status, as the label depends on nothing else of the task.
    auto s = measures.statusPills.constFind(task.status);
    if (s == measures.statusPills.constEnd())
        s = measures.statusPills.insert(task.status, statusPillWidth(rules.statusLabel(task.status)));
    e.statusW = *s;
    return e;
}

// Gives the height of layoutAt with fewer measurements. Widths it does have to measure are written
// back into the Extent, so asking again at another width is cheap; an Extent therefore holds for
// one task, one day and one font.
int TaskCard2::heightAt(Extent &e, int width, const TaskListRules &rules, const TaskModel &task, Measures &measures)
{
    const QFontMetrics &tf = measures.title;
    const int textW = qMax(40, width - kTextX - kRight);
    // Titles that surely fit are not measured.
    int lines = 1;
    // With a limit of 200 and a star of 22, a column of 300 surely holds the title and nothing is
    // measured. Only a limit above the column leads to the real width, which may still turn out to
    // fit.
    if (e.titleBound + e.star > textW) {
        if (e.titleW < 0)
            e.titleW = TitleWidths::shared().of(tf, task.title.isEmpty() ? QStringLiteral("—") : task.title);
        lines = e.titleW + e.star > textW ? 2 : 1;
    }
    int y = kPad + lines * tf.height();
    if (e.description)
        y += 3 + measures.descHeight;
    y += 9;
    // The due label is worded only when the widest one would not fit.
    bool oneRow = e.statusW + kPillGap + measures.widestDuePill <= textW;
    if (!oneRow) {
        // The label is worded once per Extent, and its width is shared between tasks with the same
        // label.
        if (e.dueW < 0) {
            const QString due = rules.dueLabel(task, measures.today);
            auto d = measures.duePills.constFind(due);
            if (d == measures.duePills.constEnd())
                d = measures.duePills.insert(due, duePillWidth(due));
            e.dueW = *d;
        }
        oneRow = e.statusW + kPillGap + e.dueW <= textW;
    }
    y += oneRow ? kPillH : 2 * kPillH + 6;
    y += 9 + avatarSize;
    return qMax(y + kPad, minimumHeight);
}

// The order matters: derive sets the thumbnail key that decides about the picture, and the height
// is taken from the new task.
void TaskCard2::setTask(TaskModel task)
{
    m_task = std::move(task);
    derive();
    if (m_thumb) {
        if (!m_image) {
            // The picture's size is given in device pixels, so a ratio of 2 asks for twice the
            // tile size each way and the picture stays sharp.
            const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
            m_image = new ImageWidget(*m_thumb, int(tileSize * dpr), int(tileSize * dpr), ImageFit::Cover, this);
            m_image->setObjectName(QStringLiteral("taskThumbnail"));
            // Presses on the picture go through to the card, which handles the tap.
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_image->setGeometry(kTileX, kPad, tileSize, tileSize);
            // Cut to the same corner radius of 12 as the tile painted when there is no picture.
            QPainterPath clip = roundedPath(QRectF(0, 0, tileSize, tileSize), 12);
            m_image->setMask(QRegion(clip.toFillPolygon().toPolygon()));
            m_image->show();
        } else {
            m_image->setImageKey(*m_thumb);
        }
    } else if (m_image) {
        // The widget goes later, from the event loop; clearing the pointer at once lets a setTask
        // before then make a new one.
        m_image->deleteLater();
        m_image = nullptr;
    }
    // At least 320, so that a card still narrow before its first layout does not get the height of
    // a sliver.
    setFixedHeight(heightFor(m_rules, m_task, qMax(width(), 320)));
    update();
}

// Refreshes each text and colour kept from the task. The group comes first because the colour
// depends on it.
void TaskCard2::derive()
{
    m_group = m_rules.groupOf(m_task);
    m_color = TaskListRules::groupColor(m_group, m_palette.isDark);
    // heightAt measures the same dash for an empty title; the two must stay alike.
    m_title = m_task.title.isEmpty() ? QStringLiteral("—") : m_task.title;
    m_description = firstDescriptionLine(m_task.description);
    m_status = m_rules.statusLabel(m_task.status);
    m_due = m_rules.dueLabel(m_task);
    m_names.clear();
    const MemoryDataProvider &store = m_rules.store();
    // People without a name in the store are left out, so they count neither in the avatars nor in
    // the "+n".
    for (const QString &key : m_task.listKeyPerson) {
        const QString name = store.getUser(key).name;
        if (!name.isEmpty())
            m_names.append(name);
    }
    // Five names give three initials and "+2". The first three entries match m_names by index, and
    // a fourth is always the counter; paintEvent relies on both.
    m_avatarTexts.clear();
    for (int i = 0; i < qMin(3, int(m_names.size())); ++i)
        m_avatarTexts.append(appInitials(m_names[i]));
    if (m_names.size() > 3)
        m_avatarTexts.append(QStringLiteral("+") + QString::number(m_names.size() - 3));
    // Stays empty when the author is unset or has no name, and the names then get the whole row.
    m_author.clear();
    if (!m_task.keyAuthor.isEmpty()) {
        const QString name = store.getUser(m_task.keyAuthor).name;
        if (!name.isEmpty())
            m_author = m_rules.t(QStringLiteral("by_author")).replace(QStringLiteral("{name}"), name);
    }
    m_thumb = m_rules.thumbKey(m_task);
    setAccessibleName(m_title);
}

QColor TaskCard2::titleColor() const
{
    const bool done = m_group == TaskGroup2::completed || m_group == TaskGroup2::closed;
    return done ? m_palette.textMuted : m_palette.text;
}

QColor TaskCard2::starColor() const
{
    return TaskListRules::importantColor(m_palette.isDark);
}

QString TaskCard2::starTooltip() const
{
    return m_task.isImportant ? m_rules.t(QStringLiteral("important")) : QString();
}

QColor TaskCard2::dueColor() const
{
    return m_group == TaskGroup2::overdue ? m_color : m_palette.textMuted;
}

// Must match the steps in paintEvent: five names take two steps between three circles, one
// circle's width, and one more step for the counter.
int TaskCard2::avatarStripWidth() const
{
    if (m_names.isEmpty())
        return 0;
    const int shown = qMin(3, int(m_names.size()));
    return (shown - 1) * avatarStep + avatarSize + (m_names.size() > 3 ? avatarStep : 0);
}

QString TaskCard2::peopleText() const
{
    return m_names.isEmpty() ? m_rules.t(QStringLiteral("no_person")) : m_names.join(QStringLiteral(", "));
}

QColor TaskCard2::peopleColor() const
{
    return m_names.isEmpty() ? m_palette.textSoft : m_palette.textMuted;
}

QPainterPath TaskCard2::shape() const
{
    // The same outline as the frame drawn in paintEvent, half a pixel inside so that a 1 px line
    // falls on whole pixels.
    return roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16);
}

// On one line the star follows the title by 5. On two it sits at the right end of the second line,
// 18 before the column's edge; the text there stops 22 before it, which leaves 4 between them.
QRectF TaskCard2::starRect() const
{
    if (!m_task.isImportant)
        return {};
    const Layout l = layoutAt(width());
    const QFontMetrics tf(titleFont());
    qreal x = kTextX + tf.horizontalAdvance(m_title) + 5;
    qreal y = kPad;
    if (l.titleLines == 2) {
        x = kTextX + l.textW - kStarRoom + 4;
        y = kPad + l.titleLineH;
    }
    return QRectF(x, y + (l.titleLineH - 16) / 2.0, 16, 16);
}

bool TaskCard2::event(QEvent *e)
{
    // The tooltip belongs to the star with 3 px around it, not to the whole card. Elsewhere a
    // tooltip still showing is hidden, and the event ends here either way.
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        if (starRect().adjusted(-3, -3, 3, 3).contains(help->pos()))
            QToolTip::showText(help->globalPos(), starTooltip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return GuestTappable::event(e);
}

void TaskCard2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout l = layoutAt(width());
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = roundedPath(frame, 16);
    // In bands of rows: a card is high enough for the raster engine to hand
    // each of these fills to its thread pool.
    paintInBands(p, QRectF(rect()).adjusted(-1, -1, 1, 1), [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.card);
        p.drawPath(outline);
        // The group bar along the left edge, inside the rounded frame.
        p.save();
        // Intersecting keeps a clip already set on the painter in force. The restore below lifts
        // the clip again before the border is drawn over the bar.
        p.setClipPath(outline, Qt::IntersectClip);
        p.fillRect(QRectF(0, 0, kBar, height()), m_color);
        p.restore();
        p.setPen(QPen(m_palette.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    });
    paintInk(p, m_palette.text);

    // Picture tile, or the group's icon on a tint of its colour.
    const QRectF tile(kTileX, kPad, tileSize, tileSize);
    // With a thumbnail the child image widget fills this place, so nothing is painted under it.
    if (!m_thumb) {
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, withOpacity(m_color, 0.22));
        g.setColorAt(1, withOpacity(m_color, 0.07));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(roundedPath(tile, 12));
        guestDrawIcon(p, taskIcon(taskGroupIcon(m_group)), tile.center() - QPointF(13, 13), 26, m_color);
    }

    // Title: at most two lines, cut with an ellipsis.
    QFont tf = titleFont();
    tf.setStrikeOut(isTitleStruck());
    p.setFont(tf);
    p.setPen(titleColor());
    const QFontMetrics fm(tf);
    if (l.titleLines == 1) {
        p.drawText(QRectF(kTextX, kPad, l.textW, l.titleLineH), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    } else {
        // Only the first line is laid out, to learn where the title breaks. "Repair the roof"
        // broken after "the " gives a cut of 11, and "roof" goes to the second line.
        QTextLayout layout(m_title, tf);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(l.textW);
        layout.endLayout();
        // At least one character is taken, so the first line is not left empty.
        const qsizetype cut = qMax<qsizetype>(1, first.textLength());
        const QString line1 = m_title.left(cut);
        const QString line2 = m_title.mid(cut).trimmed();
        p.drawText(QRectF(kTextX, kPad, l.textW, l.titleLineH), Qt::AlignLeft | Qt::AlignVCenter, line1.trimmed());
        // A title that wrapped only because of its star may fit the first line whole; the second
        // then holds the star alone.
        const int room = l.textW - (m_task.isImportant ? kStarRoom : 0);
        p.drawText(QRectF(kTextX, kPad + l.titleLineH, room, l.titleLineH), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(line2, Qt::ElideRight, room));
    }
    if (m_task.isImportant)
        guestDrawIcon(p, taskIcon(QStringLiteral("star")), starRect().topLeft(), 16, starColor());

    // Description line.
    if (l.descTop >= 0) {
        p.setFont(descFont());
        p.setPen(m_palette.textMuted);
        p.drawText(QRectF(kTextX, l.descTop, l.textW, l.descH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(descFont()).elidedText(m_description, Qt::ElideRight, l.textW));
    }

    // Status pill (filled) and due pill (outlined, calendar icon).
    p.setFont(pillFont());
    const QFontMetrics pf(pillFont());
    const QRectF sp = QRectF(l.statusPill).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(m_color, 0.35), 1));
    p.setBrush(withOpacity(m_color, 0.14));
    p.drawRoundedRect(sp, sp.height() / 2, sp.height() / 2);
    p.setPen(m_palette.text);
    p.drawText(sp.adjusted(8, 0, -8, 0), Qt::AlignCenter,
               pf.elidedText(m_status, Qt::ElideRight, int(sp.width()) - 16));
    const QColor due = dueColor();
    const QRectF dp = QRectF(l.duePill).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(due, 0.3), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(dp, dp.height() / 2, dp.height() / 2);
    guestDrawIcon(p, taskIcon(QStringLiteral("calendar")), QPointF(dp.left() + 10, dp.center().y() - 7), 14, due);
    p.setPen(due);
    p.drawText(dp.adjusted(29, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
               pf.elidedText(m_due, Qt::ElideRight, int(dp.width()) - 35));

    // People row: avatars, names, author.
    const qreal py = l.peopleTop;
    qreal x = kTextX;
    if (m_names.isEmpty()) {
        guestDrawIcon(p, taskIcon(QStringLiteral("person_off")), QPointF(x, py + 2), 20, m_palette.textSoft);
        x += 26;
    } else {
        const QStringList &texts = m_avatarTexts;
        const QFont af = guestFont(10, 800);
        // The ring in the card's colour sets each circle apart from its neighbour. Index 3 is the
        // "+n" counter, which stands for no single person and so takes the neutral surface colour.
        for (int i = 0; i < texts.size(); ++i) {
            const QRectF c(x + i * avatarStep, py, avatarSize, avatarSize);
            const bool more = i == 3;
            p.setPen(QPen(m_palette.card, 2));
            p.setBrush(more ? m_palette.surface : taskPersonColor(m_names[i]));
            p.drawEllipse(c.adjusted(1, 1, -1, -1));
            p.setFont(af);
            p.setPen(more ? m_palette.text : QColor(Qt::white));
            p.drawText(c, Qt::AlignCenter, texts[i]);
        }
        x += avatarStripWidth() + 8;
    }
    const qreal room = kTextX + l.textW - x;
    const QFontMetrics nf(peopleFont());
    p.setFont(peopleFont());
    const QString people = peopleText();
    qreal namesW = room;
    // The author gets up to half the room and the names the rest, though the names keep half if
    // they need it. In a room of 200, names of 150 and an author of 80 get 110 and 80. With an
    // author of 300 the names get 100 and the author the last 90. Short names take just their own
    // width, and the author follows 10 after them.
    if (!m_author.isEmpty()) {
        const qreal authorW = qMin<qreal>(nf.horizontalAdvance(m_author), room / 2);
        namesW = qMin<qreal>(nf.horizontalAdvance(people), room - authorW - 10);
        namesW = qMax<qreal>(namesW, qMin<qreal>(room / 2, nf.horizontalAdvance(people)));
        const qreal ax = x + namesW + 10;
        p.setPen(m_palette.textSoft);
        p.drawText(QRectF(ax, py, kTextX + l.textW - ax, avatarSize), Qt::AlignLeft | Qt::AlignVCenter,
                   nf.elidedText(m_author, Qt::ElideRight, int(kTextX + l.textW - ax)));
    }
    p.setPen(peopleColor());
    p.drawText(QRectF(x, py, namesW, avatarSize), Qt::AlignLeft | Qt::AlignVCenter,
               nf.elidedText(people, Qt::ElideRight, int(namesW)));

    // Chevron.
    guestDrawIcon(p, taskIcon(QStringLiteral("chevron_right")), QPointF(width() - kPad - 18, (height() - 18) / 2.0),
                  18, m_palette.textSoft);
    // Comes last so that the focus mark lies over everything else.
    paintFocus(p);
}
