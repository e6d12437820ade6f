#pragma once

#include <QList>
#include <QString>

// One colour design of the application. Colours are 0xAARRGGBB integers,
// turned into colour values where they are drawn.
struct DesignModel {
    QString name;
    QString logo;
    quint32 textColor = 0;
    quint32 backgroundColor = 0;
    quint32 previewColor = 0;
    quint32 buttonColor = 0;
    quint32 buttonTextColor = 0;
    quint32 linkColor = 0;
    quint32 cardColor = 0;
    quint32 cardEndColor = 0;
    quint32 accentColor = 0;
    quint32 personsColor = 0;
    quint32 categoriesColor = 0;
    quint32 locationsColor = 0;
    quint32 chipTextColor = 0;
    quint32 warningColor = 0;
};

// The four designs, by design index: Dark, Pink, Light, Mint. Made once at
// first use and never changed. Indexing is unchecked; the design kit clamps.
const QList<DesignModel> &designs();
