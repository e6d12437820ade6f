#pragma once

// Where the widget tests of the administration sections start: the stand-in
// with the demo family, Ana signed in with what sign-in loads, and a section
// opened alone inside a navigator of a given size.

#include <QStandardPaths>
#include <QVBoxLayout>
#include <QTest>

#include "guest/guest_ui/guest_palette.h"
#include "models/design_model.h"
#include "support/guest_screen_driving.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace hbtest {
class AdminSectionFixture {
public:
    // A fresh stand-in for each sign-in, so that no test sees another's changes.
    std::unique_ptr<standin::Backend> backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::unique_ptr<Navigator> nav;

    bool start()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        backend = std::make_unique<standin::Backend>();
        if (!startDemoStandin(*backend))
            return false;
        setConnectivity(online);
        return true;
    }
    // Ana signed in, in `language`.
    void signIn(const QString &language = QStringLiteral("en"))
    {
        nav.reset();
        MemoryDataProvider::resetForTests();
        QVERIFY(start());
        online->setConnected(true);
        signInHome(*backend, 0);
        MemoryDataProvider::instance().setLanguage(language);
        backend->server().clearRequests();
    }
    // A row of addDesignRows(): signed in with its language and design; its size.
    QSize signInForScreenshot()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        signIn(language);
        MemoryDataProvider::instance().setDesignIndex(design);
        return size;
    }
    // `page` shown alone in a navigator of `size`, on the design's
    // background as the administration menu shows its sections.
    template <typename P>
    P *open(P *page, QSize size = QSize(1280, 800))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        auto *frame = new Page;
        frame->setObjectName(QStringLiteral("sectionFrame"));
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, guestPalette().background);
        frame->setPalette(pal);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        nav->replaceAll(frame, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        return page;
    }
    // The text of the notice shown, else empty.
    QString notice() const { return noticeOf(nav, true); }
    void screenshot(const QString &screen, int width) const
    {
        const MemoryDataProvider &store = MemoryDataProvider::instance();
        nav->grab().save(screenshotPath(screen, guestDesign().name.toLower(), store.language(), width));
    }
    void stop()
    {
        nav.reset();
        // What the last screen still awaited (a dialog it showed, a read it
        // started) ends while the stand-in still runs.
        endPendingWork();
        backend.reset();
        setConnectivity(nullptr);
    }
};
} // namespace hbtest
