/*
 * Builds the two kinds of key certificate as PDF bytes and saves each under a name not yet taken.
 * Both classes work the same way: the generate coroutine finds the folder, build() fills a
 * certificatepdf::Content with translated labels and the key as QR text and readable text,
 * render() turns that into bytes, and writeNew() stores them. Text made from the key is wiped
 * after rendering, the bytes after writing. The only state that changes between calls is the
 * replaceable clock that dates the pages.
 */
#include "services/key_certificates.h"

#include "helpers/certificate_pdf.h"
#include "services/app_settings.h"
#include "services/local_clock.h"
#include "services/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>

namespace keycertificates {

namespace {
// Empty until setClock() fills it, which today() takes as the sign to ask the system for the date.
// Being local to the function, the slot is built at the first call, whichever static object
// elsewhere makes it.
std::shared_ptr<LocalClock> &clockSlot()
{
    static std::shared_ptr<LocalClock> clock;
    return clock;
}
} // namespace

void setClock(std::shared_ptr<LocalClock> clock) { clockSlot() = std::move(clock); }

QDate today()
{
    if (const auto &clock = clockSlot())
        return clock->now().date();
    return QDate::currentDate();
}

QString folder()
{
    QString dir = UserFolders::instance().downloads();
    if (dir.isEmpty())
        dir = UserFolders::instance().documents();
    // Both generate coroutines ask for the folder before they build anything, so this failure
    // comes before a PDF holding the key exists.
    if (dir.isEmpty())
        throw std::runtime_error("No folder is available for the certificate.");
    return dir;
}

// Tries the 9000 possible names in random order without repeating one, and lets the opening itself
// decide whether a name is free. The loop ends with a path, with an error that another number
// would not cure, or with every name tried.
QString writeNew(const QString &folder, const QString &stem, const QByteArray &bytes)
{
    // mkpath() also succeeds when the folder is already there, so false means that it is really
    // unusable.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("The certificate's folder could not be made.");
    // Numbers are drawn among those not tried yet, so a taken name is drawn
    // again only until every name has been tried.
    QList<int> numbers(9000);
    // Slot 0 holds 1000 and slot 8999 holds 9999, so every number has four digits.
    for (int i = 0; i < 9000; ++i)
        numbers[i] = 1000 + i;
    while (!numbers.isEmpty()) {
        // bounded() leaves out its upper end, so the pick runs from 0 to size - 1; the loop
        // condition keeps the size at 1 or more.
        const qsizetype pick = qsizetype(QRandomGenerator::global()->bounded(int(numbers.size())));
        const int n = numbers[pick];
        // The last number fills the gap and the list shrinks by one, which avoids shifting the
        // rest. If slot 2 is picked first, n is 1002, slot 2 then holds 9999 and 8999 numbers are
        // left. n has to be read before this line overwrites it.
        numbers[pick] = numbers.last();
        numbers.removeLast();
        const QString path = folder + u'/' + stem + QString::number(n) + QStringLiteral(".pdf");
        QFile file(path);
        // NewOnly makes the opening fail on an existing file. Checking and creating are thus one
        // step, and another process that takes the same name in between cannot have its file
        // overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Tells a taken name from a failure such as a folder without write permission, where
            // going on would only repeat the error for each number left.
            if (QFileInfo::exists(path))
                continue; // taken: draw again
            throw std::runtime_error("The certificate could not be written.");
        }
        // A short write counts as a failure, and flush() pushes out what Qt still buffers, so that
        // a full disk shows up here and not after the path has been given.
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        // error() is read after close(), so a failure while closing counts too.
        if (!written || file.error() != QFileDevice::NoError) {
            // Leaves no cut-off certificate behind. NewOnly guarantees that the file removed is
            // the one this call created.
            file.remove();
            throw std::runtime_error("The certificate could not be written.");
        }
        return path;
    }
    // Reached only when all 9000 names were taken.
    throw std::runtime_error("No free name for the certificate.");
}

} // namespace keycertificates

