// The demo family's documents, favourites, conversation, tasks and vault
// entries, with their pictures and PDF files made in code.
//
// The vault's secret fields are encrypted as the member's own device would
// encrypt them, with the demo personal key (security key and phrase printed
// by hearthbox-standin --demo), so that they can be read once that key is
// imported on the client.

#include "helpers/secret_key.h"
#include "standin/standin_backend.h"
#include "standin/standin_json.h"
#include "standin/standin_media.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDateTime>

#include <mutex>
#include <random>

namespace standin {

namespace {

// These keys are plain C strings, so they go straight into Json fields and DemoDoc rows. Where a
// QString is needed they pass through fromLatin1, so they have to stay ASCII.
const char *const demoFamily = "fam-demo";
const char *const ana = "usr-ana"; // the administrator
const char *const ben = "usr-ben";
const char *const lea = "usr-lea";

// The AES key of the demo personal key, derived as the personal-key screen
// derives it (Argon2id, 3 passes over 12288 KiB, one lane, 32 bytes).
QByteArray demoDataKey()
{
    // The static lambda runs once per process, on the first secret, and C++ makes other threads
    // wait for it. Argon2id is slow by design, so without the cache each seeded secret would pay
    // for a derivation again.
    static const QByteArray key = [] {
        // Spaces around the phrase do not change the key, but its case and inner spacing do. The
        // salt is the 16 raw bytes of the security key, not its hex text.
        const QByteArray phrase = Backend::demoPhrase().trimmed().toUtf8();
        const QByteArray salt = Backend::demoSecurityKey();
        QByteArray out(32, '\0');
        if (argon2id_hash_raw(3, 12288, 1, phrase.constData(), size_t(phrase.size()), salt.constData(), size_t(salt.size()),
                              out.data(), size_t(out.size()))
            != ARGON2_OK)
            out.clear();
        // An empty array means that the derivation failed. That result is cached too, and encrypt
        // turns it into an empty string through its size check.
        return out;
    }();
    return key;
}

// The ciphertext text form of a secret: Base64 of nonce, ciphertext and tag.
QString encrypt(const QString &plain)
{
    // Each step below runs only if the ones before it succeeded, because ok short-circuits. A
    // missing context, a key that is not 32 bytes or a failed OpenSSL call therefore all end in
    // the empty string.
    const QByteArray key = demoDataKey();
    const QByteArray in = plain.toUtf8();
    // GCM must not see the same nonce twice under one key, so each call draws 12 new bytes. As a
    // result the same text encrypts differently at each seeding, and a test cannot compare
    // ciphertexts.
    QByteArray nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), int(nonce.size()));
    // GCM works as a stream cipher, so the ciphertext is exactly as long as the UTF-8 input and
    // needs no padding room.
    QByteArray cipher(in.size(), '\0');
    QByteArray tag(16, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // No call sets the nonce length, because 12 bytes is the default for GCM in OpenSSL.
    bool ok = ctx && key.size() == 32
        && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
            == 1;
    ok = ok
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len,
                             reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()))
            == 1;
    // Final adds no bytes in GCM mode, but it completes the tag, so it has to come before the tag
    // is read.
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(cipher.data()) + len, &len) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    // Freed on success and failure alike, which is why the failure test comes after it. OpenSSL
    // accepts a null context here.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    // The reader has to split by position: the first 12 bytes are the nonce, the last 16 the tag
    // and the rest the ciphertext. A four-digit code gives 12 + 4 + 16 = 32 bytes, which is 44
    // Base64 characters.
    return QString::fromLatin1((nonce + cipher + tag).toBase64());
}

// One readable field of a vault entry. The value is stored as given, so anything that must be
// hidden goes through secret instead.
Json pair(const char *code, const QString &value)
{
    Json j = Json::object();
    j["code"] = code;
    j["value"] = js::text(value);
    return j;
}

// The "enc1:" prefix is what tells an encrypted value from a plain one, since both have the same
// code and value shape. If encryption fails, the value is the bare prefix.
Json secret(const char *code, const QString &value)
{
    return pair(code, QStringLiteral("enc1:") + encrypt(value));
}

