/*
 * Builds a full-screen plain-text editing page and keeps its bars in step with the text box. The
 * constructor lays out the top bar, the box and the status bar, then connects the box's signal
 * once the opening text is in place. From then on each change runs textChanged(), which compares
 * the box with m_shown to set m_dirty, and then updateChrome(), which repaints the bars from the
 * box, m_dirty and m_narrow. submit() gives the text to the callback and pops the page with it,
 * while cancel() and a refused back go through m_leave.
 */
#include "app/doc/text_editor2_page.h"

#include "app/doc/doc_editor_kit.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/memory_data_provider.h"
#include "services/clipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {
constexpr int kEditorMaxWidth = 860;
constexpr int kSnackMs = 2000;
} // namespace

// Built once, on the first call, and returned by reference afterwards. The "{n}" in the two count
// labels is a marker that updateChrome() replaces with the number, so a translation that drops it
// shows no count.
const QList<LabelModel> &TextEditor2Page::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"clipboard_empty", "Clipboard is empty"},
        {"text_pasted", "Text pasted"},
        {"text_cleared", "Text cleared"},
        {"paste_clipboard", "Paste from clipboard"},
        {"clear", "Clear"},
        {"undo", "Undo"},
        {"redo", "Redo"},
        {"submit", "Done"},
        {"cancel", "Cancel"},
        {"start_typing", "Start typing…"},
        {"modified", "Unsaved changes"},
        {"no_changes", "No changes"},
        {"words", "{n} words"},
        {"characters", "{n} characters"},
        {"shortcuts", "Ctrl+S to validate · Esc to cancel"},
        {"shortcuts_mac", "⌘S to validate · Esc to cancel"},
        {"discard_title", "Discard your changes?"},
        {"discard_text", "You have changes that have not been validated. They will be lost."},
        {"keep_editing", "Keep editing"},
        {"discard", "Discard"},
    });
    return rows;
}

// "undo" takes the word "Annuler" here, so "cancel" reads "Fermer"; the same word on both would
// leave two controls with one label.
const QList<LabelModel> &TextEditor2Page::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"clipboard_empty", "Le presse-papiers est vide"},
        {"text_pasted", "Texte collé"},
        {"text_cleared", "Texte effacé"},
        {"paste_clipboard", "Coller depuis le presse-papiers"},
        {"clear", "Effacer"},
        {"undo", "Annuler"},
        {"redo", "Rétablir"},
        {"submit", "Valider"},
        {"cancel", "Fermer"},
        {"start_typing", "Commencez à écrire…"},
        {"modified", "Modifications non validées"},
        {"no_changes", "Aucune modification"},
        {"words", "{n} mots"},
        {"characters", "{n} caractères"},
        {"shortcuts", "Ctrl+S pour valider · Échap pour fermer"},
        {"shortcuts_mac", "⌘S pour valider · Échap pour fermer"},
        {"discard_title", "Abandonner vos modifications ?"},
        {"discard_text", "Vous avez des modifications non validées. Elles seront perdues."},
        {"keep_editing", "Continuer"},
        {"discard", "Abandonner"},
    });
    return rows;
}

const QList<LabelModel> &TextEditor2Page::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"clipboard_empty", "El portapapeles está vacío"},
        {"text_pasted", "Texto pegado"},
        {"text_cleared", "Texto borrado"},
        {"paste_clipboard", "Pegar desde el portapapeles"},
        {"clear", "Borrar"},
        {"undo", "Deshacer"},
        {"redo", "Rehacer"},
        {"submit", "Aceptar"},
        {"cancel", "Cerrar"},
        {"start_typing", "Empieza a escribir…"},
        {"modified", "Cambios sin validar"},
        {"no_changes", "Sin cambios"},
        {"words", "{n} palabras"},
        {"characters", "{n} caracteres"},
        {"shortcuts", "Ctrl+S para aceptar · Esc para cerrar"},
        {"shortcuts_mac", "⌘S para aceptar · Esc para cerrar"},
        {"discard_title", "¿Descartar tus cambios?"},
        {"discard_text", "Tienes cambios sin validar. Se perderán."},
        {"keep_editing", "Seguir editando"},
        {"discard", "Descartar"},
    });
    return rows;
}

