// The member editor's label tables and lookup.

#include "app/admin/member_edit_page.h"

#include "providers/memory_data_provider.h"

// The English texts, and the set of 48 keys that the French and Spanish tables repeat in the same
// order. A key added, renamed or removed here needs the same change in both others and in the code
// that asks for it. Keys are identifiers and not words to correct: "send_invitation_mesage" is
// spelled this way in the three tables, and changing one alone would leave that language without
// the row.
const QList<LabelModel> &MemberEditPage::labelsEN()
{
    // Some texts carry marks that are still in place when the table is read: {name} in
    // not_registered_text, member_saved and member_not_saved, {max} in name_length_error, and [x]
    // in send_invitation_mesage. With 50 put in for {max}, the error reads "Your name cannot be
    // longer than 50 characters!". A translation may move a mark within its sentence but must keep
    // its exact form, square brackets included, or the text that replaces it would not find it.
    static const QList<LabelModel> rows = labelRows({
        {"new", "New"},
        {"edit", "Edit"},
        {"administrator", "Administrator"},
        {"family_member", "Family Member"},
        {"profile_title", "Profile"},
        {"upload_picture_title", "Upload a new Profile Picture"},
        {"upload_picture_desc", "Only jpeg, gif or png"},
        {"upload_avatar_button", "Upload new avatar"},
        {"clear_avatar_button", "Clear avatar"},
        {"member_name_label", "Family Member Name"},
        {"email_label", "Email"},
        {"email_info_text", "This email will be used to log in to the Hearthbox application."},
        {"admin_checkbox", "Administrator"},
        {"admin_info_text", "A non-administrator has fewer permissions and cannot manage this application; they can "
                            "only create new documents."},
        {"active_member_checkbox", "Active member"},
        {"not_registered_text", "{name} hasn't registered in Hearthbox yet."},
        {"send_invitation_button", "Send a new invitation email."},
        {"send_invitation_mesage", "An email has just been sent to [x]."},
        {"submit_button", "Submit"},
        {"name_required_error", "Your name is required!"},
        {"name_control_error", "Your name cannot contain control characters (such as tabs or line breaks)!"},
        {"name_length_error", "Your name cannot be longer than {max} characters!"},
        {"email_required_error", "Your email is required!"},
        {"email_invalid_error", "Your email is invalid!"},
        {"one_admin_required_error", "You need to have at least one administrator in your family."},
        {"one_active_member_required_error", "You need to have at least one active member in your family."},
        {"persons_not_saved", "The member was saved, but not all of their people restrictions could be saved."},
        {"member_saved", "{name} has been saved."},
        {"member_not_saved", "{name} was not saved: the editor was closed before the save ended."},
        {"links_saved_record_not",
         "Their people restrictions were saved, but their administrator, active, name and e-mail details were not."},
        {"links_maybe_record_not",
         "Their people restrictions may have been changed, but their administrator, active, name and e-mail details "
         "were not saved."},
        {"links_partly_record_not",
         "Only some of their people restrictions were changed, and their administrator, active, name and e-mail "
         "details were not saved."},
        {"links_removed_record_not",
         "Their people restrictions were removed, so they now see every document, but their administrator, active, "
         "name and e-mail details were not saved."},
        {"change_password_button", "Change your Password"},
        {"add_member_panel_title", "Add a new Member to your Family"},
        {"add_member_panel_msg1",
         "The first step will simply be to create your new family member with their correct email."},
        {"add_member_panel_msg2", "Then the new member will normally register via their mobile and provide their email."},
        {"add_member_panel_msg3",
         "The Hearthbox system will automatically recognize through the email that they are part of your family."},
        {"add_member_panel_msg4", "It's super simple."},
        {"personal_info_title", "Personal Information"},
        {"info_label", "Info: "},
        {"no_info_yet", "No info yet"},
        {"edit_personal_info", "Edit Personal Information"},
        {"personal_info_text",
         "This personal information will allow our AI server to answer you more accurately.\nFor your complete "
         "security, our server cannot access anything other than your own documents.\nRelevant information: your "
         "name, your children, your place of residence…"},
        {"no_persons", "No people"},
        {"persons", "People"},
        {"msg001", "Administrators have access to all documents, except those marked as private, of course."},
        {"msg002", "For non-administrators: \nWhen no person is selected, access is granted to all documents. \nIf "
                   "persons are selected, access is restricted to documents associated with those selected persons."},
    });
    // The table is static, so the reference stays valid until the program ends and callers need no
    // copy. It is const and shared by all editors: a text with its marks filled in has to be a
    // separate string.
    return rows;
}

