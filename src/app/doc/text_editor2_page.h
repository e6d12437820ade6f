#pragma once

#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class EditorLeave;
class EditorSnack;
class EditorTopBar;
class QLabel;
class QPlainTextEdit;

// The full-screen editor of one long plain text; validating calls the routine
// with the edited text and closes with it, cancelling closes without a call.
// `edited` tells an opener that the member edited the text there (typed,
// pasted, cleared, undone): a text validated untouched is not the member's,
// and its box may have rewritten it (a CR LF line break shown as LF, a
// no-break space as a space).
//
// The top bar shows whether the text differs from the one it first showed,
// with undo, redo, paste, clear and Done; the status bar counts words and characters.
// Ctrl+S (or Cmd+S) validates and Esc leaves while the focus is inside the
// screen; leaving with changes asks first.
class TextEditor2Page : public Page {
    Q_OBJECT
public:
    // Below this width the layout is narrow: no Redo, no shortcut hint and a
    // Done button without its label.
    static constexpr int narrowBelow = 600;

    explicit TextEditor2Page(QString title, QString text, std::function<void(const QString &)> validate, QWidget *parent = nullptr);
    ~TextEditor2Page() override;

    const QString &title() const { return m_title; }
    const QString &text() const { return m_text; }
    const std::function<void(const QString &)> &validate() const { return m_validate; }

    // The label tables (the same keys in the same order) and the lookup: the
    // table of the session's language, else the design kit's common labels.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

    bool isDirty() const { return m_dirty; }
    bool isNarrow() const { return m_narrow; }
    QString currentText() const;
    QPlainTextEdit *editor() const { return m_editor; }
    EditorSnack *snack() const { return m_snack; }

    // The screen's actions, as its controls run them.
    void submit();
    void cancel();
    void paste();
    void clear();

    bool canPop() const override { return !m_dirty; }
    void backRefused() override;

signals:
    // The member changed the text in the box (never for the text given).
    void edited();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void textChanged();
    void updateChrome();

    QString m_title;
    QString m_text;
    std::function<void(const QString &)> m_validate;
    // The text as the box first showed it.
    QString m_shown;

    bool m_dirty = false;
    bool m_narrow = false;
    bool m_focusedOnce = false;
    QPlainTextEdit *m_editor = nullptr;
    EditorTopBar *m_bar = nullptr;
    EditorLeave *m_leave = nullptr;
    QLabel *m_words = nullptr;
    QLabel *m_chars = nullptr;
    QLabel *m_shortcuts = nullptr;
    EditorSnack *m_snack = nullptr;
};
