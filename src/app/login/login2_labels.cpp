/*
 * Holds the sign-in texts in English, French and Spanish and finds one by its code. A lookup reads
 * the current language from MemoryDataProvider, picks that language's table and scans it; a
 * language without a table, or a code missing from it, goes on to guestT. The tables carry the
 * same codes in the same order, so a label added to one belongs in the other two as well. Each is
 * built on first use and then shared by reference. No placeholder is filled in here, so what a
 * text holds for its caller must survive translation.
 */
#include "app/login/login2_labels.h"

#include "guest/guest_ui/guest_labels.h"
#include "providers/memory_data_provider.h"

// loginT uses this table only when the language is exactly "en"; it is not the fallback for a code
// the other tables lack. Codes are plain strings, so renaming one here but not in its callers
// sends them to guestT without a compile error. The numbers inside the texts, such as the 8
// characters of a password, the 6 digits of an email code and the 32 characters of an inheritance
// key, are only words: a changed rule needs its texts changed in all three languages.
const QList<LabelModel> &loginLabelsEN()
{
    // Built once, on the first call, even if several threads arrive together; later calls skip it.
    // Neighbouring string pieces are joined with nothing between them, which is why a piece cut in
    // mid-sentence ends with its own space: "one lowercase " and "letter" give "one lowercase
    // letter". The {max} of error_name_too_long stays in the text loginT returns, and a
    // translation has to keep it spelled the same way.
    static const QList<LabelModel> rows = labelRows({
        {"error_field_required", "* is required!"},
        {"error_email_invalid", "Your email is invalid!"},
        {"error_name_too_long", "Your name cannot be longer than {max} characters!"},
        {"error_account_not_found", "No account found"},
        {"error_account_email", "Password or email is invalid!"},
        {"error_password_invalid",
         "Your password must be at least 8 characters long and include at least one uppercase letter, one lowercase "
         "letter, one number, and one special character."},
        {"message_welcome_user_prefix", "Welcome "},
        {"button_sign_in_nav", "Log In"},
        {"button_register_nav", "Register"},
        {"title_register_user_page", "Create Your Account"},
        {"label_your_name", "Your Name"},
        {"label_your_email", "Your Email"},
        {"button_submit", "Submit"},
        {"error_account_exists_for_email_prefix", "An account already exists for this email: "},
        {"error_read_family_from_cloud", "Error reading your family from the cloud."},
        {"link_forgot_password_query", "Forgot Password?"},
        {"title_forgot_password_page", "Forgot Password"},
        {"success_password_reset_email_sent", "Password Reset Email Sent"},
        {"language_code_english_default", "en"},
        {"button_sign_up_free", "Sign Up Free"},
        {"button_clear_all_data", "Clear All Settings"},
        {"message_all_settings_deleted", "All your settings have been deleted."},
        {"error_read_user_from_cloud", "Error reading current user from the cloud."},
        {"info_otp_alternative_instruction",
         "To sign in, use your password or request a 6-digit verification code sent to your email."},
        {"button_receive_otp_email", "Receive a verification code by email"},
        {"message_otp_email_sent_prefix", "An email has been sent to: "},
        {"title_verify_email", "Verify your email"},
        {"info_otp_sent_instruction", "We sent a 6-digit code to your email.\nEnter it below to confirm your account."},
        {"button_verify_account", "Verify Account"},
        {"error_otp_length", "The code must be 6 digits long."},
        {"link_didnt_receive_code", "Didn't receive the code?"},
        {"info_otp_delay_instruction",
         "Your code may take up to one minute to arrive.\nPlease check your spam folder if you don't see it in your "
         "inbox."},
        {"button_paste_code", "Paste Code"},
        {"button_show_keyboard", "Show Keyboard"},
        {"button_hide_keyboard", "Hide Keyboard"},
        {"info_forgot_password_instruction_1", "We'll send you a secure link to reset your password."},
        {"info_forgot_password_instruction_2", "You'll receive the link in your inbox within minutes."},
        {"link_inheritance_keys", "Sign in with inheritance keys"},
        {"title_inheritance_keys", "Sign In with 2 Inheritance Keys"},
        {"info_inheritance_keys",
         "Enter the two inheritance keys printed on the two certificates.\nBoth keys are required."},
        {"label_inheritance_key_1", "Inheritance key 1"},
        {"label_inheritance_key_2", "Inheritance key 2"},
        {"error_inheritance_key_invalid", "Invalid key: it must contain 32 characters (0-9, A-F)."},
        {"error_inheritance_keys_same", "The two keys must be different."},
        {"error_inheritance_check", "Unable to verify the inheritance keys."},
        {"info_inheritance_concept",
         "How does it work?\nThe account holder created two inheritance keys and gave each one to a different trusted "
         "person.\nOne key alone opens nothing: only the two keys together give access to the family account and its "
         "documents, for example after the holder's death."},
        {"loading_msg1", "Creating your account ..."},
        {"loading_msg2", "Signing in ..."},
        {"left_account_may_exist", "The account may have been created: try signing in before registering again."},
        {"left_reset_may_be_sent", "The password reset email may have been sent: check your inbox before asking again."},
        {"left_code_may_be_sent", "The code may have been sent: check your inbox before asking again."},
        {"hero_title", "Your family's documents. Private by design."},
        {"hero_subtitle",
         "An encrypted family vault with a truly private AI: no internet access, never trained on your documents, "
         "never shared."},
        {"hero_tagline", "The private family vault"},
        {"hero_point_1", "Encrypted sensitive data, only you hold the key"},
        {"hero_point_2", "Private AI, no internet access"},
        {"hero_point_3", "Inheritance keys for your loved ones"},
        {"title_welcome_back", "Welcome back"},
        {"subtitle_sign_in", "Sign in to your family vault."},
        {"error_otp_lost",
         "The connection was lost before the answer came, and this code may have been used. Ask for a new code by "
         "email."},
    });
    // The list lives until the program ends, so this reference, and the pointer loginT takes to
    // it, stay valid after the return. Being const, it is read without a copy.
    return rows;
}

