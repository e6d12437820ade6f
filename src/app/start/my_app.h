#pragma once

// The root of the application: its window (one navigator whose first page is
// the start-up road), the window's title, the application theme and locale,
// and the app lock's hooks into the window.

#include "app/start/app_initializer.h"

#include <QPalette>
#include <QSize>

#include <memory>

class Navigator;

class MyApp {
public:
    static inline const QColor seedColor = QColor::fromRgba(0xFF03A9F4);
    // The smallest window in which every screen shows its texts whole (the
    // text-fit test opens each screen at this size).
    static constexpr QSize minimumWindowSize{640, 520};

    // Builds the window, hidden: the start-up splash shows it once the road
    // has chosen the first screen. The road starts with the event loop.
    explicit MyApp(StartupServices services = {});
    ~MyApp();
    MyApp(const MyApp &) = delete;
    MyApp &operator=(const MyApp &) = delete;

    Navigator *window() const { return m_window.get(); }
    // The home of the window while no screen has replaced the stack.
    AppInitializer *initializer() const { return m_initializer; }
    void showWindow();

    // The dark colour scheme made from the seed colour. The screens take
    // their own colours from the design kit; this one serves the toolkit's
    // own controls and dialogs.
    static QPalette theme();

private:
    std::unique_ptr<Navigator> m_window;
    QPointer<AppInitializer> m_initializer;
};
