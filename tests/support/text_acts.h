#pragma once

// The member's acts that bring a whole text into a text input at once, as
// the widget tests of the fields drive them: the paste key, the standard
// context menu's Paste, a drop, and a screen reader's insertion,
// replacement of the whole text (what AT-SPI's "set text contents" does)
// or set value. Each works on a QLineEdit or a QPlainTextEdit; the pastes,
// the drop and the insertion go where the caret is, which the caller puts
// at the end of the text first (`caretToEnd`).

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaType>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace hbtest {

enum class TextAct { pasteKey, menuPaste, drop, readerInserts, readerReplacesAll, readerSetsValue };

inline const char *textActName(TextAct act)
{
    switch (act) {
    case TextAct::pasteKey:
        return "Ctrl+V";
    case TextAct::menuPaste:
        return "the menu's Paste";
    case TextAct::drop:
        return "a drop";
    case TextAct::readerInserts:
        return "a screen reader's insertion";
    case TextAct::readerReplacesAll:
        return "a screen reader's replacement of the whole text";
    case TextAct::readerSetsValue:
        return "a screen reader's set value";
    }
    return "";
}

inline QList<TextAct> allTextActs()
{
    return {TextAct::pasteKey,      TextAct::menuPaste,         TextAct::drop,
            TextAct::readerInserts, TextAct::readerReplacesAll, TextAct::readerSetsValue};
}

// Whether the act replaces the whole text rather than adding at the caret.
inline bool replacesAll(TextAct act)
{
    return act == TextAct::readerReplacesAll || act == TextAct::readerSetsValue;
}

// The input focused, its caret at the end of its text.
inline void caretToEnd(QWidget *input)
{
    input->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(input))
        line->end(false);
    else if (auto *multi = qobject_cast<QPlainTextEdit *>(input))
        multi->moveCursor(QTextCursor::End);
}

// Brings `text` into `input` by `act`. False (with a test failure) when the
// act could not be made.
inline bool bringText(QWidget *input, TextAct act, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(input);
    auto *multi = qobject_cast<QPlainTextEdit *>(input);
    if (!line && !multi) {
        QTest::qFail("not a text input", __FILE__, __LINE__);
        return false;
    }
    switch (act) {
    case TextAct::pasteKey:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        return true;
    case TextAct::menuPaste: {
        QGuiApplication::clipboard()->setText(text);
        std::unique_ptr<QMenu> menu(line ? line->createStandardContextMenu() : multi->createStandardContextMenu());
        // Named in the text input's menu; in the line's, found by its text.
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        for (QAction *a : menu->actions())
            if (!paste && a->text().remove(u'&').startsWith(QLatin1String("Paste")))
                paste = a;
        if (!paste || !paste->isEnabled()) {
            QTest::qFail("no Paste enabled in the context menu", __FILE__, __LINE__);
            return false;
        }
        paste->trigger();
        return true;
    }
    case TextAct::drop: {
        QMimeData data;
        data.setText(text);
        // Dropped where the caret is.
        QWidget *target = line ? static_cast<QWidget *>(line) : multi->viewport();
        const QPointF at = line ? QPointF(line->width() - 2, line->height() / 2.0)
                                : QPointF(multi->cursorRect().center());
        // Dragged in and over the caret, then dropped.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        if (!drop.isAccepted()) {
            QTest::qFail("the drop was not taken", __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    default:
        break;
    }
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(input);
    if (!node || !node->textInterface() || !node->editableTextInterface()) {
        QTest::qFail("no editable text for a screen reader", __FILE__, __LINE__);
        return false;
    }
    const int count = node->textInterface()->characterCount();
    if (act == TextAct::readerInserts)
        node->editableTextInterface()->insertText(count, text);
    else if (act == TextAct::readerReplacesAll)
        node->editableTextInterface()->replaceText(0, count, text);
    else
        node->setText(QAccessible::Value, text);
    return true;
}

} // namespace hbtest

Q_DECLARE_METATYPE(hbtest::TextAct)
