/*
 * Holds the wording of the personal key page in English, French and Spanish and looks a text up by
 * its key. Each language has one table, built on first use and shared from then on. A lookup
 * without a language takes the session's from the memory data provider and goes on to the lookup
 * that names one; this picks a table, searches it for the key, and gives back either the text or a
 * visible error string. The three tables carry the same keys, so a key added, renamed or removed
 * in one has to change in the other two as well.
 */
#include "app/admin/admin_key_page.h"

#include "providers/memory_data_provider.h"

// The key on the left of a row is what callers pass to translate(), and it stays the same in all
// languages; only the text on the right is translated. Renaming a key therefore means changing its
// callers too, and the compiler does not notice a forgotten one: keys are plain strings, so a
// mismatch only shows at run time, as the error text.
const QList<LabelModel> &AdminKeyPage::labelsEN()
{
    // Being a function-local static, the table is built once, at the first call, and that first
    // build is safe even if two threads arrive together. It also avoids depending on the order in
    // which globals of other source files are initialised. A long text is split into adjacent
    // literals which the compiler joins with nothing between them, so each piece must keep its own
    // trailing space or \n. The \n are part of the text: "intro" has seven, hence eight lines, in
    // each language.
    static const QList<LabelModel> rows = labelRows({
        {"title", "Your Personal Key"},
        {"subtitle", "Keep your sensitive data completely private"},
        {"intro",
         "You can protect your sensitive data so that only you can ever read it.\nWhen you turn on protection, your "
         "device creates a unique key and asks you to choose a secret phrase.\nThese two things are what lock your "
         "information.\nThey are never sent to us, never stored on our servers, and never shared with anyone: they "
         "stay with you.\nThat's what makes this so secure: you are the only person who can unlock your sensitive "
         "data.\nSo that you never lose access, your device will create a recovery PDF.\nIt contains everything you "
         "need to set up your key on your other devices: your phone, tablet, or computer.\nKeep this PDF somewhere "
         "safe, as you would an important document, because anyone who has it can open your protected information."},
        {"no_keys", "No keys generated yet"},
        {"secret_phrase", "Secret Phrase"},
        {"new_phrase_tooltip", "Suggest a new secret phrase"},
        {"phrase_examples", "Here are some examples of secret phrases, but you can create your own."},
        {"create_key", "Create Your Personal Key"},
        {"phrase_required", "Secret phrase is required!"},
        {"phrase_incorrect", "Secret phrase is incorrect!"},
        {"or", "OR"},
        {"import_keys", "Import your previously generated keys"},
        {"each_member", "Each family member can create their own key, and only the person who created it will be "
                        "able to view their decrypted content."},
        {"not_for_login", "These two keys are not for logging in, but for safely encrypting your sensitive data."},
        {"security_key", "Your security key (128 bits)"},
        {"your_secret_phrase", "Your Secret Phrase"},
        {"copied", "Copied!"},
        {"keys_shown_once",
         "Here are your two keys, which will be displayed only this once.\nYou can now encrypt your sensitive data "
         "securely.\nYou have two options: either copy them and save them in a secure location, or generate a PDF "
         "and store it in a safe place.\nIf you want to use another device, you will be asked to provide your "
         "keys.\nThese two keys are stored in this device's keychain and will not be requested from you again."},
        {"generate_pdf", "Generate your PDF"},
        {"pdf_in_downloads", "Your PDF certificate is in your Downloads folder."},
        {"pdf_in_documents", "Your PDF certificate is in your Documents folder."},
        {"pdf_not_opened", "The certificate could not be opened."},
        {"close", "CLOSE"},
        {"keys_active", "Your keys are now active on this device.\nYour encrypted fields are readable only by you."},
        {"reprint_info", "To reprint your certificate, just enter your secret phrase."},
        {"reprint_pdf", "Reprint your certificate as a PDF"},
        {"delete", "Delete"},
        {"delete_keys_title", "Delete your two keys!"},
        {"delete_keys_message", "Are you sure you want to delete your keys from this device?"},
        {"delete_keys_link", "Delete your two keys from this device."},
        {"import_title", "Import Your Personal Key"},
        {"import_intro",
         "Import your personal key using your saved keys.\nScan the QR code from your PDF file, or copy and paste "
         "them,\nthen add your security key and your secret phrase: both are required.\nThis will let you view your "
         "sensitive data on this device.\nIf this device isn't yours, don't forget to delete your key from it."},
        {"save_on_device", "Save your keys on this device."},
        {"save", "Save"},
        {"key_required", "Your security key is required!"},
        {"key_invalid", "QR code / key is invalid."},
    });
    // Returning a reference is sound because a static outlives the call: it stays valid until the
    // program's statics are destroyed. It is const, so callers share one table and cannot alter it
    // for each other.
    return rows;
}

