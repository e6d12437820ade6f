#pragma once

#include <QWidget>

class Dashboard2Page;

// The body of the home screen's documents tab, below the hero: the notices
// of the screen, then a loader while the documents reload, else the grid
// whose first tile is the placeholder card of a document under analysis.
class DocumentsTabView : public QWidget {
    Q_OBJECT
public:
    DocumentsTabView(Dashboard2Page *home, bool compact, QWidget *parent = nullptr);
};