// One row of the demo table, which seedDemoDocs turns into a document record and its files. The
// key has to look like "doc-" plus a number, because the file keys are cut from its fifth
// character on. At least one line of text is needed, as the first one becomes the summary.
struct DemoDoc {
    const char *key;
    const char *author;
    const char *type;
    // An ISO timestamp in UTC. Its first ten characters are reused as the document's date.
    const char *published;
    // PDF pages, or the text read from the pictures when `pictures` > 0.
    QList<QStringList> pages;
    // Zero makes the document a PDF with one page per entry of pages. A higher number makes it
    // that many pictures and no PDF, so a row never has both, in line with what filesRefusal
    // demands of clients.
    int pictures = 0;
    QStringList categories;
    QStringList persons;
    QStringList locations;
    bool isPrivate = false;
    bool archived = false;
    const char *fileName = "";
};

// A demo picture and its thumbnail. Drawn once per run: every seed of the
// demo family gets the same bytes.
Json picture(FamilyData &d, const QString &key, const QString &name, QColor accent, int seed)
{
    // The cache is shared by every FamilyData in the process, so it has a lock of its own instead
    // of relying on one that guards a single family's data.
    static std::mutex lock;
    static QHash<QString, std::pair<QByteArray, QByteArray>> drawn;
    std::pair<QByteArray, QByteArray> bytes;
    {
        std::lock_guard guard(lock);
        // Only the key is looked up. The accent and seed count on the first call for a key and are
        // ignored later, so two different pictures must not share one.
        auto it = drawn.find(key);
        if (it == drawn.end()) {
            const QByteArray png = media::paperPng(420, 594, accent, seed);
            it = drawn.insert(key, {png, *media::thumbnailPng(png)});
        }
        // Copied out while the lock is held, because another thread's insert can rehash the table
        // and leave the iterator invalid.
        bytes = *it;
    }
    // The bytes are shared but the entries are not: each family gets its own pair of files, the
    // thumbnail under the picture's key plus "-t", as storeImage also names them.
    d.files.insert(key, {bytes.first, "image/png", name});
    d.files.insert(key + QStringLiteral("-t"), {bytes.second, "image/png", name});
    Json j = Json::object();
    j["keyImage"] = js::text(key);
    j["keyImageThumbnail"] = js::text(key + QStringLiteral("-t"));
    return j;
}

// The first "Label: value" line among the lines.
QString labelled(const QStringList &lines, const QStringList &labels)
{
    // The lines decide the order, not the labels: the first line with any of the labels wins.
    // "Location: 12 Linden Street, Lyon" gives "12 Linden Street, Lyon". In "Parents meeting on
    // 2026-03-18 17:30" the text before the first colon is no label, so the line is passed over.
    for (const QString &l : lines) {
        const qsizetype colon = l.indexOf(QLatin1Char(':'));
        if (colon > 0 && labels.contains(l.left(colon).trimmed(), Qt::CaseInsensitive))
            return l.mid(colon + 1).trimmed();
    }
    return {};
}

// Builds a task as if the administrator had made it and moved it through each of the given
// statuses. The list of statuses must not be empty, because its last entry is the current status.
Json task(const char *key, const char *keyDoc, const char *title, const char *description, const char *due,
          QStringList assignees, bool important, QStringList statuses, const char *created)
{
    Json t = Json::object();
    t["keyTask"] = key;
    t["keyFamily"] = demoFamily;
    t["keyDoc"] = keyDoc;
    t["title"] = title;
    t["description"] = description;
    t["picture"] = Json{{"keyImage", ""}, {"keyImageThumbnail", ""}};
    t["listKeyPerson"] = js::stringArray(assignees);
    // An empty string, not a null pointer, stands for no due date and becomes a JSON null.
    t["dateNeedToBeDone"] = *due ? Json(due) : Json(nullptr);
    t["isImportant"] = important;
    t["status"] = js::text(statuses.last());
    Json workflow = Json::array();
    for (const QString &s : statuses)
        workflow.push_back(Json{{"keyPerson", ana}, {"dateCreated", created}, {"newStatus", js::text(s)}, {"comment", ""}});
    t["workflow"] = workflow;
    t["keyAuthor"] = ana;
    t["dateCreated"] = created;
    t["dateLatUpdated"] = created;
    return t;
}

