#pragma once

#include <QString>

// The e-mail check of the sign-in, registration, password-reset, contact and
// member forms. The whole text must match; addresses at the reserved
// documentation domain are refused in any letter case.
bool isValidEmail(const QString &text);

// The password-strength rule: at least 8 characters with an upper-case letter
// A-Z, a lower-case letter a-z, a digit 0-9 and one of the special characters
// ! @ # $ % ^ & * ( ) _ + = { } [ ] | ; : , . < > ? -
bool isValidPassword(const QString &text);
