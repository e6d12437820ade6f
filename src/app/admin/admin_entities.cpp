/*
 * Shows the three lists of filter entries (persons, categories, locations) as tabs with cards, and
 * lets the user add, rename and delete entries. The session store owns the entries and the current
 * documents; readLists() copies the entries into the page, and init() adds the user links and
 * archived documents that decide whether an entry may be deleted. rebuild() draws tabs and cards
 * from those copies, so after a change the order is reload the store, readLists(), then rebuild().
 * Saving and deleting run as coroutines that queue under the change name "lists", and they test a
 * QPointer to the page after waiting, because the page can go meanwhile.
 */
#include "app/admin/admin_entities.h"
#include "app/admin/admin_page.h"

#include "app/admin/admin_widgets.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_button_row.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_item_box.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/validators.h"
#include "providers/memory_data_provider.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "ui_base/detached_task.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_spinner.h"
#include "widgets/confirm_message_widget.h"
#include "widgets/list_screen.h"
#include "widgets/search_field.h"
#include "widgets/slow_read_note.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Starts the page's coroutines that no caller awaits: loading, the editor and deletion. The second
// argument of each call names the job.
constexpr DetachedStarter detachedEntities{"AdminEntities"};

using session::store;

// The add button: a plus in the design's button colours, with its text
// unless the window is narrow.
class AddButton : public AdminRoundTappable {
public:
    AddButton(const GuestPalette &palette, const QString &label, std::function<void()> onTap)
        : AdminRoundTappable(palette, 14, std::move(onTap)), m_label(label)
    {
        setAccessibleName(label);
        setToolTip(label);
        setTextShown(true);
    }
    // Mirrors the flag in the "textShown" property, which AdminEntities::arrange() reads to call
    // this only on a real switch. updateGeometry() is needed because sizeHint() depends on the
    // flag; without it the layout would keep the old width.
    void setTextShown(bool shown)
    {
        m_textShown = shown;
        setProperty("textShown", shown);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // The font has to be the one paintEvent() sets, or the measured width would not fit the
        // drawn text. A label 70 px wide gives 16 + 20 + 78 + 16 = 130 px, where 78 includes the 8
        // px gap after the icon; without text the button is a 48 px square.
        const int text = m_textShown ? QFontMetrics(guestFont(14.5, 650)).horizontalAdvance(m_label) + 8 : 0;
        return QSize(m_textShown ? 16 + 20 + text + 16 : 48, 48);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape(), m_palette.button);
        paintInk(p, m_palette.onButton);
        // With text the icon keeps the 16 px left padding of sizeHint(); alone it is centred, at
        // (48 - 20) / 2 = 14 px in a 48 px button.
        const qreal iconX = m_textShown ? 16 : (width() - 20) / 2.0;
        guestDrawIcon(p, adminIcon(QStringLiteral("plus")), QPointF(iconX, (height() - 20) / 2.0), 20,
                      m_palette.onButton);
        if (m_textShown) {
            p.setFont(guestFont(14.5, 650));
            p.setPen(m_palette.onButton);
            // The text starts at 16 + 20 + 8 = 44 px, and its box runs to the right edge: the
            // width less 44.
            p.drawText(QRectF(iconX + 20 + 8, 0, width() - iconX - 28, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       m_label);
        }
        paintFocus(p);
    }

private:
    QString m_label;
    bool m_textShown = true;
};

// An action of a card with a number: icon and count.
class CountButton : public AdminRoundTappable {
public:
    // The count is fixed for the button's life, so a new number needs a new button, which
    // rebuildCards() makes along with its card. The accessible name carries the number too, as in
    // "View linked documents (3)".
    CountButton(const GuestPalette &palette, const QIcon &icon, int count, const QString &tooltip,
                std::function<void()> onTap)
        : AdminRoundTappable(palette, -1, std::move(onTap)), m_icon(icon), m_count(QString::number(count))
    {
        setToolTip(tooltip);
        setAccessibleName(tooltip + QStringLiteral(" (") + m_count + QStringLiteral(")"));
        setProperty("count", count);
    }
    QSize sizeHint() const override
    {
        // The first three numbers are the icon's left padding, its width and the gap: 30 px, where
        // paintEvent() starts the number. They have to change in both places together.
        return QSize(8 + 18 + 4 + QFontMetrics(guestFont(13, 700)).horizontalAdvance(m_count) + 10, 34);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInk(p, m_palette.text);
        guestDrawIcon(p, m_icon, QPointF(8, (height() - 18) / 2.0), 18, m_palette.link);
        p.setFont(guestFont(13, 700));
        p.setPen(m_palette.link);
        p.drawText(QRectF(8 + 18 + 4, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, m_count);
        paintFocus(p);
    }

private:
    QIcon m_icon;
    QString m_count;
};

// The search box, with its clear button while it holds text.
class EntitySearchField : public SearchField {
public:
    EntitySearchField(const GuestPalette &palette, QLineEdit *edit, const QString &clearTooltip)
        : SearchField(palette, edit,
                      SearchFieldLook{48, QMargins(42, 4, 8, 4), 4, 14, 34, 14, palette.line, palette.surface, true,
                                      adminIcon(QStringLiteral("search")), adminIcon(QStringLiteral("close"))},
                      clearTooltip)
    {
        // textChanged fires only on later edits, so the rule is also applied once by hand below,
        // for the text the field already holds.
        const auto follow = [this](const QString &text) { clearButton()->setVisible(!text.isEmpty()); };
        connect(edit, &QLineEdit::textChanged, this, follow);
        follow(edit->text());
    }
};

// The cards: one column below 640 px of width, else two of equal width,
// 10 px between cards and rows.
class EntityGrid : public GuestItemBox {
public:
    static constexpr int gap = 10;
    void add(QWidget *card) { append(card); }
    // The one place that decides the number of columns; measuring and placing both go through it
    // and so cannot disagree on a width.
    int columns(int width) const { return width < AdminEntities::twoColumnsFrom ? 1 : 2; }
    // Measures without moving a card, so the layout may ask for several widths before one is
    // chosen.
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return QSize(AdminEntities::twoColumnsFrom, arrange(AdminEntities::twoColumnsFrom, false)); }

protected:
    void place() override { arrange(width(), true); }

private:
    static int heightOf(QWidget *w, int width)
    {
        // A card whose text wraps grows taller as its column narrows, so its height is asked for
        // the real column width; the plain size hint serves widgets without that dependence.
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    }
    // Walks the cards row by row and returns the total height; only with `apply` does it also move
    // them. Sharing one pass keeps the height reported to the layout equal to the height used. Two
    // columns of cards 60, 80 and 50 px high give rows of 80 and 50, the second at y = 90, and a
    // total of 140.
    int arrange(int width, bool apply) const
    {
        const int cols = columns(width);
        // The gaps are taken off before dividing: 800 px in two columns gives (800 - 10) / 2 =
        // 395, with the second card at x = 405. An odd pixel is left free at the right edge, and
        // the lower bound of 1 keeps a very narrow grid from asking for a zero or negative width.
        const int colW = qMax(1, (width - (cols - 1) * gap) / cols);
        int y = 0;
        for (qsizetype i = 0; i < m_items.size(); i += cols) {
            int rowH = 0;
            for (int c = 0; c < cols && i + c < m_items.size(); ++c)
                rowH = qMax(rowH, heightOf(m_items[i + c], colW));
            // Placed in a second pass, since the row's height is known only after its cards have
            // been measured; cards side by side thus get the height of the tallest.
            for (int c = 0; apply && c < cols && i + c < m_items.size(); ++c)
                m_items[i + c]->setGeometry(c * (colW + gap), y, colW, rowH);
            y += rowH + gap;
        }
        // The loop adds a gap after the last row as well, which is taken off here. Without cards y
        // is 0, and the bound turns -10 into 0.
        return qMax(0, y - gap);
    }
};