namespace {
// Shared by both classes' translate(). A missing text does not stop the certificate: the page
// shows, for example, "Error: seal_top" in its place.
QString lookup(const QString &key, const QString &language, const QList<LabelModel> &en,
               const QList<LabelModel> &fr, const QList<LabelModel> &es)
{
    if (std::optional<QString> v = labelValue(labelTableFor(language, en, fr, es), key))
        return *v;
    return QStringLiteral("Error: ") + key;
}
} // namespace

// ----------------------------------------------------------------- Pdf

const QList<LabelModel> &Pdf::labelsEN()
{
    // Built at the first call and kept for the run, so the returned reference stays valid. build()
    // asks for these eleven keys by name; a key renamed here must be renamed there and in the
    // French and Spanish tables.
    static const QList<LabelModel> rows = labelRows({
        {"title", "SENSITIVE DATA CERTIFICATE"},
        {"subtitle", "Personal encryption keys"},
        {"issued_to", "Issued to"},
        {"issued_on", "Issued on"},
        {"security_key", "Security key: 128-bit"},
        {"type_key", "Type this key if the QR code cannot be scanned:"},
        {"secret_phrase", "SECRET PHRASE"},
        {"recover_info", "To recover your fields on another device: scan the QR code (or type the key), THEN enter "
                         "the secret phrase. Both are required."},
        {"keep_safe", "Keep this certificate in a safe place. Anyone who has it can read your encrypted fields."},
        {"seal_top", "SECURE"},
        {"seal_bottom", "KEY"},
    });
    return rows;
}

const QList<LabelModel> &Pdf::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "CERTIFICAT DE DONNÉES SENSIBLES"},
        {"subtitle", "Clés de chiffrement personnelles"},
        {"issued_to", "Délivré à"},
        {"issued_on", "Délivré le"},
        {"security_key", "Clé de sécurité : 128 bits"},
        {"type_key", "Saisissez cette clé si le code QR ne peut pas être scanné :"},
        {"secret_phrase", "PHRASE SECRÈTE"},
        {"recover_info", "Pour retrouver vos champs sur un autre appareil : scannez le code QR (ou saisissez la "
                         "clé), PUIS saisissez la phrase secrète. Les deux sont nécessaires."},
        {"keep_safe", "Conservez ce certificat en lieu sûr. Quiconque le possède peut lire vos champs chiffrés."},
        {"seal_top", "SÉCURITÉ"},
        {"seal_bottom", "CLÉ"},
    });
    return rows;
}

const QList<LabelModel> &Pdf::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "CERTIFICADO DE DATOS SENSIBLES"},
        {"subtitle", "Claves de cifrado personales"},
        {"issued_to", "Emitido a"},
        {"issued_on", "Emitido el"},
        {"security_key", "Clave de seguridad: 128 bits"},
        {"type_key", "Escribe esta clave si no se puede escanear el código QR:"},
        {"secret_phrase", "FRASE SECRETA"},
        {"recover_info", "Para recuperar tus campos en otro dispositivo: escanea el código QR (o escribe la clave), "
                         "DESPUÉS introduce la frase secreta. Ambas son necesarias."},
        {"keep_safe", "Guarda este certificado en un lugar seguro. Quien lo tenga puede leer tus campos cifrados."},
        {"seal_top", "SEGURO"},
        {"seal_bottom", "CLAVE"},
    });
    return rows;
}

QString Pdf::translate(const QString &key, const QString &language)
{
    return lookup(key, language, labelsEN(), labelsFR(), labelsES());
}

