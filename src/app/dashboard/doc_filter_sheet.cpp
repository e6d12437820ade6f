/*
 * Edits a private copy of the documents filter and hands it back through the Navigator. The
 * constructor builds the header, the scroll area and the footer once; rebuild() makes the scrolled
 * body anew from the facets and the draft. Taps on chips, Reset and the private switch change the
 * draft first and then ask for a rebuild, which also refreshes the main button's count. The
 * caller's filter stays untouched until finish() pops the sheet with the draft.
 */
#include "app/dashboard/doc_filter_sheet.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "ui_base/navigation.h"
#include "widgets/app_assets.h"
#include "widgets/flow_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString sheetT(const char *key)
{
    return Dashboard2Page::t(QString::fromLatin1(key));
}

// A scroll area as tall as its content wants to be; the sheet caps it.
class ContentScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The height follows from the area's present width, because the chips wrap and a narrower
    // sheet needs more rows. Before the first body is set the plain scroll area's hint serves.
    QSize sizeHint() const override
    {
        const QWidget *w = widget();
        return w ? QSize(w->sizeHint().width(), contentHeight(width())) : QScrollArea::sizeHint();
    }
    // Gives the height of the whole body without scrolling, or 0 while there is no body.
    // DocFilterSheet::heightForWidth() adds it to the header and footer.
    int contentHeight(int width) const
    {
        const QWidget *w = widget();
        if (!w)
            return 0;
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    }
};
} // namespace

