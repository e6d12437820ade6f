#pragma once

#include "guest/guest_ui/guest_palette.h"
#include "models/date_time.h"
#include "models/family_models.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QIcon>
#include <QPointer>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// The family's activity log: the records newest first, grouped by day,
// filtered by category with chips; each row shows the action in the member's
// language, its time, category, author and device, and opens the record's
// document read-only from its thumbnail.
class AdminLogs : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 820;
    // The wheel turns (eighths of a degree) at the top that refresh.
    static constexpr int pullToRefreshDelta = 360;

    explicit AdminLogs(QWidget *parent = nullptr);

    // The label tables: the page's texts (keys without brackets), the
    // categories and the action keys (with brackets).
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // French for "fr", Spanish for "es", else English.
    static const QList<LabelModel> &labelsForLanguage(const QString &language);
    // Every bracketed word of `text` replaced, left to right, by the text of
    // the word without brackets, else of the whole match, else by "Error: "
    // and the word; the rest kept. In the session's language.
    static QString translate(const QString &text);
    // A category's own label, else the category without "[" and "]".
    static QString typeLabel(const QString &category);
    // "h:mm AM" / "h:mm PM" for "en", else "HH:mm"; local time.
    static QString timeText(const DateTime &when, const QString &language);
    // The author's colour, the same for a name on every run.
    static QColor authorColor(const QString &name);
    // The fixed categories present, in their order, then the others in the
    // order they first occur.
    static QStringList availableTypes(const QList<FamilyLogModel> &records);
    static QColor typeColor(const QString &category, const GuestPalette &palette);
    static QIcon typeIcon(const QString &category);

    bool isLoading() const { return m_loading; }
    const QList<FamilyLogModel> &records() const { return m_records; }
    const std::optional<QString> &selectedCategory() const { return m_selected; }
    // A chip chosen: none for "All"; the selected category again selects none.
    void chooseCategory(const std::optional<QString> &category);
    // Loads the records again without the spinner (pull down, F5).
    void refresh();

signals:
    // The end of each load, whatever its outcome.
    void loaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> load();
    QList<FamilyLogModel> filteredLogs() const;
    void rebuild();
    QWidget *buildContent();
    QWidget *filterBar();
    QWidget *listItem(const FamilyLogModel &record);
    void openDoc(const QString &keyDoc);

    GuestPalette m_palette;
    bool m_loading = true;
    QList<FamilyLogModel> m_records;
    std::optional<QString> m_selected;
    // Why the last load failed, while no record could be loaded.
    std::optional<QString> m_failure;
    QVBoxLayout *m_root;
    QPointer<QWidget> m_spinner;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_content;
};
