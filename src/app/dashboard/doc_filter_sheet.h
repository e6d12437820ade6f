#pragma once

// The filter sheet of the documents tab: a draft of the tab's filter edited
// by picking people, categories, places, types and authors and by the switch
// of the member's own private documents. The main button tells how many
// documents the draft would show and closes the sheet with the draft;
// Cancel closes it with nothing. Reset empties the draft (archive included).

#include "guest/guest_ui/guest_palette.h"
#include "services/doc_query.h"
#include "ui_base/queued_call.h"

#include <QWidget>

#include <functional>
#include <optional>

class DocSwitch;
class GuestPrimaryButton;
class QScrollArea;
class QVBoxLayout;

class DocFilterSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 680;
    static constexpr double maxHeightFraction = 0.86;

    struct Facets {
        QList<DocFacet> persons;
        QList<DocFacet> categories;
        QList<DocFacet> locations;
        QList<DocFacet> types;
        QList<DocFacet> authors;
    };
    // `count` gives how many documents a draft would show, or nothing when
    // that is not known.
    DocFilterSheet(const GuestPalette &palette, DocFilter initial, Facets facets,
                   std::function<std::optional<int>(const DocFilter &)> count, QWidget *parent = nullptr);

    const DocFilter &draft() const { return m_draft; }
    // Adds the key to one of the draft's lists when absent, removes it when
    // present, and rebuilds.
    void toggle(QStringList DocFilter::*list, const QString &key);
    void reset();
    // The main button's text for the draft as it is.
    QString mainLabel() const;
    GuestPrimaryButton *mainButton() const { return m_main; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void scheduleRebuild();
    void finish(bool apply);

    GuestPalette m_palette;
    DocFilter m_draft;
    Facets m_facets;
    std::function<std::optional<int>(const DocFilter &)> m_count;
    QWidget *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_footer = nullptr;
    GuestPrimaryButton *m_main = nullptr;
    QueuedCall m_rebuild;
};