// Does no file access and takes the date as a parameter, so the caller decides where the bytes go
// and which day is printed.
QByteArray Pdf::build(const RecoveryMaterial &material, const std::optional<QByteArray> &seal,
                      const QString &language, const std::optional<QByteArray> &watermark,
                      const QString &holderName, const QDate &date)
{
    // Holds `language` by reference, which is fine because the lambda does not outlive this call.
    const auto t = [&](const char *key) { return translate(QString::fromLatin1(key), language); };
    certificatepdf::Content c;
    c.seal = certificatepdf::picture(seal);
    c.watermark = certificatepdf::picture(watermark);
    c.sealTop = t("seal_top");
    c.sealTopPt = 10;
    c.sealBottom = t("seal_bottom");
    c.title = t("title");
    c.subtitle = t("subtitle");
    c.subtitlePt = 12;
    // Without a name the whole line is left out, so no label stands beside a blank; the date line
    // then comes first.
    if (!holderName.isEmpty())
        c.lines.append({t("issued_to"), holderName});
    c.lines.append({t("issued_on"), certificatepdf::dateText(date, language)});
    // The same secret key goes in twice, here for scanning and below in `readable` for typing by
    // hand.
    c.qrText = keytext::qrPayload(material.secretKey.view());
    c.qrCaption = t("security_key");
    c.typeKey = t("type_key");
    c.readable = material.secretKeyReadable();
    c.phrase = std::make_pair(t("secret_phrase"), material.phrase);
    c.explanation = t("recover_info");
    c.keepSafe = t("keep_safe");
    QByteArray bytes = certificatepdf::render(c);
    // The wipes come after render(), which still needs these texts. `phrase` was set above, so
    // reaching into it is valid.
    wipeBuffer(c.qrText);
    wipeBuffer(c.readable);
    wipeBuffer(c.phrase->second);
    // The bytes still contain the key and the phrase, so whoever calls build() has to wipe them
    // after use, as generateKeySensitiveData() does.
    return bytes;
}

// The parameters are taken by value and so live in the coroutine's own frame, whatever the caller
// does with its copies. Nothing is awaited inside: building and writing run in one go on the
// calling thread, and an exception reaches whoever awaits the task.
QCoro::Task<QString> Pdf::generateKeySensitiveData(RecoveryMaterial material, std::optional<QByteArray> seal,
                                                   QString language, std::optional<QByteArray> watermark,
                                                   QString holderName)
{
    const QString dir = keycertificates::folder();
    QByteArray bytes = build(material, seal, language, watermark, holderName, keycertificates::today());
    const QString path = keycertificates::writeNew(dir, fileStem, bytes);
    wipeBuffer(bytes);
    co_return path;
}

// ------------------------------------------------------- InheritanceKeyPdf

const QList<LabelModel> &InheritanceKeyPdf::labelsEN()
{
    // build() below asks for these twelve keys, which the three tables share. "download_app" ends
    // in a space because the site address is appended to it directly.
    static const QList<LabelModel> rows = labelRows({
        {"title", "INHERITANCE KEY CERTIFICATE"},
        {"subtitle", "Hearthbox access"},
        {"account_holder", "Account holder"},
        {"key", "Key"},
        {"issued_on", "Issued on"},
        {"inheritance_key", "Inheritance key: 128-bit"},
        {"type_key", "Type this key if the QR code cannot be scanned:"},
        {"one_of_two", "This is one of two inheritance keys. It must be combined with the second key, held by "
                       "another trusted person, to unlock access to the Hearthbox account. A single key alone "
                       "grants no access."},
        {"keep_safe", "Keep this certificate in a safe place (physical safe, lawyer, trusted family member). Never "
                      "store both keys together."},
        {"download_app", "Download the app: "},
        {"seal_top", "LEGACY"},
        {"seal_bottom", "KEY"},
    });
    return rows;
}

const QList<LabelModel> &InheritanceKeyPdf::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "CERTIFICAT DE CLÉ D'HÉRITAGE"},
        {"subtitle", "Accès à Hearthbox"},
        {"account_holder", "Titulaire du compte"},
        {"key", "Clé"},
        {"issued_on", "Délivré le"},
        {"inheritance_key", "Clé d'héritage : 128 bits"},
        {"type_key", "Saisissez cette clé si le code QR ne peut pas être scanné :"},
        {"one_of_two", "Ceci est l'une des deux clés d'héritage. Elle doit être associée à la seconde clé, détenue "
                       "par une autre personne de confiance, pour ouvrir l'accès au compte Hearthbox. Une seule "
                       "clé ne donne aucun accès."},
        {"keep_safe", "Conservez ce certificat en lieu sûr (coffre-fort, notaire, membre de la famille de "
                      "confiance). Ne rangez jamais les deux clés ensemble."},
        {"download_app", "Téléchargez l'application : "},
        {"seal_top", "HÉRITAGE"},
        {"seal_bottom", "CLÉ"},
    });
    return rows;
}

