/*
 * Supplies the wording for turning on, using and turning off two-factor authentication in English,
 * French and Spanish. The texts sit in two families of tables, one for setup and sign-in and one
 * for switching the feature off, each table being built on first use and kept until the program
 * ends. A lookup by key reads the current language, searches the matching table of one family, and
 * hands a key it doesn't find there to the general guest labels. The three tables of a family
 * carry the same keys, so a key added to one has to be added to its two siblings as well. Texts
 * come back raw, with markers such as {n} still in them for the caller to fill.
 */
#include "app/twofactor/twofactor_labels.h"

#include "guest/guest_ui/guest_labels.h"
#include "providers/memory_data_provider.h"

// English rows for setup, sign-in and recovery. The keys are what callers pass to otpT, so
// renaming one means renaming it in the French and Spanish tables and at its callers. Keys are
// unique within the table, because a lookup can give only one text per key.
const QList<LabelModel> &otpLabelsEN()
{
    // Built once, on the first call; the language guarantees that this is done by a single thread
    // while others wait. Neighbouring string pieces are joined with nothing between them, so the
    // space closing one piece matters: "Each time you " and "sign in" would otherwise run
    // together. step2_text ends in a newline after its colon, so a key appended to it starts on
    // its own line. The titles "Step 1 of 3" to "Step 3 of 3" have their numbers written in, while
    // step_of takes them through markers: 2 and 3 give "STEP 2 OF 3".
    static const QList<LabelModel> rows = labelRows({
        {"ask_title", "Add an extra layer of security"},
        {"ask_text",
         "Two-factor authentication (2FA) keeps your account safe even if someone learns your password.\nEach time you "
         "sign in, you'll enter a short code from an app on your phone.\nIt takes about 2 minutes to set up. Let's do "
         "it together."},
        {"enable_2fa", "Enable Two-Factor Authentication"},
        {"skip", "Skip for now"},
        {"dont_ask", "Don't ask me again"},
        {"step1_title", "Step 1 of 3: Install an app"},
        {"step1_text",
         "You'll need a free \"authenticator\" app on your phone.\nIt generates the security codes for you.\nWe "
         "recommend one of these:\nGoogle Authenticator: free, on the App Store and Google Play\nMicrosoft "
         "Authenticator: free, on the App Store and Google Play\nInstall one, then tap Next."},
        {"next", "Next"},
        {"otp_create_error",
         "There was a problem creating your 2FA code. Please try again later or contact the administrator."},
        {"step2_title", "Step 2 of 3: Connect your app"},
        {"step2_text",
         "Open your authenticator app and add a new account.\nOption A: Scan (easiest): point your app's camera at "
         "this QR code.\nOption B: Type it in: if you can't scan, add the account manually and enter this key:\n"},
        {"copied", "Copied!"},
        {"once_added", "Once added, your app will show a 6-digit code that changes every 30 seconds."},
        {"step3_title", "Step 3 of 3: Save your backup codes"},
        {"backup_text",
         "Please read this carefully.\nIf you lose your phone or delete the app, these backup codes are the only way "
         "back into your account.\nEach code works once.\nKeep them somewhere safe: write them down, or save them in a "
         "password manager.\nDon't store them only on this phone.\n\u26A0\uFE0F We can't show these codes again.\nIf "
         "you lose them and your phone, you may be locked out of your account."},
        {"check_code", "Check your code"},
        {"enter_code_title", "Enter the 6-digit code"},
        {"open_app_enter_code", "Open your authenticator app and enter the code shown for Hearthbox."},
        {"verify_code", "Verify code"},
        {"need_6_digits", "A 6-digit code is required!"},
        {"session_not_kept",
         "You are signed in, but this device could not keep your session: you will be asked to sign in again at "
         "the next start."},
        {"use_recovery_link", "Use a recovery code"},
        {"logout", "Log out"},
        {"recovery_title", "Use a recovery code"},
        {"recovery_text", "Enter one of the recovery codes you saved when you set up two-factor authentication."},
        {"recovery_code", "Recovery code"},
        {"recovery_once", "Each recovery code can only be used once."},
        {"verify_recovery", "Verify recovery code"},
        {"recovery_invalid", "Invalid recovery code. The expected format is R3TQ-8HWN."},
        {"setup_again_title", "Set up two-factor authentication again"},
        {"setup_again_text",
         "You used a recovery code because you no longer have access to your previous authenticator app.\nYou must "
         "set up two-factor authentication again to keep access to your account."},
        {"setup_again_step1", "1. Open your authenticator app (Google Authenticator, Microsoft Authenticator, Authy...)"},
        {"setup_again_step2", "2. Scan the QR code or enter the key above."},
        {"setup_again_step3", "3. Click Continue once the account is added."},
        {"continue", "Continue"},
        {"save_backup_title", "Save your backup codes"},
        {"hero_title", "Your account, doubly protected."},
        {"hero_subtitle", "Even if someone learns your password, they can't get in without the code from your phone."},
        {"point_app", "Codes from an authenticator app"},
        {"point_30s", "A new code every 30 seconds"},
        {"point_backup", "Backup codes if you lose your phone"},
        {"step_of", "STEP {n} OF {total}"},
        {"scan_qr", "Scan with your authenticator app"},
        {"manual_key", "Key for manual entry"},
        {"backup_codes", "Your backup codes"},
        {"copy_all", "Copy all"},
        {"saved_confirm", "I have saved my backup codes in a safe place"},
        {"new_code_in", "New code in {n} s"},
        {"authenticator_app_back", "Use my authenticator app"},
        {"lost_next_code",
         "The connection was lost before the answer came, and this code may have been used. Wait for the next code "
         "of your authenticator app and enter it."},
        {"lost_next_recovery",
         "The connection was lost before the answer came, and this recovery code may have been used. Enter another "
         "of your recovery codes."},
    });
    // The caller gets a reference to the one shared list, not a copy. It stays valid after the
    // call because the list is static, and this is what lets lookUp work with a pointer to a
    // table.
    return rows;
}

