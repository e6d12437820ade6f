#pragma once

// A full page that asks the member to confirm an action, or shows a notice
// whose confirm button only goes back. The page never closes itself:
// `onConfirm` runs on each confirmation, and callers that want the page gone
// go back first and then act.

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

#include "guest/guest_ui/guest_palette.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

class GuestPrimaryButton;
class GuestSecondaryButton;
class GuestButtonRow;
class QBoxLayout;
class QLabel;
class QScrollArea;
class TextBlockWidget;

class ConfirmMessageWidget : public Page
{
    Q_OBJECT
public:
    // Below this window width the page is compact: narrower margins and the
    // buttons stacked, confirm on top.
    static constexpr int compactBelow = 600;
    static constexpr int cardMaxWidth = 460;

    ConfirmMessageWidget(const QString &title, const QString &message, bool danger,
                         std::optional<QString> confirmLabel, const QString &imageAsset,
                         std::function<void()> onConfirm, QWidget *parent = nullptr);

    // The label tables ("cancel", "ok") and the lookup: the table of the
    // session's language ("en", "fr", "es"); a miss or another language
    // gives "Error: " followed by the key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString translate(const QString &key);

    bool isCompact() const { return m_compact; }
    bool isDanger() const { return m_danger; }
    GuestPrimaryButton *confirmButton() const { return m_confirm; }
    GuestSecondaryButton *cancelButton() const { return m_cancel; }
    TextBlockWidget *titleWidget() const { return m_title; }
    TextBlockWidget *messageWidget() const { return m_message; }
    QWidget *card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void confirm();
    void cancel();
    void arrange();

    GuestPalette m_palette;
    bool m_danger;
    std::function<void()> m_onConfirm;
    bool m_compact = false;
    bool m_arranged = false;
    QScrollArea *m_scroll;
    QWidget *m_card;
    QBoxLayout *m_cardLayout;
    QBoxLayout *m_outer;
    QLabel *m_picture;
    TextBlockWidget *m_title;
    TextBlockWidget *m_message;
    QWidget *m_buttons;
    GuestButtonRow *m_buttonRow;
    GuestPrimaryButton *m_confirm;
    GuestSecondaryButton *m_cancel;
};