// The values come from pair and secret, so each field is already plain or encrypted here. An entry
// is private to its owner's list of shared users, which is empty unless given.
Json vaultEntry(const char *key, const char *owner, const char *type, Json values, const char *created, bool favorite = false,
                QStringList shared = {})
{
    Json p = Json::object();
    p["keyPwd"] = key;
    p["keyFamily"] = demoFamily;
    p["keyUser"] = owner;
    p["keyPwdType"] = type;
    p["lstValues"] = std::move(values);
    p["sharedKeyUsers"] = js::stringArray(shared);
    p["neverShare"] = false;
    p["isFavorite"] = favorite;
    p["createdAt"] = created;
    p["updatedAt"] = created;
    return p;
}

} // namespace

// Serves as the Argon2 salt in demoDataKey, so changing one digit changes the key of every demo
// secret, and a client that imported the old key can no longer read them.
QByteArray Backend::demoSecurityKey()
{
    return QByteArray::fromHex("3f6c2a91d05e47b8a1c9e02f7d4b6a15");
}

// The order matters: seedDemoInheritance hashes the first key before the second, and swapping them
// gives another hash.
QList<QByteArray> Backend::demoInheritanceKeys()
{
    return {QByteArray::fromHex("8d2e5b7a0c4f6913e7a2d5c8b1f04e69"), QByteArray::fromHex("51c7e093a6b24d8f0e3a9c6d2b7f1485")};
}

void Backend::seedDemoInheritance(FamilyData &d)
{
    // The hash the administrator's client registers when it makes the keys:
    // the domain label, the first key's hex, "|" and the second key's hex.
    const QList<QByteArray> keys = demoInheritanceKeys();
    // toHex writes lowercase digits without separators, and the hash depends on that exact text.
    // After the label come 32 digits, the bar and 32 more, 65 characters in all.
    const QString text = inheritanceHashLabel() + QString::fromLatin1(keys[0].toHex()) + QLatin1Char('|')
        + QString::fromLatin1(keys[1].toHex());
    Family &family = d.families[QString::fromLatin1(demoFamily)];
    // Only the hash and the member who made the keys go into the family record; the two keys
    // themselves are not stored there.
    family.inheritanceKey = secretcrypto::sha256Hex(text.toUtf8());
    family.inheritanceKeyUser = QString::fromLatin1(ana);
}

// The second input of demoDataKey beside the security key. Any change of wording or case gives a
// different key.
QString Backend::demoPhrase()
{
    return QStringLiteral("amber kettle under the quiet harbour");
}