// Same 36 keys as the English table, in the same order, which makes a missing row easy to spot
// when the tables are compared side by side. A key left out here would not fall back to the
// English text within translate(): the lookup uses the one table it was given.
const QList<LabelModel> &AdminKeyPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"title", "Votre clé personnelle"},
        {"subtitle", "Gardez vos données sensibles totalement privées"},
        {"intro",
         "Vous pouvez protéger vos données sensibles pour que vous seul puissiez les lire.\nQuand vous activez la "
         "protection, votre appareil crée une clé unique et vous demande de choisir une phrase secrète.\nCe sont ces "
         "deux éléments qui verrouillent vos informations.\nIls ne nous sont jamais envoyés, ne sont jamais stockés "
         "sur nos serveurs et ne sont jamais partagés\u00A0: ils restent avec vous.\nC'est ce qui rend cette protection si "
         "sûre\u00A0: vous êtes la seule personne à pouvoir déverrouiller vos données sensibles.\nPour que vous ne perdiez "
         "jamais l'accès, votre appareil crée un PDF de récupération.\nIl contient tout ce qu'il faut pour installer "
         "votre clé sur vos autres appareils\u00A0: téléphone, tablette ou ordinateur.\nConservez ce PDF en lieu sûr, "
         "comme un document important, car quiconque le possède peut ouvrir vos informations protégées."},
        {"no_keys", "Aucune clé générée pour l'instant"},
        {"secret_phrase", "Phrase secrète"},
        {"new_phrase_tooltip", "Proposer une nouvelle phrase secrète"},
        {"phrase_examples", "Voici quelques exemples de phrases secrètes, mais vous pouvez créer la vôtre."},
        {"create_key", "Créer votre clé personnelle"},
        {"phrase_required", "La phrase secrète est obligatoire\u00A0!"},
        {"phrase_incorrect", "La phrase secrète est incorrecte\u00A0!"},
        {"or", "OU"},
        {"import_keys", "Importer vos clés générées auparavant"},
        {"each_member", "Chaque membre de la famille peut créer sa propre clé, et seule la personne qui l'a créée "
                        "pourra voir son contenu déchiffré."},
        {"not_for_login", "Ces deux clés ne servent pas à se connecter, mais à chiffrer vos données sensibles en toute "
                          "sécurité."},
        {"security_key", "Votre clé de sécurité (128 bits)"},
        {"your_secret_phrase", "Votre phrase secrète"},
        {"copied", "Copié !"},
        {"keys_shown_once",
         "Voici vos deux clés, qui ne seront affichées que cette fois-ci.\nVous pouvez maintenant chiffrer vos "
         "données sensibles en toute sécurité.\nVous avez deux possibilités\u00A0: les copier et les ranger en lieu sûr, "
         "ou générer un PDF et le conserver en lieu sûr.\nSi vous voulez utiliser un autre appareil, vos clés vous "
         "seront demandées.\nCes deux clés sont enregistrées dans le trousseau de cet appareil et ne vous seront plus "
         "demandées."},
        {"generate_pdf", "Générer votre PDF"},
        {"pdf_in_downloads", "Votre certificat PDF est dans votre dossier Téléchargements."},
        {"pdf_in_documents", "Votre certificat PDF est dans votre dossier Documents."},
        {"pdf_not_opened", "Le certificat n'a pas pu être ouvert."},
        {"close", "FERMER"},
        {"keys_active", "Vos clés sont maintenant actives sur cet appareil.\nVos champs chiffrés ne sont lisibles que "
                        "par vous."},
        {"reprint_info", "Pour réimprimer votre certificat, saisissez simplement votre phrase secrète."},
        {"reprint_pdf", "Réimprimer votre certificat en PDF"},
        {"delete", "Supprimer"},
        {"delete_keys_title", "Supprimer vos deux clés\u00A0!"},
        {"delete_keys_message", "Voulez-vous vraiment supprimer vos clés de cet appareil\u00A0?"},
        {"delete_keys_link", "Supprimer vos deux clés de cet appareil."},
        {"import_title", "Importer votre clé personnelle"},
        {"import_intro",
         "Importez votre clé personnelle à partir de vos clés enregistrées.\nScannez le code QR de votre fichier PDF, "
         "ou copiez-collez-les,\npuis ajoutez votre clé de sécurité et votre phrase secrète\u00A0: les deux sont "
         "obligatoires.\nVous pourrez ainsi voir vos données sensibles sur cet appareil.\nSi cet appareil n'est pas "
         "le vôtre, n'oubliez pas d'en supprimer votre clé."},
        {"save_on_device", "Enregistrer vos clés sur cet appareil."},
        {"save", "Enregistrer"},
        {"key_required", "Votre clé de sécurité est obligatoire\u00A0!"},
        {"key_invalid", "Code QR / clé non valide."},
    });
    // As with the English table, the same object comes back at each call, so asking for it
    // repeatedly costs no rebuild or copy.
    return rows;
}