// French rows under the same keys as the English ones. The texts address the user as "vous", and
// new rows should keep to that. Setup rows speak of "codes de secours" and sign-in rows of "codes
// de récupération"; both are the codes saved during setup, and the English and Spanish tables make
// the same split.
const QList<LabelModel> &otpLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"ask_title", "Ajoutez une protection supplémentaire"},
        {"ask_text",
         "La double authentification (2FA) protège votre compte même si quelqu'un découvre votre mot de passe.\nÀ "
         "chaque connexion, vous saisirez un code court fourni par une application sur votre téléphone.\nLa "
         "configuration prend environ 2 minutes. Faisons-la ensemble."},
        {"enable_2fa", "Activer la double authentification"},
        {"skip", "Plus tard"},
        {"dont_ask", "Ne plus me demander"},
        {"step1_title", "Étape 1 sur 3\u00A0: Installez une application"},
        {"step1_text",
         "Il vous faut une application «\u00A0authenticator\u00A0» gratuite sur votre téléphone.\nElle génère les codes de "
         "sécurité pour vous.\nNous vous conseillons l'une de celles-ci\u00A0:\nGoogle Authenticator\u00A0: gratuite, sur l'App "
         "Store et Google Play\nMicrosoft Authenticator\u00A0: gratuite, sur l'App Store et Google Play\nInstallez-en une, "
         "puis touchez Suivant."},
        {"next", "Suivant"},
        {"otp_create_error",
         "Un problème est survenu lors de la création de votre code 2FA. Réessayez plus tard ou contactez "
         "l'administrateur."},
        {"step2_title", "Étape 2 sur 3\u00A0: Connectez votre application"},
        {"step2_text",
         "Ouvrez votre application d'authentification et ajoutez un nouveau compte.\nOption A\u00A0: Scanner (le plus "
         "simple)\u00A0: pointez l'appareil photo de l'application vers ce QR code.\nOption B\u00A0: Saisir la clé\u00A0: si vous ne "
         "pouvez pas scanner, ajoutez le compte à la main et saisissez cette clé\u00A0:\n"},
        {"copied", "Copié !"},
        {"once_added", "Une fois le compte ajouté, l'application affiche un code à 6 chiffres qui change toutes les "
                       "30 secondes."},
        {"step3_title", "Étape 3 sur 3\u00A0: Enregistrez vos codes de secours"},
        {"backup_text",
         "Lisez ceci attentivement.\nSi vous perdez votre téléphone ou supprimez l'application, ces codes de secours "
         "sont le seul moyen de revenir dans votre compte.\nChaque code ne fonctionne qu'une fois.\nGardez-les en lieu "
         "sûr\u00A0: notez-les, ou enregistrez-les dans un gestionnaire de mots de passe.\nNe les gardez pas uniquement sur "
         "ce téléphone.\n\u26A0\uFE0F Nous ne pourrons plus afficher ces codes.\nSi vous les perdez en même temps que "
         "votre téléphone, vous risquez de ne plus pouvoir accéder à votre compte."},
        {"check_code", "Vérifier votre code"},
        {"enter_code_title", "Saisissez le code à 6 chiffres"},
        {"open_app_enter_code", "Ouvrez votre application d'authentification et saisissez le code affiché pour "
                                "Hearthbox."},
        {"verify_code", "Vérifier le code"},
        {"need_6_digits", "Un code à 6 chiffres est requis\u00A0!"},
        {"session_not_kept",
         "Vous êtes connecté, mais cet appareil n'a pas pu garder votre session\u00A0: il vous faudra vous reconnecter "
         "au prochain démarrage."},
        {"use_recovery_link", "Utiliser un code de récupération"},
        {"logout", "Se déconnecter"},
        {"recovery_title", "Utiliser un code de récupération"},
        {"recovery_text", "Saisissez l'un des codes de récupération enregistrés lors de la configuration de la double "
                          "authentification."},
        {"recovery_code", "Code de récupération"},
        {"recovery_once", "Chaque code de récupération ne peut servir qu'une fois."},
        {"verify_recovery", "Vérifier le code de récupération"},
        {"recovery_invalid", "Code de récupération invalide. Le format attendu est R3TQ-8HWN."},
        {"setup_again_title", "Configurez à nouveau la double authentification"},
        {"setup_again_text",
         "Vous avez utilisé un code de récupération car vous n'avez plus accès à votre ancienne application "
         "d'authentification.\nVous devez configurer à nouveau la double authentification pour garder l'accès à votre "
         "compte."},
        {"setup_again_step1",
         "1. Ouvrez votre application d'authentification (Google Authenticator, Microsoft Authenticator, Authy...)"},
        {"setup_again_step2", "2. Scannez le QR code ou saisissez la clé ci-dessus."},
        {"setup_again_step3", "3. Cliquez sur Continuer une fois le compte ajouté."},
        {"continue", "Continuer"},
        {"save_backup_title", "Enregistrez vos codes de secours"},
        {"hero_title", "Votre compte, doublement protégé."},
        {"hero_subtitle",
         "Même si quelqu'un découvre votre mot de passe, il ne peut pas entrer sans le code de votre téléphone."},
        {"point_app", "Des codes fournis par une application"},
        {"point_30s", "Un nouveau code toutes les 30 secondes"},
        {"point_backup", "Des codes de secours si vous perdez votre téléphone"},
        {"step_of", "ÉTAPE {n} SUR {total}"},
        {"scan_qr", "Scannez avec votre application d'authentification"},
        {"manual_key", "Clé pour la saisie manuelle"},
        {"backup_codes", "Vos codes de secours"},
        {"copy_all", "Tout copier"},
        {"saved_confirm", "J'ai enregistré mes codes de secours en lieu sûr"},
        {"new_code_in", "Nouveau code dans {n} s"},
        {"authenticator_app_back", "Utiliser mon application d'authentification"},
        {"lost_next_code",
         "La connexion a été perdue avant la réponse, et ce code a peut-être déjà servi. Attendez le code suivant de "
         "votre application d'authentification et saisissez-le."},
        {"lost_next_recovery",
         "La connexion a été perdue avant la réponse, et ce code de récupération a peut-être déjà servi. Saisissez "
         "un autre de vos codes de récupération."},
    });
    // Like other function-level statics, this list is destroyed at program exit in reverse order
    // of construction. The reference is therefore good during normal running, but not in the
    // destructor of a static object that was completed before the list was.
    return rows;
}