// The same keys as the English table, with the member addressed as "vous". The saving messages
// speak of "les informations de {name}" and not of the person, so that the participle agrees with
// "informations" and is right whether the name is a man's or a woman's. A new row about a named
// member should keep to that turn of phrase where it can.
const QList<LabelModel> &MemberEditPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"new", "Nouveau"},
        {"edit", "Modifier"},
        {"administrator", "Administrateur"},
        {"family_member", "membre de la famille"},
        {"profile_title", "Profil"},
        {"upload_picture_title", "Envoyer une nouvelle photo de profil"},
        {"upload_picture_desc", "Uniquement jpeg, gif ou png"},
        {"upload_avatar_button", "Envoyer un nouvel avatar"},
        {"clear_avatar_button", "Effacer l'avatar"},
        {"member_name_label", "Nom du membre de la famille"},
        {"email_label", "E-mail"},
        {"email_info_text", "Cet e-mail servira à se connecter à l'application Hearthbox."},
        {"admin_checkbox", "Administrateur"},
        {"admin_info_text", "Un non-administrateur a moins de droits et ne peut pas gérer cette application\u00A0; il peut "
                            "seulement créer de nouveaux documents."},
        {"active_member_checkbox", "Membre actif"},
        {"not_registered_text", "{name} ne s'est pas encore inscrit sur Hearthbox."},
        {"send_invitation_button", "Envoyer un nouvel e-mail d'invitation."},
        {"send_invitation_mesage", "Un e-mail vient d'être envoyé à [x]."},
        {"submit_button", "Valider"},
        {"name_required_error", "Votre nom est obligatoire\u00A0!"},
        {"name_control_error", "Votre nom ne peut pas contenir de caractères de contrôle (tabulations, retours à la ligne…)\u00A0!"},
        {"name_length_error", "Votre nom ne peut pas dépasser {max} caractères\u00A0!"},
        {"email_required_error", "Votre e-mail est obligatoire\u00A0!"},
        {"email_invalid_error", "Votre e-mail n'est pas valide\u00A0!"},
        {"one_admin_required_error", "Votre famille doit avoir au moins un administrateur."},
        {"one_active_member_required_error", "Votre famille doit avoir au moins un membre actif."},
        {"persons_not_saved",
         "Le membre a été enregistré, mais ses restrictions de personnes n'ont pas toutes pu être enregistrées."},
        {"member_saved", "Les informations de {name} ont été enregistrées."},
        {"member_not_saved",
         "Les informations de {name} n'ont pas été enregistrées\u00A0: l'éditeur a été fermé avant la fin de "
         "l'enregistrement."},
        {"links_saved_record_not",
         "Ses restrictions de personnes ont été enregistrées, mais pas ses informations d'administrateur, d'activité, "
         "de nom et d'e-mail."},
        {"links_maybe_record_not",
         "Ses restrictions de personnes ont peut-être été modifiées, mais ses informations d'administrateur, "
         "d'activité, de nom et d'e-mail n'ont pas été enregistrées."},
        {"links_partly_record_not",
         "Seule une partie de ses restrictions de personnes a été modifiée, et ses informations d'administrateur, "
         "d'activité, de nom et d'e-mail n'ont pas été enregistrées."},
        {"links_removed_record_not",
         "Ses restrictions de personnes ont été supprimées, ce membre voit donc tous les documents, mais ses "
         "informations d'administrateur, d'activité, de nom et d'e-mail n'ont pas été enregistrées."},
        {"change_password_button", "Changer votre mot de passe"},
        {"add_member_panel_title", "Ajouter un nouveau membre à votre famille"},
        {"add_member_panel_msg1",
         "La première étape consiste simplement à créer votre nouveau membre avec son adresse e-mail exacte."},
        {"add_member_panel_msg2",
         "Ensuite, le nouveau membre s'inscrira normalement depuis son mobile en indiquant son e-mail."},
        {"add_member_panel_msg3",
         "Le système Hearthbox reconnaîtra automatiquement grâce à l'e-mail qu'il fait partie de votre famille."},
        {"add_member_panel_msg4", "C'est très simple."},
        {"personal_info_title", "Informations personnelles"},
        {"info_label", "Infos\u00A0: "},
        {"no_info_yet", "Pas encore d'informations"},
        {"edit_personal_info", "Modifier les informations personnelles"},
        {"personal_info_text",
         "Ces informations personnelles permettront à notre serveur d'IA de vous répondre plus précisément.\nPour "
         "votre entière sécurité, notre serveur ne peut accéder à rien d'autre qu'à vos propres documents.\n"
         "Informations utiles\u00A0: votre nom, vos enfants, votre lieu de résidence…"},
        {"no_persons", "Aucune personne"},
        {"persons", "Personnes"},
        {"msg001", "Les administrateurs ont accès à tous les documents, sauf bien sûr ceux marqués comme privés."},
        {"msg002", "Pour les non-administrateurs\u00A0: \nSi aucune personne n'est choisie, l'accès est donné à tous les "
                   "documents. \nSi des personnes sont choisies, l'accès est limité aux documents associés à ces "
                   "personnes."},
    });
    // Built on the first call, like the English one, and then reused; switching language back and
    // forth does not build it again.
    return rows;
}

