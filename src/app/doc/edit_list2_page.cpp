/*
 * Shows a picker page for one type of list entry: the chosen items as chips, a search field that
 * can also create an item, and the items still available. The working state is the chosen keys,
 * the search text, an optional notice and a busy flag; handlers change these and then call
 * refresh(), which redraws the page from them. Item names and lists come from the shared memory
 * store, read again on each redraw. A creation runs as a coroutine that may outlive the page, then
 * selects the new key. The chosen keys leave the page when done() pops it; cancel() pops it
 * without them.
 */
#include "app/doc/edit_list2_page.h"

#include "app/doc/doc_editor_kit.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_line_label.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/helpers.h"
#include "helpers/validators.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_spinner.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using guestcolor::withOpacity;

namespace {
// Removes and schedules for deletion every item of a layout.
void emptyLayout(QLayout *layout)
{
    // takeAt() hands the item over to the caller, so each one is deleted here. The widget is not
    // owned by its layout item but by its parent, and has to be released separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so the old widget stays a child of the body until
            // then. Hiding it at once keeps it from being drawn among the new chips.
            w->hide();
            // A chip's own click can lead here: the cross calls unselect(), which calls refresh()
            // and rebuilds the chips while the button is still emitting its signal. Deleting
            // directly would destroy the sender and its callback in the middle of that call.
            w->deleteLater();
        }
        delete item;
    }
}

// A chosen item: its name on the chip colour and a small cross that removes it.
class SelectedChip : public QWidget {
public:
    // The chip takes its name and colours once and has no way to update them; a change of the
    // selection builds new chips instead. The remove callback belongs to the click connection and
    // lives as long as this chip does.
    SelectedChip(const QString &key, const QString &name, const QColor &fill, const QColor &ink,
                 std::function<void()> onRemove)
        : m_fill(fill)
    {
        setObjectName(QStringLiteral("selectedChip"));
        setProperty("key", key);
        setAccessibleName(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 6, 4);
        row->setSpacing(4);
        QLabel *label = guestLineLabel(name, guestFont(13.5, 600), ink, QStringLiteral("chipName"));
        row->addWidget(label);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("chipRemove"));
        remove->setAccessibleName(name);
        remove->setToolTip(name);
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        // The icon is tinted with the ink at 75% opacity, so the cross stays a little weaker than
        // the name on whatever chip colour is given. The pixel ratio is passed along for screens
        // with scaling.
        remove->setIcon(QIcon(guestTintedIcon(editorIcon(QStringLiteral("close")), 14, withOpacity(ink, 0.75),
                                              devicePixelRatioF())));
        remove->setIconSize(QSize(14, 14));
        remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 3px; }"));
        QObject::connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { guestInvoke(onRemove); });
        row->addWidget(remove);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        const QRectF r = QRectF(rect());
        // Half the height as radius gives fully round ends: a chip 30 pixels high gets a radius of
        // 15.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }

private:
    QColor m_fill;
};

// The create tile: an add icon, "<create label> « <text> »" with the text in
// bold on at most two lines, and the Enter hint or a spinner while busy.
class CreateTile : public QAbstractButton {
public:
    explicit CreateTile(const GuestPalette &palette) : m_palette(palette), m_spinner(new AppSpinner(palette.accent, 16, this))
    {
        setObjectName(QStringLiteral("createTile"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_spinner->hide();
    }

    // Takes over the complete state of the tile in one call. The height depends on the text, so
    // updateGeometry() must ask the layout to measure again; update() alone would repaint a longer
    // name in the old height.
    void setContent(const QString &prefix, const QString &value, const QString &hint, bool busy)
    {
        m_prefix = prefix;
        m_value = value;
        m_hint = hint;
        m_busy = busy;
        setText(fullText());
        setAccessibleName(fullText());
        m_spinner->setVisible(busy);
        updateGeometry();
        update();
    }
    QString fullText() const { return m_prefix + QStringLiteral(" « ") + m_value + QStringLiteral(" »"); }

    QSize sizeHint() const override { return QSize(300, 58); }
    bool hasHeightForWidth() const override { return true; }
    // The text height plus 12 pixels above and below, but at least 52. With lines of 20 pixels,
    // one line gives 20 + 24 = 44 and so 52, while two lines give 40 + 24 = 64.
    int heightForWidth(int w) const override { return std::max(52, int(layoutText(textWidth(w)).second) + 24); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Keeps the 16 pixel spinner 16 pixels from the right edge and centred vertically: in a
        // tile of 300 x 58 it sits at x = 268, y = 21. It has to follow each resize because no
        // layout places it.
        m_spinner->move(width() - 16 - 16, (height() - 16) / 2);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts a one pixel border on pixel centres, which keeps it sharp and
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(m_palette.accent, hasFocus() ? 0.9 : 0.45), hasFocus() ? 2 : 1));
        p.setBrush(withOpacity(m_palette.accent, underMouse() ? 0.14 : 0.08));
        p.drawRoundedRect(box, 14, 14);
        guestDrawIcon(p, editorIcon(QStringLiteral("add_circle")), QPointF(14, (height() - 22) / 2.0), 22, m_palette.accent);
        // Uses the same width rule as heightForWidth(), so the lines break here as they did when
        // the height was measured. The returned height then centres the text: 40 pixels of text in
        // a tile of 64 start at y = 12.
        const auto [layout, h] = layoutText(textWidth(width()));
        p.setPen(m_palette.text);
        layout->draw(&p, QPointF(46, (height() - h) / 2.0));
        if (!m_busy) {
            p.setFont(guestFont(12.5, 600));
            p.setPen(m_palette.textMuted);
            p.drawText(QRectF(0, 0, width() - 14, height()), Qt::AlignRight | Qt::AlignVCenter, m_hint);
        }
    }

private:
    // The room left for the text after 46 pixels for the icon and the hint's width plus 24. A tile
    // of 300 with a hint of 44 leaves 300 - 46 - 68 = 186. The hint's room is kept while busy too,
    // so the text does not wrap anew when the spinner replaces the hint. The minimum of 40 keeps a
    // very narrow tile from giving a zero or negative line width.
    int textWidth(int w) const
    {
        const int hintWidth = QFontMetrics(guestFont(12.5, 600)).horizontalAdvance(m_hint) + 24;
        return std::max(40, w - 46 - hintWidth);
    }