// Swaps the single widget of a holder and leaves `current` pointing to the new one. The old widget
// goes through deleteLater() because the swap may be running inside its own click handler, as when
// a tab calls selectTab(); deleting it at once would destroy the caller. It is hidden first, or
// both would be visible until the event loop deletes it.
void replaceIn(QWidget *holder, QPointer<QWidget> &current, QWidget *next)
{
    if (current) {
        current->hide();
        current->deleteLater();
    }
    current = next;
    holder->layout()->addWidget(next);
    next->show();
}

// A column without margins that stays in the page while replaceIn() exchanges its content, so the
// position among the other rows is kept. It has no parent yet: the layout it is added to gives it
// one.
QWidget *holderWidget(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

// Reads every entry again into the store. A failed read keeps the store's
// lists (an empty list would blank every tag and picker) and tells why. The
// reading before a change is the page's (`page` names it) and ends with it:
// one dropped because the page went is no failure of the service, so it
// records and tells nothing, as the documents' and tasks' reloads. The
// reading after a change has no owner and a short bound, so that the store
// learns of the change even when the page has gone.
QCoro::Task<bool> reloadFilterItems(QObject *page = nullptr, api::SessionMark session = {})
{
    const QPointer<QObject> watched(page);
    const AppService app = (page ? AppService(page) : AppService::unattended()).inSession(session);
    // The lists read as the service holds them: a change of them whose
    // result stayed unknown before this read went out is known now.
    const quint64 since = change::Outbox::instance().since();
    const api::ListResult<FilterItemModel> result = co_await app.refreshFilterItems();
    // Without a page a failure is told as long as the session is the same one; with a page, only
    // while that page still exists.
    if (!result.ok && (!page || watched) && session.current())
        displayErrorMessage(result.message);
    if (result.ok && session.current())
        change::Outbox::instance().known(QStringLiteral("lists"), since);
    // Tells only whether the read went through, not whether the page or the session is still
    // there; after waiting, a caller has to test its own pointer before touching the page.
    co_return result.ok;
}

// The answer of the editor's save callback when the page has gone. The callback must return a task
// in both cases, and the empty result means "no error", so the dialog closes.
QCoro::Task<std::optional<QString>> nothingToSave()
{
    co_return std::nullopt;
}
} // namespace

// ---- labels ----

const QList<LabelModel> &AdminEntities::labelsEN()
{
    // Built on the first call and kept, so returning a reference is sound. The keys starting with
    // new_, edit_ and required_ are put together in the code from a prefix and a type name, so
    // another type would need all three, in each language. {value} and {max} are filled in by the
    // callers after translation.
    static const QList<LabelModel> rows = labelRows({
        {"manage_lists", "Manage Lists"},
        {"persons", "People"},
        {"categories", "Categories"},
        {"locations", "Locations"},
        {"filter", "Filter..."},
        {"add", "Add"},
        {"view_linked_docs", "View linked documents"},
        {"view_linked_users", "View linked users"},
        {"users_associated", "Users associated with the person tag in the Family Settings:"},
        {"user_not_found", "User Not Found"},
        {"delete", "Delete"},
        {"delete_confirm", "Do you want to delete \"{value}\"?"},
        {"cannot_delete", "Can't be deleted: used by documents or members."},
        {"new_persons", "New Person"},
        {"new_categories", "New Category"},
        {"new_locations", "New Location"},
        {"edit_persons", "Edit Person"},
        {"edit_categories", "Edit Category"},
        {"edit_locations", "Edit Location"},
        {"required_persons", "Please enter a person."},
        {"required_categories", "Please enter a category."},
        {"required_locations", "Please enter a location."},
        {"exists", "\"{value}\" already exists."},
        {"control_characters", "An entry cannot contain control characters (such as tabs or line breaks)."},
        {"too_long", "An entry cannot be longer than {max} characters."},
        {"cancel", "Cancel"},
        {"submit", "Submit"},
    });
    return rows;
}

const QList<LabelModel> &AdminEntities::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"manage_lists", "Gérer les listes"},
        {"persons", "Personnes"},
        {"categories", "Catégories"},
        {"locations", "Lieux"},
        {"filter", "Filtrer..."},
        {"add", "Ajouter"},
        {"view_linked_docs", "Voir les documents liés"},
        {"view_linked_users", "Voir les utilisateurs liés"},
        {"users_associated", "Utilisateurs associés à cette personne dans les paramètres de la famille\u00A0:"},
        {"user_not_found", "Utilisateur introuvable"},
        {"delete", "Supprimer"},
        {"delete_confirm", "Voulez-vous supprimer «\u00A0{value}\u00A0»\u00A0?"},
        {"cannot_delete", "Suppression impossible\u00A0: utilisé par des documents ou des membres."},
        {"new_persons", "Nouvelle personne"},
        {"new_categories", "Nouvelle catégorie"},
        {"new_locations", "Nouveau lieu"},
        {"edit_persons", "Modifier la personne"},
        {"edit_categories", "Modifier la catégorie"},
        {"edit_locations", "Modifier le lieu"},
        {"required_persons", "Veuillez saisir une personne."},
        {"required_categories", "Veuillez saisir une catégorie."},
        {"required_locations", "Veuillez saisir un lieu."},
        {"exists", "«\u00A0{value}\u00A0» existe déjà."},
        {"control_characters", "Une entrée ne peut pas contenir de caractères de contrôle (tabulations, retours à la ligne…)."},
        {"too_long", "Une entrée ne peut pas dépasser {max} caractères."},
        {"cancel", "Annuler"},
        {"submit", "Valider"},
    });
    return rows;
}