DocFilterSheet::DocFilterSheet(const GuestPalette &palette, DocFilter initial, Facets facets,
                               std::function<std::optional<int>(const DocFilter &)> count, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_draft(std::move(initial)), m_facets(std::move(facets)),
      m_count(std::move(count)), m_rebuild(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("filterSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The handle, the title and Reset.
    m_header = new QWidget;
    auto *head = new QVBoxLayout(m_header);
    head->setContentsMargins(24, 10, 24, 8);
    head->setSpacing(10);
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setAutoFillBackground(true);
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, guestcolor::withOpacity(palette.textMuted, 0.5));
    handle->setPalette(hp);
    head->addWidget(handle, 0, Qt::AlignHCenter);
    auto *titleRow = new QHBoxLayout;
    auto *title = guestTextLabel(sheetT("filter_title"), guestFont(20, 800), palette.text);
    title->setObjectName(QStringLiteral("filterTitle"));
    title->setWordWrap(false);
    titleRow->addWidget(title, 1);
    auto *resetLink = new GuestLinkButton(palette, sheetT("reset"), [this] { reset(); });
    resetLink->setObjectName(QStringLiteral("filterReset"));
    resetLink->setAccessibleName(sheetT("reset"));
    titleRow->addWidget(resetLink);
    head->addLayout(titleRow);
    col->addWidget(m_header);

    m_scroll = new ContentScroll;
    m_scroll->setObjectName(QStringLiteral("filterSections"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so chips wrap into more rows; with the horizontal bar
    // off, content wider than that could not be reached.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes the height that is left, so that the header and the buttons stay in
    // view when the sections are long.
    col->addWidget(m_scroll, 1);

    // Cancel (a third) and the main button (two thirds).
    m_footer = new QWidget;
    auto *foot = new QHBoxLayout(m_footer);
    foot->setContentsMargins(24, 12, 24, 20);
    foot->setSpacing(12);
    auto *cancel = new GuestSecondaryButton(palette, appIcon(QStringLiteral("close")), sheetT("cancel"),
                                            [this] { finish(false); });
    cancel->setObjectName(QStringLiteral("filterCancel"));
    cancel->setAccessibleName(sheetT("cancel"));
    // The label stays empty here; the rebuild() at the end of the constructor fills it in. That
    // call therefore has to come after both m_scroll and m_main exist.
    m_main = new GuestPrimaryButton(palette, QString(), [this] { finish(true); });
    m_main->setObjectName(QStringLiteral("filterApply"));
    m_main->setButtonIcon(docsIcon(QStringLiteral("check")));
    foot->addWidget(cancel, 1);
    foot->addWidget(m_main, 2);
    col->addWidget(m_footer);

    rebuild();
}

// An unknown count (no callback, or one that returns nothing) gives the general text. Zero is a
// known count and goes through counted() like other numbers.
QString DocFilterSheet::mainLabel() const
{
    const std::optional<int> n = m_count ? m_count(m_draft) : std::nullopt;
    if (!n)
        return sheetT("show_documents");
    return Dashboard2Page::counted(QStringLiteral("show_n"), *n);
}

// The member pointer picks which of the draft's lists to change, so one method serves all five
// sections. Removal takes out repeated keys too: toggling "a" in [a, b, a] leaves [b], and
// toggling it again gives [b, a].
void DocFilterSheet::toggle(QStringList DocFilter::*list, const QString &key)
{
    QStringList &keys = m_draft.*list;
    if (keys.contains(key))
        keys.removeAll(key);
    else
        keys.append(key);
    scheduleRebuild();
}

// Goes back to an empty filter, not to the one the sheet was opened with. The sheet stays open,
// and the caller learns of it only through the main button.
void DocFilterSheet::reset()
{
    m_draft = DocFilter();
    scheduleRebuild();
}

// Cancel pops without a value, so it differs from applying an empty draft. Outside a Navigator
// nothing happens and the sheet stays.
void DocFilterSheet::finish(bool apply)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    if (apply)
        nav->pop(m_draft);
    else
        nav->pop();
}

// Taps must come through here instead of calling rebuild() directly: the tapped chip or switch
// belongs to the body that rebuild() deletes, and its handler is still running.
void DocFilterSheet::scheduleRebuild()
{
    m_rebuild.schedule();
}

void DocFilterSheet::rebuild()
{
    // This run covers a rebuild that is still waiting, so the waiting one is dropped.
    m_rebuild.cancel();
    const int scrollY = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("filterBody"));
    body->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(24, 4, 24, 8);
    col->setSpacing(10);

    struct Section {
        const char *name;
        const char *key;
        const QList<DocFacet> *facets;
        QStringList DocFilter::*list;
        bool personIcon;
    };
    // The order here is the order on the sheet. Each row ties the facets on offer to the draft
    // list their chips change; only authors get a person icon.
    const Section sections[] = {
        {"sectionPeople", "people", &m_facets.persons, &DocFilter::persons, false},
        {"sectionCategories", "categories", &m_facets.categories, &DocFilter::categories, false},
        {"sectionLocations", "locations", &m_facets.locations, &DocFilter::locations, false},
        {"sectionTypes", "ai_type", &m_facets.types, &DocFilter::type, false},
        {"sectionAuthors", "author", &m_facets.authors, &DocFilter::authors, true},
    };
    for (const Section &s : sections) {
        // A section without facets shows no heading either. Chosen keys that have no facet get no
        // chip but stay in the draft until Reset.
        if (s.facets->isEmpty())
            continue;
        auto *section = new QWidget;
        section->setObjectName(QString::fromLatin1(s.name));
        auto *sc = new QVBoxLayout(section);
        sc->setContentsMargins(0, 6, 0, 6);
        sc->setSpacing(10);
        auto *heading = guestTextLabel(sheetT(s.key).toUpper(), guestFont(12, 800, 0.8), m_palette.textMuted);
        heading->setObjectName(QStringLiteral("sectionTitle"));
        sc->addWidget(heading);
        auto *chips = new FlowBox(8, 8);
        chips->setHintWidths(600, 200);
        const QStringList &chosen = m_draft.*(s.list);
        for (const DocFacet &f : *s.facets) {
            // The key and the list pointer are copied into the tap handler, since the sections
            // table is gone by the time a chip is tapped.
            const QString key = f.key;
            const auto list = s.list;
            auto *chip = new DocSelectChip(m_palette, f.label, chosen.contains(key), [this, list, key] { toggle(list, key); },
                                           s.personIcon ? docsIcon(QStringLiteral("person")) : QIcon(),
                                           f.count >= 1 ? std::optional<int>(f.count) : std::nullopt);
            chip->setObjectName(QStringLiteral("facetChip"));
            chips->add(chip);
        }
        sc->addWidget(chips);
        col->addWidget(section);
    }

    // The divider and the switch of the member's own private documents.
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, m_palette.line);
    divider->setPalette(dp);
    col->addWidget(divider);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GuestTintedIcon(docsIcon(QStringLiteral("person_lock")), 20, m_palette.link));
    auto *label = guestTextLabel(sheetT("only_private"), guestFont(15, 600), m_palette.text);
    row->addWidget(label, 1);
    auto *onlyPrivate = new DocSwitch(m_palette, m_draft.onlyPrivate, [this](bool on) {
        m_draft.onlyPrivate = on;
        scheduleRebuild();
    });
    onlyPrivate->setObjectName(QStringLiteral("onlyPrivateSwitch"));
    onlyPrivate->setAccessibleName(sheetT("only_private"));
    row->addWidget(onlyPrivate);
    col->addLayout(row);
    // A body shorter than the viewport is stretched to fill it; this spacer takes the extra height
    // and keeps the sections together at the top.
    col->addStretch(1);

    // Deletes the old body with its chips and switch. On the first run there is none, and deleting
    // null does nothing.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(body);
    // Needed a second time because setWidget() turns the fill on, which would cover the sheet's
    // own background.
    body->setAutoFillBackground(false);
    // The bar limits the old offset to its range: with 300 kept and a new maximum of 180 the view
    // ends at 180.
    m_scroll->verticalScrollBar()->setValue(scrollY);
    const QString main = mainLabel();
    m_main->setLabel(main);
    m_main->setAccessibleName(main);
    updateGeometry();
}

// The plain sum is right because the outer layout has no margins or spacing; any added there must
// be added here too. The cast relies on the constructor making m_scroll a ContentScroll.
int DocFilterSheet::heightForWidth(int width) const
{
    const auto h = [width](const QWidget *w) {
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    };
    return h(m_header) + static_cast<ContentScroll *>(m_scroll)->contentHeight(width) + h(m_footer);
}

QSize DocFilterSheet::sizeHint() const
{
    return QSize(maxWidth, heightForWidth(maxWidth));
}

void DocFilterSheet::paintEvent(QPaintEvent *)
{
    // The sheet's own background, with rounded top corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(rect());
    const qreal radius = 24;
    // Runs clockwise from the bottom left. Each arc's box is twice the radius wide: on a sheet 680
    // wide the top edge ends at 656 and the right arc's box starts at 632. The bottom corners stay
    // square.
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, m_palette.surface);
}
