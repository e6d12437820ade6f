#pragma once

// The eight kinds of password-vault entries and the rules of their fields.
//
// A vault entry (PwdModel) stores the type's `code` in keyPwdType and its
// values as pairs whose code is a field `key` of this table. The editor builds
// its form from it, the viewer decides what to mask, copy and open, exports
// order their columns by it, and encryption applies exactly to the fields it
// marks. The table is read-only, the same for every member and language; its
// English texts are the keys of the vault's own translation table.

#include <QList>
#include <QRegularExpression>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

// Field kinds.
namespace pwdkind {
inline const QString text = QStringLiteral("text");
inline const QString textArea = QStringLiteral("textArea");
inline const QString secret = QStringLiteral("secret");
inline const QString select = QStringLiteral("select");
inline const QString url = QStringLiteral("url");
inline const QString email = QStringLiteral("email");
inline const QString phone = QStringLiteral("phone");
} // namespace pwdkind

// The outcome of checking one value against its field; the first failure in
// this order is reported.
enum class PwdCheck { ok, required, tooShort, tooLong, pattern };

struct PwdField {
    QString key;
    QString label;
    QString hint;
    // Name of the symbol, by what it shows ("padlock_outline", "globe" ...).
    QString icon;
    QString kind;
    bool required = false;
    std::optional<int> minLength;
    std::optional<int> maxLength;
    // Anchored at both ends; empty when the field has none.
    QString pattern;
    QStringList options;
    bool hidden = false;
    bool encrypted = false;
    bool copyable = false;
    int order = 0;

    // Checks a value before it is saved. Values of every kind but "secret"
    // are trimmed first; an empty value is refused only when required and is
    // otherwise accepted. Lengths count UTF-16 code units. The pattern must
    // match the whole value (a final line break is not ignored).
    PwdCheck check(const QString &value) const;
    // Length of a password generated for this field: 20, or less when the
    // field's maximum is smaller.
    int generatedPasswordLength() const;

private:
    friend struct PwdTypeTable;
    QRegularExpression m_regex;
};

struct PwdType {
    QString code;
    QString name;
    QString description;
    QString icon;
    QRgb color = 0;
    // In table order; use sortedFields() for display order.
    QList<PwdField> fields;

    // The fields by ascending `order`; equal orders keep table order.
    QList<PwdField> sortedFields() const;
    // The field with this key, or nullptr.
    const PwdField *field(const QString &key) const;
};

// The eight types, in display order. Built at first use, never changed.
const QList<PwdType> &pwdTypes();
// The type whose code is `code`, or nullptr for an unknown type.
const PwdType *findPwdType(const QString &code);
