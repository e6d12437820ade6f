#pragma once

// The pieces of the assistant screen: the composer, the answer text, the
// source chips and cards, the typing indicator, the filter button, the
// conversation tiles and panel, and the category sheet.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/doc_model.h"
#include "services/ask_chat.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class Ask2Page;
class GuestIconButton;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

// An icon of the assistant (arrow_up, brush, chevron_right, copy, delete,
// document, edit, error, history, lock, mic, search, share, sparkle, tune).
QIcon askIcon(const QString &name);

// The header's filter button: a filter icon and the selection on one line
// of at most 160 px; tinted with the link colour while a selection applies.
class AskFilterButton : public GuestTappable {
    Q_OBJECT
public:
    AskFilterButton(const GuestPalette &palette, const QString &label, bool active, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Whether the label is cut with an ellipsis at the current width.
    bool isLabelCut() const;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    // Category names are cut at 160 px; the label of no selection ("All
    // documents") is always shown whole.
    int labelCap() const;

    QString m_label;
    bool m_active;
};

// The composer's round button: Send (filled, arrow up) while there is text,
// else Ask by voice (microphone). The change scales in over 160 ms.
class AskRoundButton : public GuestTappable {
    Q_OBJECT
public:
    AskRoundButton(const GuestPalette &palette, std::function<void()> onTap, QWidget *parent = nullptr);
    void setSendMode(bool send, const QString &tooltip);
    bool isSendMode() const { return m_send; }
    QSize sizeHint() const override { return QSize(42, 42); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    bool m_send = false;
    qreal m_scale = 1;
    QVariantAnimation *m_anim;
};

// The composer's field: Enter without a modifier submits, Shift+Enter breaks
// the line; one to six lines high.
class AskComposerEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AskComposerEdit(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void fitHeight();

signals:
    void submitted();
    void focusChanged();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// The framed field, its round button and the hint under it.
class AskComposer : public QWidget {
    Q_OBJECT
public:
    AskComposer(const GuestPalette &palette, std::function<void(QString)> onSend, std::function<void()> onVoice,
                QWidget *parent = nullptr);
    AskComposerEdit *edit() const { return m_edit; }
    AskRoundButton *button() const { return m_button; }
    QString text() const;
    void clear();
    // Labels again, after a change of language.
    void retranslate();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void update_();

    GuestPalette m_palette;
    AskComposerEdit *m_edit;
    AskRoundButton *m_button;
    QLabel *m_hint;
    QWidget *m_frame;
    std::function<void(QString)> m_onSend;
    std::function<void()> m_onVoice;
};

// An answer's formatted text: bold and normal runs, selectable, drawn in the
// error colour for a failure. Written through a text cursor as plain text.
class AskAnswerText : public QTextEdit {
    Q_OBJECT
public:
    AskAnswerText(const GuestPalette &palette, const QList<ask::Segment> &segments, bool error,
                  QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// A cited document under an answer: a round thumbnail (or a document icon)
// and its title on one line of at most 180 px.
class AskSourceChip : public GuestTappable {
    Q_OBJECT
public:
    AskSourceChip(const GuestPalette &palette, const DocModel &doc, const QString &title, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
    bool m_hasThumb;
};

// A cited document in the sources column: a square thumbnail, the title on
// at most two lines, the date and a chevron.
class AskSourceCard : public GuestTappable {
    Q_OBJECT
public:
    AskSourceCard(const GuestPalette &palette, const DocModel &doc, const QString &title, const QString &date,
                  std::function<void()> onTap, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override { return QSize(260, 80); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
    QString m_date;
    bool m_hasThumb;
};

// The assistant's avatar and three dots that rise one after the other; the
// 1.1 s cycle runs only while shown, the window not minimised and motion
// allowed.
class AskTypingBubble : public QWidget {
    Q_OBJECT
public:
    explicit AskTypingBubble(const GuestPalette &palette, QWidget *parent = nullptr);
    bool isRunning() const;
    QSize sizeHint() const override { return QSize(120, 40); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void changeEvent(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRunning();

    GuestPalette m_palette;
    QVariantAnimation *m_anim;
    QPointer<QWidget> m_window;
};

// The assistant's round avatar: a sparkle on the accent gradient, or an
// error mark on a tint of the error colour.
class AskAvatar : public QWidget {
public:
    AskAvatar(const GuestPalette &palette, bool error, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    bool m_error;
};

// One stored conversation: its first question, its date, a delete button
// that shows on hover or when selected.
class AskConversationTile : public GuestTappable {
    Q_OBJECT
public:
    AskConversationTile(const GuestPalette &palette, const QString &title, const QString &date, bool selected,
                        const QString &deleteTooltip, std::function<void()> onTap, std::function<void()> onDelete,
                        QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString date() const { return m_date; }
    bool isSelected() const { return m_selected; }
    GuestIconButton *deleteButton() const { return m_delete; }
    QSize sizeHint() const override { return QSize(260, 58); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void hoverChanged() override;

private:
    QString m_title;
    QString m_date;
    bool m_selected;
    GuestIconButton *m_delete;
};

// The history: heading, New chat, search, the conversations by date group
// and "Delete all". In the side column or in a bottom sheet (`inSheet`:
// each action closes the sheet first).
class AskConversationsPanel : public QWidget {
    Q_OBJECT
public:
    AskConversationsPanel(Ask2Page *page, bool inSheet, QWidget *parent = nullptr);
    // Builds the list again from the page's state.
    void refresh();
    QLineEdit *searchField() const { return m_search; }
    QList<AskConversationTile *> tiles() const;
    // The group headings shown, in order.
    QStringList groupHeadings() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void closeSheet();

    Ask2Page *m_page;
    bool m_inSheet;
    QLabel *m_heading;
    QWidget *m_spinner;
    // The loader of "Delete all", which the slow-read note does not watch:
    // reading again is no way out of a deletion.
    QWidget *m_busySpinner;
    QLineEdit *m_search;
    QVBoxLayout *m_list;
    QWidget *m_listBox;
    QWidget *m_deleteAll;
};

// The categories a question is restricted to: one chip per category that
// holds documents (or is chosen), with its count; "All documents" empties
// the working selection; Apply closes with it, Cancel with nothing.
class AskFilterSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 620;
    static constexpr double maxHeightFraction = 0.8;

    struct Offer {
        QString key;
        QString name;
        int count = 0;
    };
    // The categories offered for a selection: those of the store's list that
    // hold a document or are chosen, by lower-case name.
    static QList<Offer> offers(const QStringList &selected);

    AskFilterSheet(const GuestPalette &palette, QStringList selected, QWidget *parent = nullptr);
    const QStringList &working() const { return m_working; }
    void toggle(const QString &key);
    void clearSelection();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    GuestPalette m_palette;
    QStringList m_working;
    QList<Offer> m_offers;
    QWidget *m_header;
    QWidget *m_chipsBox = nullptr;
    QVBoxLayout *m_chipsLayout;
    QWidget *m_footer;
};

// The top rounded surface of the assistant's sheets.
void askPaintSheet(QWidget *w, const QColor &color);
