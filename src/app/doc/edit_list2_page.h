#pragma once

#include "models/doc_model.h"
#include "models/family_models.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class EditorTopBar;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The item picker for one of the family's lists ("persons", "categories" or
// "locations"); closes with the chosen keys (QStringList), or nothing.
//
// The member sees the chosen items as chips, searches the others, picks one
// with a click or Enter, and creates a missing item on the spot (posted to
// the service, then appended to the session's lists). Done (Ctrl+S, Cmd+S)
// closes with a new list of the chosen keys; Close and Esc with nothing.
class EditList2Page : public Page {
    Q_OBJECT
public:
    // The column is at most this wide; below `narrowBelow` its margins shrink.
    static constexpr int columnMaxWidth = 720;
    static constexpr int narrowBelow = 600;

    // An item offered for choosing: its key and its name.
    struct Entry {
        QString key;
        QString name;
    };

    explicit EditList2Page(QString title, QStringList keys, QString type, quint32 chipColor, quint32 chipTextColor, QWidget *parent = nullptr);
    ~EditList2Page() override;

    const QString &title() const { return m_title; }
    const QStringList &keys() const { return m_keys; }
    const QString &type() const { return m_type; }
    quint32 chipColor() const { return m_chipColor; }
    quint32 chipTextColor() const { return m_chipTextColor; }

    // The label tables (the same keys in the same order) and the lookups:
    // t(key) reads the session language's table, else the design kit's common
    // labels; tt(key) is t(key + "_" + type).
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);
    QString tt(const QString &key) const;

    // Trimmed and lower-cased (every script, whatever the locale).
    static QString norm(const QString &text);

    const QStringList &selected() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> notice() const { return m_notice; }
    // The working selection differs from the given keys (order counts).
    bool isChanged() const;
    QLineEdit *searchField() const { return m_search; }

    // The unchosen items of the type that match the search, sorted by their
    // lower-cased names in code-unit order.
    QList<Entry> available() const;
    // The number of items of the type that are not chosen, whatever the search.
    int unchosenCount() const;
    // The first item of the type, chosen or not, whose lower-cased value equals
    // the normalised search text; none for a blank search.
    std::optional<FilterItemModel> exactMatch() const;

    // The screen's actions, as its controls run them.
    void submitQuery();
    void select(const QString &key);
    void unselect(const QString &key);
    void clearAll();
    void create(const QString &value);
    void done();
    void cancel();

signals:
    // The member picked or removed an item (a click, a key, an accessible
    // action, a new item made): never emitted for the keys the page opened
    // with, so that an opener can tell the member's act on the list.
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QList<FilterItemModel> allOfType() const;
    QCoro::Task<void> runCreate(QString value);
    void searchChanged();
    void refresh();
    void rebuildSelected();
    void rebuildAvailable();
    void styleSearchFrame();

    QString m_title;
    QStringList m_keys;
    QString m_type;
    quint32 m_chipColor;
    quint32 m_chipTextColor;

    QStringList m_selected;
    bool m_busy = false;
    std::optional<QString> m_notice;

    EditorTopBar *m_bar = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_selectedBody = nullptr;
    QAbstractButton *m_clearAll = nullptr;
    QWidget *m_searchFrame = nullptr;
    QLineEdit *m_search = nullptr;
    QAbstractButton *m_clearSearch = nullptr;
    QAbstractButton *m_plus = nullptr;
    QWidget *m_noticeRow = nullptr;
    QLabel *m_noticeText = nullptr;
    QAbstractButton *m_createTile = nullptr;
    QLabel *m_availableCount = nullptr;
    QWidget *m_availableBody = nullptr;
};