const QList<LabelModel> &InheritanceKeyPdf::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "CERTIFICADO DE CLAVE DE HERENCIA"},
        {"subtitle", "Acceso a Hearthbox"},
        {"account_holder", "Titular de la cuenta"},
        {"key", "Clave"},
        {"issued_on", "Emitido el"},
        {"inheritance_key", "Clave de herencia: 128 bits"},
        {"type_key", "Escribe esta clave si no se puede escanear el código QR:"},
        {"one_of_two", "Esta es una de las dos claves de herencia. Debe combinarse con la segunda clave, en poder "
                       "de otra persona de confianza, para abrir el acceso a la cuenta de Hearthbox. Una sola "
                       "clave no da ningún acceso."},
        {"keep_safe", "Guarda este certificado en un lugar seguro (caja fuerte, abogado, familiar de confianza). "
                      "Nunca guardes las dos claves juntas."},
        {"download_app", "Descarga la aplicación: "},
        {"seal_top", "LEGADO"},
        {"seal_bottom", "CLAVE"},
    });
    return rows;
}

QString InheritanceKeyPdf::translate(const QString &key, const QString &language)
{
    return lookup(key, language, labelsEN(), labelsFR(), labelsES());
}

// The slash is added without a check, so `webBase` must come without one at its end; otherwise the
// address would end in two.
QString InheritanceKeyPdf::siteAddress() { return appSettings().webBase + u'/'; }

// Follows the same steps as Pdf::build(), with a key number line and a site link added and no
// secret phrase.
QByteArray InheritanceKeyPdf::build(const KeyBytes &key, const std::optional<QByteArray> &seal,
                                    const QString &keyNumber, const QString &language,
                                    const std::optional<QByteArray> &watermark, const QString &holderName,
                                    const QDate &date, const QString &site)
{
    const auto t = [&](const char *k) { return translate(QString::fromLatin1(k), language); };
    certificatepdf::Content c;
    c.seal = certificatepdf::picture(seal);
    c.watermark = certificatepdf::picture(watermark);
    c.sealTop = t("seal_top");
    c.sealTopPt = 9;
    c.sealBottom = t("seal_bottom");
    c.title = t("title");
    c.subtitle = t("subtitle");
    c.subtitlePt = 22;
    if (!holderName.isEmpty())
        c.lines.append({t("account_holder"), holderName});
    // An empty number drops its line, as an empty name does; only the date line is certain to be
    // there.
    if (!keyNumber.isEmpty())
        c.lines.append({t("key"), keyNumber});
    c.lines.append({t("issued_on"), certificatepdf::dateText(date, language)});
    c.qrText = keytext::qrPayload(key.view());
    c.qrCaption = t("inheritance_key");
    c.typeKey = t("type_key");
    c.readable = keytext::readable(key.view());
    c.explanation = t("one_of_two");
    c.keepSafe = t("keep_safe");
    // The first part is the text shown, label and address together; the second is the bare address
    // that the link opens.
    c.link = std::make_pair(t("download_app") + site, site);
    QByteArray bytes = certificatepdf::render(c);
    // No phrase was set in this content, so the two texts made from the key are all there is to
    // wipe.
    wipeBuffer(c.qrText);
    wipeBuffer(c.readable);
    return bytes;
}

// Writes one certificate for one key, so a pair takes two calls. Both files share the same stem
// and differ only in the drawn number, which has nothing to do with `keyNumber`; that one appears
// on the page only.
QCoro::Task<QString> InheritanceKeyPdf::generateInheritanceKey(KeyBytes key, std::optional<QByteArray> seal,
                                                               QString keyNumber, QString language,
                                                               std::optional<QByteArray> watermark,
                                                               QString holderName)
{
    const QString dir = keycertificates::folder();
    QByteArray bytes =
        build(key, seal, keyNumber, language, watermark, holderName, keycertificates::today(), siteAddress());
    const QString path = keycertificates::writeNew(dir, fileStem, bytes);
    // The rendered page holds the key, so the copy in memory is overwritten once the file is
    // written.
    wipeBuffer(bytes);
    co_return path;
}