    // The text laid out in at most two lines, and its height.
    std::pair<std::shared_ptr<QTextLayout>, qreal> layoutText(int width) const
    {
        const QString text = fullText();
        // QTextLayout cannot be copied, so a shared pointer carries it out to heightForWidth() and
        // paintEvent().
        auto layout = std::make_shared<QTextLayout>(text, guestFont(14.5, 500));
        QTextLayout::FormatRange bold;
        // The 3 counts the space, the opening quote and the space that fullText() puts between
        // prefix and value. "Create the person" has 17 characters, so the bold part starts at 20.
        // A change of the separator in fullText() must be followed here.
        bold.start = int(m_prefix.size() + 3);
        bold.length = int(m_value.size());
        bold.format.setFontWeight(QFont::Bold);
        layout->setFormats({bold});
        QTextOption option;
        // Breaks between words where possible and inside a word otherwise, so one long name
        // without spaces still wraps instead of running under the hint.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        qreal y = 0;
        // Creates no more than two lines; text beyond the second gets no line and is not drawn.
        // createLine() returns an invalid line once the text is used up, which ends the loop early
        // for short names.
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return {layout, y};
    }

    GuestPalette m_palette;
    QString m_prefix;
    QString m_value;
    QString m_hint;
    bool m_busy = false;
    AppSpinner *m_spinner;
};

// The + button of the search field: filled with the button colour while
// there is text, neutral otherwise; a spinner while busy.
class PlusButton : public QAbstractButton {
public:
    explicit PlusButton(const GuestPalette &palette) : m_palette(palette), m_spinner(new AppSpinner(palette.onButton, 16, this))
    {
        setObjectName(QStringLiteral("plus"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(36, 36);
        // Centres the 16 pixel spinner in the fixed 36 pixel button: (36 - 16) / 2 = 10. The size
        // does not change, so no resize handler is needed.
        m_spinner->move(10, 10);
        m_spinner->hide();
    }
    void setState(bool filled, bool busy)
    {
        m_filled = filled;
        m_busy = busy;
        m_spinner->setVisible(busy);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Busy counts as filled because the spinner is drawn in the colour meant for use on the
        // button colour and would not suit the pale neutral ground.
        p.setBrush(m_filled || m_busy ? m_palette.button : withOpacity(m_palette.textSoft, 0.18));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        if (!m_busy)
            guestDrawIcon(p, editorIcon(QStringLiteral("add")), QPointF(8, 8), 20,
                          m_filled ? m_palette.onButton : m_palette.textMuted);
    }

private:
    GuestPalette m_palette;
    AppSpinner *m_spinner;
    bool m_filled = false;
    bool m_busy = false;
};

// A card with the palette's surface and a thin border.
class SurfaceCard : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is read at each paint rather than stored, unlike in the tile and the button
        // above, which keep the copy given to their constructors.
        const GuestPalette palette = guestPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette.line, 1));
        p.setBrush(palette.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};
} // namespace

