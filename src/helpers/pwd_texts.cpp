/*
 * Translates the fixed English texts of the password types into French or Spanish. One array of
 * rows holds the three languages side by side, and build turns one of its columns into a list that
 * pairs the English text with its translation. Each list is made on first use and then kept. A
 * lookup goes from pwdTr, which adds the interface language, to pwdTrIn, which picks the list and
 * searches it for the exact English text. Whatever is not found comes back as it was given, so
 * English needs no list of its own.
 */
#include "helpers/pwd_texts.h"

#include "providers/memory_data_provider.h"

namespace {

// One text in three languages. The rows below fill the members by position, so the order English,
// French, Spanish must be the same here and in every row. All three have the same type, so
// exchanging two of them would still build and simply show the wrong language.
struct Row {
    // The lookup key as well as the English text. It has to equal the text passed for translation
    // character for character, so a wording changed where the text is used must be changed here
    // too, or it stays in English. If a key stood in two rows, the earlier row would win.
    const char *en;
    const char *fr;
    // A row written with only two texts would still build and leave this pointer null. fromUtf8
    // turns a null pointer into an empty text, so the label would then be blank in Spanish instead
    // of falling back to English.
    const char *es;
};

// English text of the type table, French, Spanish.
const Row kRows[] = {
    // Type names and descriptions.
    {"Website / App", "Site web / Application", "Sitio web / Aplicación"},
    {"Online accounts and apps", "Comptes en ligne et applications", "Cuentas en línea y aplicaciones"},
    {"Bank card", "Carte bancaire", "Tarjeta bancaria"},
    {"Credit and debit cards", "Cartes de crédit et de débit", "Tarjetas de crédito y débito"},
    {"Bank account", "Compte bancaire", "Cuenta bancaria"},
    {"Online banking and account details", "Banque en ligne et coordonnées du compte",
     "Banca en línea y datos de la cuenta"},
    {"Device", "Appareil", "Dispositivo"},
    {"Phones, tablets and computers", "Téléphones, tablettes et ordinateurs", "Teléfonos, tabletas y ordenadores"},
    {"Wi-Fi", "Wi-Fi", "Wi-Fi"},
    {"Home, office and vacation networks", "Réseaux de la maison, du bureau et des vacances",
     "Redes de casa, oficina y vacaciones"},
    {"Email", "E-mail", "Correo electrónico"},
    {"Email accounts", "Comptes e-mail", "Cuentas de correo electrónico"},
    {"Physical code", "Code physique", "Código físico"},
    {"Safes, alarms, gates, padlocks and key boxes", "Coffres-forts, alarmes, portails, cadenas et boîtes à clés",
     "Cajas fuertes, alarmas, portones, candados y cajas de llaves"},
    {"Secure note", "Note sécurisée", "Nota segura"},
    {"Anything else, like instructions for your loved ones", "Tout le reste, comme des instructions pour vos proches",
     "Cualquier otra cosa, como instrucciones para tus seres queridos"},
    // Field labels.
    {"Website or app", "Site web ou application", "Sitio web o aplicación"},
    {"Username", "Nom d'utilisateur", "Nombre de usuario"},
    {"Password", "Mot de passe", "Contraseña"},
    {"2FA secret key", "Clé secrète 2FA", "Clave secreta 2FA"},
    {"Backup codes", "Codes de secours", "Códigos de respaldo"},
    {"Notes", "Notes", "Notas"},
    {"Bank", "Banque", "Banco"},
    {"Card type", "Type de carte", "Tipo de tarjeta"},
    {"Cardholder name", "Nom du titulaire", "Nombre del titular"},
    {"Last 4 digits", "4 derniers chiffres", "Últimos 4 dígitos"},
    {"Card number", "Numéro de carte", "Número de tarjeta"},
    {"Expiration date", "Date d'expiration", "Fecha de vencimiento"},
    {"Security code (CVV)", "Code de sécurité (CVV)", "Código de seguridad (CVV)"},
    {"PIN code", "Code PIN", "Código PIN"},
    {"Lost or stolen card phone", "Téléphone en cas de perte ou de vol", "Teléfono en caso de pérdida o robo"},
    {"Account type", "Type de compte", "Tipo de cuenta"},
    {"Online banking website", "Site de la banque en ligne", "Sitio de banca en línea"},
    {"Security code or key", "Code ou clé de sécurité", "Código o clave de seguridad"},
    {"Routing number", "Code banque et guichet", "Número de ruta bancaria"},
    {"Account number", "Numéro de compte", "Número de cuenta"},
    {"IBAN / SWIFT", "IBAN / SWIFT", "IBAN / SWIFT"},
    {"Advisor name", "Nom du conseiller", "Nombre del asesor"},
    {"Advisor phone", "Téléphone du conseiller", "Teléfono del asesor"},
    {"Device type", "Type d'appareil", "Tipo de dispositivo"},
    {"Brand and model", "Marque et modèle", "Marca y modelo"},
    {"Used by", "Utilisé par", "Usado por"},
    {"Unlock code or password", "Code de déverrouillage ou mot de passe", "Código de desbloqueo o contraseña"},
    {"SIM PIN", "PIN de la carte SIM", "PIN de la SIM"},
    {"SIM PUK code", "Code PUK de la carte SIM", "Código PUK de la SIM"},
    {"Linked account", "Compte associé", "Cuenta vinculada"},
    {"Serial number or IMEI", "Numéro de série ou IMEI", "Número de serie o IMEI"},
    {"Network name", "Nom du réseau", "Nombre de la red"},
    {"Security type", "Type de sécurité", "Tipo de seguridad"},
    {"Location", "Emplacement", "Ubicación"},
    {"Router admin password", "Mot de passe d'administration du routeur", "Contraseña de administración del router"},
    {"Provider", "Fournisseur", "Proveedor"},
    {"Email address", "Adresse e-mail", "Dirección de correo electrónico"},
    {"Recovery email", "E-mail de récupération", "Correo de recuperación"},
    {"Recovery phone", "Téléphone de récupération", "Teléfono de recuperación"},
    {"Type", "Type", "Tipo"},
    {"Code", "Code", "Código"},
    {"Duress code", "Code sous contrainte", "Código de coacción"},
    {"How to use", "Mode d'emploi", "Cómo usarlo"},
    {"Monitoring or installer company", "Société de télésurveillance ou d'installation",
     "Empresa de vigilancia o instaladora"},
    {"Company phone", "Téléphone de la société", "Teléfono de la empresa"},
    {"Title", "Titre", "Título"},
    {"Content", "Contenu", "Contenido"},
    // Field hints.
    {"e.g. the address of the sign-in page, or the app's name",
     "ex. l'adresse de la page de connexion, ou le nom de l'application",
     "p. ej., la dirección de la página de inicio de sesión o el nombre de la aplicación"},
    {"e.g. the address of your bank's sign-in page", "ex. l'adresse de la page de connexion de votre banque",
     "p. ej., la dirección de la página de inicio de sesión de tu banco"},
    {"The login you use to sign in", "L'identifiant que vous utilisez pour vous connecter",
     "El identificador que usa para iniciar sesión"},
    {"The username you use to sign in", "Le nom d'utilisateur que vous utilisez pour vous connecter",
     "El nombre de usuario que usa para iniciar sesión"},
    {"Setup key shown when enabling two-factor authentication",
     "Clé de configuration affichée lors de l'activation de la double authentification",
     "Clave de configuración mostrada al activar la verificación en dos pasos"},
    {"One code per line", "Un code par ligne", "Un código por línea"},
    {"e.g. Chase, Bank of America", "ex. Chase, Bank of America", "p. ej., Chase, Bank of America"},
    {"Name as printed on the card", "Nom tel qu'imprimé sur la carte", "Nombre tal como aparece en la tarjeta"},
    {"Shown in the list to recognize the card", "Affichés dans la liste pour reconnaître la carte",
     "Se muestran en la lista para reconocer la tarjeta"},
    {"Full number, stored encrypted", "Numéro complet, stocké chiffré", "Número completo, guardado cifrado"},
    {"MM/YY", "MM/AA", "MM/AA"},
    {"3 or 4 digits on the card", "3 ou 4 chiffres sur la carte", "3 o 4 dígitos en la tarjeta"},
    {"Bank number to block the card", "Numéro de la banque pour faire opposition",
     "Número del banco para bloquear la tarjeta"},
    {"e.g. Chase, TD Bank", "ex. Chase, TD Bank", "p. ej., Chase, TD Bank"},
    {"Online banking login", "Identifiant de la banque en ligne", "Usuario de la banca en línea"},
    {"Extra code, security answers or device key", "Code supplémentaire, réponses de sécurité ou clé d'appareil",
     "Código adicional, respuestas de seguridad o clave de dispositivo"},
    {"US: 9 digits. Canada: transit + institution", "États-Unis\u00A0: 9 chiffres. Canada\u00A0: transit + institution",
     "EE. UU.: 9 dígitos. Canadá: tránsito + institución"},
    {"Only for foreign accounts", "Uniquement pour les comptes à l'étranger", "Solo para cuentas en el extranjero"},
    {"e.g. iPhone 16 Pro, Dell XPS 13", "ex. iPhone 16 Pro, Dell XPS 13", "p. ej., iPhone 16 Pro, Dell XPS 13"},
    {"Who uses this device", "Qui utilise cet appareil", "Quién usa este dispositivo"},
    {"PIN, password or pattern description", "PIN, mot de passe ou description du schéma",
     "PIN, contraseña o descripción del patrón"},
    {"Needed if the SIM is locked", "Nécessaire si la carte SIM est bloquée", "Necesario si la SIM está bloqueada"},
    {"Apple ID, Google or Microsoft account", "Identifiant Apple, compte Google ou Microsoft",
     "ID de Apple, cuenta de Google o Microsoft"},
    {"Useful for insurance or theft reports", "Utile pour l'assurance ou une déclaration de vol",
     "Útil para el seguro o una denuncia de robo"},
    {"Name shown in the Wi-Fi list", "Nom affiché dans la liste des réseaux Wi-Fi",
     "Nombre que aparece en la lista de redes Wi-Fi"},
    {"Usually WPA2 or WPA3", "En général WPA2 ou WPA3", "Normalmente WPA2 o WPA3"},
    {"e.g. Home, Office, Beach house", "ex. Maison, Bureau, Maison de vacances", "p. ej., Casa, Oficina, Casa de playa"},
    {"To manage the router (optional)", "Pour gérer le routeur (facultatif)", "Para administrar el router (opcional)"},
    {"Backup address to recover the account", "Adresse de secours pour récupérer le compte",
     "Dirección alternativa para recuperar la cuenta"},
    {"e.g. Home basement, Office front door", "ex. Sous-sol de la maison, porte d'entrée du bureau",
     "p. ej., Sótano de casa, puerta principal de la oficina"},
    {"Alarm code that silently calls for help", "Code d'alarme qui appelle les secours en silence",
     "Código de alarma que pide ayuda en silencio"},
    {"e.g. Enter code then #, wait 10 seconds", "ex. Saisir le code puis #, attendre 10 secondes",
     "p. ej., Introducir el código y luego #, esperar 10 segundos"},
    {"e.g. ADT, with account number", "ex. ADT, avec le numéro de contrat", "p. ej., ADT, con el número de cuenta"},
    {"e.g. Instructions for my family", "ex. Instructions pour ma famille", "p. ej., Instrucciones para mi familia"},
    {"Only you can read this note", "Vous seul pouvez lire cette note", "Solo tú puedes leer esta nota"},
    // Select options.
    {"Other", "Autre", "Otro"},
    {"Checking", "Compte courant", "Cuenta corriente"},
    {"Savings", "Épargne", "Ahorros"},
    {"Business", "Professionnel", "Empresa"},
    {"Brokerage", "Compte-titres", "Cuenta de valores"},
    {"Retirement", "Retraite", "Jubilación"},
    {"Phone", "Téléphone", "Teléfono"},
    {"Tablet", "Tablette", "Tableta"},
    {"Computer", "Ordinateur", "Ordenador"},
    {"Watch", "Montre", "Reloj"},
    {"None", "Aucune", "Ninguna"},
    {"Safe", "Coffre-fort", "Caja fuerte"},
    {"Alarm", "Alarme", "Alarma"},
    {"Gate", "Portail", "Portón"},
    {"Garage door", "Porte de garage", "Puerta de garaje"},
    {"Padlock", "Cadenas", "Candado"},
    {"Key box", "Boîte à clés", "Caja de llaves"},
    {"Door lock", "Serrure de porte", "Cerradura de puerta"},
};

// The parameter is a pointer to a member of Row, so one loop serves both languages:
// build(&Row::fr) reads the French text of each row and build(&Row::es) the Spanish one. The list
// keeps the order of the rows. Each LabelModel gets the English text first and the translation
// second, which pwdTrIn relies on when it compares code and returns value.
QList<LabelModel> build(const char *Row::*column)
{
    QList<LabelModel> out;
    // The count comes from the array itself, so the list allocates its memory once and a new row
    // needs no change here.
    out.reserve(std::size(kRows));
    for (const Row &r : kRows)
        out.append(LabelModel{QString::fromUtf8(r.en), QString::fromUtf8(r.*column)});
    return out;
}

} // namespace