const QList<LabelModel> &AdminEntities::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"manage_lists", "Gestionar listas"},
        {"persons", "Personas"},
        {"categories", "Categorías"},
        {"locations", "Lugares"},
        {"filter", "Filtrar..."},
        {"add", "Añadir"},
        {"view_linked_docs", "Ver documentos vinculados"},
        {"view_linked_users", "Ver usuarios vinculados"},
        {"users_associated", "Usuarios asociados a esta persona en los ajustes de la familia:"},
        {"user_not_found", "Usuario no encontrado"},
        {"delete", "Eliminar"},
        {"delete_confirm", "¿Quieres eliminar «{value}»?"},
        {"cannot_delete", "No se puede eliminar: lo usan documentos o miembros."},
        {"new_persons", "Nueva persona"},
        {"new_categories", "Nueva categoría"},
        {"new_locations", "Nuevo lugar"},
        {"edit_persons", "Editar persona"},
        {"edit_categories", "Editar categoría"},
        {"edit_locations", "Editar lugar"},
        {"required_persons", "Introduce una persona."},
        {"required_categories", "Introduce una categoría."},
        {"required_locations", "Introduce un lugar."},
        {"exists", "«{value}» ya existe."},
        {"control_characters", "Una entrada no puede contener caracteres de control (tabulaciones, saltos de línea…)."},
        {"too_long", "Una entrada no puede tener más de {max} caracteres."},
        {"cancel", "Cancelar"},
        {"submit", "Enviar"},
    });
    return rows;
}

QString AdminEntities::translate(const QString &key)
{
    // The language is read at each call, so tabs and cards take the current one whenever they are
    // rebuilt.
    return labelOrError(store().language(), labelsEN(), labelsFR(), labelsES(), key);
}

// The order here is the order of the tabs, and m_tab is an index into it. The same strings are the
// `type` values of the entries and parts of the label keys, so they are not free to be renamed.
const QStringList &AdminEntities::types()
{
    static const QStringList list{QStringLiteral("persons"), QStringLiteral("categories"), QStringLiteral("locations")};
    return list;
}

QString AdminEntities::getName(const QString &type)
{
    // A type outside the list is returned as it came, without looking for a label.
    return types().contains(type) ? translate(type) : type;
}

QIcon AdminEntities::typeIcon(const QString &type)
{
    if (type == QLatin1String("persons"))
        return adminIcon(QStringLiteral("doc_person"));
    if (type == QLatin1String("categories"))
        return adminIcon(QStringLiteral("folder"));
    // Reached for locations and also for an unknown type, which thus still gets an icon. list() is
    // stricter and returns nothing for an unknown type.
    return adminIcon(QStringLiteral("place"));
}

QColor AdminEntities::typeColor(const QString &type)
{
    // fromRgba() keeps the alpha of the design's colour, which building a QColor straight from the
    // number would drop.
    const DesignModel &design = guestDesign();
    if (type == QLatin1String("persons"))
        return QColor::fromRgba(design.personsColor);
    if (type == QLatin1String("categories"))
        return QColor::fromRgba(design.categoriesColor);
    return QColor::fromRgba(design.locationsColor);
}

// ---- the page ----

AdminEntities::AdminEntities(QWidget *parent) : Page(parent), m_palette(guestPalette())
{
    // The frame with title, search box and add button is built once and stays. Tabs and cards are
    // put into their holders later by rebuild(), first when init() ends, and are replaced as a
    // whole after that.
    setObjectName(QStringLiteral("AdminEntities"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);

    // A read that waits offers the way back out of the section.
    QWidget *spinnerHolder =
        SlowReadNote::centredLoader(new AppSpinner(m_palette.accent, 36), QStringLiteral("loading"),
                                    SlowReadNote::Way::back, [this] { AdminPage::leaveSection(this); });
    m_spinner = spinnerHolder;
    m_root->addWidget(spinnerHolder);

    m_scroll = listScrollArea(QStringLiteral("entitiesScroll"), m_palette);
    m_root->addWidget(m_scroll);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("entitiesContent"));
    m_column = new QVBoxLayout(inner);
    m_column->setSpacing(14);
    QLabel *title = guestTextLabel(translate(QStringLiteral("manage_lists")), guestFont(22, 800), m_palette.text);
    title->setObjectName(QStringLiteral("title"));
    title->setAccessibleName(title->text());
    m_column->addWidget(title);
    m_tabsHolder = holderWidget(QStringLiteral("tabs"));
    m_column->addWidget(m_tabsHolder);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("searchEdit"));
    edit->setPlaceholderText(translate(QStringLiteral("filter")));
    edit->setAccessibleName(translate(QStringLiteral("filter")));
    m_searchEdit = edit;
    auto *search = new EntitySearchField(m_palette, edit, translate(QStringLiteral("cancel")));
    search->setObjectName(QStringLiteral("search"));
    searchRow->addWidget(search, 1);
    auto *add = new AddButton(m_palette, translate(QStringLiteral("add")), [this] { openEditor(); });
    add->setObjectName(QStringLiteral("addButton"));
    // arrange() casts this pointer back to AddButton without a check, so no other kind of widget
    // may be stored in it.
    m_addButton = add;
    searchRow->addWidget(add);
    m_column->addLayout(searchRow);
    m_cardsHolder = holderWidget(QStringLiteral("cards"));
    m_column->addWidget(m_cardsHolder);
    m_column->addStretch(1);
    showListContent(m_scroll, centredColumn(inner, contentMaxWidth, QStringLiteral("entitiesColumn")), 0);
    // Hidden until loading ends; from then on rebuild() shows either the spinner or this area,
    // depending on m_loading.
    m_scroll->hide();

    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Kept trimmed and in lower case because visible() compares it directly with lower-cased
        // values: "  Car " is stored as "car". A space typed after "car" changes nothing, and the
        // cards are not rebuilt.
        const QString search = text.trimmed().toLower();
        if (search == m_search)
            return;
        m_search = search;
        rebuildCards();
    });
    // A QCoro task runs at once up to its first wait, so the lists and margins are set before
    // init() starts.
    readLists();
    arrange();
    detachedEntities(init(), "load");
}