// The table is built on the first call and shared afterwards. Keys ending in _persons, _categories
// or _locations are the ones tt() forms from the page's type; a further type needs its own set of
// them in all three tables. The parts in braces, such as {value}, {n} and {max}, are filled in by
// the callers with replace() and must stay spelled alike in each language.
const QList<LabelModel> &EditList2Page::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"create_failed_persons", "Could not create {value}. Check your connection and try again."},
        {"create_failed_categories", "Could not create {value}. Check your connection and try again."},
        {"create_failed_locations", "Could not create {value}. Check your connection and try again."},
        {"done", "Done"},
        {"close", "Close"},
        {"clear", "Clear"},
        {"clear_all", "Remove all"},
        {"selection", "Selected"},
        {"selected_count", "{n} selected"},
        {"available", "AVAILABLE"},
        {"no_match", "No match. Press Enter or + to create it."},
        {"enter_hint", "Enter ↵"},
        {"empty_persons", "No people"},
        {"empty_categories", "No categories"},
        {"empty_locations", "No locations"},
        {"empty_hint_persons", "No one yet. Pick below or type a name."},
        {"empty_hint_categories", "No category yet. Pick below or type a name."},
        {"empty_hint_locations", "No location yet. Pick below or type a name."},
        {"search_or_add_persons", "Search or add a person"},
        {"search_or_add_categories", "Search or add a category"},
        {"search_or_add_locations", "Search or add a location"},
        {"create_persons", "Create the person"},
        {"create_categories", "Create the category"},
        {"create_locations", "Create the location"},
        {"invalid_persons", "Please enter a valid person."},
        {"invalid_categories", "Please enter a valid category."},
        {"invalid_locations", "Please enter a valid location."},
        {"already_selected_persons", "{value} is already selected."},
        {"already_selected_categories", "{value} is already selected."},
        {"already_selected_locations", "{value} is already selected."},
        {"too_long", "An entry cannot be longer than {max} characters."},
        {"none_available_persons", "All the people of your family are selected."},
        {"none_available_categories", "All your categories are selected."},
        {"none_available_locations", "All your locations are selected."},
    });
    return rows;
}

// Holds the same keys as the English table. The texts by type matter more here, since the wording
// follows the gender of the noun: "sélectionnée" for a person or category, "sélectionné" for a
// location.
const QList<LabelModel> &EditList2Page::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"create_failed_persons", "Impossible de créer {value}. Vérifiez votre connexion et réessayez."},
        {"create_failed_categories", "Impossible de créer {value}. Vérifiez votre connexion et réessayez."},
        {"create_failed_locations", "Impossible de créer {value}. Vérifiez votre connexion et réessayez."},
        {"done", "Valider"},
        {"close", "Fermer"},
        {"clear", "Effacer"},
        {"clear_all", "Tout retirer"},
        {"selection", "Sélection"},
        {"selected_count", "{n} sélectionné(s)"},
        {"available", "DISPONIBLES"},
        {"no_match", "Aucun résultat. Appuyez sur Entrée ou + pour le créer."},
        {"enter_hint", "Entrée ↵"},
        {"empty_persons", "Aucune personne"},
        {"empty_categories", "Aucune catégorie"},
        {"empty_locations", "Aucun lieu"},
        {"empty_hint_persons", "Personne pour l'instant. Choisissez ci-dessous ou saisissez un nom."},
        {"empty_hint_categories", "Aucune catégorie pour l'instant. Choisissez ci-dessous ou saisissez un nom."},
        {"empty_hint_locations", "Aucun lieu pour l'instant. Choisissez ci-dessous ou saisissez un nom."},
        {"search_or_add_persons", "Rechercher ou ajouter une personne"},
        {"search_or_add_categories", "Rechercher ou ajouter une catégorie"},
        {"search_or_add_locations", "Rechercher ou ajouter un lieu"},
        {"create_persons", "Créer la personne"},
        {"create_categories", "Créer la catégorie"},
        {"create_locations", "Créer le lieu"},
        {"invalid_persons", "Veuillez saisir une personne valide."},
        {"invalid_categories", "Veuillez saisir une catégorie valide."},
        {"invalid_locations", "Veuillez saisir un lieu valide."},
        {"already_selected_persons", "{value} est déjà sélectionnée."},
        {"already_selected_categories", "{value} est déjà sélectionnée."},
        {"already_selected_locations", "{value} est déjà sélectionné."},
        {"too_long", "Une entrée ne peut pas dépasser {max} caractères."},
        {"none_available_persons", "Toutes les personnes de votre famille sont sélectionnées."},
        {"none_available_categories", "Toutes vos catégories sont sélectionnées."},
        {"none_available_locations", "Tous vos lieux sont sélectionnés."},
    });
    return rows;
}

// Holds the same keys as the English and French tables, so that a lookup does not depend on the
// language chosen.
const QList<LabelModel> &EditList2Page::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"create_failed_persons", "No se pudo crear {value}. Comprueba tu conexión e inténtalo de nuevo."},
        {"create_failed_categories", "No se pudo crear {value}. Comprueba tu conexión e inténtalo de nuevo."},
        {"create_failed_locations", "No se pudo crear {value}. Comprueba tu conexión e inténtalo de nuevo."},
        {"done", "Aceptar"},
        {"close", "Cerrar"},
        {"clear", "Borrar"},
        {"clear_all", "Quitar todo"},
        {"selection", "Selección"},
        {"selected_count", "{n} seleccionado(s)"},
        {"available", "DISPONIBLES"},
        {"no_match", "Sin resultados. Pulsa Intro o + para crearlo."},
        {"enter_hint", "Intro ↵"},
        {"empty_persons", "Ninguna persona"},
        {"empty_categories", "Ninguna categoría"},
        {"empty_locations", "Ninguna ubicación"},
        {"empty_hint_persons", "Nadie por ahora. Elige abajo o escribe un nombre."},
        {"empty_hint_categories", "Ninguna categoría por ahora. Elige abajo o escribe un nombre."},
        {"empty_hint_locations", "Ninguna ubicación por ahora. Elige abajo o escribe un nombre."},
        {"search_or_add_persons", "Buscar o añadir una persona"},
        {"search_or_add_categories", "Buscar o añadir una categoría"},
        {"search_or_add_locations", "Buscar o añadir una ubicación"},
        {"create_persons", "Crear la persona"},
        {"create_categories", "Crear la categoría"},
        {"create_locations", "Crear la ubicación"},
        {"invalid_persons", "Introduce una persona válida."},
        {"invalid_categories", "Introduce una categoría válida."},
        {"invalid_locations", "Introduce una ubicación válida."},
        {"already_selected_persons", "{value} ya está seleccionada."},
        {"already_selected_categories", "{value} ya está seleccionada."},
        {"already_selected_locations", "{value} ya está seleccionada."},
        {"too_long", "Una entrada no puede tener más de {max} caracteres."},
        {"none_available_persons", "Todas las personas de tu familia están seleccionadas."},
        {"none_available_categories", "Todas tus categorías están seleccionadas."},
        {"none_available_locations", "Todas tus ubicaciones están seleccionadas."},
    });
    return rows;
}

