#pragma once

#include <QIcon>
#include <QString>

#include "models/design_model.h"

// Pictures that the designs and the kit name by asset path ("assets/...").
// They are SVG resources of ours: a path naming a ".png" picture is served
// by the SVG of the same name.
QIcon guestAssetIcon(const QString &assetPath);
// Whether such a picture exists.
bool guestAssetExists(const QString &assetPath);

// The design's logo.
QIcon guestLogo(const DesignModel &design);

// The flag of a UI language: "assets/svg/spain.svg" for "es",
// "assets/svg/france.svg" for "fr", "assets/svg/usa.svg" for any other code.
QString guestFlagAsset(const QString &language);
QIcon guestFlag(const QString &language);
