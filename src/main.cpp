#include <QApplication>

#include "constants.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(constants::appName);
    return 0;
}
