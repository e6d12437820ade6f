// The administration screens' one icon lookup: every name a screen asks for
// draws a picture (a name the set lost, or a screen still asking for an old
// name, would show an empty square and nothing else would tell).
#include <QImage>
#include <QTest>

#include "app/admin/admin_widgets.h"

namespace {
QImage drawn(const QString &name)
{
    return adminIcon(name).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestAdminIcons : public QObject {
    Q_OBJECT
private slots:
    void everyNameDraws_data()
    {
        QTest::addColumn<QString>("name");
        // The names written in the screens, the menu's section icons, the log's
        // category icons and the contact form's row icons.
        const char *names[] = {"admin_shield", "arrow_back", "ask_history", "at_sign", "calendar", "camera", "check",
                               "chevron_right", "clock", "close", "devices", "doc_delete", "doc_edit", "doc_person",
                               "doc_send", "document", "edit", "delete", "family", "folder", "forum", "guest_lock",
                               "guest_mail", "guest_shield", "help", "history", "key", "label", "list", "lock", "login",
                               "logout", "mail", "mail_unread", "password", "people", "person", "person_add", "place",
                               "plus", "qr_code", "real_estate", "search", "send", "task", "tune", "verified_user",
                               "warning"};
        for (const char *name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyNameDraws()
    {
        QFETCH(QString, name);
        const QImage image = drawn(name);
        QVERIFY(!image.isNull());
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(inked, qPrintable(name + QStringLiteral(" draws nothing")));
    }

    void unknownNameIsEmpty() { QVERIFY(adminIcon(QStringLiteral("no_such_icon")).isNull()); }
};

QTEST_MAIN(TestAdminIcons)
#include "test_admin_icons.moc"