// Spanish rows under the same keys as the English ones, addressing the user as "tú". Long texts
// break at the same points in the three languages: step1_text, for instance, has six lines in
// each. Keeping the line count equal when editing means that a layout working line by line behaves
// alike in each language.
const QList<LabelModel> &otpLabelsES()
{
    // The two lost_next rows give different advice for a reason. When the connection drops before
    // the answer, the code may already be spent, so sending it again could fail. An authenticator
    // code is replaced after 30 seconds, so the user is told to wait for the next one; a recovery
    // code works once and is not renewed, so the user is told to enter another. The code length
    // and the 30 seconds are written into several texts, here and in the sibling tables, and have
    // to change together.
    static const QList<LabelModel> rows = labelRows({
        {"ask_title", "Añade una capa extra de seguridad"},
        {"ask_text",
         "La autenticación en dos pasos (2FA) protege tu cuenta aunque alguien descubra tu contraseña.\nCada vez que "
         "inicies sesión, introducirás un código corto de una aplicación de tu teléfono.\nLa configuración lleva unos "
         "2 minutos. Hagámosla juntos."},
        {"enable_2fa", "Activar la autenticación en dos pasos"},
        {"skip", "Ahora no"},
        {"dont_ask", "No volver a preguntar"},
        {"step1_title", "Paso 1 de 3: Instala una aplicación"},
        {"step1_text",
         "Necesitas una aplicación \"authenticator\" gratuita en tu teléfono.\nGenera los códigos de seguridad por "
         "ti.\nTe recomendamos una de estas:\nGoogle Authenticator: gratuita, en App Store y Google Play\nMicrosoft "
         "Authenticator: gratuita, en App Store y Google Play\nInstala una y pulsa Siguiente."},
        {"next", "Siguiente"},
        {"otp_create_error",
         "Hubo un problema al crear tu código 2FA. Inténtalo más tarde o contacta con el administrador."},
        {"step2_title", "Paso 2 de 3: Conecta tu aplicación"},
        {"step2_text",
         "Abre tu aplicación de autenticación y añade una cuenta nueva.\nOpción A: Escanear (lo más fácil): apunta la "
         "cámara de la aplicación a este código QR.\nOpción B: Escribir la clave: si no puedes escanear, añade la "
         "cuenta a mano e introduce esta clave:\n"},
        {"copied", "¡Copiado!"},
        {"once_added", "Una vez añadida, tu aplicación mostrará un código de 6 dígitos que cambia cada 30 segundos."},
        {"step3_title", "Paso 3 de 3: Guarda tus códigos de respaldo"},
        {"backup_text",
         "Lee esto con atención.\nSi pierdes el teléfono o borras la aplicación, estos códigos de respaldo son la única "
         "forma de volver a entrar en tu cuenta.\nCada código funciona una sola vez.\nGuárdalos en un lugar seguro: "
         "anótalos o guárdalos en un gestor de contraseñas.\nNo los guardes solo en este teléfono.\n\u26A0\uFE0F No "
         "podremos volver a mostrar estos códigos.\nSi los pierdes junto con tu teléfono, podrías quedarte sin acceso "
         "a tu cuenta."},
        {"check_code", "Comprobar tu código"},
        {"enter_code_title", "Introduce el código de 6 dígitos"},
        {"open_app_enter_code", "Abre tu aplicación de autenticación e introduce el código que muestra para "
                                "Hearthbox."},
        {"verify_code", "Verificar código"},
        {"need_6_digits", "¡Se requiere un código de 6 dígitos!"},
        {"session_not_kept",
         "Has iniciado sesión, pero este dispositivo no pudo guardar tu sesión: tendrás que volver a iniciar sesión "
         "en el próximo inicio."},
        {"use_recovery_link", "Usar un código de recuperación"},
        {"logout", "Cerrar sesión"},
        {"recovery_title", "Usar un código de recuperación"},
        {"recovery_text",
         "Introduce uno de los códigos de recuperación que guardaste al configurar la autenticación en dos pasos."},
        {"recovery_code", "Código de recuperación"},
        {"recovery_once", "Cada código de recuperación solo se puede usar una vez."},
        {"verify_recovery", "Verificar código de recuperación"},
        {"recovery_invalid", "Código de recuperación no válido. El formato esperado es R3TQ-8HWN."},
        {"setup_again_title", "Vuelve a configurar la autenticación en dos pasos"},
        {"setup_again_text",
         "Has usado un código de recuperación porque ya no tienes acceso a tu aplicación de autenticación "
         "anterior.\nDebes volver a configurar la autenticación en dos pasos para mantener el acceso a tu cuenta."},
        {"setup_again_step1",
         "1. Abre tu aplicación de autenticación (Google Authenticator, Microsoft Authenticator, Authy...)"},
        {"setup_again_step2", "2. Escanea el código QR o introduce la clave de arriba."},
        {"setup_again_step3", "3. Pulsa Continuar cuando hayas añadido la cuenta."},
        {"continue", "Continuar"},
        {"save_backup_title", "Guarda tus códigos de respaldo"},
        {"hero_title", "Tu cuenta, doblemente protegida."},
        {"hero_subtitle", "Aunque alguien descubra tu contraseña, no podrá entrar sin el código de tu teléfono."},
        {"point_app", "Códigos de una aplicación de autenticación"},
        {"point_30s", "Un código nuevo cada 30 segundos"},
        {"point_backup", "Códigos de respaldo si pierdes el teléfono"},
        {"step_of", "PASO {n} DE {total}"},
        {"scan_qr", "Escanea con tu aplicación de autenticación"},
        {"manual_key", "Clave para introducir a mano"},
        {"backup_codes", "Tus códigos de respaldo"},
        {"copy_all", "Copiar todo"},
        {"saved_confirm", "He guardado mis códigos de respaldo en un lugar seguro"},
        {"new_code_in", "Nuevo código en {n} s"},
        {"authenticator_app_back", "Usar mi aplicación de autenticación"},
        {"lost_next_code",
         "Se perdió la conexión antes de la respuesta y puede que este código ya se haya usado. Espera al siguiente "
         "código de tu aplicación de autenticación e introdúcelo."},
        {"lost_next_recovery",
         "Se perdió la conexión antes de la respuesta y puede que este código de recuperación ya se haya usado. "
         "Introduce otro de tus códigos de recuperación."},
    });
    // The list is const and nothing changes it after construction, so later calls only read it,
    // and readers on several threads need no lock for that.
    return rows;
}