// The first line break of info_inheritance_concept has to stay: InheritanceInfoPanel cuts the text
// there, so the opening question becomes the bold title and the two lines after it the body.
// Without the breaks the whole explanation would be set as a title with no body. The same holds
// for the English and Spanish texts.
const QList<LabelModel> &loginLabelsFR()
{
    // The U+00A0 before an exclamation mark, a question mark or a colon is a no-break space.
    // French sets a space there, and an ordinary one would let the line wrap and leave the mark
    // alone at the start of the next. The escape takes exactly four hex digits, so the character
    // after it is not read as part of it.
    static const QList<LabelModel> rows = labelRows({
        {"error_field_required", "* est obligatoire\u00A0!"},
        {"error_email_invalid", "Votre e-mail n'est pas valide\u00A0!"},
        {"error_name_too_long", "Votre nom ne peut pas dépasser {max} caractères\u00A0!"},
        {"error_account_not_found", "Aucun compte trouvé"},
        {"error_account_email", "Le mot de passe ou l'e-mail n'est pas valide\u00A0!"},
        {"error_password_invalid",
         "Votre mot de passe doit contenir au moins 8 caractères, dont au moins une majuscule, une minuscule, un "
         "chiffre et un caractère spécial."},
        {"message_welcome_user_prefix", "Bienvenue "},
        {"button_sign_in_nav", "Connexion"},
        {"button_register_nav", "Inscription"},
        {"title_register_user_page", "Créez votre compte"},
        {"label_your_name", "Votre nom"},
        {"label_your_email", "Votre e-mail"},
        {"button_submit", "Envoyer"},
        {"error_account_exists_for_email_prefix", "Un compte existe déjà pour cet e-mail\u00A0: "},
        {"error_read_family_from_cloud", "Erreur lors de la lecture de votre famille dans le cloud."},
        {"link_forgot_password_query", "Mot de passe oublié\u00A0?"},
        {"title_forgot_password_page", "Mot de passe oublié"},
        {"success_password_reset_email_sent", "E-mail de réinitialisation du mot de passe envoyé"},
        {"language_code_english_default", "fr"},
        {"button_sign_up_free", "Inscription gratuite"},
        {"button_clear_all_data", "Effacer tous les réglages"},
        {"message_all_settings_deleted", "Tous vos réglages ont été supprimés."},
        {"error_read_user_from_cloud", "Erreur lors de la lecture de l'utilisateur actuel dans le cloud."},
        {"info_otp_alternative_instruction",
         "Pour vous connecter, utilisez votre mot de passe ou demandez un code de vérification à 6 chiffres envoyé à "
         "votre e-mail."},
        {"button_receive_otp_email", "Recevoir un code de vérification par e-mail"},
        {"message_otp_email_sent_prefix", "Un e-mail a été envoyé à\u00A0: "},
        {"title_verify_email", "Vérifiez votre e-mail"},
        {"info_otp_sent_instruction",
         "Nous avons envoyé un code à 6 chiffres à votre e-mail.\nSaisissez-le ci-dessous pour confirmer votre compte."},
        {"button_verify_account", "Vérifier le compte"},
        {"error_otp_length", "Le code doit comporter 6 chiffres."},
        {"link_didnt_receive_code", "Vous n'avez pas reçu le code\u00A0?"},
        {"info_otp_delay_instruction",
         "Votre code peut mettre jusqu'à une minute pour arriver.\nVérifiez votre dossier de courrier indésirable si "
         "vous ne le voyez pas dans votre boîte de réception."},
        {"button_paste_code", "Coller le code"},
        {"button_show_keyboard", "Afficher le clavier"},
        {"button_hide_keyboard", "Masquer le clavier"},
        {"info_forgot_password_instruction_1",
         "Nous vous enverrons un lien sécurisé pour réinitialiser votre mot de passe."},
        {"info_forgot_password_instruction_2", "Vous recevrez le lien dans votre boîte de réception d'ici quelques minutes."},
        {"link_inheritance_keys", "Se connecter avec les clés d'héritage"},
        {"title_inheritance_keys", "Connexion avec 2 clés d'héritage"},
        {"info_inheritance_keys",
         "Saisissez les deux clés d'héritage imprimées sur les deux certificats.\nLes deux clés sont obligatoires."},
        {"label_inheritance_key_1", "Clé d'héritage 1"},
        {"label_inheritance_key_2", "Clé d'héritage 2"},
        {"error_inheritance_key_invalid", "Clé non valide\u00A0: elle doit contenir 32 caractères (0-9, A-F)."},
        {"error_inheritance_keys_same", "Les deux clés doivent être différentes."},
        {"error_inheritance_check", "Impossible de vérifier les clés d'héritage."},
        {"info_inheritance_concept",
         "Comment ça marche\u00A0?\nLe titulaire du compte a créé deux clés d'héritage et a confié chacune à une personne de "
         "confiance différente.\nUne clé seule n'ouvre rien\u00A0: seules les deux clés ensemble donnent accès au compte "
         "familial et à ses documents, par exemple après le décès du titulaire."},
        {"loading_msg1", "Création de votre compte ..."},
        {"loading_msg2", "Connexion en cours ..."},
        {"left_account_may_exist",
         "Le compte a peut-être été créé\u00A0: essayez de vous connecter avant de vous inscrire à nouveau."},
        {"left_reset_may_be_sent", "L'e-mail de réinitialisation a peut-être été envoyé\u00A0: consultez votre "
                                   "boîte de réception avant de redemander."},
        {"left_code_may_be_sent",
         "Le code a peut-être été envoyé\u00A0: consultez votre boîte de réception avant de redemander."},
        {"hero_title", "Les documents de votre famille. Privés par conception."},
        {"hero_subtitle",
         "Un coffre-fort familial chiffré avec une IA vraiment privée\u00A0: sans accès à Internet, jamais entraînée sur vos "
         "documents, jamais partagée."},
        {"hero_tagline", "Le coffre-fort familial privé"},
        {"hero_point_1", "Données sensibles chiffrées, vous seul détenez la clé"},
        {"hero_point_2", "IA privée, sans accès à Internet"},
        {"hero_point_3", "Des clés d'héritage pour vos proches"},
        {"title_welcome_back", "Bon retour parmi nous"},
        {"subtitle_sign_in", "Connectez-vous à votre coffre-fort familial."},
        {"error_otp_lost",
         "La connexion a été perdue avant la réponse, et ce code a peut-être déjà servi. Demandez un nouveau code par "
         "e-mail."},
    });
    // Through loginT this table is built only once a text is asked for in French; a run that stays
    // in one language does not build the other two that way.
    return rows;
}

