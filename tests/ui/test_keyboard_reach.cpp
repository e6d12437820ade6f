// The screens as a keyboard user meets them, against the stand-in: the due
// date pickers take the keyboard as they open, Enter walks the time's
// fields to OK, and the focus comes back to a control of the form; every Tab stop of the new-task screen, the task editor and
// the event wizard has a name; Enter on a focused button or card does what
// a click does, once, and leaves a field's Enter and a dialog's default
// button as they were.
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "app/events/analyze_doc_event2_page.h"
#include "app/events/analyze_doc_event2_widgets.h"
#include "app/tasks/task_edit_page.h"
#include "app/tasks/task_form_kit.h"
#include "app/tasks/task_new2_page.h"
#include "providers/memory_data_provider.h"
#include "support/accessible_walk.h"
#include "support/guest_screen_driving.h"
#include "support/signed_in_home.h"
#include "ui_base/navigation.h"

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

QString nameOf(QWidget *w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("none");
}

bool holdsFocus(QWidget *w)
{
    QWidget *f = focused();
    return f && w && (f == w || w->isAncestorOf(f));
}
} // namespace

class TestKeyboardReach : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::unique_ptr<Navigator> nav;

    void open(QWidget *page)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 800);
        nav->replaceAll(new Page, Transition::none());
        nav->push(page, Transition::none());
        nav->show();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        hbtest::settleReplaced();
    }

    // The screen of the row, opened; for the wizard at "how" the document
    // chosen first.
    QWidget *openScreen(const QString &screen)
    {
        QWidget *page = nullptr;
        if (screen == QLatin1String("new task")) {
            page = new TaskNew2Page(newTaskEventItemModel(), DocModel());
        } else if (screen == QLatin1String("task editor")) {
            TaskModel t = newTaskModel();
            t.keyTask = QStringLiteral("task-1");
            t.keyFamily = store().currentFamily().keyFamily;
            t.title = QStringLiteral("Pay the rent");
            t.status = QStringLiteral("todo");
            t.keyAuthor = store().currentUser().keyUser;
            t.listKeyPerson = {t.keyAuthor};
            page = new TaskEditPage(t);
        } else {
            page = new AnalyzeDocEvent2Page(std::nullopt);
        }
        open(page);
        if (screen == QLatin1String("wizard how")) {
            auto *wizard = static_cast<AnalyzeDocEvent2Page *>(page);
            EventCardButton *row = hbtest::shownChild<EventCardButton>(wizard, QStringLiteral("docRow"), nav.get());
            if (!row)
                return nullptr;
            row->click();
            hbtest::settleReplaced();
            if (wizard->step() != 1)
                return nullptr;
        }
        return page;
    }