// Looks in this page's table for the current language first and falls back to the shared guestT()
// when the key is not there. The language is read at each call, but texts set in the constructor,
// such as headings and the placeholder, keep the language of that moment; those set by refresh()
// are looked up again.
QString EditList2Page::t(const QString &key)
{
    const auto *table = labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return guestT(key);
}

// Appends the type to the key: "invalid" on a page of type "persons" looks up "invalid_persons".
// It needs m_type, so it cannot be static like t().
QString EditList2Page::tt(const QString &key) const
{
    return t(key + QLatin1Char('_') + m_type);
}

// Makes a search text comparable by dropping outer spaces and case: "  Paris " becomes "paris".
// Spaces inside the text are kept.
QString EditList2Page::norm(const QString &text)
{
    return text.trimmed().toLower();
}

// Keeps the given keys twice: m_keys stays as it was to tell whether anything changed, and
// m_selected is the working copy that the chips edit. The widgets are all built before the first
// refresh(), which reaches into nearly each of them.
EditList2Page::EditList2Page(QString title, QStringList keys, QString type, quint32 chipColor, quint32 chipTextColor, QWidget *parent) : Page(parent), m_title(std::move(title)), m_keys(std::move(keys)), m_type(std::move(type)), m_chipColor(std::move(chipColor)), m_chipTextColor(std::move(chipTextColor))
{
    setObjectName(QStringLiteral("EditList2Page"));
    m_selected = m_keys;
    const GuestPalette palette = guestPalette();
    QVBoxLayout *col = editorScreenColumn(this);

    m_bar = new EditorTopBar(palette, {m_title, QStringLiteral("close"), QStringLiteral("done"), false}, &t,
                             [this] { cancel(); }, [this] { done(); });
    m_bar->addTo(col);

    // The scrolling column.
    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *host = new QWidget;
    host->setAutoFillBackground(false);
    auto *hostRow = new QHBoxLayout(host);
    hostRow->setContentsMargins(24, 20, 24, 24);
    m_column = new QWidget;
    m_column->setMaximumWidth(columnMaxWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    hostRow->addWidget(m_column, 1, Qt::AlignTop);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(14);
    scroll->setWidget(host);
    // QScrollArea::setWidget() turns automatic background filling on for its widget, so it has to
    // be switched off again after that call; the earlier call alone would not hold.
    host->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    // Leaves the row layout on the host widget, where resizeEvent() finds it as the property of
    // the column's parent in order to change the margins. The property name must match there.
    host->setProperty("hostRow", QVariant::fromValue<QObject *>(hostRow));

    // Card of chosen items.
    auto *card = new SurfaceCard;
    card->setObjectName(QStringLiteral("selectedCard"));
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 14, 16, 16);
    cardCol->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GuestTintedIcon(editorIcon(QStringLiteral("check_circle")), 18, palette.accent));
    head->addWidget(guestLineLabel(t(QStringLiteral("selection")), guestFont(14, 700), palette.text,
                                   QStringLiteral("selectionLabel")));
    head->addStretch(1);
    auto *clearAllLink = new GuestLinkButton(palette, t(QStringLiteral("clear_all")), [this] { clearAll(); }, QIcon(), true, true);
    m_clearAll = clearAllLink;
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    m_clearAll->setAccessibleName(t(QStringLiteral("clear_all")));
    head->addWidget(m_clearAll);
    cardCol->addLayout(head);
    m_selectedBody = new QWidget;
    m_selectedBody->setObjectName(QStringLiteral("selectedBody"));
    // The flow layout installs itself on the body; rebuildSelected() later fetches it back through
    // layout() and fills it.
    new EditorFlowLayout(m_selectedBody, 8, 8);
    cardCol->addWidget(m_selectedBody);
    m_columnLayout->addWidget(card);

    // Search field.
    m_searchFrame = new QWidget;
    // styleSearchFrame() addresses the frame by this name in its style sheet, so the two must stay
    // the same.
    m_searchFrame->setObjectName(QStringLiteral("searchFrame"));
    m_searchFrame->setAttribute(Qt::WA_StyledBackground, true);
    auto *srow = new QHBoxLayout(m_searchFrame);
    srow->setContentsMargins(14, 6, 6, 6);
    srow->setSpacing(8);
    srow->addWidget(new GuestTintedIcon(editorIcon(QStringLiteral("search")), 20, palette.textMuted));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tt(QStringLiteral("search_or_add")));
    m_search->setAccessibleName(tt(QStringLiteral("search_or_add")));
    m_search->setFrame(false);
    m_search->setFont(guestFont(15.5, 500));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                .arg(palette.text.name(QColor::HexArgb)));
    srow->addWidget(m_search, 1);
    auto *clearSearch = new EditorIconButton(editorIcon(QStringLiteral("close")), palette.textMuted, t(QStringLiteral("clear")));
    m_clearSearch = clearSearch;
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setFixedSize(32, 32);
    // Clearing the text goes through searchChanged(), which drops the notice and redraws. The
    // focus goes back to the field because the click may have taken it, and the button itself
    // hides once the text is empty.
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
    });
    srow->addWidget(m_clearSearch);
    auto *plus = new PlusButton(palette);
    // Stored as the general button type; refresh() casts it back with static_cast to set its
    // state, so nothing but a PlusButton may be put here. The same holds for m_createTile and
    // CreateTile.
    m_plus = plus;
    m_plus->setAccessibleName(tt(QStringLiteral("create")));
    m_plus->setToolTip(tt(QStringLiteral("create")));
    connect(m_plus, &QAbstractButton::clicked, this, [this] { submitQuery(); });
    srow->addWidget(m_plus);
    m_columnLayout->addWidget(m_searchFrame);
    // The field's focus decides the look of the frame around it, so its focus events are watched
    // in eventFilter().
    m_search->installEventFilter(this);

    // Notice line.
    m_noticeRow = new QWidget;
    m_noticeRow->setObjectName(QStringLiteral("noticeRow"));
    auto *nrow = new QHBoxLayout(m_noticeRow);
    nrow->setContentsMargins(4, 0, 4, 0);
    nrow->setSpacing(8);
    nrow->addWidget(new GuestTintedIcon(editorIcon(QStringLiteral("info")), 16, palette.error), 0, Qt::AlignTop);
    m_noticeText = guestLineLabel(QString(), guestFont(13.5, 500), palette.error, QStringLiteral("notice"));
    m_noticeText->setWordWrap(true);
    nrow->addWidget(m_noticeText, 1);
    m_columnLayout->addWidget(m_noticeRow);

    // Create tile.
    auto *tile = new CreateTile(palette);
    m_createTile = tile;
    // Calls create() without looking for an existing item, because refresh() shows the tile just
    // for a text that matches none. The plus button and Enter have no such guard and go through
    // submitQuery().
    connect(m_createTile, &QAbstractButton::clicked, this, [this] {
        if (!m_busy)
            create(m_search->text().trimmed());
    });
    m_columnLayout->addWidget(m_createTile);

    // Available section.
    auto *availHead = new QHBoxLayout;
    availHead->setSpacing(10);
    availHead->addWidget(guestLineLabel(t(QStringLiteral("available")), guestFont(12.5, 800), palette.textMuted,
                                        QStringLiteral("availableLabel")));
    m_availableCount =
        guestLineLabel(QString(), guestFont(12.5, 600), palette.textSoft, QStringLiteral("availableCount"));
    availHead->addWidget(m_availableCount);
    availHead->addStretch(1);
    m_columnLayout->addLayout(availHead);
    m_availableBody = new QWidget;
    m_availableBody->setObjectName(QStringLiteral("availableBody"));
    new EditorFlowLayout(m_availableBody, 8, 8);
    m_columnLayout->addWidget(m_availableBody);
    m_columnLayout->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { submitQuery(); });

    addEditorShortcuts(this, [this] { done(); }, [this] { cancel(); });

    // The list of the session may grow meanwhile (another picker created an item).
    connect(&MemoryDataProvider::instance(), &MemoryDataProvider::filterItemsChanged, this, [this] { refresh(); });

    refresh();
    // The page is not on screen yet while it is being constructed, so the focus is set from the
    // event loop. A page that is gone or still not visible by then is left alone.
    QPointer<EditList2Page> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->m_search->setFocus(Qt::OtherFocusReason);
    });
}