// Replaces the documents, favourites, conversations, tasks and vault entries of d, whatever they
// held, but only adds to the filter items and files. A second call therefore ends with the same
// records, apart from newly encrypted secrets.
void Backend::seedDemoDocs(FamilyData &d)
{
    // Two more categories for the demo documents, beside the lists of the
    // demo accounts.
    for (const auto &[key, value] : {std::pair{"flt-cat-school", "School"}, std::pair{"flt-cat-car", "Car"}}) {
        bool present = false;
        // The item is looked up by key before it is added, so seeding twice does not list a
        // category twice.
        for (const Json &item : std::as_const(d.filterItems))
            present = present || js::str(item, "keyFilter") == QLatin1String(key);
        if (!present)
            d.filterItems.append(Json{{"keyFilter", key}, {"keyFamily", demoFamily}, {"type", "categories"}, {"value", value}});
    }

    // The texts do more than fill pages: labelled reads the location and people from them, and the
    // tasks and the chat below repeat their dates and amounts. "Pay before 2026-02-20" in doc-003
    // also stands in task-demo-1 and in the assistant's answer, so these have to change together.
    const QList<DemoDoc> docs = {
        {"doc-001", ana, "receipt", "2026-01-12T09:30:00.000Z",
         {{"Bakery receipt", "Total: 12.40 EUR", "Paid on 2026-01-12"}}, 1, {"flt-cat-home"}, {"flt-person-ana"}, {}, false, false,
         "receipt.png"},
        {"doc-002", ana, "contract", "2026-02-03T15:00:00.000Z",
         {{"Residential lease agreement", "Location: 12 Linden Street, Lyon", "People: Ana Martin, Ben Martin",
           "Start of the lease: 2024-03-01", "Rent of 950 EUR due on the 5th of each month",
           "Renew the lease before 2027-02-28"},
          {"Landlord: Claire Dubois", "Deposit: 1900 EUR", "Signed on 2024-02-15"}},
         0, {"flt-cat-home"}, {"flt-person-ana", "flt-person-ben"}, {"flt-loc-lyon"}, false, false, "lease.pdf"},
        {"doc-003", ana, "invoice", "2026-02-05T08:12:00.000Z",
         {{"Electricity invoice 2026-0113", "Period: January 2026", "Amount: 84.20 EUR", "Pay before 2026-02-20",
           "Location: 12 Linden Street, Lyon"}},
         0, {"flt-cat-home", "flt-cat-bank"}, {}, {"flt-loc-lyon"}, false, false, "electricity-january.pdf"},
        {"doc-004", ben, "insurance", "2026-01-03T10:00:00.000Z",
         {{"Car insurance certificate", "Holder: Ana Martin", "Vehicle: blue hatchback",
           "Valid from 2026-01-01 to 2026-12-31", "Renew the insurance before 2026-12-15"}},
         0, {"flt-cat-car"}, {"flt-person-ana"}, {}, false, false, "car-insurance.pdf"},
        {"doc-005", ana, "medical", "2025-11-20T16:45:00.000Z",
         {{"Vaccination record", "Name: Léa Martin", "Next booster due 2027-05-10"}}, 2, {"flt-cat-health"}, {"flt-person-lea"}, {},
         false, false, "vaccination.png"},
        {"doc-006", ben, "school", "2026-02-10T18:20:00.000Z",
         {{"School report, second term", "Name: Léa Martin", "Parents meeting on 2026-03-18 17:30",
           "Very good work in mathematics"}},
         0, {"flt-cat-school"}, {"flt-person-lea"}, {}, false, false, "school-report.pdf"},
        {"doc-007", ana, "identity", "2025-09-01T12:00:00.000Z",
         {{"Passport", "Holder: Ana Martin", "Expires on 2031-08-22"}}, 1, {}, {"flt-person-ana"}, {}, true, false, "passport.png"},
        {"doc-008", ben, "payslip", "2026-02-28T07:00:00.000Z",
         {{"Payslip February 2026", "Name: Ben Martin", "Net salary: 2450 EUR", "Paid on 2026-02-27"}}, 0, {"flt-cat-bank"},
         {"flt-person-ben"}, {}, false, false, "payslip-2026-02.pdf"},
        {"doc-009", ana, "tax", "2026-01-25T09:00:00.000Z",
         {{"Income tax notice 2025", "People: Ana Martin, Ben Martin", "Amount due: 1320 EUR", "Pay before 2026-09-15"}},
         0, {"flt-cat-bank"}, {"flt-person-ana", "flt-person-ben"}, {}, false, false, "tax-notice-2025.pdf"},
        {"doc-010", ana, "warranty", "2025-11-04T14:30:00.000Z",
         {{"Washing machine warranty", "Purchased on 2025-11-03", "Warranty until 2027-11-03"}}, 1, {"flt-cat-home"}, {}, {"flt-loc-lyon"},
         false, false, "warranty.png"},
        {"doc-011", ben, "medical", "2026-03-01T11:15:00.000Z",
         {{"Dentist appointment", "Name: Léa Martin", "Appointment on 2026-04-07 09:00", "Location: 4 Central Street, Lyon"}},
         0, {"flt-cat-health"}, {"flt-person-lea"}, {}, false, false, "dentist.pdf"},
        {"doc-012", ana, "contract", "2021-06-01T10:00:00.000Z",
         {{"Mobile phone contract", "Holder: Ana Martin", "Signed on 2021-06-01", "Ended on 2025-06-01"}}, 0, {"flt-cat-bank"},
         {"flt-person-ana"}, {}, false, true, "phone-contract.pdf"},
    };
    const QList<QColor> accents = {QColor(0x5B, 0x7D, 0xB1), QColor(0x3E, 0x9E, 0x7A), QColor(0xC0, 0x6A, 0x3A),
                                   QColor(0x8A, 0x5C, 0xB8)};

    d.docs.clear();
    // Counts from 1, so it matches the number in the document key. It picks the accent and is the
    // base of the picture seeds.
    int n = 0;
    for (const DemoDoc &s : docs) {
        ++n;
        const QString key = QString::fromLatin1(s.key);
        QStringList lines;
        // The pages are flattened into one list, so a label is found on whichever page it stands
        // and the full text covers the whole document.
        for (const QStringList &p : s.pages)
            lines += p;
        Json j = Json::object();
        j["keyDoc"] = s.key;
        // A second identity of the document, which the assistant's answers cite and postNewMessage
        // compares with the one the client sends.
        j["keyDocAI"] = std::string(s.key) + "-ai";
        j["keyFamily"] = demoFamily;
        j["keyAuthor"] = s.author;
        j["description"] = "";
        j["isPrivate"] = s.isPrivate;
        j["categoriesKey"] = js::stringArray(s.categories);
        j["personsKey"] = js::stringArray(s.persons);
        j["locationsKey"] = js::stringArray(s.locations);
        j["messages"] = Json::array();
        j["grokTypeDocument"] = s.type;
        j["grokLocation"] = js::text(labelled(lines, {QStringLiteral("Location")}));
        j["grokPeople"] = js::text(labelled(lines, {QStringLiteral("People"), QStringLiteral("Name"), QStringLiteral("Holder")}));
        // This is the day of publication, not a date found in the text: "2026-01-12T09:30:00.000Z"
        // gives "2026-01-12".
        j["grokDocDate"] = std::string(s.published).substr(0, 10);
        j["grokSummary"] = js::text(lines.first());
        j["publishedDate"] = s.published;
        // The archive state is the text "Y" or an empty string, not a boolean; getDocsArchived and
        // setDocArchive compare with "Y".
        j["archive"] = s.archived ? "Y" : "";
        j["pictures"] = Json::array();
        j["pdfs"] = Json::array();
        j["fulltext"] = js::text(lines.join(QLatin1Char('\n')));
        j["isDescriptionEncrypted"] = false;
        j["userTypeDocument"] = "";
        // The remainder keeps the index inside the four colours: doc-001 takes index 1, doc-004
        // index 0 and doc-005 index 1 again.
        const QColor accent = accents[n % accents.size()];
        if (s.pictures > 0) {
            for (int i = 0; i < s.pictures; ++i) {
                // The two pictures of doc-005 become img-005-1 and img-005-2, with seeds 5 and 6
                // so that they are drawn from different seeds.
                const QString imgKey = i == 0 && key == QLatin1String("doc-001")
                    ? QStringLiteral("img-001") // the key the first demo documents always had
                    : QStringLiteral("img-") + key.mid(4) + QLatin1Char('-') + QString::number(i + 1);
                j["pictures"].push_back(picture(d, imgKey, QString::fromLatin1(s.fileName), accent, n + i));
            }
        } else {
            // For doc-002 this is pdf-001, which cannot clash with doc-001 because that one has a
            // picture and no PDF. The others keep their own number, such as pdf-003.
            const QString pdfKey = key == QLatin1String("doc-002") ? QStringLiteral("pdf-001") : QStringLiteral("pdf-") + key.mid(4);
            d.files.insert(pdfKey, {media::makePdf(s.pages), "application/pdf", QString::fromLatin1(s.fileName)});
            Json pages = Json::array();
            // Each PDF page also gets a picture and a thumbnail, so the two-page lease adds
            // pdf-001-p1 and pdf-001-p2 with their "-t" files.
            for (qsizetype p = 0; p < s.pages.size(); ++p)
                pages.push_back(picture(d, pdfKey + QStringLiteral("-p") + QString::number(p + 1),
                                        QString::fromLatin1(s.fileName), accent, n + int(p)));
            j["pdfs"].push_back(Json{{"keyPdf", js::text(pdfKey)}, {"pdfName", s.fileName}, {"pages", pages}});
        }
        d.docs.append(j);
    }
    // The passport's private note is encrypted with its author's personal key.
    for (Json &j : d.docs)
        if (j["keyDoc"] == "doc-007") {
            // Unlike a vault value, an encrypted note has no "enc1:" prefix; the flag set next is
            // what marks it, so the two must change together.
            j["description"] = js::text(encrypt(QStringLiteral("Passport number 19AB23456, kept in the desk drawer.")));
            j["isDescriptionEncrypted"] = true;
        }
        else if (j["keyDoc"] == "doc-002") {
            j["messages"].push_back(Json{{"keyUser", ben},
                                         {"message", "The landlord agreed to repaint the kitchen."},
                                         {"publishedDate", "2026-02-04T19:02:00.000Z"}});
        }
    // Equals the publication time of doc-011, the newest of the twelve. A newer row in the table
    // would need a later value here.
    d.lastDocUpdated = QStringLiteral("2026-03-01T11:15:00.000Z");

    d.favorites = {
        Json{{"keyDocFavorite", "fav-demo-1"}, {"keyFamily", demoFamily}, {"keyUser", ana}, {"keyDoc", "doc-002"}, {"isFavorite", true}},
        Json{{"keyDocFavorite", "fav-demo-2"}, {"keyFamily", demoFamily}, {"keyUser", ana}, {"keyDoc", "doc-009"}, {"isFavorite", true}},
    };

    Json answer = Json::object();
    answer["error"] = false;
    answer["message"] = "";
    // The mark in brackets and the keyDocs list both use the document's keyDocAI, not its keyDoc,
    // and have to name the same document.
    answer["response"] = "Here is what I found in your documents:\n- Pay before 2026-02-20 [ID:doc-003-ai]";
    answer["keyDocs"] = Json::array({"doc-003-ai"});
    d.chats = {Json{{"keyDocAskChat", "chat-demo-1"},
                    {"keyFamily", demoFamily},
                    {"keyUser", ana},
                    {"chatItems", Json::array({Json{{"userquestion", "When is the electricity invoice due?"},
                                                    {"airesponse", answer},
                                                    {"questionDate", "2026-02-06T08:00:00.000Z"}}})},
                    {"publishedDate", "2026-02-06T08:00:00.000Z"}}};

    const QStringList todo{QStringLiteral("TODO")};
    // Each due date repeats one from the linked document's text. The last task has neither
    // document nor date, which covers the empty key and the null date.
    d.tasks = {
        task("task-demo-1", "doc-003", "Pay the electricity invoice", "84.20 EUR for January.", "2026-02-20T00:00:00.000Z",
             {QString::fromLatin1(ana)}, true, todo, "2026-02-05T08:30:00.000Z"),
        task("task-demo-2", "doc-004", "Renew the car insurance", "Compare two offers first.", "2026-12-15T00:00:00.000Z",
             {QString::fromLatin1(ben)}, false, {QStringLiteral("TODO"), QStringLiteral("PENDING")},
             "2026-01-03T10:30:00.000Z"),
        task("task-demo-3", "doc-006", "Parents meeting", "Second-term meeting with the teacher.", "2026-03-18T17:30:00.000Z",
             {QString::fromLatin1(ana), QString::fromLatin1(ben)}, false, {QStringLiteral("TODO"), QStringLiteral("INPROGRESS")},
             "2026-02-10T18:30:00.000Z"),
        task("task-demo-4", "doc-009", "Pay the income tax", "1320 EUR.", "2026-09-15T00:00:00.000Z", {QString::fromLatin1(ben)},
             true, todo, "2026-01-25T09:30:00.000Z"),
        task("task-demo-5", "doc-011", "Dentist appointment for Léa", "", "2026-04-07T09:00:00.000Z",
             {QString::fromLatin1(ana)}, false, todo, "2026-03-01T11:30:00.000Z"),
        task("task-demo-6", "", "Buy a birthday present for Léa", "", "", {QString::fromLatin1(ben)}, false,
             {QStringLiteral("TODO"), QStringLiteral("COMPLETED")}, "2026-01-10T12:00:00.000Z"),
    };

    // The set mixes entry types, owners and sharing: Ana has four entries, one of them shared with
    // both others, and Ben has one. The same code can be plain in one type and encrypted in
    // another, as LOCATION is for the wifi and the gate, so a reader has to go by the prefix.
    d.pwds = {
        vaultEntry("pwd-demo-1", ana, "website",
                   Json::array({pair("URL", QStringLiteral("https://energy.example.test")),
                                pair("LOGIN", QStringLiteral("ana@demo-family.test")),
                                secret("PASSWORD", QStringLiteral("Kettle-Sunrise-42")), pair("NOTES", QStringLiteral("Electricity account"))}),
                   "2026-01-05T10:00:00.000Z", true),
        vaultEntry("pwd-demo-2", ana, "wifi",
                   Json::array({pair("SSID", QStringLiteral("Martin-Home")), secret("PASSWORD", QStringLiteral("linden-street-2024")),
                                pair("SECURITY", QStringLiteral("WPA2")), pair("LOCATION", QStringLiteral("Home")),
                                secret("NOTES", QStringLiteral("Router in the hall cupboard"))}),
                   "2026-01-06T10:00:00.000Z", false, {QString::fromLatin1(ben), QString::fromLatin1(lea)}),
        vaultEntry("pwd-demo-3", ana, "physical_code",
                   Json::array({pair("KIND", QStringLiteral("Gate")), secret("LOCATION", QStringLiteral("Garden gate")),
                                secret("CODE", QStringLiteral("4821"))}),
                   "2026-01-07T10:00:00.000Z"),
        vaultEntry("pwd-demo-4", ana, "secure_note",
                   Json::array({secret("TITLE", QStringLiteral("Instructions for my family")),
                                secret("CONTENT", QStringLiteral("The important papers are in the blue folder."))}),
                   "2026-01-08T10:00:00.000Z"),
        vaultEntry("pwd-demo-5", ben, "bank_card",
                   Json::array({pair("BANK", QStringLiteral("Demo Bank")), pair("CARD_BRAND", QStringLiteral("Visa")),
                                pair("LAST4", QStringLiteral("4242")), secret("PIN", QStringLiteral("1234"))}),
                   "2026-01-09T10:00:00.000Z"),
    };
}