private slots:
    void initTestCase() { QVERIFY(hbtest::startGuestStandin(backend, std::make_shared<FixedConnectivity>(true))); }
    void init()
    {
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(backend, 0);
    }
    void cleanup()
    {
        nav.reset();
        store().setLanguage(QStringLiteral("en"));
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void pickersTakeTheKeyboard_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("language"); // "en": the 12-hour dial
        QTest::newRow("new task, 12-hour") << "new task" << "pickDate" << "en";
        QTest::newRow("task editor, 24-hour") << "task editor" << "dateBox" << "fr";
    }
    void pickersTakeTheKeyboard()
    {
        // From the opening button to a due date by the keyboard alone: the
        // arrows move in the day grid at once, Enter takes the day; in the
        // time the hour has the keys, Enter moves on and is OK in the last.
        QFETCH(QString, screen);
        QFETCH(QString, opener);
        QFETCH(QString, language);
        store().setLanguage(language);
        QWidget *page = openScreen(screen);
        QVERIFY(page);
        auto *open = hbtest::shownChild<QAbstractButton>(page, opener, nav.get());
        QVERIFY(open);
        open->click();
        QTRY_VERIFY(qobject_cast<TaskDatePicker *>(nav->top()));
        auto *datePicker = qobject_cast<TaskDatePicker *>(nav->top());
        hbtest::settleReplaced();
        QVERIFY2(holdsFocus(datePicker->calendar()), qPrintable(nameOf(focused())));
        // A screen reader reads the month arrows by name, in the session's
        // language.
        QStringList arrowNames;
        for (const char *arrow : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            auto *button = datePicker->calendar()->findChild<QWidget *>(QLatin1String(arrow));
            QVERIFY(button);
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
            QVERIFY(face);
            arrowNames.append(face->text(QAccessible::Name));
            QVERIFY2(!arrowNames.last().isEmpty(), arrow);
        }
        QCOMPARE(arrowNames.at(0), TaskTimePicker::translate(QStringLiteral("prev_month")));
        QCOMPARE(arrowNames.at(1), TaskTimePicker::translate(QStringLiteral("next_month")));
        const QDate first = datePicker->calendar()->selectedDate();
        QTest::keyClick(focused(), Qt::Key_Right);
        QCOMPARE(datePicker->calendar()->selectedDate(), first.addDays(1));
        QTest::keyClick(focused(), Qt::Key_Return);

        QTRY_VERIFY(qobject_cast<TaskTimePicker *>(nav->top()));
        auto *timePicker = qobject_cast<TaskTimePicker *>(nav->top());
        hbtest::settleReplaced();
        auto *hour = timePicker->findChild<QSpinBox *>(QStringLiteral("hour"));
        auto *minute = timePicker->findChild<QSpinBox *>(QStringLiteral("minute"));
        auto *half = timePicker->findChild<QComboBox *>(QStringLiteral("half"));
        QCOMPARE(timePicker->isTwelveHour(), language == QLatin1String("en"));
        QVERIFY2(holdsFocus(hour), qPrintable(nameOf(focused())));
        QTest::keyClick(focused(), Qt::Key_Up); // 09 -> 10
        QTest::keyClick(focused(), Qt::Key_Return);
        QVERIFY2(holdsFocus(minute), qPrintable(nameOf(focused())));
        QTest::keyClick(focused(), Qt::Key_Up); // 00 -> 01
        int expectedHour = 10;
        if (half) {
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY2(holdsFocus(half), qPrintable(nameOf(focused())));
            QTest::keyClick(focused(), Qt::Key_Down); // AM -> PM
            expectedHour = 22;
        }
        QCOMPARE(nav->top(), timePicker);
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(nav->top(), page);
        hbtest::settleReplaced();
        std::optional<DateTime> due;
        if (auto *n = qobject_cast<TaskNew2Page *>(page))
            due = n->task().dateNeedToBeDone;
        else
            due = static_cast<TaskEditPage *>(page)->currentTask().dateNeedToBeDone;
        QVERIFY(due);
        const DateTime local = due->toLocal();
        const QDate day = first.addDays(1);
        QCOMPARE(QList<int>({local.year(), local.month(), local.day(), local.hour(), local.minute()}),
                 QList<int>({day.year(), day.month(), day.day(), expectedHour, 1}));
        // The focus is back in the form on a named control, not nowhere.
        QTest::qWait(30);
        hbtest::settleReplaced();
        QWidget *f = focused();
        QVERIFY2(f && page->isAncestorOf(f) && !hbtest::accessibleName(f).isEmpty(), qPrintable(nameOf(f)));
    }

    void everyTabStopHasAName_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("new task, manual entry") << "new task";
        QTest::newRow("task editor") << "task editor";
        QTest::newRow("wizard, documents") << "wizard documents";
        QTest::newRow("wizard, how") << "wizard how";
    }
    void everyTabStopHasAName()
    {
        // Tab once round the screen: each stop is read with a name.
        QFETCH(QString, screen);
        QVERIFY(openScreen(screen));
        QStringList stuck;
        const QList<QWidget *> stops = hbtest::tabStops(nav.get(), &stuck);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(u';')));
        QVERIFY(stops.size() > 3);
        QStringList nameless;
        for (QWidget *w : stops)
            if (hbtest::accessibleName(w).trimmed().isEmpty())
                nameless << nameOf(w);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("; "))));
    }

    void enterOnAFocusedCardClicks()
    {
        // The wizard's document card, reached by the keyboard: Enter takes it.
        QWidget *page = openScreen(QStringLiteral("wizard documents"));
        QVERIFY(page);
        auto *wizard = static_cast<AnalyzeDocEvent2Page *>(page);
        auto *row = hbtest::shownChild<EventCardButton>(wizard, QStringLiteral("docRow"), nav.get());
        QVERIFY(row);
        const QString keyDoc = row->property("keyDoc").toString();
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(wizard->step(), 1);
        QCOMPARE(wizard->workingDoc().keyDoc, keyDoc);
    }

    void enterOnAFocusedButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::newRow("push button, Return") << "push" << int(Qt::Key_Return);
        QTest::newRow("push button, keypad Enter") << "push" << int(Qt::Key_Enter);
        QTest::newRow("check box") << "check" << int(Qt::Key_Return);
        QTest::newRow("default push button") << "default" << int(Qt::Key_Return);
    }
    void enterOnAFocusedButton()
    {
        // Once, as a click: the checkable one changes state; a button with an
        // Enter of its own is not clicked twice.
        QFETCH(QString, kind);
        QFETCH(int, key);
        auto *page = new Page;
        auto *col = new QVBoxLayout(page);
        auto *field = new QLineEdit;
        field->setAccessibleName(QStringLiteral("Name"));
        col->addWidget(field);
        QAbstractButton *button = nullptr;
        if (kind == QLatin1String("check")) {
            button = new QCheckBox(QStringLiteral("Important"));
        } else {
            auto *push = new QPushButton(QStringLiteral("Save"));
            push->setDefault(kind == QLatin1String("default"));
            button = push;
        }
        col->addWidget(button);
        open(page);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(button->isChecked(), kind == QLatin1String("check"));
        if (kind == QLatin1String("default"))
            return; // Qt's own default button repeats with the key
        // Held down, the key repeats: no more clicks.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focused(), &repeat);
        QCOMPARE(clicked.size(), 1);
    }

    void enterElsewhereClicksNothing_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("field whose Enter moves to the button") << "field";
        QTest::newRow("check box in a dialog with a default button") << "dialog";
    }
    void enterElsewhereClicksNothing()
    {
        // A field's Enter that hands the focus to a button does not press it;
        // in a dialog, Enter on a check box is the default button's.
        QFETCH(QString, where);
        if (where == QLatin1String("field")) {
            auto *page = new Page;
            auto *col = new QVBoxLayout(page);
            auto *field = new QLineEdit;
            auto *next = new QPushButton(QStringLiteral("Remove"));
            col->addWidget(field);
            col->addWidget(next);
            connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
            open(page);
            QSignalSpy clicked(next, &QAbstractButton::clicked);
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(focused(), next);
            QCOMPARE(clicked.size(), 0);
            return;
        }
        open(new Page); // the rules are on
        QDialog dialog;
        auto *col = new QVBoxLayout(&dialog);
        auto *box = new QCheckBox(QStringLiteral("Keep a copy"), &dialog);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        col->addWidget(box);
        col->addWidget(ok);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!box->isChecked());
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "test_keyboard_reach.moc"