EditList2Page::~EditList2Page() = default;


// Only restyles the frame; the event itself is passed on, so the line edit still handles its focus
// as usual.
bool EditList2Page::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        styleSearchFrame();
    return Page::eventFilter(watched, event);
}

// Narrow pages get side margins of 12 instead of 24; the top and bottom margins stay at 20 and 24.
// The layout is fetched through the property that the constructor left on the host.
void EditList2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    const int margin = width() < narrowBelow ? 12 : 24;
    if (auto *row = qobject_cast<QHBoxLayout *>(m_column->parentWidget()->property("hostRow").value<QObject *>()))
        row->setContentsMargins(margin, 20, margin, 24);
}

// Filters the store's current list on each call and keeps no copy, so the methods built on it see
// items added by others as soon as they are called again.
QList<FilterItemModel> EditList2Page::allOfType() const
{
    QList<FilterItemModel> out;
    for (const FilterItemModel &item : MemoryDataProvider::instance().filterItems())
        if (item.type == m_type)
            out.append(item);
    return out;
}

// Lists the items of this type that are not chosen and whose name contains the search text,
// without regard to case. A search for " An" is compared as "an" and finds both "Anna" and
// "Joanne", in that order. An empty search lets all unchosen items through.
QList<EditList2Page::Entry> EditList2Page::available() const
{
    const QString q = norm(m_search->text());
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    QList<Entry> entries;
    QList<QString> lowered;
    for (const FilterItemModel &item : allOfType()) {
        if (m_selected.contains(item.keyFilter))
            continue;
        const QString name = store.getFilterNameByKey(item.keyFilter);
        if (!q.isEmpty() && !name.toLower().contains(q))
            continue;
        entries.append(Entry{item.keyFilter, name});
    }
    // Lower-cased names in UTF-16 code-unit order; equal names keep store order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.name.toLower() < b.name.toLower(); });
    return entries;
}

