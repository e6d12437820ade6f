#pragma once

#include <QString>

// The e-mail check of the sign-in, registration, password-reset, contact and
// member forms. The whole text must match and hold at most kMaxEmailLength
// characters; addresses at the reserved documentation domain are refused in
// any letter case.
bool isValidEmail(const QString &text);

// Whether `text` holds a control character (Unicode category Cc: U+0000 to
// U+001F, U+007F to U+009F: NUL, tab, line breaks, ESC, DEL...). Names and
// list values refuse them.
bool hasControlCharacter(const QString &text);

// A member's name or a value of the family's lists (persons, categories,
// locations) has at most this many characters. The forms refuse a longer
// text with a message under the field rather than cut it without a word.
constexpr qsizetype kMaxNameLength = 100;

// Whether `text` holds more than kMaxNameLength characters, counted as
// Unicode code points (a letter outside the Basic Multilingual Plane is one
// character, not two UTF-16 units).
bool isNameTooLong(const QString &text);

// An e-mail address has at most this many characters (RFC 5321's path limit
// of 256 less the two angle brackets); isValidEmail refuses a longer one.
constexpr qsizetype kMaxEmailLength = 254;

// The password-strength rule: at least 8 characters with an upper-case letter
// A-Z, a lower-case letter a-z, a digit 0-9 and one of the special characters
// ! @ # $ % ^ & * ( ) _ + = { } [ ] | ; : , . < > ? -
bool isValidPassword(const QString &text);