// Appends to the tasks already there; a count of zero or less adds none.
void Backend::seedGeneratedTasks(int count)
{
    // A fixed seed: the same family of tasks at every start, spread over the
    // statuses, the three members and a year and a half of due dates (one in
    // five without a date), as a family that has used the service for years.
    static const char *const statuses[] = {"DRAFT", "TODO", "PENDING", "INPROGRESS", "BLOCKED",
                                           "INREVIEW", "TESTING", "COMPLETED", "CANCELLED", "ARCHIVED"};
    const QString people[] = {QString::fromLatin1(ana), QString::fromLatin1(ben), QString::fromLatin1(lea)};
    withData([&](FamilyData &d) {
        // All values come from one sequence, so adding, removing or moving a single draw changes
        // every task after it. The standard leaves the distribution's method open, so another
        // standard library can give other values.
        std::mt19937 rng(11);
        auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // UTC keeps the dates independent of the host's time zone. With up to 540 days added, they
        // run from 2025-06-01 to 2026-11-23.
        const QDateTime first(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            // The texts are held in named byte arrays because task takes raw pointers, which have
            // to stay valid until the call ends.
            const QByteArray key = QStringLiteral("task-gen-%1").arg(i).toLatin1();
            const QByteArray title = QStringLiteral("Generated task number %1 with a title").arg(i).toUtf8();
            // One of the five values 0 to 4 leaves the date empty, which task turns into null.
            const QByteArray due = between(0, 4) == 0
                ? QByteArray()
                : first.addSecs(qint64(between(0, 540)) * 86400 + qint64(between(0, 23)) * 3600)
                      .toString(Qt::ISODateWithMs).toLatin1();
            QStringList assignees;
            // A draw of 0 to 2 gives one to three picks, as the loop also runs for k = 0. Every
            // task thus has at least one assignee, and repeated picks are dropped afterwards.
            for (int k = between(0, 2); k >= 0; --k)
                assignees.append(people[between(0, 2)]);
            assignees.removeDuplicates();
            // The upper bound 9 belongs to the ten statuses above and has to follow if that list
            // changes. With a single status the history has one entry, even for a completed task.
            d.tasks.push_back(task(key.constData(), "", title.constData(), "", due.constData(), assignees,
                                   between(0, 5) == 0, {QString::fromLatin1(statuses[between(0, 9)])},
                                   "2025-05-01T08:00:00.000Z"));
        }
    });
}

} // namespace standin
