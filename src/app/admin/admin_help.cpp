/*
 * Builds a scrolling help page out of a constant table of topics, sections and steps, which holds
 * text keys that are looked up while the widgets are made. The constructor lays out the fixed
 * frame, then rebuild() makes the content from the table and the current filter. A chip's tap goes
 * through setFilter() to another rebuild(), while a section's tap goes through toggleSection(),
 * which changes just that section's header and body, found by object name. The open states are
 * kept in m_open, outside the widgets, so they outlast a rebuild.
 */
#include "app/admin/admin_help.h"

#include "app/dashboard/docs_tab_widgets.h"
#include "app/doc/docs_new2_page.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "ui_base/shared_icon.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_assets.h"
#include "widgets/flow_box.h"
#include "widgets/list_screen.h"
#include "widgets/svg_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// Stands outside the anonymous namespace below because Q_INIT_RESOURCE declares a function of the
// resource file, which has to be found in the global namespace.
static void initHelpPageIcons()
{
    // The static local runs the lambda on the first call and not again, so callers may call this
    // before each lookup at next to no cost.
    static const bool done = [] {
        Q_INIT_RESOURCE(help_icons);
        return true;
    }();
    // The value has no use of its own; this keeps the compiler from warning about it.
    Q_UNUSED(done);
}

// The table's steps hold the address of these strings, not a copy, so they must stay objects that
// live as long as the program.
const QString AdminHelp::googleDriveDownloadUrl = QStringLiteral("https://www.google.com/drive/download/");
const QString AdminHelp::oneDriveDownloadUrl =
    QStringLiteral("https://www.microsoft.com/microsoft-365/onedrive/download");

// A step with just a text key leaves the two pointers null and gets no button. sectionCard() makes
// the link button when both the label key and the address are set, so one without the other shows
// nothing.
struct AdminHelp::Step {
    const char *textKey;
    const char *linkLabelKey = nullptr;
    const QString *url = nullptr;
};

// The table fills this by position, so the order of the fields is part of the table's meaning: two
// neighbours of the same type, such as the two bools or the lists of tips and warnings, would swap
// without a compile error.
struct AdminHelp::Section {
    // Must differ across all topics, not just within one: it is the key of the open state, and
    // isSectionOpen() takes the first section that matches.
    QString id;
    QString icon;
    const char *titleKey;
    // Does four things at once: the section comes first in its topic, starts open, gets the accent
    // border and shows the device pill. It is a fixed value of the table, not detected at run
    // time.
    bool isCurrentDevice = false;
    // Opens the section at first without the order, border and pill that isCurrentDevice brings.
    bool initiallyExpanded = false;
    QList<const char *> paragraphs;
    QList<Step> steps;
    QList<const char *> tips;
    QList<const char *> warnings;
};

struct AdminHelp::Topic {
    HelpTopic topic;
    QString icon;
    // Also serves as the chip's object name and as the ending of the "topic_" and "notes_" names,
    // so changing it renames those widgets too.
    const char *chipKey;
    const char *titleKey;
    const char *introKey;
    QList<Section> sections;
    // Read by notesCard(), which topicView() calls when the topic has notes; a topic with notes
    // therefore needs a title key, and one without can leave both fields out.
    const char *notesTitleKey = "";
    QList<const char *> notes;
};