// The same keys once more, with the member addressed as "tú" ("Tu nombre", "Cambiar tu
// contraseña"), where the French table is formal. Exclamations open with "¡" and need no special
// blank before the closing mark, so no escapes occur here. The accented letters stand directly in
// the literals, which means the file must keep its encoding when it is edited.
const QList<LabelModel> &MemberEditPage::labelsES()
{
    // Saving covers two things, the people restrictions and the member's record (administrator,
    // active, name, e-mail), and the messages tell how far each got. persons_not_saved means the
    // record went through but not all restrictions did; the four links_..._record_not rows mean
    // the record failed while the restrictions were saved, perhaps changed, partly changed or
    // removed. The last one matters most: as msg002 says, a non-administrator with no person
    // selected sees all documents, so removing the restrictions widens access. Translations must
    // keep these cases apart.
    static const QList<LabelModel> rows = labelRows({
        {"new", "Nuevo"},
        {"edit", "Editar"},
        {"administrator", "Administrador"},
        {"family_member", "miembro de la familia"},
        {"profile_title", "Perfil"},
        {"upload_picture_title", "Subir una nueva foto de perfil"},
        {"upload_picture_desc", "Solo jpeg, gif o png"},
        {"upload_avatar_button", "Subir un nuevo avatar"},
        {"clear_avatar_button", "Borrar el avatar"},
        {"member_name_label", "Nombre del miembro de la familia"},
        {"email_label", "Correo electrónico"},
        {"email_info_text", "Este correo se usará para iniciar sesión en la aplicación Hearthbox."},
        {"admin_checkbox", "Administrador"},
        {"admin_info_text", "Un no administrador tiene menos permisos y no puede gestionar esta aplicación; solo puede "
                            "crear documentos nuevos."},
        {"active_member_checkbox", "Miembro activo"},
        {"not_registered_text", "{name} todavía no se ha registrado en Hearthbox."},
        {"send_invitation_button", "Enviar un nuevo correo de invitación."},
        {"send_invitation_mesage", "Se acaba de enviar un correo a [x]."},
        {"submit_button", "Enviar"},
        {"name_required_error", "¡Tu nombre es obligatorio!"},
        {"name_control_error", "¡Tu nombre no puede contener caracteres de control (tabulaciones, saltos de línea…)!"},
        {"name_length_error", "¡Tu nombre no puede tener más de {max} caracteres!"},
        {"email_required_error", "¡Tu correo es obligatorio!"},
        {"email_invalid_error", "¡Tu correo no es válido!"},
        {"one_admin_required_error", "Tu familia necesita al menos un administrador."},
        {"one_active_member_required_error", "Tu familia necesita al menos un miembro activo."},
        {"persons_not_saved",
         "El miembro se ha guardado, pero no se han podido guardar todas sus restricciones de personas."},
        {"member_saved", "Se han guardado los datos de {name}."},
        {"member_not_saved", "No se han guardado los datos de {name}: el editor se cerró antes de que terminara el "
                             "guardado."},
        {"links_saved_record_not",
         "Se guardaron sus restricciones de personas, pero no sus datos de administrador, actividad, nombre y "
         "correo electrónico."},
        {"links_maybe_record_not",
         "Puede que sus restricciones de personas hayan cambiado, pero no se guardaron sus datos de administrador, "
         "actividad, nombre y correo electrónico."},
        {"links_partly_record_not",
         "Solo se cambió una parte de sus restricciones de personas, y no se guardaron sus datos de administrador, "
         "actividad, nombre y correo electrónico."},
        {"links_removed_record_not",
         "Se eliminaron sus restricciones de personas, así que ahora ve todos los documentos, pero no se guardaron "
         "sus datos de administrador, actividad, nombre y correo electrónico."},
        {"change_password_button", "Cambiar tu contraseña"},
        {"add_member_panel_title", "Añadir un nuevo miembro a tu familia"},
        {"add_member_panel_msg1",
         "El primer paso consiste simplemente en crear el nuevo miembro de tu familia con su correo correcto."},
        {"add_member_panel_msg2",
         "Después, el nuevo miembro se registrará normalmente desde su móvil indicando su correo."},
        {"add_member_panel_msg3",
         "El sistema Hearthbox reconocerá automáticamente por el correo que forma parte de tu familia."},
        {"add_member_panel_msg4", "Es superfácil."},
        {"personal_info_title", "Información personal"},
        {"info_label", "Info: "},
        {"no_info_yet", "Todavía no hay información"},
        {"edit_personal_info", "Editar la información personal"},
        {"personal_info_text",
         "Esta información personal permitirá a nuestro servidor de IA responderte con más precisión.\nPara tu "
         "total seguridad, nuestro servidor no puede acceder a nada más que a tus propios documentos.\nInformación "
         "útil: tu nombre, tus hijos, tu lugar de residencia…"},
        {"no_persons", "Ninguna persona"},
        {"persons", "Personas"},
        {"msg001", "Los administradores tienen acceso a todos los documentos, salvo, por supuesto, los marcados como "
                   "privados."},
        {"msg002", "Para los no administradores: \nSi no se elige ninguna persona, se da acceso a todos los "
                   "documentos. \nSi se eligen personas, el acceso se limita a los documentos asociados a esas "
                   "personas."},
    });
    // The line breaks inside personal_info_text and msg002 belong to the texts, in this table as
    // in the other two, so whatever shows them must allow several lines.
    return rows;
}

// Looks a key up in the language set at the time of the call. After a change of language the next
// call answers in the new one, but strings already handed out, and labels showing them, stay as
// they were until they are asked for again. The text comes back with its marks unfilled: for
// "member_saved" the caller receives "{name} has been saved." and puts in the name itself.
QString MemberEditPage::translate(const QString &key)
{
    // The tables go in the order English, French, Spanish. They share one type, so two of them
    // swapped would still compile and would show the wrong language. All three are evaluated as
    // arguments whatever the language is, which means the first lookup builds the three tables and
    // later ones just pass references. None depends on another, so the order in which they are
    // built does not matter.
    return labelOrError(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES(), key);
}
