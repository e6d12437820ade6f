#pragma once

#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class LocalClock;
class QScrollArea;
class SettingsTile;
class QVBoxLayout;

// Language, date format, design and app lock; export and deletion for administrators.
// Display choices go to the session store and the settings record; app-lock
// choices to AppLockService. The page keeps nothing beyond its lifetime.
class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // The label tables (same keys, same order) and the lookup: the table of
    // the session's language; a miss or another language gives "Error: " + key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);

    // The grid rule: `columns` columns, fewer while a tile would be narrower
    // than `minTile` at the width `width` (10 between tiles).
    static int gridColumns(int width, int minTile, int columns);
    // The example under a date format's title: "MM/dd/yyyy" for "usa", else "dd/MM/yyyy".
    static QString dateExample(const QString &code, const QDate &date);
    // The clock of the date examples (tests); null puts the system clock back.
    static void setClock(std::shared_ptr<LocalClock> clock);

    // What the page shows, for tests.
    bool isDeleting() const { return m_deleting; }
    bool isExporting() const { return m_exporting; }
    std::optional<bool> lockSupported() const { return m_lockSupported; }
    bool lockEnabled() const { return m_lockEnabled; }
    int lockDelay() const { return m_lockDelay; }
    bool lockBusy() const { return m_lockBusy; }

signals:
    // The app-lock answers are in (the section shows).
    void lockLoaded();
    // A lock switch, a delay write, the export request or the deletion road ended.
    void actionFinished();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    QWidget *content();
    QWidget *section(const QString &icon, const QString &title, QWidget *body);
    QWidget *languages();
    QWidget *dateFormats();
    QWidget *designs();
    QWidget *appLock();
    QWidget *exportSection();
    QWidget *dangerZone();
    // A tile of the page: made in place of the tile of the same name in the
    // content before, it changes from that one's look.
    SettingsTile *tile(const QString &name, bool selected, int height, std::function<void()> onTap);

    void setLanguage(const QString &code);
    void setDateFormat(const QString &code);
    void setDesign(int index);
    QCoro::Task<void> post(bool reload);
    void reloadAdmin();

    QCoro::Task<void> loadLock();
    QCoro::Task<void> toggleLock(bool on);
    QCoro::Task<void> setLockDelay(int minutes);
    QString keyUser() const;

    QCoro::Task<void> requestExport();
    void openExport();

    QCoro::Task<void> deleteAccount();
    QCoro::Task<bool> confirmWithPassword();
    QCoro::Task<void> doDeleteAccount();

    bool m_deleting = false;
    bool m_exporting = false;
    std::optional<bool> m_lockSupported;
    bool m_lockEnabled = false;
    int m_lockDelay = 60;
    bool m_lockBusy = false;

    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    bool m_rebuildQueued = false;
    // The looks of the tiles of the content being replaced, by name.
    QHash<QString, qreal> m_tileLooks;
};
