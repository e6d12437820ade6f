/*
 * Tests email addresses, names and passwords against fixed rules; each answer depends on the text
 * alone, and no input is trimmed.
 */
#include "helpers/validators.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The dot before the final letters is deliberately any character, so a
// domain needs no dot ("ab@cdef" passes).
const QRegularExpression &emailPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+.[a-zA-Z]{2,}$")));
    return re;
}

const QString kReservedDomain = QStringLiteral("@example.com");

bool isSpecial(QChar c)
{
    static const QString specials = QStringLiteral("!@#$%^&*()_+={}[]|;:,.<>?-");
    return specials.contains(c);
}

} // namespace

bool isValidEmail(const QString &text)
{
    // The length is tested first, which spares the pattern overlong texts.
    if (text.size() > kMaxEmailLength || !emailPattern().match(text).hasMatch())
        return false;
    return !text.endsWith(kReservedDomain, Qt::CaseInsensitive);
}

bool hasControlCharacter(const QString &text)
{
    // This category covers tab, line breaks and DEL as well as the other C0 and C1 codes.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool isNameTooLong(const QString &text)
{
    if (text.size() <= kMaxNameLength)
        return false;
    // A character takes at most two UTF-16 units, so well-formed text beyond this size needs no
    // counting.
    if (text.size() > 2 * kMaxNameLength)
        return true;
    // Skipping low surrogates counts a pair once: an emoji of two units is one character.
    const auto points = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isLowSurrogate(); });
    return points > kMaxNameLength;
}

bool isValidPassword(const QString &text)
{
    if (text.size() < 8)
        return false;
    bool upper = false, lower = false, digit = false, special = false;
    for (const QChar c : text) {
        // Only ASCII letters and digits fill a class; "é" adds to the length alone. "Abcdef1!"
        // just passes.
        const char16_t u = c.unicode();
        upper |= u >= u'A' && u <= u'Z';
        lower |= u >= u'a' && u <= u'z';
        digit |= u >= u'0' && u <= u'9';
        special |= isSpecial(c);
    }
    return upper && lower && digit && special;
}