QCoro::Task<void> AdminEntities::init()
{
    // The page can be destroyed during each wait below. The pointer is therefore tested after
    // every co_await, before a member is touched.
    QPointer<AdminEntities> self(this);
    // Lists that the session could not read are read again here.
    if (!store().filterItemsFailure().isEmpty() && co_await reloadFilterItems(this) && self)
        readLists();
    // Needed on its own: the condition above ends in the same way for a failed reload and for a
    // page that has gone.
    if (!self)
        co_return;
    // The checked form tells a failed read from an empty answer, which matters here because no
    // links means that entries may be deleted.
    api::ListResult<UserKeyPersonModel> links = co_await AppService(this).getUserKeyPersonsChecked();
    if (!self)
        co_return;
    if (links.ok)
        m_links = std::move(links.items);
    else
        // Without the links a linked person would look unused: say so.
        displayErrorMessage(links.message);
    // Archived documents use entries too, and the store holds none of them.
    api::ListResult<DocModel> archived = co_await AppService(this).getDocsArchivedChecked();
    if (!self)
        co_return;
    // If both reads fail, only the first message is shown; the second would follow it directly.
    if (archived.ok)
        m_archived = std::move(archived.items);
    else if (links.ok)
        displayErrorMessage(archived.message);
    // Cleared before rebuild(), which otherwise stops after switching the spinner. Failed reads
    // end the loading too, so the page opens with what it has. ready() comes last, when the cards
    // exist.
    m_loading = false;
    rebuild();
    emit ready();
}

void AdminEntities::readLists()
{
    // The page draws from these copies and not from the store, so this has to run after each
    // successful reload and before rebuild(). An entry of an unknown type goes into none of the
    // three lists.
    m_categories.clear();
    m_persons.clear();
    m_locations.clear();
    for (const FilterItemModel &item : store().filterItems()) {
        if (item.type == QLatin1String("categories"))
            m_categories.append(item);
        else if (item.type == QLatin1String("persons"))
            m_persons.append(item);
        else if (item.type == QLatin1String("locations"))
            m_locations.append(item);
    }
}

QList<FilterItemModel> AdminEntities::list(const QString &type) const
{
    if (type == QLatin1String("persons"))
        return m_persons;
    if (type == QLatin1String("categories"))
        return m_categories;
    if (type == QLatin1String("locations"))
        return m_locations;
    return {};
}

QList<FilterItemModel> AdminEntities::visible() const
{
    // Keeps entries that contain the search text anywhere: "par" finds "Paris" and "Spare". An
    // empty search keeps the whole list. The stable sort leaves entries that differ only in letter
    // case in the order of the store.
    QList<FilterItemModel> out;
    for (const FilterItemModel &item : list(selectedType()))
        if (m_search.isEmpty() || item.value.toLower().contains(m_search))
            out.append(item);
    // By lower-cased value, UTF-16 code unit by code unit.
    std::stable_sort(out.begin(), out.end(), [](const FilterItemModel &a, const FilterItemModel &b) {
        // Comparing code units is not a dictionary order: "é" is 233 and "z" is 122, so "école"
        // comes after "zoo".
        return a.value.toLower() < b.value.toLower();
    });
    return out;
}

namespace {
// The keyDocAI of the documents of `docs` tagged with the entry.
QStringList docsTaggedWith(const QList<DocModel> &docs, const FilterItemModel &item)
{
    QStringList out;
    for (const DocModel &doc : docs) {
        // Picks the one key list of the document that matches the entry's type. An unknown type
        // gives null and so no documents; a document is added at most once, however often its list
        // names the key.
        const QStringList *keys = item.type == QLatin1String("persons")        ? &doc.personsKey
                                  : item.type == QLatin1String("categories") ? &doc.categoriesKey
                                  : item.type == QLatin1String("locations")  ? &doc.locationsKey
                                                                              : nullptr;
        if (keys && keys->contains(item.keyFilter))
            out.append(doc.keyDocAI);
    }
    return out;
}
} // namespace

QStringList AdminEntities::linkedDocs(const FilterItemModel &item) const
{
    // Reads the store at each call, so the result follows the documents it holds at that moment.
    return docsTaggedWith(store().docs(), item);
}

QStringList AdminEntities::linkedArchivedDocs(const FilterItemModel &item) const
{
    // Works on the archived documents that init() read; they are not read again while the page
    // lives.
    return docsTaggedWith(m_archived, item);
}

bool AdminEntities::isDeletable(const FilterItemModel &item) const
{
    // Archived documents block deletion although the card shows no number for them: an entry used
    // only there has no document button but still gets the dimmed bin.
    return linkedDocs(item).isEmpty() && linkedArchivedDocs(item).isEmpty() && linkedUsers(item).isEmpty();
}

QStringList AdminEntities::linkedUsers(const FilterItemModel &item) const
{
    // The links come from init(). They match by key alone, so the entry's type is not looked at.
    QStringList out;
    for (const UserKeyPersonModel &link : m_links)
        if (link.keyPerson == item.keyFilter)
            out.append(link.keyUser);
    return out;
}

// Measures the window and not the page, so the page switches at the window's breakpoint even where
// it fills only part of the window.
bool AdminEntities::isCompact() const
{
    const QWidget *w = window();
    return (w ? w->width() : width()) < compactBelow;
}

void AdminEntities::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    arrange();
}

// The breakpoints of the window width: the add button's text, the tabs'
// names and the side padding.
void AdminEntities::arrange()
{
    // Runs on each resize, so it only sets margins directly and leaves buttons and tabs alone
    // until the breakpoint has been crossed.
    const bool compact = isCompact();
    if (m_column) {
        const int side = compact ? 12 : 20;
        m_column->setContentsMargins(side, 16, side, 24);
    }
    // The text should be shown exactly when the window is not compact, so equal values mean that
    // the button is out of step: shown (true) in a compact window (true) leads to
    // setTextShown(false).
    if (auto *add = static_cast<AddButton *>(m_addButton.data()); add && add->property("textShown").toBool() == compact)
        add->setTextShown(!compact);
    // The row remembers the mode it was built for. Before the first rebuild() there is no row, and
    // during loading the rebuild that ends it will use the right mode anyway.
    if (m_tabs && m_tabs->property("compact").toBool() != compact && !m_loading)
        rebuildTabs();
}