// Ignores the search text on purpose of the count: rebuildAvailable() needs the total to show "2 /
// 7" and to tell a search without hits from a list that is used up.
int EditList2Page::unchosenCount() const
{
    int n = 0;
    for (const FilterItemModel &item : allOfType())
        if (!m_selected.contains(item.keyFilter))
            ++n;
    return n;
}

// Compares the whole text, not a part of it, and includes items already chosen. This lets
// submitQuery() say that an item is already selected instead of creating it a second time. If
// several items share a name, the first in store order is returned; an empty search matches
// nothing.
std::optional<FilterItemModel> EditList2Page::exactMatch() const
{
    const QString q = norm(m_search->text());
    if (q.isEmpty())
        return std::nullopt;
    for (const FilterItemModel &item : allOfType())
        if (item.value.toLower() == q)
            return item;
    return std::nullopt;
}

// The comparison respects order. Starting from keys a and b, removing a and picking it again gives
// b, a, which counts as a change.
bool EditList2Page::isChanged() const
{
    return m_selected != m_keys;
}

// A notice speaks about the text that was submitted, so it is dropped as soon as the text changes.
void EditList2Page::searchChanged()
{
    m_notice.reset();
    refresh();
}

// Decides what Enter and the plus button do. Blank text gives a notice, text that equals no item
// is created, and text that equals one selects it or reports it as already selected. With "Anna"
// in the store, typing "anna" therefore selects her rather than creating a second entry. Nothing
// happens while a creation is running.
void EditList2Page::submitQuery()
{
    if (m_busy)
        return;
    const QString text = m_search->text().trimmed();
    if (text.isEmpty()) {
        m_notice = tt(QStringLiteral("invalid"));
        refresh();
        return;
    }
    const std::optional<FilterItemModel> match = exactMatch();
    if (!match) {
        create(text);
        return;
    }
    if (m_selected.contains(match->keyFilter)) {
        m_notice = tt(QStringLiteral("already_selected")).replace(QStringLiteral("{value}"), match->value);
        refresh();
        return;
    }
    select(match->keyFilter);
}

// Adds the key at the end, never twice, then empties the search so the next name can be typed.
// QLineEdit sends no textChanged when it is already empty, so that case needs its own refresh();
// otherwise clear() leads to the redraw through searchChanged(), and calling both would build the
// chips twice.
void EditList2Page::select(const QString &key)
{
    if (!m_selected.contains(key))
        m_selected.append(key);
    emit picked();
    // Emptying the text clears the notice and redraws.
    if (m_search->text().isEmpty())
        refresh();
    else
        m_search->clear();
    m_search->setFocus(Qt::OtherFocusReason);
}

// Takes the key out and redraws, which puts the item back among the available ones if it fits the
// search. The chip's callback passes its own copy of the key, not a reference into the list being
// changed.
void EditList2Page::unselect(const QString &key)
{
    m_selected.removeOne(key);
    emit picked();
    refresh();
}

// Empties the working selection, including the keys the page was opened with. Those stay in
// m_keys, so the page then counts as changed if it had any.
void EditList2Page::clearAll()
{
    m_selected.clear();
    emit picked();
    refresh();
}

// The common entry for the tile and submitQuery(), with the checks that must pass before anything
// is sent. It does not wait for runCreate(); progress shows through m_busy and the result through
// a later refresh().
void EditList2Page::create(const QString &value)
{
    if (m_busy)
        return;
    // A value longer than a list holds is refused with the reason, the
    // search text left as typed.
    if (isNameTooLong(value)) {
        m_notice = t(QStringLiteral("too_long")).replace(QStringLiteral("{max}"), QString::number(kMaxNameLength));
        refresh();
        return;
    }
    runCreate(value);
}

