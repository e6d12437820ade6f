#pragma once

// The application's own pictures. An asset path is written the way the
// designs and screens name it ("assets/images/logo.png", "assets/svg/help.svg");
// the files live in the application's resources under the same path.

#include <QIcon>
#include <QPixmap>
#include <QString>

// The resource path of an asset (":/" followed by the asset path).
QString assetResourcePath(const QString &asset);
// The asset's picture; a null pixmap when there is no such asset.
QPixmap assetPixmap(const QString &asset);

// The shared widgets' icons (":/widgets/icons/<name>.svg"): close, download,
// pdf, broken_image. An unknown name gives a null icon.
QIcon widgetIcon(const QString &name);