// The codes that end in _prefix have values that end with a space, as in "Bienvenido " and "Se ha
// enviado un correo a: ". The space is part of the value in all three languages; trimming it would
// run the text into whatever is put after it.
const QList<LabelModel> &loginLabelsES()
{
    // Despite its name, language_code_english_default holds the table's own language, here "es",
    // the same string loginT compares with to choose this table. A copied table for another
    // language needs this row changed too.
    static const QList<LabelModel> rows = labelRows({
        {"error_field_required", "* es obligatorio"},
        {"error_email_invalid", "Tu correo electrónico no es válido"},
        {"error_name_too_long", "Tu nombre no puede tener más de {max} caracteres"},
        {"error_account_not_found", "No se encontró ninguna cuenta"},
        {"error_account_email", "La contraseña o el correo electrónico no son válidos"},
        {"error_password_invalid",
         "Tu contraseña debe tener al menos 8 caracteres e incluir al menos una letra mayúscula, una minúscula, un "
         "número y un carácter especial."},
        {"message_welcome_user_prefix", "Bienvenido "},
        {"button_sign_in_nav", "Iniciar sesión"},
        {"button_register_nav", "Registrarse"},
        {"title_register_user_page", "Crea tu cuenta"},
        {"label_your_name", "Tu nombre"},
        {"label_your_email", "Tu correo electrónico"},
        {"button_submit", "Enviar"},
        {"error_account_exists_for_email_prefix", "Ya existe una cuenta para este correo electrónico: "},
        {"error_read_family_from_cloud", "Error al leer tu familia desde la nube."},
        {"link_forgot_password_query", "¿Olvidaste tu contraseña?"},
        {"title_forgot_password_page", "Contraseña olvidada"},
        {"success_password_reset_email_sent", "Correo de restablecimiento de contraseña enviado"},
        {"language_code_english_default", "es"},
        {"button_sign_up_free", "Regístrate gratis"},
        {"button_clear_all_data", "Borrar todos los ajustes"},
        {"message_all_settings_deleted", "Se han borrado todos tus ajustes."},
        {"error_read_user_from_cloud", "Error al leer el usuario actual desde la nube."},
        {"info_otp_alternative_instruction",
         "Para iniciar sesión, usa tu contraseña o solicita un código de verificación de 6 dígitos enviado a tu correo "
         "electrónico."},
        {"button_receive_otp_email", "Recibir un código de verificación por correo"},
        {"message_otp_email_sent_prefix", "Se ha enviado un correo a: "},
        {"title_verify_email", "Verifica tu correo electrónico"},
        {"info_otp_sent_instruction",
         "Hemos enviado un código de 6 dígitos a tu correo electrónico.\nIntrodúcelo abajo para confirmar tu cuenta."},
        {"button_verify_account", "Verificar cuenta"},
        {"error_otp_length", "El código debe tener 6 dígitos."},
        {"link_didnt_receive_code", "¿No recibiste el código?"},
        {"info_otp_delay_instruction",
         "Tu código puede tardar hasta un minuto en llegar.\nRevisa tu carpeta de correo no deseado si no lo ves en tu "
         "bandeja de entrada."},
        {"button_paste_code", "Pegar código"},
        {"button_show_keyboard", "Mostrar teclado"},
        {"button_hide_keyboard", "Ocultar teclado"},
        {"info_forgot_password_instruction_1", "Te enviaremos un enlace seguro para restablecer tu contraseña."},
        {"info_forgot_password_instruction_2", "Recibirás el enlace en tu bandeja de entrada en unos minutos."},
        {"link_inheritance_keys", "Iniciar sesión con las claves de herencia"},
        {"title_inheritance_keys", "Iniciar sesión con 2 claves de herencia"},
        {"info_inheritance_keys",
         "Introduce las dos claves de herencia impresas en los dos certificados.\nAmbas claves son obligatorias."},
        {"label_inheritance_key_1", "Clave de herencia 1"},
        {"label_inheritance_key_2", "Clave de herencia 2"},
        {"error_inheritance_key_invalid", "Clave no válida: debe contener 32 caracteres (0-9, A-F)."},
        {"error_inheritance_keys_same", "Las dos claves deben ser diferentes."},
        {"error_inheritance_check", "No se pudieron verificar las claves de herencia."},
        {"info_inheritance_concept",
         "¿Cómo funciona?\nEl titular de la cuenta creó dos claves de herencia y entregó cada una a una persona de "
         "confianza distinta.\nUna sola clave no abre nada: solo las dos claves juntas dan acceso a la cuenta familiar "
         "y a sus documentos, por ejemplo tras el fallecimiento del titular."},
        {"loading_msg1", "Creando tu cuenta ..."},
        {"loading_msg2", "Iniciando sesión ..."},
        {"left_account_may_exist",
         "Puede que la cuenta se haya creado: intenta iniciar sesión antes de registrarte de nuevo."},
        {"left_reset_may_be_sent", "Puede que se haya enviado el correo para restablecer la contraseña: revisa tu "
                                   "bandeja de entrada antes de volver a pedirlo."},
        {"left_code_may_be_sent",
         "Puede que se haya enviado el código: revisa tu bandeja de entrada antes de volver a pedirlo."},
        {"hero_title", "Los documentos de tu familia. Privados por diseño."},
        {"hero_subtitle",
         "Una caja fuerte familiar cifrada con una IA realmente privada: sin acceso a Internet, nunca entrenada con tus "
         "documentos, nunca compartida."},
        {"hero_tagline", "La caja fuerte familiar privada"},
        {"hero_point_1", "Datos sensibles cifrados, solo tú tienes la clave"},
        {"hero_point_2", "IA privada, sin acceso a Internet"},
        {"hero_point_3", "Claves de herencia para tus seres queridos"},
        {"title_welcome_back", "Bienvenido de nuevo"},
        {"subtitle_sign_in", "Inicia sesión en tu caja fuerte familiar."},
        {"error_otp_lost",
         "Se perdió la conexión antes de la respuesta y puede que este código ya se haya usado. Pide un código nuevo "
         "por correo."},
    });
    return rows;
}