// Third table with the same keys. Some wording states facts that nothing here ties to the code
// they describe, such as the "128 bits" in "security_key" or the folder named in
// "pdf_in_downloads" and "pdf_in_documents". If such a fact changes, the row must be edited by
// hand in all three languages.
const QList<LabelModel> &AdminKeyPage::labelsES()
{
    // Accented letters and the opening signs '¡' and '¿' are typed directly in the literals, so
    // the source has to be compiled in the encoding it is saved in, or the text shown is garbled.
    static const QList<LabelModel> rows = labelRows({
        {"title", "Tu clave personal"},
        {"subtitle", "Mantén tus datos sensibles totalmente privados"},
        {"intro",
         "Puedes proteger tus datos sensibles para que solo tú puedas leerlos.\nAl activar la protección, tu "
         "dispositivo crea una clave única y te pide que elijas una frase secreta.\nEstos dos elementos son los que "
         "bloquean tu información.\nNunca se nos envían, nunca se guardan en nuestros servidores y nunca se comparten "
         "con nadie: se quedan contigo.\nEso es lo que lo hace tan seguro: eres la única persona que puede "
         "desbloquear tus datos sensibles.\nPara que nunca pierdas el acceso, tu dispositivo creará un PDF de "
         "recuperación.\nContiene todo lo necesario para configurar tu clave en tus otros dispositivos: teléfono, "
         "tableta u ordenador.\nGuarda este PDF en un lugar seguro, como un documento importante, porque quien lo "
         "tenga puede abrir tu información protegida."},
        {"no_keys", "Todavía no se han generado claves"},
        {"secret_phrase", "Frase secreta"},
        {"new_phrase_tooltip", "Sugerir una nueva frase secreta"},
        {"phrase_examples", "Estos son algunos ejemplos de frases secretas, pero puedes crear la tuya."},
        {"create_key", "Crear tu clave personal"},
        {"phrase_required", "¡La frase secreta es obligatoria!"},
        {"phrase_incorrect", "¡La frase secreta es incorrecta!"},
        {"or", "O"},
        {"import_keys", "Importar tus claves generadas anteriormente"},
        {"each_member", "Cada miembro de la familia puede crear su propia clave, y solo quien la creó podrá ver su "
                        "contenido descifrado."},
        {"not_for_login", "Estas dos claves no sirven para iniciar sesión, sino para cifrar tus datos sensibles de "
                          "forma segura."},
        {"security_key", "Tu clave de seguridad (128 bits)"},
        {"your_secret_phrase", "Tu frase secreta"},
        {"copied", "¡Copiado!"},
        {"keys_shown_once",
         "Estas son tus dos claves, que solo se mostrarán esta vez.\nYa puedes cifrar tus datos sensibles de forma "
         "segura.\nTienes dos opciones: copiarlas y guardarlas en un lugar seguro, o generar un PDF y guardarlo en un "
         "lugar seguro.\nSi quieres usar otro dispositivo, se te pedirán tus claves.\nEstas dos claves se guardan en "
         "el llavero de este dispositivo y no se te volverán a pedir."},
        {"generate_pdf", "Generar tu PDF"},
        {"pdf_in_downloads", "Tu certificado PDF está en tu carpeta Descargas."},
        {"pdf_in_documents", "Tu certificado PDF está en tu carpeta Documentos."},
        {"pdf_not_opened", "No se ha podido abrir el certificado."},
        {"close", "CERRAR"},
        {"keys_active", "Tus claves ya están activas en este dispositivo.\nTus campos cifrados solo los puedes leer "
                        "tú."},
        {"reprint_info", "Para volver a imprimir tu certificado, solo introduce tu frase secreta."},
        {"reprint_pdf", "Volver a imprimir tu certificado en PDF"},
        {"delete", "Eliminar"},
        {"delete_keys_title", "¡Eliminar tus dos claves!"},
        {"delete_keys_message", "¿Seguro que quieres eliminar tus claves de este dispositivo?"},
        {"delete_keys_link", "Eliminar tus dos claves de este dispositivo."},
        {"import_title", "Importar tu clave personal"},
        {"import_intro",
         "Importa tu clave personal con tus claves guardadas.\nEscanea el código QR de tu archivo PDF, o cópialas y "
         "pégalas,\ny añade tu clave de seguridad y tu frase secreta: ambas son obligatorias.\nAsí podrás ver tus "
         "datos sensibles en este dispositivo.\nSi este dispositivo no es tuyo, no olvides eliminar tu clave de él."},
        {"save_on_device", "Guardar tus claves en este dispositivo."},
        {"save", "Guardar"},
        {"key_required", "¡Tu clave de seguridad es obligatoria!"},
        {"key_invalid", "Código QR / clave no válido."},
    });
    // The caller does not own the list and must not free it; a caller that wants to change rows
    // has to take its own copy.
    return rows;
}

