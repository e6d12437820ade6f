#include "ui_base/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

namespace {

constexpr const char *kRoleProperty = "hbAccessibleRole";

QString withoutMnemonic(const QString &text)
{
    // "&x" marks the mnemonic x; "&&" is a literal ampersand.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        out += text.at(i);
    }
    return out;
}

// True when a modal window other than the widget's own is open: the mouse
// cannot reach the widget then, and neither may a screen reader's action.
bool behindModalWindow(QWidget *w)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && w->window() != modal && !modal->isAncestorOf(w);
}

// A button whose every accessible action is a click.
class ClickingButtonAccessible : public QAccessibleWidget {
public:
    explicit ClickingButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, roleOf(button))
    {
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(button()->text()) : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton *b = button();
        if (b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
            if (auto *box = qobject_cast<QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
                s.checkStateMixed = true;
        }
        if (b->isDown())
            s.pressed = true;
        if (auto *push = qobject_cast<QPushButton *>(b); push && push->isDefault())
            s.defaultButton = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) {
            if (button()->isCheckable())
                names << toggleAction();
            names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (!widget()->isEnabled() || behindModalWindow(widget()))
            return;
        if (action == pressAction() || action == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction() || action == toggleAction()) {
            const QKeySequence shortcut = button()->shortcut();
            if (!shortcut.isEmpty())
                return {shortcut.toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    static QAccessible::Role roleOf(QAbstractButton *b)
    {
        if (qobject_cast<QCheckBox *>(b))
            return QAccessible::CheckBox;
        if (qobject_cast<QRadioButton *>(b))
            return QAccessible::RadioButton;
        return QAccessible::PushButton;
    }
};

QAccessibleInterface *accessibleRulesFactory(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    // Only the most derived class decides; the factory is asked again for
    // every base class, whose answer belongs to Qt.
    if (!w || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    const QVariant role = w->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(w, QAccessible::Role(role.toInt()));
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button || qobject_cast<QToolButton *>(button))
        return nullptr;
    if (auto *push = qobject_cast<QPushButton *>(button); push && push->menu())
        return nullptr;
    return new ClickingButtonAccessible(button);
}

// The keyboard's share of the rules, for every widget of the run.
// - A scroll area that holds a screen's content is no focus stop unless it
//   was given a name: Tab goes from control to control, and the area follows
//   the focus; a nameless stop is read as nothing.
// - Enter on a focused button does what a click does, as Space does. Only an
//   Enter that the button got first and that nothing on the way up to the
//   window took: buttons and forms with an Enter of their own (a default
//   button, a field's Enter chain, a dialog's default) keep it.
class KeyboardRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *area = qobject_cast<QScrollArea *>(watched);
                area && area->accessibleName().isEmpty() && (area->focusPolicy() & Qt::TabFocus))
                area->setFocusPolicy(Qt::NoFocus);
            break;
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent *>(event));
        default:
            break;
        }
        return false;
    }

private:
    bool keyPress(QObject *watched, QKeyEvent *key)
    {
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        QWidget *focus = QApplication::focusWidget();
        if (watched == focus) {
            // The first stop of a key press: remember a button that Enter reached.
            m_event = key;
            m_button = enter ? qobject_cast<QAbstractButton *>(focus) : nullptr;
        }
        auto *window = qobject_cast<QWidget *>(watched);
        if (!enter || m_event != key || !m_button || !window || !window->isWindow() || m_button != focus
            || qobject_cast<QDialog *>(window))
            return false;
        QAbstractButton *button = std::exchange(m_button, nullptr);
        m_event = nullptr;
        if (key->isAutoRepeat() || !button->isEnabled() || !button->isVisible())
            return true;
        auto *push = qobject_cast<QPushButton *>(button);
        auto *tool = qobject_cast<QToolButton *>(button);
        if (push && push->menu())
            push->showMenu();
        else if (tool && tool->menu() && tool->popupMode() != QToolButton::DelayedPopup)
            tool->showMenu();
        else
            button->click();
        return true;
    }

    const QKeyEvent *m_event = nullptr;
    QPointer<QAbstractButton> m_button;
};

} // namespace

void installAccessibleRules()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRulesFactory);
        return true;
    }();
    Q_UNUSED(installed);
    static QPointer<KeyboardRules> keyboard;
    if (!keyboard && qApp) {
        keyboard = new KeyboardRules(qApp);
        qApp->installEventFilter(keyboard);
    }
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    installAccessibleRules();
    widget->setProperty(kRoleProperty, int(role));
}

void announceAlert(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