namespace {

// The kit's icons first, then the help's own.
QIcon helpPageIcon(const QString &name)
{
    // The lookup falls through from the kit to the app's icons and then to the help's resource, so
    // a name present in several places takes the earliest one.
    QIcon kit = guestIcon(name);
    if (!kit.isNull())
        return kit;
    QIcon app = appIcon(name);
    if (!app.isNull())
        return app;
    // The resource has to be registered before its path is used. The icon found there is returned
    // without a null check, unlike the two before it.
    initHelpPageIcons();
    return sharedIcon(QStringLiteral(":/help/icons/%1.svg").arg(name));
}

QString helpT(const char *key) { return AdminHelp::translate(QString::fromLatin1(key)); }

// An icon (or a picture) in a rounded square tinted with its colour.
class HelpBadge : public QWidget {
public:
    // Adding the content to the layout makes the badge its parent, so the caller hands over
    // ownership.
    HelpBadge(QWidget *content, int side, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent), m_color(color)
    {
        setFixedSize(side, side);
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(content, 0, Qt::AlignCenter);
        // Lets a press on the badge reach the widget below it; inside a section header the badge
        // would otherwise be a spot of its own in the tappable row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(guestcolor::withOpacity(m_color, 0.14));
        // The corner grows with the side: a 40 px badge gets a radius of 11.2, a 48 px one 13.44.
        const qreal r = width() * 0.28;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    QColor m_color;
};

HelpBadge *iconBadge(const QString &icon, int side, const QColor &color)
{
    // The icon takes 55 % of the side, rounded: a 40 px badge holds a 22 px icon.
    return new HelpBadge(new GuestTintedIcon(helpPageIcon(icon), qRound(side * 0.55), color), side, color);
}

// A section's card: its fill inside a border, thicker and in the accent
// colour for the current device's section.
class HelpSectionCard : public QWidget {
public:
    HelpSectionCard(const GuestPalette &palette, bool highlighted, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_highlighted(highlighted)
    {
    }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = m_highlighted ? 2 : 1;
        p.setPen(QPen(m_highlighted ? m_palette.accent : m_palette.line, w));
        p.setBrush(m_palette.card);
        // A stroke is centred on its path, so the rectangle shrinks by half the pen width on each
        // side to keep the border inside the widget: 1 px for the highlighted card, 0.5 px for the
        // others.
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 14, 14);
    }

private:
    GuestPalette m_palette;
    bool m_highlighted;
};

// The title row of a section: tapping it opens or closes the section. It is
// announced as a checkable button, checked while the section is open; its
// accessible toggle does what a tap does.
class HelpSectionHeader : public GuestTappable {
public:
    // The base is initialised before the members, so it gets its copy of onTap before the move
    // empties the parameter. Both are needed: the base runs its copy on a tap, and checkStateSet()
    // runs this class's own.
    HelpSectionHeader(const GuestPalette &palette, bool open, std::function<void()> onTap, QWidget *parent = nullptr)
        : GuestTappable(palette, onTap, parent), m_onTap(std::move(onTap))
    {
        // Has to come before setOpen(), since a button that is not checkable ignores a new checked
        // state.
        setCheckable(true);
        setOpen(open);
    }
    static constexpr int chevron = 22;
    // The width to keep free at the right for the chevron: 22 px of icon and an 8 px gap.
    // sectionCard() adds it to the 12 px margin, which makes 42, so a long title wraps before it
    // runs under the icon.
    static constexpr int chevronRoom = chevron + 8;
    // The state shown, set by the page.
    void setOpen(bool open)
    {
        // setChecked() calls checkStateSet(), which would run the tap action, which toggles the
        // section and calls setOpen() again, without end. The flag marks the change as coming from
        // the page and breaks that circle.
        m_syncing = true;
        setChecked(open);
        m_syncing = false;
        update();
    }

protected:
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        return path;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInk(p, m_palette.text);
        // The chevron points down while closed, up while open.
        p.save();
        // The origin moves to the chevron's centre so that the half turn leaves it in place. In a
        // header 300 px wide the centre is at 277 and the icon covers 266 to 288, 12 px from the
        // edge.
        p.translate(width() - 12 - chevron / 2.0, height() / 2.0);
        if (isChecked())
            p.rotate(180);
        guestDrawIcon(p, helpPageIcon(QStringLiteral("expand_more")), QPointF(-chevron / 2.0, -chevron / 2.0), chevron,
                      m_palette.textMuted);
        // Undoes the shift and the turn, so the focus mark is painted in the widget's own
        // coordinates.
        p.restore();
        paintFocus(p);
    }
    // A tap leaves the state to the page.
    void nextCheckState() override {}
    // Reached through setChecked(), so also when an assistive tool toggles the button directly.
    // The button then already holds the new state, and the action makes the page follow: a closed
    // section becomes checked, toggleSection() stores it as open, and its setOpen(true) confirms
    // what is shown.
    void checkStateSet() override
    {
        QAbstractButton::checkStateSet();
        if (!m_syncing)
            guestInvoke(m_onTap);
    }

private:
    std::function<void()> m_onTap;
    bool m_syncing = false;
};