void AdminEntities::rebuild()
{
    // Read again here, so that the tabs and cards built next use the current palette.
    m_palette = guestPalette();
    if (m_spinner)
        m_spinner->setVisible(m_loading);
    if (m_scroll)
        m_scroll->setVisible(!m_loading);
    // While loading, just the visibility changes. Earlier tabs and cards remain behind the hidden
    // scroll area and are replaced when loading ends.
    if (m_loading)
        return;
    rebuildTabs();
    rebuildCards();
}

void AdminEntities::rebuildTabs()
{
    const bool compact = isCompact();
    auto *row = new QWidget;
    // arrange() compares this with the current mode to tell whether the row has to be built again.
    row->setProperty("compact", compact);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    for (int i = 0; i < types().size(); ++i) {
        const QString type = types()[i];
        // The number counts the whole list, not the entries left by the search. In a compact
        // window only the selected tab shows its name; in a wide one each tab does.
        auto *tab = new AdminCountChip(m_palette, typeIcon(type), getName(type), int(list(type).size()), typeColor(type),
                                       i == m_tab, !compact || i == m_tab, 12, [this, i] { selectTab(i); });
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setMinimumWidth(0);
        tab->setObjectName(QStringLiteral("tab_") + type);
        h->addWidget(tab, 1);
    }
    replaceIn(m_tabsHolder, m_tabs, row);
}

void AdminEntities::selectTab(int index)
{
    // An index outside types() is ignored and leaves tab and search as they were.
    if (index < 0 || index >= types().size())
        return;
    // Set before the search box is cleared: clear() fires textChanged at once, and its handler
    // rebuilds the cards for the tab that m_tab names.
    m_tab = index;
    if (m_searchEdit)
        m_searchEdit->clear();
    // Usually empty already through that handler; this covers a search box that no longer exists.
    m_search.clear();
    rebuildTabs();
    rebuildCards();
}

void AdminEntities::rebuildCards()
{
    // Chooses one of three contents: the reason of a failed read, a panel offering a new entry, or
    // the grid. Whichever it is takes the place of the old content in the same holder.
    const QList<FilterItemModel> shown = visible();
    const QString type = selectedType();
    QWidget *next = nullptr;
    const QString failure = store().filterItemsFailure();
    // Tests the full list and not the filtered one. Entries still held from an earlier read are
    // shown despite the failure, and a search without a match is not mistaken for one.
    if (list(type).isEmpty() && !failure.isEmpty()) {
        // The lists could not be read: not an empty list.
        QLabel *failed = guestTextLabel(failure, guestFont(14.5, 500), m_palette.error, Qt::AlignHCenter);
        failed->setObjectName(QStringLiteral("listsFailed"));
        failed->setAccessibleName(failure);
        next = failed;
    } else if (shown.isEmpty()) {
        // Shown both for an empty list and for a search that matches nothing; in either case the
        // button opens the editor for a new entry of this type.
        auto *panel = new GuestCard(m_palette, 16);
        panel->setObjectName(QStringLiteral("emptyPanel"));
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(20, 28, 20, 28);
        pl->setSpacing(14);
        pl->addWidget(new AdminIconSquare(typeIcon(type), guestcolor::withOpacity(typeColor(type), 0.9),
                                          QColor::fromRgba(guestDesign().chipTextColor), 56, 28, 16),
                      0, Qt::AlignHCenter);
        const QString label = translate(QStringLiteral("new_") + type);
        auto *button = new GuestPrimaryButton(m_palette, label, [this] { openEditor(); });
        button->setObjectName(QStringLiteral("newButton"));
        button->setAccessibleName(label);
        button->setButtonIcon(adminIcon(QStringLiteral("plus")));
        pl->addWidget(button, 0, Qt::AlignHCenter);
        next = panel;
    } else {
        auto *grid = new EntityGrid;
        grid->setObjectName(QStringLiteral("grid"));
        for (const FilterItemModel &item : shown)
            grid->add(itemCard(item));
        next = grid;
    }
    replaceIn(m_cardsHolder, m_cards, next);
}

QWidget *AdminEntities::itemCard(const FilterItemModel &item)
{
    // The callbacks below capture the entry by value. readLists() clears the lists while the card
    // still stands, so a reference into them would dangle.
    const QString type = item.type;
    auto *card = new GuestCard(m_palette, 14);
    card->setObjectName(QStringLiteral("itemCard"));
    card->setProperty("keyFilter", item.keyFilter);
    card->setAccessibleName(item.value);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(10);
    h->addWidget(new AdminIconSquare(typeIcon(type), guestcolor::withOpacity(typeColor(type), 0.9),
                                     QColor::fromRgba(guestDesign().chipTextColor), 36, 20, 10),
                 0, Qt::AlignVCenter);
    auto *value = new GuestText(item.value, guestFont(15, 700), m_palette.text);
    value->setObjectName(QStringLiteral("value"));
    // A long value is limited to two lines on the card; its accessible name still holds the full
    // text.
    value->setMaxLines(2);
    value->setAccessibleName(item.value);
    h->addWidget(value, 1, Qt::AlignVCenter);

    // A button appears only for a number above zero, so an unused entry shows just the edit button
    // and the bin.
    const QStringList docs = linkedDocs(item);
    const QStringList users = linkedUsers(item);
    if (!docs.isEmpty()) {
        auto *b =
            new CountButton(m_palette, adminIcon(QStringLiteral("document")), int(docs.size()),
                            translate(QStringLiteral("view_linked_docs")), [this, item] { openLinkedDocs(item); });
        b->setObjectName(QStringLiteral("linkedDocs"));
        h->addWidget(b, 0, Qt::AlignVCenter);
    }
    if (!users.isEmpty()) {
        auto *b = new CountButton(m_palette, adminIcon(QStringLiteral("people")), int(users.size()),
                                  translate(QStringLiteral("view_linked_users")), [this, item] { showUsers(item); });
        b->setObjectName(QStringLiteral("linkedUsers"));
        h->addWidget(b, 0, Qt::AlignVCenter);
    }
    const QString editTip = translate(QStringLiteral("edit_") + type);
    auto *edit = new GuestIconButton(m_palette, adminIcon(QStringLiteral("doc_edit")), 18, m_palette.textMuted, 34,
                                     editTip, [this, item] { openEditor(item); });
    edit->setObjectName(QStringLiteral("edit"));
    edit->setAccessibleName(editTip);
    h->addWidget(edit, 0, Qt::AlignVCenter);
    // Decided when the card is built: icon colour, tooltip and action of the bin all follow from
    // this one value and stay consistent until the next rebuild.
    const bool deletable = isDeletable(item);
    const QString binTip = translate(deletable ? QStringLiteral("delete") : QStringLiteral("cannot_delete"));
    GuestIconButton *bin = nullptr;
    if (deletable) {
        bin = new GuestIconButton(m_palette, adminIcon(QStringLiteral("doc_delete")), 18, m_palette.error, 34, binTip,
                                  [this, item] { deleteItem(item); });
    } else {
        // Dimmed: it only tells why.
        bin = new GuestIconButton(m_palette, adminIcon(QStringLiteral("doc_delete")), 18,
                                  guestcolor::withOpacity(m_palette.textMuted, 0.35), 34, binTip, {});
        // The action needs the button's own position, so it can be set only once the button
        // exists. The tooltip opens at the bottom left corner on a press, with the same text as on
        // hovering.
        QPointer<GuestIconButton> target(bin);
        bin->setAction([target, binTip] {
            if (target)
                QToolTip::showText(target->mapToGlobal(target->rect().bottomLeft()), binTip, target);
        });
    }
    bin->setObjectName(QStringLiteral("delete"));
    bin->setAccessibleName(binTip);
    bin->setProperty("dimmed", !deletable);
    h->addWidget(bin, 0, Qt::AlignVCenter);
    return card;
}