// Takes the text by value because the coroutine runs on after create() has returned, when a
// reference to the caller's string would dangle. The page may be destroyed at any co_await, so
// members may be touched afterwards only once self has been checked.
QCoro::Task<void> EditList2Page::runCreate(QString value)
{
    FilterItemModel item;
    // The key is made here, before sending, and not taken from the answer. That is what lets the
    // item be recognised in lists read again later, even if the answer was lost.
    item.keyFilter = generateKey();
    item.keyFamily = MemoryDataProvider::instance().currentFamily().keyFamily;
    item.type = m_type;
    item.value = value;
    // Set before refresh(), which then locks the search field, disables the done button and shows
    // the spinners. Each path that continues on the page has to release it before its own
    // refresh().
    m_busy = true;
    m_notice.reset();
    refresh();
    QPointer<EditList2Page> self(this);
    // A change of the lists: its session is the press's, and it goes after
    // an earlier change of the lists has ended.
    change::Change change(QStringLiteral("lists"), change::what("list_entry", value), QPointer<QObject>(this));
    if (!co_await change.turn() || !self) {
        // A page that is gone must not be touched at all; one that is still open but did not get
        // its turn is made usable again, with the typed text kept.
        if (!self)
            co_return;
        m_busy = false;
        refresh();
        co_return;
    }
    // Left before it went out, the item is never sent; left after, its
    // answer is awaited no longer than the silence time-out.
    const api::Checked<ApiMessageModel> posted = co_await change.app().postFilterItemChecked(item);
    const change::Fate fate = change.note(posted);
    // A lost answer is decided by the lists read again into the store.
    const AppService after = change.app();
    // The callback captures copies of the service and the key instead of the page, which may no
    // longer exist when it runs. It answers true or false for whether the lists now hold the key,
    // and nullopt when they could not be read, which is different from not finding it.
    const change::Settled end = co_await change::settle(
        change, fate, posted.value.message, std::nullopt,
        [after, keyFilter = item.keyFilter]() -> QCoro::Task<std::optional<bool>> {
            const api::ListResult<FilterItemModel> lists = co_await after.refreshFilterItems();
            if (!lists.ok)
                co_return std::nullopt;
            co_return std::any_of(lists.items.cbegin(), lists.items.cend(),
                                  [&keyFilter](const FilterItemModel &i) { return i.keyFilter == keyFilter; });
        });
    MemoryDataProvider &store = MemoryDataProvider::instance();
    if (end.fate == change::Fate::Done) {
        // The session's lists hold what the service holds, also when the
        // page has gone meanwhile.
        QList<FilterItemModel> items = store.filterItems();
        // The lists may have been read again while settling and then hold the item already;
        // checking for the key first keeps it from being added twice.
        if (std::none_of(items.cbegin(), items.cend(),
                         [&item](const FilterItemModel &i) { return i.keyFilter == item.keyFilter; })) {
            items.append(item);
            store.setFilterItems(std::move(items));
        }
    }
    if (!self || end.told)
        co_return;
    m_busy = false;
    if (end.fate != change::Fate::Done) {
        // Read back and not held: the lost answer's "may have been done" no
        // longer applies.
        const bool readBack = fate == change::Fate::Unknown && end.fate == change::Fate::Refused;
        // The notice is chosen in order: after a read-back that did not find the item, the text
        // for that outcome; then the message that came with the answer, if it is not blank; and
        // last the general text with the name filled in. The search text is left alone, so Enter
        // tries again.
        const QString message = posted.value.message.trimmed();
        m_notice = readBack            ? change::toldText(end.fate, change.what())
            : !message.isEmpty()       ? message
                                       : tt(QStringLiteral("create_failed")).replace(QStringLiteral("{value}"), value);
        refresh();
        m_search->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // Comes after the store was updated because select() redraws the chips, and these ask the
    // store for the name belonging to the key. It also empties the search field for the next
    // entry.
    select(item.keyFilter);
}

// Returns a copy of the chosen keys in the order they were picked. It is blocked while busy, since
// the item being created is not yet in m_selected and would be missing from the result.
void EditList2Page::done()
{
    if (m_busy)
        return;
    if (Navigator *nav = navigator())
        nav->pop(QStringList(m_selected));
}

// Pops without a list, which drops the edits. It is not blocked while busy, so a creation can
// still be under way when the page goes; runCreate() is written for that case.
void EditList2Page::cancel()
{
    if (Navigator *nav = navigator())
        nav->pop();
}

// The colour and the width of the border follow separate rules. A notice wins over focus for the
// colour, while the width depends on focus alone: a focused field with a notice gets 2 pixels in
// the error colour, an idle one without gets 1 pixel in the line colour. It runs on focus changes
// and on each refresh().
void EditList2Page::styleSearchFrame()
{
    const GuestPalette palette = guestPalette();
    const bool focused = m_search->hasFocus();
    const QColor border = m_notice ? palette.error : focused ? palette.focus : palette.line;
    m_searchFrame->setStyleSheet(QStringLiteral("#searchFrame { background: %1; border: %2px solid %3; border-radius: 14px; }")
                                     .arg(palette.surface.name(QColor::HexArgb))
                                     .arg(focused ? 2 : 1)
                                     .arg(border.name(QColor::HexArgb)));
}

// Brings all changing parts of the page in line with the state, so callers set the selection,
// notice and busy flag first and call this last. It must not change the search text itself, as
// that would come back here through searchChanged().
void EditList2Page::refresh()
{
    const QString trimmed = m_search->text().trimmed();
    // Top bar.
    const int n = int(m_selected.size());
    m_bar->changeLine()->setState(isChanged(), n > 0 ? t(QStringLiteral("selected_count")).replace(QStringLiteral("{n}"), QString::number(n))
                                                     : tt(QStringLiteral("empty")));
    m_bar->doneButton()->setEnabled(!m_busy);

    // Search field.
    m_search->setReadOnly(m_busy);
    // The cross and the filled plus go by the raw text, the create tile by the trimmed one. Three
    // spaces thus show the cross and a filled plus but no tile, and submitting them gives the
    // notice for invalid input.
    m_clearSearch->setVisible(!m_search->text().isEmpty());
    static_cast<PlusButton *>(m_plus)->setState(!m_search->text().isEmpty(), m_busy);
    styleSearchFrame();

    // Notice.
    m_noticeRow->setVisible(m_notice.has_value());
    m_noticeText->setText(m_notice.value_or(QString()));
    m_noticeText->setAccessibleName(m_noticeText->text());

    // Create tile.
    const bool offer = !trimmed.isEmpty() && !exactMatch();
    // The tile disappears once the text equals an existing item, chosen or not, apart from case;
    // Enter then selects that item or says it is already selected. A hidden tile keeps its old
    // content until it is offered again.
    m_createTile->setVisible(offer);
    if (offer)
        static_cast<CreateTile *>(m_createTile)->setContent(tt(QStringLiteral("create")), trimmed, t(QStringLiteral("enter_hint")), m_busy);

    rebuildSelected();
    rebuildAvailable();
}

// Throws away the old chips and builds new ones in the order of m_selected. An empty selection
// shows a hint instead and hides the link that removes all.
void EditList2Page::rebuildSelected()
{
    const GuestPalette palette = guestPalette();
    QLayout *flow = m_selectedBody->layout();
    emptyLayout(flow);
    m_clearAll->setVisible(!m_selected.isEmpty());
    if (m_selected.isEmpty()) {
        QLabel *hint = guestLineLabel(tt(QStringLiteral("empty_hint")), guestFont(14, 400, 0, true), palette.textMuted,
                                      QStringLiteral("emptyHint"));
        flow->addWidget(hint);
        // A layout leaves showing a new child of a visible parent to a later queued call. Showing
        // it directly makes it part of the body at once, here and for the other widgets added
        // below.
        hint->show();
        return;
    }
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    for (const QString &key : m_selected) {
        QPointer<EditList2Page> self(this);
        // The callback holds its own copy of the key and a guarded pointer to the page. The copy
        // matters because unselect() changes the very list this loop reads its keys from.
        auto *chip = new SelectedChip(key, store.getFilterNameByKey(key), QColor::fromRgba(m_chipColor),
                                      QColor::fromRgba(m_chipTextColor), [self, key] {
                                          if (self)
                                              self->unselect(key);
                                      });
        flow->addWidget(chip);
        chip->show();
    }
}

void EditList2Page::rebuildAvailable()
{
    const GuestPalette palette = guestPalette();
    const QList<Entry> entries = available();
    const int unchosen = unchosenCount();
    const bool searching = !m_search->text().trimmed().isEmpty();
    // While searching, hits and total are shown: 5 unchosen items and a search that finds 2 give
    // "2 / 5". Without a search the total stands alone. Text made of spaces does not count as a
    // search.
    m_availableCount->setText(searching ? QStringLiteral("%1 / %2").arg(entries.size()).arg(unchosen)
                                        : QString::number(unchosen));
    m_availableCount->setAccessibleName(m_availableCount->text());
    QLayout *flow = m_availableBody->layout();
    emptyLayout(flow);
    const QString failure = MemoryDataProvider::instance().filterItemsFailure();
    // The failure is shown only when the store holds no item of this type. If some are there from
    // an earlier read, they are still offered or counted as chosen.
    if (entries.isEmpty() && allOfType().isEmpty() && !failure.isEmpty()) {
        // The lists could not be read: say why rather than offer none.
        QLabel *failed = guestLineLabel(failure, guestFont(14, 500), palette.error, QStringLiteral("availableFailed"));
        failed->setWordWrap(true);
        flow->addWidget(failed);
        failed->show();
        return;
    }
    if (entries.isEmpty()) {
        // Unchosen items without a hit mean that the search hid them, so the line explains how to
        // create the entry. With 5 unchosen items and a search for "zz", the count reads "0 / 5"
        // and this line says there is no match.
        const QString text = unchosen > 0 ? t(QStringLiteral("no_match")) : tt(QStringLiteral("none_available"));
        QLabel *none = guestLineLabel(text, guestFont(14, 400, 0, true), palette.textMuted, QStringLiteral("noneLine"));
        none->setWordWrap(true);
        flow->addWidget(none);
        none->show();
        return;
    }
    for (const Entry &entry : entries) {
        QPointer<EditList2Page> self(this);
        const QString key = entry.key;
        // Picking a chip calls select(), which rebuilds this row while the chip is still handling
        // its click. That works because emptyLayout() puts off the deletion until control is back
        // in the event loop.
        auto *chip = new GuestChipButton(palette, editorIcon(QStringLiteral("add")), entry.name, [self, key] {
            if (self)
                self->select(key);
        });
        chip->setObjectName(QStringLiteral("availableChip"));
        chip->setAccessibleName(entry.name);
        chip->setProperty("key", key);
        flow->addWidget(chip);
        chip->show();
    }
}