// The small "Your device" pill.
class HelpDeviceChip : public QWidget {
public:
    HelpDeviceChip(const GuestPalette &palette, const QString &text, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_text(text)
    {
        setObjectName(QStringLiteral("yourDevice"));
        setAccessibleName(text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Holds the pill at its size hint, so the title beside it takes up the rest of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Measures with the same font that paintEvent() draws with; change one and the text may be
        // cut. A text 70 px wide gives a pill of 90 by 22, with 10 px free on either side.
        return QSize(QFontMetrics(guestFont(11.5, 700)).horizontalAdvance(m_text) + 20, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(guestcolor::withOpacity(m_palette.accent, 0.18));
        // A radius of half the height makes the ends full half circles.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(m_palette.accent);
        p.setFont(guestFont(11.5, 700));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    GuestPalette m_palette;
    QString m_text;
};

// A step's number in a small circle.
class HelpStepNumber : public QWidget {
public:
    HelpStepNumber(const GuestPalette &palette, int number, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette), m_number(number)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(guestcolor::withOpacity(m_palette.accent, 0.18));
        p.drawEllipse(QRectF(rect()));
        p.setPen(m_palette.accent);
        p.setFont(guestFont(12, 700));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    GuestPalette m_palette;
    int m_number;
};

QLabel *bodyText(const QString &text, const QColor &color, qreal px = 14.5)
{
    QLabel *label = guestTextLabel(text, guestFont(px, 400), color);
    label->setAccessibleName(text);
    return label;
}

// A tinted callout: the kit's notice in `color`.
QWidget *callout(const GuestPalette &palette, const QString &icon, const QString &text, const QColor &color,
                 const QString &name)
{
    // Works on a copy, so the caller's palette keeps its accent for the widgets made after this
    // one.
    GuestPalette tinted = palette;
    tinted.accent = color;
    auto *notice = new GuestNotice(tinted, helpPageIcon(icon), text);
    notice->setObjectName(name);
    notice->setAccessibleName(text);
    return notice;
}

} // namespace

// ------------------------------------------------------------------ the table

const QList<AdminHelp::Topic> &AdminHelp::topics()
{
    // Built on the first call and shared from then on, so references to its topics and sections
    // stay valid. It stores keys rather than texts, so the wording is looked up anew for each
    // widget. An empty pair of braces holds the place of a list: "windows" has no paragraphs, four
    // steps with a link on the third, one tip and no warnings.
    static const QList<Topic> table{
        Topic{HelpTopic::importData,
              QStringLiteral("cloud_download"),
              "chip_import",
              "imp_title",
              "imp_intro",
              {
                  Section{QStringLiteral("windows"),
                          QStringLiteral("desktop"),
                          "win_title",
                          true,
                          false,
                          {},
                          {{"win_1"}, {"win_2"}, {"win_3", "win_3_link", &googleDriveDownloadUrl}, {"win_4"}},
                          {"win_tip"},
                          {}},
                  Section{QStringLiteral("macos"),
                          QStringLiteral("laptop"),
                          "mac_title",
                          false,
                          false,
                          {},
                          {{"mac_1"},
                           {"mac_2"},
                           {"mac_3", "mac_3_link", &googleDriveDownloadUrl},
                           {"mac_4", "mac_4_link", &oneDriveDownloadUrl}},
                          {"mac_tip"},
                          {}},
                  Section{QStringLiteral("android"),
                          QStringLiteral("android"),
                          "and_title",
                          false,
                          false,
                          {},
                          {{"and_1"}, {"and_2"}, {"and_3"}, {"and_4"}},
                          {"and_tip"},
                          {}},
                  Section{QStringLiteral("ios"),
                          QStringLiteral("phone"),
                          "ios_title",
                          false,
                          false,
                          {},
                          {{"ios_1"}, {"ios_2"}, {"ios_3"}, {"ios_4"}},
                          {"ios_tip"},
                          {}},
              },
              "all_title",
              {"all_1", "all_2"}},
        Topic{HelpTopic::personalKey,
              QStringLiteral("key"),
              "chip_key",
              "pk_title",
              "pk_intro",
              {
                  Section{QStringLiteral("pk_what"),
                          QStringLiteral("shield"),
                          "pk_what_h",
                          false,
                          true,
                          {"pk_what_1", "pk_what_2", "pk_what_3"},
                          {},
                          {},
                          {}},
                  Section{QStringLiteral("pk_create"),
                          QStringLiteral("shield_plus"),
                          "pk_create_h",
                          false,
                          false,
                          {},
                          {{"pk_create_1"}, {"pk_create_2"}, {"pk_create_3"}, {"pk_create_4"}, {"pk_create_5"}},
                          {},
                          {"pk_create_warn_1", "pk_create_warn_2"}},
                  Section{QStringLiteral("pk_other"),
                          QStringLiteral("devices"),
                          "pk_other_h",
                          false,
                          false,
                          {},
                          {{"pk_other_1"}, {"pk_other_2"}, {"pk_other_3"}, {"pk_other_4"}},
                          {"pk_other_tip"},
                          {}},
                  Section{QStringLiteral("pk_manage"),
                          QStringLiteral("manage_account"),
                          "pk_manage_h",
                          false,
                          false,
                          {"pk_manage_1", "pk_manage_2"},
                          {},
                          {},
                          {"pk_manage_warn"}},
              }},
        Topic{HelpTopic::inheritance,
              QStringLiteral("bank"),
              "chip_inh",
              "inh_title",
              "inh_intro",
              {
                  Section{QStringLiteral("inh_what"),
                          QStringLiteral("info"),
                          "inh_what_h",
                          false,
                          true,
                          {"inh_what_1", "inh_what_2", "inh_what_3"},
                          {},
                          {},
                          {}},
                  Section{QStringLiteral("inh_setup"),
                          QStringLiteral("key"),
                          "inh_setup_h",
                          false,
                          false,
                          {},
                          {{"inh_setup_1"}, {"inh_setup_2"}, {"inh_setup_3"}, {"inh_setup_4"}},
                          {"inh_setup_tip"},
                          {"inh_setup_warn_1", "inh_setup_warn_2"}},
                  Section{QStringLiteral("inh_use"),
                          QStringLiteral("login"),
                          "inh_use_h",
                          false,
                          false,
                          {},
                          {{"inh_use_1"}, {"inh_use_2"}, {"inh_use_3"}},
                          {"inh_use_tip_1", "inh_use_tip_2"},
                          {}},
                  Section{QStringLiteral("inh_change"),
                          QStringLiteral("sync"),
                          "inh_change_h",
                          false,
                          false,
                          {"inh_change_1", "inh_change_2"},
                          {},
                          {},
                          {}},
              }},
    };
    return table;
}

// Decides just the state before the first toggle; after that m_open has the say. In the table this
// opens "windows", "pk_what" and "inh_what".
bool AdminHelp::startsOpen(const Section &section)
{
    return section.isCurrentDevice || section.initiallyExpanded;
}

int AdminHelp::fileLimitMb()
{
    // Takes the limit from the page that declares it, so the help text follows a change there. The
    // division drops a part of a megabyte: 10.5 MB would be told as 10.
    return int(DocsNew2Page::maxFileBytes / (1024 * 1024));
}

QString AdminHelp::noteText(const QString &text)
{
    // QString::replace() changes the string in place, hence the copy. A text without the
    // placeholder comes back as it was.
    QString out = text;
    return out.replace(QStringLiteral("{mb}"), QString::number(fileLimitMb()));
}

// ------------------------------------------------------------------ the page

AdminHelp::AdminHelp(std::optional<HelpTopic> topic, bool standalone, QWidget *parent)
    : Page(parent), m_topic(topic), m_standalone(standalone), m_filter(topic)
{
    setObjectName(QStringLiteral("AdminHelp"));
    setAutoFillBackground(true);
    const GuestPalette palette = guestPalette();
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.background);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Sits above the scroll area and not in it, so the bar stays in view while the content
    // scrolls.
    if (m_standalone)
        col->addWidget(frameBar());
    // Must exist before rebuild(), which reads its scroll position and swaps its widget.
    m_scroll = listScrollArea(QStringLiteral("helpScroll"), palette);
    col->addWidget(m_scroll, 1);
    rebuild();
}

// With no value, the topics are all shown. The content is rebuilt even when the filter stays the
// same.
void AdminHelp::setFilter(std::optional<HelpTopic> filter)
{
    m_filter = filter;
    rebuild();
}

bool AdminHelp::isSectionOpen(const QString &id) const
{
    // A state chosen by a toggle wins over the table. There is no entry until a section is first
    // toggled, so the search below then finds the section and asks for its starting state.
    const auto it = m_open.constFind(QStringLiteral("help_") + id);
    if (it != m_open.constEnd())
        return *it;
    for (const Topic &t : topics())
        for (const Section &s : t.sections)
            if (s.id == id)
                return startsOpen(s);
    // An id that the table does not have counts as closed.
    return false;
}

void AdminHelp::toggleSection(const QString &id)
{
    // Worked out before the insert, which would change the answer. On the first tap on "windows"
    // there is no entry, the table says open, so false is stored and the body is hidden.
    const bool open = !isSectionOpen(id);
    m_open.insert(QStringLiteral("help_") + id, open);
    // The state is already stored here, so a later rebuild draws the section right even if there
    // is nothing to update now.
    if (!m_content)
        return;
    // A section left out by the filter has no widgets, so both searches may find nothing. No
    // rebuild is needed here, so the scroll position stays with the existing content.
    if (auto *body = m_content->findChild<QWidget *>(QStringLiteral("help_body_") + id))
        body->setVisible(open);
    if (auto *header = m_content->findChild<HelpSectionHeader *>(QStringLiteral("help_") + id))
        header->setOpen(open);

}

QWidget *AdminHelp::frameBar()
{
    const GuestPalette palette = guestPalette();
    const DesignModel &design = guestDesign();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("helpBar"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(design.backgroundColor));
    bar->setPalette(pal);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    auto *back = new GuestIconButton(palette, guestIcon(QStringLiteral("arrow_back")), 22, palette.text, 44,
                                     guestT(QStringLiteral("back")), [this] {
                                         // Asked for at the tap rather than while the bar is
                                         // built; without a navigator the tap does nothing.
                                         if (Navigator *nav = navigator())
                                             nav->pop();
                                     });
    back->setObjectName(QStringLiteral("back"));
    back->setAccessibleName(guestT(QStringLiteral("back")));
    row->addWidget(back, 0, Qt::AlignVCenter);
    const AppTextStyle style = appHeadline2(design.textColor);
    QLabel *title = guestTextLabel(helpT("help"), style.apply(guestFont(24, 700)), style.color);
    title->setObjectName(QStringLiteral("helpTitle"));
    title->setAccessibleName(helpT("help"));
    row->addWidget(title, 1, Qt::AlignVCenter);
    return bar;
}

// The title for a page that is not standalone, where the constructor adds no bar. The two are
// never shown together, so both can name their label "helpTitle".
QWidget *AdminHelp::panelHeader()
{
    const GuestPalette palette = guestPalette();
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("helpHeader"));
    head->setAccessibleName(helpT("help"));
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *svg = new SvgWidget(QStringLiteral("help.svg"), palette.accent.rgba(), 26);
    row->addWidget(new HelpBadge(svg, 48, palette.accent), 0, Qt::AlignVCenter);
    QLabel *title = guestTextLabel(helpT("help"), guestFont(24, 700), palette.text);
    title->setObjectName(QStringLiteral("helpTitle"));
    row->addWidget(title, 1, Qt::AlignVCenter);
    return head;
}

QWidget *AdminHelp::chips()
{
    const GuestPalette palette = guestPalette();
    auto *box = new FlowBox(8, 8);
    box->setObjectName(QStringLiteral("helpChips"));
    auto add = [&](const QString &name, const QString &label, std::optional<HelpTopic> topic) {
        // Two empty optionals compare equal, so the first chip is marked while no filter is set.
        // The topic is captured by value, as the parameter is gone by the time of a tap.
        auto *chip = new DocSelectChip(palette, label, m_filter == topic, [this, topic] { setFilter(topic); });
        // The names are the same after each rebuild; rebuild() relies on that to find the focused
        // chip again.
        chip->setObjectName(name);
        box->add(chip);
    };
    add(QStringLiteral("chip_all"), helpT("chip_all"), std::nullopt);
    for (const Topic &t : topics())
        add(QString::fromLatin1(t.chipKey), helpT(t.chipKey), t.topic);
    return box;
}

QWidget *AdminHelp::topicView(const Topic &topic)
{
    const GuestPalette palette = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("topic_") + QString::fromLatin1(topic.chipKey));
    view->setAccessibleName(helpT(topic.titleKey));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(iconBadge(topic.icon, 40, palette.accent), 0, Qt::AlignVCenter);
    QLabel *title = guestTextLabel(helpT(topic.titleKey), guestFont(19, 700), palette.accent);
    title->setObjectName(QStringLiteral("topicTitle"));
    title->setAccessibleName(title->text());
    head->addWidget(title, 1, Qt::AlignVCenter);
    col->addLayout(head);
    col->addWidget(bodyText(helpT(topic.introKey), palette.textSoft));