// The language is read again at each call, so nothing is cached between lookups. Being static, it
// can be passed as a plain function pointer to the bar, the leave helper and the paste and clear
// helpers.
QString TextEditor2Page::t(const QString &key)
{
    const auto *table = labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    // This tests whether the key was found, not whether its text is empty; only a key with no
    // value falls through to the common labels.
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return guestT(key);
}

TextEditor2Page::TextEditor2Page(QString title, QString text, std::function<void(const QString &)> validate, QWidget *parent) : Page(parent), m_title(std::move(title)), m_text(std::move(text)), m_validate(std::move(validate))
{
    setObjectName(QStringLiteral("TextEditor2Page"));
    const GuestPalette palette = guestPalette();
    QVBoxLayout *col = editorScreenColumn(this);

    m_bar = new EditorTopBar(palette, {m_title, QStringLiteral("cancel"), QStringLiteral("submit"), true}, &t,
                             [this] { cancel(); }, [this] { submit(); });
    // An explicit minimum replaces the label's own size hint in the layout, so a long title can
    // shrink to 40 pixels instead of forcing the page wider.
    m_bar->titleLabel()->setMinimumWidth(40);
    m_bar->addTo(col);

    // Editing area, centred and at most 860 wide.
    auto *area = new QHBoxLayout;
    area->setContentsMargins(16, 16, 16, 8);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setMaximumWidth(kEditorMaxWidth);
    m_editor->setPlaceholderText(t(QStringLiteral("start_typing")));
    m_editor->setAccessibleName(m_title);
    // Tab types a tab character in the text instead of moving the focus to the next control.
    m_editor->setTabChangesFocus(false);
    m_editor->setFont(guestFont(15.5, 400));
    // HexArgb keeps the alpha channel of the palette colours, which the default name() format
    // would drop.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 14px; padding: 12px; }"
                                           "QPlainTextEdit:focus { border: 2px solid %4; }")
                                .arg(palette.surface.name(QColor::HexArgb), palette.text.name(QColor::HexArgb),
                                     palette.line.name(QColor::HexArgb), palette.focus.name(QColor::HexArgb)));
    m_editor->setPlainText(m_text);
    // Read back from the box rather than copied from m_text, because the box may normalise what it
    // is given. For "a\r\nb" it returns "a\nb"; compared with m_text, the page would count as
    // modified after an edit that was fully undone.
    m_shown = m_editor->toPlainText();
    m_editor->moveCursor(QTextCursor::End);
    area->addWidget(m_editor, 1);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    col->addLayout(area, 1);

    // Status bar.
    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("statusBar"));
    auto *srow = new QHBoxLayout(status);
    srow->setContentsMargins(20, 6, 20, 12);
    srow->setSpacing(0);
    // Captures the local palette by reference, so it must not outlive the constructor. The labels
    // start without a parent and get one when the row's layout takes them.
    auto makeStatus = [&](const QString &name) {
        auto *l = new QLabel;
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        l->setFont(guestFont(13, 500));
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, palette.textMuted);
        l->setPalette(lp);
        return l;
    };
    m_words = makeStatus(QStringLiteral("words"));
    m_chars = makeStatus(QStringLiteral("characters"));
    QLabel *dot = makeStatus(QStringLiteral("separator"));
    dot->setText(QStringLiteral("  ·  "));
    m_shortcuts = makeStatus(QStringLiteral("shortcuts"));
    m_shortcuts->setText(t(QStringLiteral("shortcuts")));
    m_shortcuts->setAccessibleName(m_shortcuts->text());
    srow->addWidget(m_words);
    srow->addWidget(dot);
    srow->addWidget(m_chars);
    srow->addStretch(1);
    srow->addWidget(m_shortcuts);
    col->addWidget(status);

    m_snack = new EditorSnack(this);

    m_bar->bindTextTools(m_editor, [this] { paste(); }, [this] { clear(); });
    // Connected after setPlainText(), so loading the text neither emits edited() nor reaches
    // updateChrome() before the labels it fills exist.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    addEditorShortcuts(this, [this] { submit(); }, [this] { cancel(); });
    m_leave = new EditorLeave(this, &t);

    updateChrome();
}

