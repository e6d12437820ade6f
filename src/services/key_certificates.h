#pragma once

// The two printed certificates of a key: the recovery certificate of the
// personal key (the security key and the secret phrase) and the certificate
// of one inheritance key. Each is a one-page A4 PDF written as a new file in
// the member's Downloads folder (the documents folder where the system has
// none); nothing goes to the backend.

#include "helpers/secret_key.h"
#include "models/label_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class LocalClock;

namespace keycertificates {
// The clock that dates the certificates: the system's unless a test set one
// (null puts the system's back).
void setClock(std::shared_ptr<LocalClock> clock);
QDate today();
// The folder certificates go to: Downloads, else documents. Throws
// std::runtime_error when the system gives neither.
QString folder();
// Writes `bytes` as a new file "<folder>/<stem>N.pdf", N from 1000 to 9999,
// drawing N again while the name is taken; never replaces a file. Gives the
// path. Throws std::runtime_error when nothing could be written.
QString writeNew(const QString &folder, const QString &stem, const QByteArray &bytes);
} // namespace keycertificates

// The recovery certificate of the personal key.
class Pdf {
public:
    // Writes the certificate of `material` and gives its path. Pictures are
    // the bytes of image files; none (or unreadable) draws the seal's words
    // and no watermark. Throws on any failure.
    static QCoro::Task<QString> generateKeySensitiveData(RecoveryMaterial material, std::optional<QByteArray> seal,
                                                         QString language, std::optional<QByteArray> watermark,
                                                         QString holderName);
    // The document's bytes, dated `date`.
    static QByteArray build(const RecoveryMaterial &material, const std::optional<QByteArray> &seal,
                            const QString &language, const std::optional<QByteArray> &watermark,
                            const QString &holderName, const QDate &date);

    static inline const QString fileStem = QStringLiteral("recovery-certificate");

    // The table of `language` ("en", "fr", "es"); a miss or another language
    // gives "Error: " followed by the key.
    static QString translate(const QString &key, const QString &language);
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
};

// The certificate of one of the two inheritance keys.
class InheritanceKeyPdf {
public:
    static QCoro::Task<QString> generateInheritanceKey(KeyBytes key, std::optional<QByteArray> seal,
                                                       QString keyNumber, QString language,
                                                       std::optional<QByteArray> watermark, QString holderName);
    // `site` is the product web site's root address, printed and linked.
    static QByteArray build(const KeyBytes &key, const std::optional<QByteArray> &seal, const QString &keyNumber,
                            const QString &language, const std::optional<QByteArray> &watermark,
                            const QString &holderName, const QDate &date, const QString &site);

    static inline const QString fileStem = QStringLiteral("inheritance-key-certificate");

    static QString translate(const QString &key, const QString &language);
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The product web site's root address, ending in "/".
    static QString siteAddress();
};