void AdminEntities::openLinkedDocs(const FilterItemModel &item)
{
    // Asked again at the press, so the dashboard gets the keys the store yields now, which may
    // differ from the number on the card. Without a navigator around the page nothing happens.
    const QStringList docs = linkedDocs(item);
    if (Navigator *nav = Navigator::of(this)) {
        auto *home = new Dashboard2Page(docs);
        nav->replaceAll(home, Transition::fade(linkedDocsTransitionMs));
    }
}

void AdminEntities::showUsers(const FilterItemModel &item)
{
    QStringList names;
    for (const QString &keyUser : linkedUsers(item)) {
        const UserModel user = store().getUser(keyUser);
        // An empty key in the returned user means that the store does not know that key. The link
        // still counts, so a label stands in for the name: one known and one unknown user give the
        // name, a comma and "User Not Found".
        names.append(user.keyUser.isEmpty() ? translate(QStringLiteral("user_not_found")) : user.name);
    }
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // The callback runs when the message is closed, possibly much later, so it holds the navigator
    // weakly and tests it.
    QPointer<Navigator> navigator(nav);
    auto *page = new ConfirmMessageWidget(translate(QStringLiteral("view_linked_users")),
                                          translate(QStringLiteral("users_associated")) + QLatin1Char('\n')
                                              + names.join(QStringLiteral(", ")),
                                          false, std::nullopt, guestDesign().logo, [navigator] {
                                              if (navigator)
                                                  navigator->pop();
                                          });
    page->setObjectName(QStringLiteral("linkedUsersPage"));
    nav->push(page, Transition::fade(300));
}

void AdminEntities::openEditor(const std::optional<FilterItemModel> &item)
{
    detachedEntities(runEditor(item), "editor");
}

// Opens the dialog for an existing entry, or for a new one of the selected type if `item` is
// empty. The entry is taken by value because the coroutine goes on after its caller has returned;
// a reference would not survive the first wait.
QCoro::Task<void> AdminEntities::runEditor(std::optional<FilterItemModel> item)
{
    Navigator *nav = Navigator::of(this);
    // m_loading is also set while a deletion runs, so no editor opens during one.
    if (!nav || m_loading)
        co_return;
    FilterItemModel edited;
    if (item) {
        // Works on a copy, so a cancelled or failed edit leaves the page's entry untouched.
        edited = item->deepCopy();
    } else {
        edited = newFilterItemModel();
        // The empty key marks a creation; saveItem() and isStored() both go by it.
        edited.keyFilter.clear();
        edited.keyFamily = store().currentFamily().keyFamily;
        edited.value.clear();
        edited.type = selectedType();
    }
    const QString type = edited.type;
    QPointer<AdminEntities> self(this);
    // The dialog calls this for each attempt, with the trimmed text. It holds the page weakly,
    // since the page may go while the dialog is open, and it passes the same unchanged entry every
    // time, so a failed attempt leaves no trace in the next.
    EditItemDialog::Save save = [self, edited](QString value) {
        return self ? self->saveItem(edited, std::move(value)) : nothingToSave();
    };
    auto *dialog = new EditItemDialog(m_palette, translate((item ? QStringLiteral("edit_") : QStringLiteral("new_")) + type),
                                      getName(type), edited.value, translate(QStringLiteral("required_") + type),
                                      translate(QStringLiteral("cancel")), translate(QStringLiteral("submit")),
                                      typeIcon(type), save);
    dialog->setObjectName(QStringLiteral("editItemDialog"));
    DialogOptions options;
    options.maxWidth = EditItemDialog::maxWidth;
    options.background = m_palette.card;
    // Resumes when the dialog has closed: true after a save, false from cancel(), and empty if it
    // closed without a result, which counts as not saved.
    const std::optional<bool> saved = co_await nav->showDialog<bool>(dialog, options);
    if (self && saved.value_or(false))
        self->rebuild();
}

// Whether the store's list of `type` holds `value` (any letter case) under
// another key than `keyFilter`.
static bool listHolds(const QString &type, const QString &value, const QString &keyFilter)
{
    // Only the stored value is trimmed here, as the dialog has already trimmed the new one.
    // "PARIS" is refused while another entry "Paris " exists, but the entry "paris" may become
    // "Paris", because its own key is left out. A creation has an empty key and is compared with
    // the entries of its type under their keys.
    const QString lower = value.toLower();
    for (const FilterItemModel &other : store().filterItems())
        if (other.type == type && other.keyFilter != keyFilter && other.value.trimmed().toLower() == lower)
            return true;
    return false;
}

// Whether the store holds the entry with that value: a new one under any
// key, an edited one under its own.
static bool isStored(const FilterItemModel &item, const QString &value)
{
    // Compares exactly, unlike listHolds(). If the reply to renaming "paris" to "Paris" is lost,
    // the old spelling must not pass for the new one.
    for (const FilterItemModel &stored : store().filterItems())
        if (stored.type == item.type && stored.value == value
            && (item.keyFilter.isEmpty() || stored.keyFilter == item.keyFilter))
            return true;
    return false;
}