    // The current device's sections first, each group in table order.
    for (const bool current : {true, false})
        for (const Section &s : topic.sections)
            if (s.isCurrentDevice == current)
                col->addWidget(sectionCard(s));
    // The notes follow the sections, and an empty list leaves no empty card behind.
    if (!topic.notes.isEmpty())
        col->addWidget(notesCard(topic));
    return view;
}

QWidget *AdminHelp::sectionCard(const Section &section)
{
    const GuestPalette palette = guestPalette();
    const DesignModel &design = guestDesign();
    // Taken from the stored state and not from the table, so a section the reader has opened or
    // closed stays that way when a chip rebuilds the page.
    const bool open = isSectionOpen(section.id);
    const QString title = helpT(section.titleKey);

    auto *card = new HelpSectionCard(palette, section.isCurrentDevice);
    card->setObjectName(QStringLiteral("section_") + section.id);
    card->setAccessibleName(title);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(0);

    // The lambda outlives this call, so it holds its own copy of the id.
    const QString id = section.id;
    auto *header = new HelpSectionHeader(palette, open, [this, id] { toggleSection(id); });
    // toggleSection() finds the header and the body by these "help_" and "help_body_" names; the
    // prefixes must match on both sides.
    header->setObjectName(QStringLiteral("help_") + id);
    header->setAccessibleName(title);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12 + HelpSectionHeader::chevronRoom, 10);
    row->setSpacing(12);
    row->addWidget(iconBadge(section.icon, 40, palette.accent), 0, Qt::AlignVCenter);
    QLabel *titleLabel = guestTextLabel(title, guestFont(15.5, 700), palette.text);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a label would take the button's text role.
    titleLabel->setForegroundRole(QPalette::WindowText);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    row->addWidget(titleLabel, 1, Qt::AlignVCenter);
    if (section.isCurrentDevice)
        row->addWidget(new HelpDeviceChip(palette, helpT("your_device")), 0, Qt::AlignVCenter);
    col->addWidget(header);

    // The body is built for a closed section as well, so that toggleSection() has nothing to do
    // but show or hide it.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("help_body_") + id);
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(16, 4, 16, 16);
    b->setSpacing(12);
    for (const char *p : section.paragraphs)
        b->addWidget(bodyText(helpT(p), palette.text));
    // Starts again in each section and is raised before use, so the first step shows 1.
    int number = 0;
    for (const Step &step : section.steps) {
        // A widget and not a bare layout, because a layout could not carry the accessible name.
        auto *stepRow = new QWidget;
        stepRow->setObjectName(QString::fromLatin1(step.textKey));
        stepRow->setAccessibleName(helpT(step.textKey));
        auto *sr = new QHBoxLayout(stepRow);
        sr->setContentsMargins(0, 0, 0, 0);
        sr->setSpacing(12);
        // Keeps the number beside the first line when the text wraps.
        sr->addWidget(new HelpStepNumber(palette, ++number), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(8);
        texts->addWidget(bodyText(helpT(step.textKey), palette.text));
        if (step.linkLabelKey && step.url) {
            const QString url = *step.url;
            auto *link = new GuestSecondaryButton(palette, helpPageIcon(QStringLiteral("open_in_new")),
                                                  helpT(step.linkLabelKey), [url] { openUrl(url); });
            link->setObjectName(QString::fromLatin1(step.linkLabelKey));
            link->setAccessibleName(helpT(step.linkLabelKey));
            // Stops the button at its preferred width instead of letting it fill the column.
            link->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            texts->addWidget(link, 0, Qt::AlignLeft);
        }
        sr->addLayout(texts, 1);
        b->addWidget(stepRow);
    }
    for (const char *tip : section.tips)
        b->addWidget(callout(palette, QStringLiteral("info"), helpT(tip), palette.accent, QString::fromLatin1(tip)));
    for (const char *warning : section.warnings)
        b->addWidget(callout(palette, QStringLiteral("warning"), helpT(warning),
                             QColor::fromRgba(design.warningColor), QString::fromLatin1(warning)));
    body->setVisible(open);
    col->addWidget(body);
    return card;
}

