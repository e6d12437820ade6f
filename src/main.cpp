#include <QApplication>

#include "app/start/my_app.h"
#include "engine/qt_engine.h"

// The application started by Qt alone, without the desktop host
// (hearthbox_app starts it through the engine interface).
int main(int argc, char *argv[])
{
    // The command line has no effect beyond what Qt itself reads.
    QApplication app(argc, argv);
    std::unique_ptr<MyApp> root;
    root = hbengine::startApplication([&root] { root->showWindow(); });
    if (!root)
        return 1;
    return app.exec();
}