// Returns the text the dialog shows at its field, or nothing to let it close. An empty result is
// no proof of a save: it also comes when the page has gone, when the change got no turn or its
// session ended, and when the outcome has been told elsewhere. The checks that need no service
// come first, so a bad value costs no request.
QCoro::Task<std::optional<QString>> AdminEntities::saveItem(FilterItemModel item, QString value)
{
    if (hasControlCharacter(value))
        co_return translate(QStringLiteral("control_characters"));
    if (isNameTooLong(value))
        co_return translate(QStringLiteral("too_long")).replace(QStringLiteral("{max}"), QString::number(kMaxNameLength));
    QPointer<AdminEntities> self(this);
    const bool creation = item.keyFilter.isEmpty();
    // A new entry is checked against lists that were read: after a reload
    // that failed (a creation whose list was not read again, say), the lists
    // are read first, so that an entry already made is not made twice.
    if (creation && !store().filterItemsFailure().isEmpty()) {
        const bool reread = co_await reloadFilterItems(this);
        if (!self)
            co_return std::nullopt;
        // Nothing has been sent yet. The reason goes to the dialog, which stays open with the
        // value for another try.
        if (!reread)
            co_return store().filterItemsFailure();
        readLists();
        rebuild();
    }
    // The same value in the same list, in any letter case, is refused.
    if (listHolds(item.type, value, item.keyFilter))
        co_return translate(QStringLiteral("exists")).replace(QStringLiteral("{value}"), value);
    // Set only after the checks; from here on `item` is the entry as it is sent.
    item.value = value;
    // One change of the lists at a time, in the session of the press: one
    // made while an earlier change of them has not ended waits for it.
    change::Change change(QStringLiteral("lists"), change::what("list_save", value), QPointer<QObject>(this));
    if (!co_await change.turn()) {
        co_return std::nullopt;
    }
    // The earlier change's result stayed unknown: the lists are read first,
    // so that an entry it made is not made twice.
    if (change.readFirst()) {
        // Read in the session of the change and not in whichever is current now, so a new login
        // during the wait does not mix the two.
        const bool reread = co_await reloadFilterItems(this, change.session());
        if (!self || !change.current()) {
            co_return std::nullopt;
        }
        if (!reread) {
            // Still nothing sent: the change is settled as Unknown, since the lists could not be
            // read, and the dialog gets the reason.
            co_await change::settle(change, change::Fate::Unknown, {}, std::nullopt);
            co_return store().filterItemsFailure();
        }
        change.known();
        readLists();
        rebuild();
        // Checked a second time because the earlier change may have added this very value. A first
        // press creates "Paris" and its reply is lost; the second press finds the entry in the
        // lists just read and answers that it already exists.
        if (listHolds(item.type, value, item.keyFilter)) {
            co_return translate(QStringLiteral("exists")).replace(QStringLiteral("{value}"), value);
        }
    }
    // Sent on the page's behalf: not sent at all once the page has gone.
    const api::Checked<ApiMessageModel> sent = co_await change.app().postFilterItemChecked(item);
    // A reference into `sent`, which lives in the coroutine's frame and so stays valid across the
    // waits below.
    const ApiMessageModel &reply = sent.value;
    const change::Fate fate = change.note(sent);
    // A lost reply: the lists read again show whether the entry was made.
    const api::SessionMark session = change.session();
    const change::Settled end = co_await change::settle(
        change, fate, sent.message, std::nullopt, [session, item, value]() -> QCoro::Task<std::optional<bool>> {
            const api::ListResult<FilterItemModel> lists =
                co_await change::readBack(session).refreshFilterItems();
            // A failed read proves nothing either way, so the answer is empty and not false; false
            // would claim that the entry was not saved.
            if (!lists.ok)
                co_return std::nullopt;
            co_return isStored(item, value);
        });
    // Nothing is left to say in the dialog in these cases, so it closes without an error.
    if (end.fate == change::Fate::Ended || end.told)
        co_return std::nullopt;
    // `fate` is what the reply alone showed, `end.fate` what is known after the lists were read
    // back. A lost reply can therefore still end as Done, which closes the dialog, or as Refused,
    // which has its own text; otherwise the reply's message is shown.
    if (fate == change::Fate::Unknown) {
        // Read again (or not): the page shows the lists as the store has them.
        if (self && store().filterItemsFailure().isEmpty()) {
            self->readLists();
            self->rebuild();
            emit self->ready();
        }
        if (end.fate == change::Fate::Done)
            co_return std::nullopt;
        co_return end.fate == change::Fate::Refused ? change::toldText(end.fate, change.what()) : reply.message;
    }
    // The dialog stays open for any text, even an empty one. The dash keeps it from staying open
    // without a visible reason.
    if (end.fate != change::Fate::Done)
        co_return reply.message.isEmpty() ? QStringLiteral("—") : reply.message;
    // Runs without an owner, so the store is brought up to date even if the page goes now. A
    // failed reload does not turn the save into an error: the reload tells of it by itself, and
    // the dialog closes because the entry is saved.
    const bool reloaded = co_await reloadFilterItems(nullptr, session);
    if (self && reloaded) {
        self->readLists();
        self->rebuild();
        emit self->ready();
    }
    co_return std::nullopt;
}

void AdminEntities::deleteItem(const FilterItemModel &item)
{
    detachedEntities(runDelete(item), "delete");
}