// English rows for switching two-factor authentication off. need_6_digits and new_code_in also
// exist in the setup tables with identical wording; the two families are searched separately, so a
// change to one copy doesn't reach the other.
const QList<LabelModel> &disableOtpLabelsEN()
{
    // flag_not_cleared covers a half-finished outcome: the feature is already off, and only the
    // note kept on this device failed. The text therefore says first that the change took effect,
    // so the user doesn't try to disable it again. In new_code_in, {n} stands for seconds: 12
    // gives "New code in 12 s".
    static const QList<LabelModel> rows = labelRows({
        {"disable_title", "Disable Two-Factor Authentication"},
        {"disabling_title", "Disabling two-factor authentication"},
        {"warning", "Warning!"},
        {"disable_text",
         "Disabling two-factor authentication will make your account less secure.\nYour recovery codes will no longer "
         "be valid."},
        {"only_if_sure", "Only do this if you are sure."},
        {"confirm_disable",
         "To confirm you want to disable 2FA, please enter the current 6-digit code from your authenticator app."},
        {"disable_button", "Disable 2FA"},
        {"need_6_digits", "A 6-digit code is required!"},
        {"flag_not_cleared",
         "Two-factor authentication is off, but this device could not record it: the offer to set it up may not "
         "show at your next sign-in."},
        {"cancel", "Cancel"},
        {"new_code_in", "New code in {n} s"},
    });
    // Separate from the list behind otpLabelsEN, so a search in this one can't find setup keys
    // such as "logout".
    return rows;
}

