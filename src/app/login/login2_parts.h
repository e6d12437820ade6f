#pragma once

// Parts shared by the views of the sign-in screen.

#include "services/api_request.h"

#include <QIcon>
#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;
struct GuestPalette;

// Lays out the head of a view that leads back to the sign-in view: the back
// link "Log In" (running `back`), an icon badge and the heading with its
// subtitle. Gives the view's column, for the rest of the view.
QVBoxLayout *loginSubViewHead(QWidget *view, const GuestPalette &palette, const QIcon &badge, const QString &title,
                              const QString &subtitle, std::function<void()> back);

