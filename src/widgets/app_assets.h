#pragma once

// The application's own pictures: the icons of the frame and of the start-up,
// lock and update screens (":/app/icons/<name>.svg"), and the image assets
// named by the designs and screens ("assets/images/logo.png", ...), drawn from
// vector files so that they stay sharp at every size and pixel ratio.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

// An icon of the application's set: archive, arrow_forward, check_circle,
// check_circle_filled, chevron_right, close, description, download,
// fingerprint, home, home_filled, key, lock, logout, note_add, notes,
// open_in_new, plus, refresh, search, settings, settings_filled, shield,
// sparkles, sparkles_filled, unfold, update, wifi_off. An unknown name gives a
// null icon.
QIcon appIcon(const QString &name);

// The picture of an image asset ("assets/images/logo.png"), `height` logical
// pixels high with its own aspect ratio, for the pixel ratio `dpr`. The
// asset's extension does not matter; an unknown asset gives a null pixmap.
QPixmap appAssetPixmap(const QString &asset, qreal height, qreal dpr);

// Shows an image asset at a fixed height.
class AppAssetImage : public QWidget {
    Q_OBJECT
public:
    AppAssetImage(const QString &asset, int height, QWidget *parent = nullptr);
    void setAsset(const QString &asset);
    QString asset() const { return m_asset; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_asset;
    int m_height;
};