// Asks first, then sends the deletion and reads the lists again. The entry is taken by value for
// the same reason as in runEditor().
QCoro::Task<void> AdminEntities::runDelete(FilterItemModel item)
{
    Navigator *nav = Navigator::of(this);
    if (!nav || m_loading)
        co_return;
    QPointer<AdminEntities> self(this);
    auto *question = new PwdQuestion(m_palette, translate(QStringLiteral("delete")),
                                     translate(QStringLiteral("delete_confirm")).replace(QStringLiteral("{value}"), item.value),
                                     translate(QStringLiteral("cancel")), translate(QStringLiteral("delete")));
    question->setObjectName(QStringLiteral("deleteQuestion"));
    DialogOptions options;
    options.maxWidth = 440;
    options.background = m_palette.card;
    const std::optional<bool> yes = co_await nav->showDialog<bool>(question, options);
    // Closing the question without an answer counts as a no.
    if (!self || !yes.value_or(false))
        co_return;
    // Puts the spinner in place of the cards. Until the flag is cleared, runEditor() and a second
    // runDelete() turn back at their first test.
    m_loading = true;
    rebuild();
    try {
        // One change of the lists at a time, in the session of the press.
        change::Change change(QStringLiteral("lists"), change::what("list_delete", item.value),
                              QPointer<QObject>(this));
        // Without a turn nothing is sent and nothing is told; the code after the try block brings
        // the cards back.
        if (co_await change.turn()) {
            const api::Checked<ApiMessageModel> sent = co_await change.app().deleteFilterItemChecked(item.keyFilter);
            const change::Fate fate = change.note(sent);
            // A lost reply: the lists read again show whether the entry is gone.
            const api::SessionMark session = change.session();
            const QString keyFilter = item.keyFilter;
            const change::Settled end = co_await change::settle(
                change, fate, sent.message, std::nullopt, [session, keyFilter]() -> QCoro::Task<std::optional<bool>> {
                    const api::ListResult<FilterItemModel> lists =
                        co_await change::readBack(session).refreshFilterItems();
                    if (!lists.ok)
                        co_return std::nullopt;
                    // True means done: the key is in none of the entries read back. As in
                    // saveItem(), a failed read leaves the question open.
                    co_return std::none_of(lists.items.cbegin(), lists.items.cend(),
                                           [&keyFilter](const FilterItemModel &f) { return f.keyFilter == keyFilter; });
                });
            if (end.fate == change::Fate::Ended)
                co_return;
            if (fate == change::Fate::Unknown) {
                // The lists were read to settle the change, so the page only copies them from the
                // store, unless the store records a failure.
                if (self && store().filterItemsFailure().isEmpty())
                    self->readLists();
                if (self && !end.told && end.fate != change::Fate::Done)
                    displayErrorMessage(end.fate == change::Fate::Refused ? change::toldText(end.fate, change.what())
                                                                          : sent.value.message);
            } else if (end.fate != change::Fate::Done) {
                // Here the service has answered, so its message is shown unless the user has been
                // told already; the page need not exist for that.
                if (!end.told)
                    displayErrorMessage(sent.value.message);
            } else if (co_await reloadFilterItems(nullptr, session) && self) {
                // The entry leaves the page's lists only through this copy; rebuild() below then
                // draws tabs and cards without it. The condition tests the page after the wait, as
                // the reload runs on without it.
                self->readLists();
            }
        }
    } catch (const std::exception &e) {
        // An exception is shown and ends here, so the code below still clears m_loading and the
        // page does not stay behind its spinner.
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Cleared before rebuild() for the same reason as in init(). It also runs after a refusal,
    // when the cards come back with the entry still among them.
    m_loading = false;
    rebuild();
    emit ready();
}

// ---- the dialog ----

EditItemDialog::EditItemDialog(const GuestPalette &palette, const QString &title, const QString &typeName,
                               const QString &initialValue, const QString &emptyText, const QString &cancelLabel,
                               const QString &submitLabel, const QIcon &icon, Save save, QWidget *parent)
    : QWidget(parent), m_emptyText(emptyText), m_save(std::move(save))
{
    setAccessibleName(title);
    // Makes the widget paint its Window colour, set just below to the card colour of the design.
    // this-> is needed there because the parameter `palette` hides the widget's own method.
    setAutoFillBackground(true);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, palette.card);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(22, 22, 22, 18);
    col->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AdminIconSquare(icon, guestcolor::withOpacity(palette.accent, 0.15), palette.accent, 40, 22, 12));
    auto *heading = new GuestText(title, guestFont(19, 750), palette.text, 1.25);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(heading, 1);
    col->addLayout(head);

    GuestFieldOptions options;
    options.textCapitalization = GuestCapitalization::sentences;
    options.textInputAction = GuestInputAction::done;
    // The first keystroke after an error removes it. The test of m_error spares the field a reset
    // on each further key. The field is created after these callbacks and read only when they run.
    options.onChanged = [this](const QString &) {
        if (m_error) {
            m_error.reset();
            m_field->setErrorText(std::nullopt);
        }
    };
    // Finishing the input in the field takes the same path as the submit button, with the same
    // checks.
    options.onSubmitted = [this](const QString &) { submit(); };
    m_field = new GuestField(palette, typeName, options);
    m_field->setObjectName(QStringLiteral("valueField"));
    m_field->setText(initialValue);
    col->addWidget(m_field);

    auto *row = new GuestButtonRow(10);
    auto *cancelButton =
        new GuestSecondaryButton(palette, adminIcon(QStringLiteral("close")), cancelLabel, [this] { cancel(); });
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAccessibleName(cancelLabel);
    m_submit = new GuestPrimaryButton(palette, submitLabel, [this] { submit(); });
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setAccessibleName(submitLabel);
    m_submit->setButtonIcon(adminIcon(QStringLiteral("check")));
    row->addButton(cancelButton, 1);
    row->addButton(m_submit, 0);
    col->addLayout(row);
    // The dialog opens with the keys going to the field: the navigator
    // gives the focus to a content that names where its keys go.
    setFocusProxy(m_field);
}

// Ignored while a save is under way, since its outcome is still to be shown here. Otherwise the
// waiting runEditor() receives false and does not rebuild the page.
void EditItemDialog::cancel()
{
    if (m_saving)
        return;
    if (Navigator *nav = Navigator::of(this))
        nav->pop(false);
}

// The task is not awaited; it runs on by itself. runSave() therefore has to catch what m_save
// throws, as no caller is there to do it.
void EditItemDialog::submit()
{
    runSave();
}

QCoro::Task<void> EditItemDialog::runSave()
{
    // A second press while the first save still waits is dropped, so one value is not sent twice.
    if (m_saving)
        co_return;
    // Trimmed before the test, so a value made of spaces counts as empty, and saveItem() gets the
    // text without outer spaces.
    const QString value = m_field->text().trimmed();
    if (value.isEmpty()) {
        m_error = m_emptyText;
        m_field->setErrorText(m_error);
        co_return;
    }
    QPointer<EditItemDialog> self(this);
    // Set before the first wait: from then on the event loop runs again and can deliver another
    // press, which has to find the flag set.
    m_saving = true;
    m_error.reset();
    m_field->setErrorText(std::nullopt);
    m_submit->setBusy(true);
    std::optional<QString> failure;
    try {
        failure = co_await m_save(value);
    } catch (const std::exception &e) {
        // A thrown error becomes an ordinary failure text and is shown at the field like a
        // refusal.
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // m_saving stays true on this path, so a press while the dialog closes neither sends again nor
    // cancels.
    if (!failure) {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(true);
        co_return;
    }
    // Released only after a failure: the dialog stays open with the typed value and the reason,
    // and the user can correct it and submit again.
    m_saving = false;
    m_submit->setBusy(false);
    m_error = failure;
    m_field->setErrorText(m_error);
}
