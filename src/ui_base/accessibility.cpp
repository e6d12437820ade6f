#include "ui_base/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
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

} // namespace

void installAccessibleRules()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRulesFactory);
        return true;
    }();
    Q_UNUSED(installed);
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