TextEditor2Page::~TextEditor2Page() = default;

QString TextEditor2Page::currentText() const
{
    return m_editor->toPlainText();
}

// The comparison is by content: typing a letter and deleting it brings m_dirty back to false,
// though edited() is emitted both times. m_dirty is set before the signal, so a slot that reads
// isDirty() gets the new value.
void TextEditor2Page::textChanged()
{
    m_dirty = m_editor->toPlainText() != m_shown;
    // Every change of the box after it opened is the member's.
    emit edited();
    updateChrome();
}

// Recomputes everything from the current state, so it can be called at any time once the
// constructor has created the bars. Both counts go over the whole text at each call.
void TextEditor2Page::updateChrome()
{
    const QString text = m_editor->toPlainText();
    m_bar->changeLine()->setState(m_dirty, t(m_dirty ? QStringLiteral("modified") : QStringLiteral("no_changes")));
    m_bar->clearButton()->setVisible(!text.isEmpty());
    m_bar->redoButton()->setVisible(!m_narrow);
    m_shortcuts->setVisible(!m_narrow);
    m_bar->doneButton()->setCompact(m_narrow);
    m_words->setText(t(QStringLiteral("words")).replace(QStringLiteral("{n}"), QString::number(countWords(text))));
    m_chars->setText(
        t(QStringLiteral("characters")).replace(QStringLiteral("{n}"), QString::number(countGraphemes(text))));
    // The accessible names are set explicitly, so they must follow each new count or a screen
    // reader would announce an old one.
    m_words->setAccessibleName(m_words->text());
    m_chars->setAccessibleName(m_chars->text());
}

void TextEditor2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    // The limit itself is wide: 599 is narrow, 600 is not. Refreshing only when the limit is
    // crossed avoids recounting the text at every step of a resize.
    const bool narrow = width() < narrowBelow;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        updateChrome();
    }
}

void TextEditor2Page::showEvent(QShowEvent *e)
{
    Page::showEvent(e);
    // Only the first show moves the focus to the box; later shows leave it where it is. The zero
    // timer delays this until control is back in the event loop, after the show event has been
    // handled.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        QPointer<TextEditor2Page> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_editor->setFocus(Qt::OtherFocusReason);
        });
    }
}

void TextEditor2Page::submit()
{
    // Taken once, before the callback runs, so the routine and the page's result receive the same
    // text. There is no check of m_dirty: untouched text is validated too.
    const QString text = m_editor->toPlainText();
    if (m_validate) {
        // Exceptions stop here because submit() runs from Qt event handling, which they must not
        // cross. After a failure is logged, the page still closes with the text.
        try {
            m_validate(text);
        } catch (const std::exception &e) {
            qWarning("TextEditor2Page: the validate routine failed: %s", e.what());
        } catch (...) {
            qWarning("TextEditor2Page: the validate routine failed");
        }
    }
    if (Navigator *nav = navigator())
        nav->pop(text);
}

// Passes m_dirty on, so the helper can tell a plain exit from one that needs the question.
void TextEditor2Page::cancel()
{
    m_leave->leave(m_dirty);
}

// canPop() refuses only while m_dirty is set, so there are changes to lose and the question is
// asked directly.
void TextEditor2Page::backRefused()
{
    m_leave->ask();
}

// Text that the helper inserts comes back through the box's textChanged signal, so m_dirty and the
// bars need no update here; the same holds for clear().
void TextEditor2Page::paste()
{
    pasteIntoEditor(m_editor, m_snack, &t, kSnackMs);
}

void TextEditor2Page::clear()
{
    clearEditor(m_editor, m_snack, &t);
}
