#pragma once

// The small views of the authenticator screens, built on the design kit.

#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"

class GuestText;
class QLabel;
class QVariantAnimation;

// The hero's emblem: a white icon of `px`, sized for the halo around it.
class HeroEmblem : public QWidget
{
    Q_OBJECT
public:
    HeroEmblem(const QIcon &icon, int px, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_px, m_px); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    int m_px;
};

// A stadium with an icon and a text, cut with an ellipsis when too long.
class TwoFactorChip : public QWidget
{
    Q_OBJECT
public:
    TwoFactorChip(const GuestPalette &palette, const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(80, 34); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QIcon m_icon;
    QString m_text;
};

// An app to install: a verified-shield icon, the name and its description.
class AppTile : public QWidget
{
    Q_OBJECT
public:
    AppTile(const GuestPalette &palette, const QIcon &icon, const QString &name, const QString &description,
            QWidget *parent = nullptr);
    QString name() const { return m_name; }
    QString description() const { return m_description; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_name;
    QString m_description;
};

// A small circular marker (a letter or a number) beside a text.
class NumberedRow : public QWidget
{
    Q_OBJECT
public:
    NumberedRow(const GuestPalette &palette, const QString &marker, const QString &text, QWidget *parent = nullptr);
    QString marker() const { return m_marker; }
    QString text() const { return m_text; }

private:
    QString m_marker;
    QString m_text;
};

// The head of a set-up step: a back link, "STEP n OF 3" and three bars, the
// first n in the accent colour (animated over 300 ms from the step shown
// before).
class StepHeader : public QWidget
{
    Q_OBJECT
public:
    StepHeader(const GuestPalette &palette, const QString &backLabel, const QString &stepText, int n, int fromStep,
               std::function<void()> onBack, QWidget *parent = nullptr);
    QString stepText() const { return m_stepText; }
    int filledBars() const { return m_n; }
    QWidget *backLink() const { return m_back; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_stepText;
    int m_n;
    qreal m_progress;
    QWidget *m_back;
    QRectF m_barsRect;
};

// A white card, whatever the design: the QR code of `data` and a caption in
// dark grey.
class QrCard : public QWidget
{
    Q_OBJECT
public:
    QrCard(const QString &data, const QString &caption, QWidget *parent = nullptr);
    QString data() const { return m_data; }
    QWidget *qrView() const { return m_qr; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_data;
    QWidget *m_qr;
};

// The key for manual entry: a caption, the grouped key (selectable,
// monospace) and a copy button.
class KeyCard : public QWidget
{
    Q_OBJECT
public:
    KeyCard(const GuestPalette &palette, const QString &caption, const QString &groupedKey, const QString &copyTooltip,
            std::function<void()> onCopy, QWidget *parent = nullptr);
    QString shownKey() const;
    QAbstractButton *copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QLabel *m_key;
    QAbstractButton *m_copy;
};

// The backup codes: a title with a "Copy all" link, then one small box per
// code, flowing onto as many rows as needed.
class CodesCard : public QWidget
{
    Q_OBJECT
public:
    CodesCard(const GuestPalette &palette, const QString &title, const QString &copyAll, const QStringList &codes,
              std::function<void()> onCopyAll, QWidget *parent = nullptr);
    QStringList shownCodes() const;
    QAbstractButton *copyAllButton() const { return m_copyAll; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QAbstractButton *m_copyAll;
    QWidget *m_flow;
};

// A box tinted with the error colour: a warning icon, an optional title in
// the error colour and the text.
class WarningBox : public QWidget
{
    Q_OBJECT
public:
    WarningBox(const GuestPalette &palette, const QIcon &icon, const QString &title, const QString &text,
               QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_title;
    QString m_text;
};

// A checkbox and its text as one row: a tap anywhere on it turns it over.
class ConfirmRow : public GuestTappable
{
    Q_OBJECT
public:
    ConfirmRow(const GuestPalette &palette, const QString &text, bool checked, std::function<void(bool)> onToggled,
               QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    GuestText *m_label;
};
