#pragma once

#include "guest/guest_ui/guest_palette.h"
#include "models/family_models.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <optional>

class GuestField;
class GuestPrimaryButton;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The family's three lists (persons, categories, locations) under three
// tabs: searched, created and renamed through EditItemDialog, deleted when
// nothing uses them, with the documents and members that use each entry.
// After every change the whole list is read again into the session store.
class AdminEntities : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 900;
    // Below this window width the add button and the other tabs show no text.
    static constexpr int compactBelow = 600;
    // From this available width the cards stand in two columns.
    static constexpr int twoColumnsFrom = 640;
    static constexpr int linkedDocsTransitionMs = 400;

    explicit AdminEntities(QWidget *parent = nullptr);

    // "persons", "categories", "locations": the tabs, in order.
    static const QStringList &types();
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The table of the session's language; a miss or another language gives
    // "Error: " followed by the key.
    static QString translate(const QString &key);
    // The label of a type, else the type itself.
    static QString getName(const QString &type);
    static QIcon typeIcon(const QString &type);
    // The type's colour in the current design.
    static QColor typeColor(const QString &type);

    bool isLoading() const { return m_loading; }
    int selectedTab() const { return m_tab; }
    QString selectedType() const { return types().value(m_tab); }
    const QString &searchText() const { return m_search; }
    // The store's entries of a type, in store order.
    QList<FilterItemModel> list(const QString &type) const;
    // The selected tab's entries matching the search, sorted.
    QList<FilterItemModel> visible() const;
    // The keyDocAI of the store's documents tagged with the entry.
    QStringList linkedDocs(const FilterItemModel &item) const;
    // The keyDocAI of the archived documents tagged with the entry (the
    // store holds no archived document; they are read at opening).
    QStringList linkedArchivedDocs(const FilterItemModel &item) const;
    // The keyUser of the person links to the entry.
    QStringList linkedUsers(const FilterItemModel &item) const;
    // Nothing uses the entry: no document, archived or not, and no member.
    bool isDeletable(const FilterItemModel &item) const;
    QLineEdit *searchEdit() const { return m_searchEdit; }

    void selectTab(int index);
    // A new entry of the selected type (none) or a copy of `item` in the editor.
    void openEditor(const std::optional<FilterItemModel> &item = std::nullopt);
    void openLinkedDocs(const FilterItemModel &item);
    void showUsers(const FilterItemModel &item);
    void deleteItem(const FilterItemModel &item);

signals:
    // The end of the first load, of each reload and of each delete.
    void ready();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> init();
    QCoro::Task<std::optional<QString>> saveItem(FilterItemModel item, QString value);
    QCoro::Task<void> runEditor(std::optional<FilterItemModel> item);
    QCoro::Task<void> runDelete(FilterItemModel item);
    void readLists();
    void rebuild();
    void rebuildTabs();
    void rebuildCards();
    void arrange();
    QWidget *itemCard(const FilterItemModel &item);
    bool isCompact() const;

    GuestPalette m_palette;
    bool m_loading = true;
    int m_tab = 0;
    QString m_search;
    QList<FilterItemModel> m_categories;
    QList<FilterItemModel> m_persons;
    QList<FilterItemModel> m_locations;
    QList<UserKeyPersonModel> m_links;
    QList<DocModel> m_archived;

    QVBoxLayout *m_root;
    QPointer<QWidget> m_spinner;
    QPointer<QScrollArea> m_scroll;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_tabsHolder = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QPointer<QWidget> m_tabs;
    QPointer<QWidget> m_cards;
    QPointer<QLineEdit> m_searchEdit;
    QPointer<QWidget> m_addButton;
};

// The dialog that names a new entry or renames one: the type's icon and the
// title, one field, cancel and submit. `save` gets the trimmed value and
// completes with no value on success or with the text to show under the
// field. Closes with true after a successful save, false on cancel.
class EditItemDialog : public QWidget {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<QString>>(QString)>;
    static constexpr int maxWidth = 460;

    EditItemDialog(const GuestPalette &palette, const QString &title, const QString &typeName,
                   const QString &initialValue, const QString &emptyText, const QString &cancelLabel,
                   const QString &submitLabel, const QIcon &icon, Save save, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    GuestField *field() const { return m_field; }
    GuestPrimaryButton *submitButton() const { return m_submit; }
    void submit();
    void cancel();

private:
    QCoro::Task<void> runSave();

    QString m_emptyText;
    Save m_save;
    std::optional<QString> m_error;
    bool m_saving = false;
    GuestField *m_field;
    GuestPrimaryButton *m_submit;
};
