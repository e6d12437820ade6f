/*
 * Suggests secret phrases, reads a security key out of text and derives the data key from key and
 * phrase. The hexadecimal reading yields exactly the 16 bytes that deriveDataKey insists on. The
 * background variant runs the same derivation on the global thread pool and hands its result or
 * its exception back through a promise.
 */
#include "helpers/personal_key.h"

#include "helpers/secure_random.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <argon2.h>

namespace personalkey {

namespace {
QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out.append(QString::fromUtf8(w));
    return out;
}
} // namespace

const QStringList &phraseWords(const QString &language)
{
    // All three lists are built on the first call, whatever the language, and kept for the rest of
    // the run, so the returned reference stays valid.
    static const QStringList english = words({
        "river",      "lamp",        "horse",    "banana",     "mountain", "window",
        "tiger",      "guitar",      "cloud",    "cheese",     "garden",   "sun",
        "clock",      "biscuit",     "fox",      "boat",       "tomato",   "paintbrush",
        "comet",      "velvet",      "pebble",   "bamboo",     "thunder",  "pelican",
        "lavender",   "lemon",       "dolphin",  "igloo",      "hourglass", "mandarin",
        "hummingbird", "hazelnut",   "whale",    "trumpet",    "squirrel", "pirate",
        "galaxy",     "apple",       "castle",   "volcano"});
    static const QStringList french = words({
        "riviere",  "lampe",     "cheval",  "banane",  "montagne", "fenetre", "tigre",
        "guitare",  "nuage",     "fromage", "jardin",  "soleil",   "horloge", "biscuit",
        "renard",   "bateau",    "tomate",  "pinceau", "comete",   "velours", "caillou",
        "bambou",   "tonnerre",  "pelican", "lavande", "citron",   "dauphin", "igloo",
        "sablier",  "mandarine", "colibri", "noisette", "baleine", "trompette",
        "ecureuil", "pirate",    "galaxie", "pomme",   "chateau",  "volcan"});
    static const QStringList spanish = words({
        "río",      "lámpara",  "caballo",  "plátano",  "montaña",  "ventana",
        "tigre",    "guitarra", "nube",     "queso",    "jardín",   "sol",
        "reloj",    "galleta",  "zorro",    "bote",     "tomate",   "pincel",
        "cometa",   "terciopelo", "guijarro", "bambú",  "trueno",   "pelícano",
        "lavanda",  "limón",    "delfín",   "iglú",     "reloj de arena", "mandarina",
        "colibrí",  "avellana", "ballena",  "trompeta", "ardilla",  "pirata",
        "galaxia",  "manzana",  "castillo", "volcán"});
    if (language == u"fr")
        return french;
    if (language == u"es")
        return spanish;
    return english;
}

QString generateSecretPhrase(const QString &language)
{
    const QStringList &words = phraseWords(language);
    QStringList drawn;
    // Each draw is independent, so a word can come up twice; 40 words and five draws allow 40^5 =
    // 102,400,000 sequences.
    for (int i = 0; i < 5; ++i)
        drawn.append(words.at(qsizetype(secure_random::below(quint32(words.size())))));
    return drawn.join(u'-');
}

std::optional<KeyBytes> readSecurityKey(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Tried first because Base64url text also contains characters that pass for hexadecimal
    // digits, which the scan below would collect.
    if (std::optional<KeyBytes> fromQr = RecoveryMaterial::keyFromQr(trimmed))
        return fromQr;
    QByteArray digits;
    // Blanks and hyphens drop out, so "00 1A-2b" contributes 001A2b. Letters of a label count too:
    // the "e" of "Key" would be taken as a digit.
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')) {
            if (digits.size() == securityKeySize * 2)
                return std::nullopt; // a 33rd digit
            digits.append(char(u));
        }
    }
    if (digits.size() != securityKeySize * 2)
        return std::nullopt;
    QByteArray bytes = QByteArray::fromHex(digits);
    KeyBytes key(bytes);
    wipeBuffer(bytes);
    wipeBuffer(digits);
    return key;
}

KeyBytes deriveDataKey(const KeyBytes &securityKey, const QString &phrase)
{
    // Argon2 itself accepts salts of other lengths, so a key of the wrong size has to be refused
    // here.
    if (securityKey.size() != securityKeySize)
        throw SecretError(SecretError::Kind::KeyLength, "the security key is not 16 bytes");
    QString trimmed = phrase.trimmed();
    // The phrase serves as the Argon2 password and the security key as its salt, so a change in
    // either gives another data key. Letter case counts: "Sol" and "sol" differ.
    QByteArray password = trimmed.toUtf8();
    // Sized in advance because the library writes the 32 bytes straight into this buffer.
    KeyBytes out(QByteArray(dataKeySize, '\0'));
    const int rc = argon2id_hash_raw(argonPasses, argonMemoryKiB, argonLanes, password.constData(),
                                     size_t(password.size()), securityKey.data(), size_t(securityKey.size()),
                                     out.data(), size_t(out.size()));
    // Done before the return code is checked, so the failure path passes through it as well.
    wipeBuffer(password);
    wipeBuffer(trimmed);
    if (rc != ARGON2_OK)
        throw SecretError(SecretError::Kind::Cipher, "the key derivation failed");
    return out;
}

QCoro::Task<KeyBytes> deriveDataKeyInBackground(KeyBytes securityKey, QString phrase)
{
    auto promise = std::make_shared<QPromise<KeyBytes>>();
    QFuture<KeyBytes> future = promise->future();
    promise->start();
    // The worker holds its own copies and a share of the promise, so it does not depend on the
    // coroutine's frame still existing.
    QThreadPool::globalInstance()->start([promise, securityKey, phrase]() {
        try {
            promise->addResult(deriveDataKey(securityKey, phrase));
        } catch (...) {
            // An exception must not escape a pool thread, so it travels through the future
            // instead.
            promise->setException(std::current_exception());
        }
        // Reached after success and failure alike; it completes the future the coroutine awaits.
        promise->finish();
    });
    wipeBuffer(phrase);
    co_await future;
    // result() rethrows the worker's failure.
    co_return future.result();
}

} // namespace personalkey
