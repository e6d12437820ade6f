#pragma once

#include <QString>

namespace hbtest {
// The folder for screenshots written by widget tests (build/screenshots).
QString screenshotDir();
// <dir>/<screen>_<design>_<language>_<width>.png
QString screenshotPath(const QString &screen, const QString &design, const QString &language, int width);
} // namespace hbtest