// French rows for switching the feature off, with the same keys as the English ones. A row left
// out here would not fall back to the English text of this family: lookUp goes straight on to the
// guest labels.
const QList<LabelModel> &disableOtpLabelsFR()
{
    // The markers in braces must be spelled exactly as in the other languages, since a caller
    // replacing {n} would leave a translated or misspelled marker visible to the user. Only the
    // words around it are translated, as in "Nouveau code dans {n} s".
    static const QList<LabelModel> rows = labelRows({
        {"disable_title", "Désactiver la double authentification"},
        {"disabling_title", "Désactivation de la double authentification"},
        {"warning", "Attention\u00A0!"},
        {"disable_text",
         "Désactiver la double authentification rendra votre compte moins sûr.\nVos codes de récupération ne seront "
         "plus valables."},
        {"only_if_sure", "Ne le faites que si vous en êtes sûr."},
        {"confirm_disable",
         "Pour confirmer la désactivation de la 2FA, saisissez le code à 6 chiffres affiché par votre application "
         "d'authentification."},
        {"disable_button", "Désactiver la 2FA"},
        {"need_6_digits", "Un code à 6 chiffres est requis\u00A0!"},
        {"flag_not_cleared",
         "La double authentification est désactivée, mais cet appareil n'a pas pu l'enregistrer\u00A0: la proposition "
         "de la configurer pourrait ne pas s'afficher à votre prochaine connexion."},
        {"cancel", "Annuler"},
        {"new_code_in", "Nouveau code dans {n} s"},
    });
    // Callers share this list and can't alter it through the const reference; a caller that needs
    // changed rows has to take its own copy.
    return rows;
}

