#pragma once

#include "models/doc_model.h"
#include "services/doc_query.h"

#include <QWidget>

#include <memory>

class Dashboard2Page;
class DocGrid;

// The body of the home screen's documents tab, below the hero: the people
// row, the chips row, the notices of the screen, the results header with
// the sort menu, then a loader, the grid of cards (the placeholder card of a
// document under analysis first), the no-results view or the empty-vault
// view; when the documents could not be read, the load-error view with its
// reload in place of the header and the empty vault. It is built from the
// screen's state and rebuilt as a whole when that state changes; home keeps
// it, hidden, while its passwords tab shows.
class DocumentsTabView : public QWidget {
    Q_OBJECT
public:
    DocumentsTabView(Dashboard2Page *home, bool compact, QWidget *parent = nullptr);

    // The results shown, in order.
    const QList<DocModel> &results() const { return *m_results; }
    // The grid, or null when another view shows.
    DocGrid *grid() const { return m_grid; }
    // The loader of a read under way, or null when none shows.
    QWidget *shownLoader() const { return m_loader; }

private:
    QWidget *peopleRow(const QList<DocFacet> &people);
    QWidget *chipsRow(const QList<DocModel> &docs);
    QWidget *resultsHeader(int results, int total, bool filtered);
    QWidget *sortButton();
    QWidget *noResults();
    QWidget *loadError();
    QWidget *emptyVault();
    QWidget *makeItem(int index);

    Dashboard2Page *m_home;
    bool m_compact;
    bool m_processing = false;
    std::shared_ptr<QList<DocModel>> m_results;
    DocGrid *m_grid = nullptr;
    QWidget *m_loader = nullptr;
};
