#pragma once

// Pieces shared by the document's editor screens (list picker, text editor,
// sensitive data, picture reorder): their icons, the text counts, the top-bar
// buttons, the change line, the floating message bar, the discard dialog, and
// the frame the list picker, text editor and sensitive data screens share
// (screen column, top bar, text tools, shortcuts, leaving with changes).

#include "guest/guest_ui/guest_palette.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QIcon>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <functional>

class Page;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

// An icon of the editors' set (":/doc_editor/icons/<name>.svg"): add,
// add_circle, arrow_back, check, check_circle, clear_text, close, drag, info,
// key, key_off, lock, lock_person, paste, redo, search, shield,
// shield_check, shield_filled, undo, warning.
QIcon editorIcon(const QString &name);

// The number of maximal runs of characters that are not white space
// (line ends, tabs, no-break and other Unicode spaces all separate words).
int countWords(const QString &text);
// The number of user-perceived characters (extended grapheme clusters): a
// letter with combining marks or an emoji sequence joined by U+200D is one.
int countGraphemes(const QString &text);

// A round flat icon button of the editors' top bars. Its tooltip is also its
// accessible name; a disabled one is drawn faded.
class EditorIconButton : public QAbstractButton {
    Q_OBJECT
public:
    EditorIconButton(const QIcon &icon, const QColor &color, const QString &tooltip, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QColor m_color;
    bool m_hovered = false;
};

// The validate button of the top bars: a rounded button in the palette's
// button colour with an icon and, unless compact, a label; a small turning
// arc replaces the icon while busy. `faded` draws it at 45 % opacity.
class EditorDoneButton : public QAbstractButton {
    Q_OBJECT
public:
    EditorDoneButton(const GuestPalette &palette, const QIcon &icon, const QString &label, QWidget *parent = nullptr);
    void setButtonIcon(const QIcon &icon);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setFaded(bool faded);
    bool isFaded() const { return m_faded; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void hideEvent(QHideEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void updateSpin();

    GuestPalette m_palette;
    QIcon m_icon;
    QString m_label;
    bool m_compact = false;
    bool m_busy = false;
    bool m_faded = false;
    qreal m_angle = 0;
    QVariantAnimation *m_spin;
};

// The line under a top bar's title: a 7 px dot in the accent colour while
// `on`, in a faded muted colour otherwise, and a text; it cross-fades in
// 180 ms when the state changes.
class EditorChangeLine : public QWidget {
    Q_OBJECT
public:
    explicit EditorChangeLine(const GuestPalette &palette, QWidget *parent = nullptr);
    void setState(bool on, const QString &text);
    bool isOn() const { return m_on; }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return QSize(160, 18); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    bool m_on = false;
    bool m_set = false;
    QString m_text;
    qreal m_opacity = 1;
    QVariantAnimation *m_fade;
};

// A floating message at the bottom of a screen. A new message first removes
// the one showing. An error has white text on the error colour, any other
// message the text colour on the card colour; an action is drawn in the link
// colour. A message without an action goes after `ms`; with one it stays
// after that until the action is used or a newer message replaces it.
class EditorSnack : public QWidget {
    Q_OBJECT
public:
    explicit EditorSnack(QWidget *screen);
    void showMessage(const QString &message, bool error, int ms, const QString &actionLabel = {},
                     std::function<void()> action = {});
    void dismiss();
    bool isShowing() const { return isVisible(); }
    QString message() const;
    bool isError() const { return m_error; }
    QPushButton *actionButton() const { return m_actionButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void place();

    QLabel *m_label;
    QPushButton *m_actionButton;
    std::function<void()> m_action;
    bool m_error = false;
    quint64 m_generation = 0;
};

// A left-to-right layout that wraps its items onto further lines (hidden
// items take no room).
class EditorFlowLayout : public QLayout {
public:
    explicit EditorFlowLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~EditorFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

// The texts of the discard dialog, in the screen's language.
struct DiscardTexts {
    QString title;
    QString text;
    QString keepEditing;
    QString discard;
};

// Asks whether unsaved changes are to be discarded, in a dialog over the
// screen of `from`: true only through the discard button; the keep-editing
// button and dismissing the dialog answer false. `texts` is read before the
// first wait only.
QCoro::Task<bool> askDiscard(QWidget *from, const DiscardTexts &texts);

// ---- the editor frame ----

// A screen's text lookup (its t(key)).
using EditorLookup = std::function<QString(const QString &)>;

// Gives `screen` the palette's background and text colours and returns its
// column: no margins, no spacing.
QVBoxLayout *editorScreenColumn(QWidget *screen);

// Ctrl+S and Cmd+S run `submit`, Esc runs `cancel`, while the focus is
// inside `screen`.
void addEditorShortcuts(QWidget *screen, std::function<void()> submit, std::function<void()> cancel);

// The top bar of an editor screen ("topBar"): a close button ("close"), the
// title ("title") over the change line ("changeLine"), the text tools when
// asked for (undo, redo, paste and clear: "undo", "redo", "paste", "clear")
// and the Done button ("done"). The tools' tooltips are t("undo"),
// t("redo"), t("paste_clipboard") and t("clear").
class EditorTopBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString closeKey; // the close button's tooltip
        QString doneKey;  // the Done button's label
        bool textTools = false;
    };

    EditorTopBar(const GuestPalette &palette, const Options &options, const EditorLookup &t,
                 std::function<void()> onClose, std::function<void()> onDone);

    // Adds the bar, and the line under it, to a screen's column.
    void addTo(QVBoxLayout *column);
    // Ties the text tools to `editor`: undo and redo follow its history
    // (disabled until it has one), paste and clear run the screen's actions.
    void bindTextTools(QPlainTextEdit *editor, std::function<void()> paste, std::function<void()> clear);

    QLabel *titleLabel() const { return m_title; }
    EditorChangeLine *changeLine() const { return m_changeLine; }
    EditorIconButton *undoButton() const { return m_undo; }
    EditorIconButton *redoButton() const { return m_redo; }
    EditorIconButton *pasteButton() const { return m_paste; }
    EditorIconButton *clearButton() const { return m_clear; }
    EditorDoneButton *doneButton() const { return m_done; }

protected:
    // The title on one line, cut with an ellipsis to the width it gets.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GuestPalette m_palette;
    QString m_fullTitle;
    QLabel *m_title = nullptr;
    EditorChangeLine *m_changeLine = nullptr;
    EditorIconButton *m_undo = nullptr;
    EditorIconButton *m_redo = nullptr;
    EditorIconButton *m_paste = nullptr;
    EditorIconButton *m_clear = nullptr;
    EditorDoneButton *m_done = nullptr;
};

// Inserts the clipboard's text at the cursor of `editor`, focuses it and
// says t("text_pasted") on `snack`; an empty clipboard changes nothing and
// says t("clipboard_empty") as an error for `emptyMs`.
void pasteIntoEditor(QPlainTextEdit *editor, EditorSnack *snack, const EditorLookup &t, int emptyMs);
// Empties `editor`, focuses it and says t("text_cleared") on `snack` with an
// t("undo") action that puts the text and the selection back.
void clearEditor(QPlainTextEdit *editor, EditorSnack *snack, const EditorLookup &t);

// Leaving an editor screen that may hold changes: at once without them,
// else after the discard question (t("discard_title"), t("discard_text"),
// t("keep_editing"), t("discard")); the screen pops itself only when the
// member discards and it is still the top route. One question at a time.
class EditorLeave : public QObject {
    Q_OBJECT
public:
    EditorLeave(Page *screen, EditorLookup t);
    // The close button and Esc.
    void leave(bool changed);
    // A refused back action.
    void ask();

private:
    QCoro::Task<void> askThenPop();

    Page *m_screen;
    EditorLookup m_t;
    bool m_asking = false;
};