// Returns the text of `key` in the current language, or what guestT gives for it. With "fr",
// "button_submit" gives "Envoyer"; with "de" no table is chosen and the same key goes straight to
// guestT. A code missing from the French table goes there too, not to the English table. The text
// is returned by value, so a caller can fill in a placeholder without changing the table.
QString loginT(const QString &key)
{
    // Read on each call, so a text asked for after a language change comes in the new language,
    // while one already handed out keeps the old. The const reference works whether language()
    // returns a reference or a value: a returned value is kept alive until this function ends.
    const QString &language = MemoryDataProvider::instance().language();
    const QList<LabelModel> *rows = nullptr;
    // These comparisons are exact and case-sensitive: "FR" or "fr-CA" picks no table and leaves
    // `rows` null. A new language needs a branch here as well as its table.
    if (language == QLatin1String("en"))
        rows = &loginLabelsEN();
    else if (language == QLatin1String("fr"))
        rows = &loginLabelsFR();
    else if (language == QLatin1String("es"))
        rows = &loginLabelsES();
    // The null test covers a language without a table, where there is no list to walk. The scan
    // stops at the first row whose code equals the key, so of two rows with one code the later
    // would never be seen. error_field_required is found at once, error_otp_lost last, and a
    // missing code costs the whole table. A row matches by its code alone: an empty value would be
    // returned as it is, without trying guestT.
    if (rows)
        for (const LabelModel &row : *rows)
            if (row.code == key)
                return row.value;
    // Reached when the language has no table or its table has no such code. guestT gets the key
    // unchanged, so a mistyped key raises no error here and the caller sees whatever guestT makes
    // of it.
    return guestT(key);
}