QWidget *AdminHelp::notesCard(const Topic &topic)
{
    const GuestPalette palette = guestPalette();
    auto *card = new HelpSectionCard(palette, false);
    card->setObjectName(QStringLiteral("notes_") + QString::fromLatin1(topic.chipKey));
    card->setAccessibleName(helpT(topic.notesTitleKey));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GuestTintedIcon(helpPageIcon(QStringLiteral("lightbulb")), 22, palette.accent), 0,
                    Qt::AlignVCenter);
    head->addWidget(guestTextLabel(helpT(topic.notesTitleKey), guestFont(15.5, 700), palette.text), 1);
    col->addLayout(head);
    for (const char *note : topic.notes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new SvgWidget(QStringLiteral("bullet.svg"), palette.accent.rgba(), 8), 0, Qt::AlignTop);
        // The notes are the texts that pass through noteText(), so the "{mb}" placeholder is
        // filled in here and would show as it stands in a step, tip or paragraph.
        QLabel *text = bodyText(noteText(helpT(note)), palette.text);
        text->setObjectName(QString::fromLatin1(note));
        row->addWidget(text, 1);
        col->addLayout(row);
    }
    return card;
}

void AdminHelp::rebuild()
{
    // The chip that had the keyboard focus gets it back.
    QString focused;
    // Keeps the name and not the pointer, since the widget is about to be replaced. A focus
    // outside the content, such as on the back button, is left alone, and a widget without a name
    // gives an empty string and no restoring.
    if (QWidget *f = QApplication::focusWidget(); f && m_content && m_content->isAncestorOf(f))
        focused = f->objectName();

    const GuestPalette palette = guestPalette();
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    // The standalone page has its bar above, so it needs less room at the top.
    col->setContentsMargins(20, m_standalone ? 8 : 24, 20, 32);
    col->setSpacing(20);
    if (!m_standalone)
        col->addWidget(panelHeader());
    // A page opened for one topic offers no chips, so its reader stays with that topic.
    if (!m_topic)
        col->addWidget(chips());
    for (const Topic &t : topics())
        if (!m_filter || *m_filter == t.topic)
            col->addWidget(topicView(t));
    // Takes up the spare height, so a short topic stays at the top.
    col->addStretch(1);

    // The old content goes once the event that rebuilt it (a chip's tap)
    // has ended.
    const int scrollY = m_scroll->verticalScrollBar()->value();
    // Taking the widget out also takes it from the scroll area's ownership, which would otherwise
    // delete it as soon as new content is set. The scroll position is read first, as it belongs to
    // the old content. On the first run there is no widget and this is null.
    QWidget *old = m_scroll->takeWidget();
    // The wrapper is kept, not the inner column; the searches by name and the focus test still
    // work because they look through all levels below it.
    m_content = centredColumn(inner, columnMaxWidth, QStringLiteral("helpColumn"));
    showListContent(m_scroll, m_content, scrollY);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // Comes last because the search runs in the new content. If the named widget is no longer
    // there, for example a header of a topic now filtered out, the focus is not set.
    if (!focused.isEmpty())
        if (auto *w = m_content->findChild<QWidget *>(focused))
            w->setFocus(Qt::TabFocusReason);
}