// The language is a parameter here, so a text can be had in a given language whatever the session
// uses. For example, key "save" with the French table gives "Enregistrer", and with the Spanish
// one "Guardar".
QString AdminKeyPage::translate(const QString &key, const QString &language)
{
    // All three table functions run before labelTableFor is entered, since arguments are evaluated
    // first; the first translation in any language thus builds all three tables, and later ones
    // only fetch references. The test asks whether a value was found, not whether it has content:
    // a row with an empty text would be returned as empty rather than reported as an error.
    if (std::optional<QString> v = labelValue(labelTableFor(language, labelsEN(), labelsFR(), labelsES()), key))
        return *v;
    // Reached when the lookup finds no value. The key is put in the result so that the faulty one
    // can be read on screen: a key "foo", which no table has, gives "Error: foo". The prefix is
    // the same in all languages, and callers get an ordinary string, with no other sign of the
    // failure.
    return QStringLiteral("Error: ") + key;
}

// Shortcut for texts in the session's language; lookup and error text are those of the
// two-argument form.
QString AdminKeyPage::translate(const QString &key)
{
    // The language is read anew at each call and not kept, so a change applies from the next
    // translation on. The result is a plain string: a text already placed in a widget keeps its
    // old language until it is translated and set again.
    return translate(key, MemoryDataProvider::instance().language());
}