// The list is built on the first call; C++ guarantees that a local static is initialised once even
// when several threads arrive together. It is const and lives for the rest of the run, so callers
// may keep the reference and read it without a copy.
const QList<LabelModel> &pwdTextsFR()
{
    static const QList<LabelModel> table = build(&Row::fr);
    return table;
}

// Has a static of its own, so a run that asks only for French does not build the Spanish list, and
// a change of language in between leaves both lists in place.
const QList<LabelModel> &pwdTextsES()
{
    static const QList<LabelModel> table = build(&Row::es);
    return table;
}

// The language code is compared exactly: "fr" and "es" select a list, while "FR" or "fr-CA" return
// the English text. The text is matched just as strictly: with "es", "Savings" gives "Ahorros",
// but "savings" or "Savings " with a trailing blank comes back unchanged.
QString pwdTrIn(const QString &language, const QString &text)
{
    // Leaves before a list is chosen, so an empty text neither causes a list to be built nor
    // searches one.
    if (text.isEmpty())
        return text;
    // Points at one of the two static lists without copying it. The branch for other languages
    // returns, so the pointer is set whenever the loop below is reached.
    const QList<LabelModel> *table = nullptr;
    if (language == QLatin1String("fr"))
        table = &pwdTextsFR();
    else if (language == QLatin1String("es"))
        table = &pwdTextsES();
    else
        return text;
    // A linear search that ends at the first match. A text without a row is compared with the
    // whole list before the search gives up, so texts that cannot have a translation are better
    // not sent here.
    for (const LabelModel &row : *table)
        if (row.code == text)
            return row.value;
    // Giving the input back keeps a text without a row visible; a select value missing from the
    // table reaches an entry's title this way. The caller cannot tell this case from a translation
    // that equals the English, such as "Notes" in French.
    return text;
}

// The language is read on each call, so a change in the session store takes effect with the next
// lookup. Texts returned earlier stay in the old language until they are asked for again.
QString pwdTr(const QString &text) { return pwdTrIn(MemoryDataProvider::instance().language(), text); }