// Spanish rows for switching the feature off. They keep the key set of the English and French
// tables, which lets disableOtpT offer the three as interchangeable.
const QList<LabelModel> &disableOtpLabelsES()
{
    // disable_text holds two sentences split by a newline, as in the other two languages. The
    // second one warns that the recovery codes stop being valid, so it should not be lost when the
    // text is shortened.
    static const QList<LabelModel> rows = labelRows({
        {"disable_title", "Desactivar la autenticación en dos pasos"},
        {"disabling_title", "Desactivación de la autenticación en dos pasos"},
        {"warning", "¡Atención!"},
        {"disable_text",
         "Desactivar la autenticación en dos pasos hará tu cuenta menos segura.\nTus códigos de recuperación dejarán "
         "de ser válidos."},
        {"only_if_sure", "Hazlo solo si estás seguro."},
        {"confirm_disable",
         "Para confirmar que quieres desactivar la 2FA, introduce el código actual de 6 dígitos de tu aplicación de "
         "autenticación."},
        {"disable_button", "Desactivar 2FA"},
        {"need_6_digits", "¡Se requiere un código de 6 dígitos!"},
        {"flag_not_cleared",
         "La autenticación en dos pasos está desactivada, pero este dispositivo no pudo registrarlo: es posible que "
         "no se te ofrezca configurarla en tu próximo inicio de sesión."},
        {"cancel", "Cancelar"},
        {"new_code_in", "Nuevo código en {n} s"},
    });
    // The first call to disableOtpT reaches this point whatever the language, because the three
    // tables are passed together as arguments.
    return rows;
}

namespace {
// Shared search behind otpT and disableOtpT, visible only in this source file. It picks one table
// by language, looks for the key there, and otherwise asks guestT. The three table parameters have
// the same type, so swapping two of them still compiles and simply shows the wrong language; the
// order is English, French, Spanish.
QString lookUp(const QString &key, const QList<LabelModel> &en, const QList<LabelModel> &fr,
               const QList<LabelModel> &es)
{
    // The language is read on each call, so a switch takes effect at the next lookup. Strings
    // already handed out don't change, and a screen that is showing must ask for its texts again.
    // The pointer refers to a table owned by the functions above, so it must not be deleted here.
    const QList<LabelModel> *rows = labelTableFor(MemoryDataProvider::instance().language(), en, fr, es);
    // The condition tests whether a text was found, not whether it has content: a row with an
    // empty text would still count as a hit and be returned. The string is returned by value
    // because the optional holding it is gone once this statement ends.
    if (const std::optional<QString> text = labelValue(rows, key))
        return *text;
    // Reached when the chosen table has no such key. For example, "cancel" is a row of the
    // disabling tables but not of the setup ones, so otpT("cancel") ends up here, while
    // disableOtpT("cancel") is answered from its own table. Because the own table is searched
    // first, a key that exists in both places takes its wording from here and not from the guest
    // labels.
    return guestT(key);
}
} // namespace

// Text for a setup, sign-in or recovery key in the current language. With the French table chosen,
// "skip" gives "Plus tard"; with the Spanish one, "Ahora no". Markers are not filled in here.
QString otpT(const QString &key)
{
    // The three calls run before lookUp starts, so the first lookup builds all three tables and
    // later ones merely fetch references. The order in which they are evaluated is not fixed,
    // which is harmless as no table depends on another.
    return lookUp(key, otpLabelsEN(), otpLabelsFR(), otpLabelsES());
}

// Same lookup for the disabling texts. It doesn't search the setup tables: a key found only there,
// such as "verify_code", goes to guestT instead, so a setup text needed while disabling has to be
// added as a row to the three disabling tables.
QString disableOtpT(const QString &key)
{
    // Pass only tables of the disabling family here; mixing in one setup table would make keys
    // such as "disable_title" disappear for that language alone.
    return lookUp(key, disableOtpLabelsEN(), disableOtpLabelsFR(), disableOtpLabelsES());
}
