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

// A registration, password reset or code request whose loading was left by
// its way back, ended: when it went out and the service did it or its
// answer was lost (`refused` false), the member hears that it may have been
// done (the notice `key`, looked up in the screen's table); one dropped
// before it went out, or refused, did nothing and tells nothing.
void tellLeftRequest(api::Failure failure, bool refused, const QString &key);
