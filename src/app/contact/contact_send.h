#pragma once

// What the two contact forms (the guest one and the signed-in one) share:
// the record they send and the sending with its three outcomes.

#include "models/contact_model.h"

#include <QCoroTask>

#include <functional>

// A record for `topic`: no key, no anti-robot token, no page address, and
// the source "windows - <version> - <UI language now>".
ContactUsModel contactRecord(const QString &topic);

// How a sending ended.
// `unknown`: the message went out and its answer was lost.
// `notSent`: the form went before the message went out: never sent.
enum class ContactOutcome { sent, noInternet, unknown, notSent, failed };

struct ContactResult {
    ContactOutcome outcome = ContactOutcome::failed;
    // The service's result text ("statusCode: 500", an error's text).
    QString detail;
    // Already told where the member is (the form had gone), or not to be
    // told at all (the member signed out meanwhile): nothing more shows.
    bool told = false;
};

// Dates `record` now and sends it on behalf of `screen` (the form that
// waits), as one change in the session of the press: once the form has
// gone, a message not sent yet is never sent, one that went out is awaited
// no longer than the silence time-out, and its end is told by name where
// the member is (`told`). A message whose answer was cut short is not
// known, never sent. An error on the way counts as a failure whose detail
// is its text.
QCoro::Task<ContactResult> sendContact(ContactUsModel &record, QObject *screen);

// The notice of a failed sending: the outage text every screen shows, the
// lost-answer text every screen shows, the not-sent text every screen shows,
// or "error_send_failed" (looked up with `t`) followed by the detail in
// parentheses.
void showContactFailure(const ContactResult &result, const std::function<QString(const QString &)> &t);

// The end of a sending whose form has gone, told where the member is now:
// "message_sent" (looked up with `t`) or the notice of the failure; nothing
// when it was told already. showContactFailure too shows nothing then.
void showContactOutcome(const ContactResult &result, const std::function<QString(const QString &)> &t);
