/*
 * Holds all the wording of the help pages in three parallel tables, English, French and Spanish,
 * and finds one label by its key. A call to translate with a key alone first asks the data
 * provider for the session's language, then passes through the two-argument form, which hands the
 * three tables to labelOrError. The tables are the only state here: each is built once, on first
 * use, and stays constant afterwards. They are tied together by their keys, so a label can be
 * shown in every language only when its key stands in all three.
 */
#include "app/admin/admin_help.h"

#include "providers/memory_data_provider.h"

// Builds the English table on the first call and hands out the same list from then on. The key is
// the contract with the rest of the class, while the wording is free to change. A renamed key has
// to be renamed in the French and Spanish tables and wherever it is asked for, because keys are
// plain strings and the compiler can't notice a mismatch; the page would then show an error text
// such as "Error: win_5" where the label should stand.
const QList<LabelModel> &AdminHelp::labelsEN()
{
    // Keys are built from a prefix and a suffix: "_title" or "_h" for a heading, "_intro" for an
    // introduction, a number for a step, "_tip" and "_warn" for the boxes, numbered only when a
    // section has two, as in "pk_create_warn_1" and "pk_create_warn_2". A link shares its step's
    // number, so "win_3_link" goes with "win_3". The prefix isn't always the section id: the
    // section "windows" has labels that start with "win_", while "pk_what" matches its own. The
    // row "all_1" keeps "{mb}" literally, and noteText puts the number in when the note is shown.
    static const QList<LabelModel> rows = labelRows({
        {"help", "Help"},
        {"your_device", "Your device"},
        {"chip_all", "All"},
        {"chip_import", "Import files"},
        {"chip_key", "Personal key"},
        {"chip_inh", "Inheritance"},
        // Importing files
        {"imp_title", "Import documents from your cloud"},
        {"imp_intro", "Add PDFs and images from Google Drive, OneDrive, iCloud or your device. The steps depend on "
                      "your device: yours is shown first."},
        {"win_title", "Windows"},
        {"win_1", "On the “New document” page, click the dotted zone (or drag your files onto it). Your file browser "
                  "opens."},
        {"win_2", "OneDrive is built into Windows: open it from the left pane of the browser (named after your "
                  "account, e.g. “OneDrive - Personal”)."},
        {"win_3", "Google Drive: install “Google Drive for desktop” and sign in. Your Drive then appears as a drive "
                  "(for example G:) under “This PC”."},
        {"win_3_link", "Download Google Drive for desktop"},
        {"win_4", "Select one or several files, then click “Open”. Files stored only online are downloaded "
                  "automatically: this can take a few seconds."},
        {"win_tip", "Dropbox and other cloud apps work the same way once installed: their folder appears in the file "
                    "browser."},
        {"mac_title", "Mac"},
        {"mac_1", "On the “New document” page, click the dotted zone (or drag your files onto it). The Finder window "
                  "opens."},
        {"mac_2", "iCloud Drive is built into your Mac: choose it in the Finder sidebar."},
        {"mac_3", "Google Drive: install “Google Drive for desktop” and sign in. Your Drive then appears under "
                  "“Locations” in the Finder sidebar."},
        {"mac_3_link", "Download Google Drive for desktop"},
        {"mac_4", "OneDrive: install the OneDrive app and sign in. Its folder then appears in the Finder sidebar."},
        {"mac_4_link", "Download OneDrive"},
        {"mac_tip", "Select several files with the Command key held down, then click “Open”."},
        {"and_title", "Android"},
        {"and_1", "On the “New document” page, tap the dotted zone. Your phone's file picker opens."},
        {"and_2", "Open the picker's menu (☰) and choose where your files are: Drive, OneDrive or the phone's "
                  "storage."},
        {"and_3", "A cloud that is not in the list needs its app: install it from the Play Store, sign in, then open "
                  "the picker again."},
        {"and_4", "Tap a file, or touch and hold to select several, then confirm with “Select”."},
        {"and_tip", "Files stored only online are downloaded when you pick them: on a mobile connection this can take "
                    "a moment."},
        {"ios_title", "iPhone / iPad"},
        {"ios_1", "On the “New document” page, tap the dotted zone, then “Browse”. The Files app opens."},
        {"ios_2", "iCloud Drive is there at once: choose it under “Locations”."},
        {"ios_3", "Google Drive and OneDrive: install their app from the App Store and sign in; they then appear under "
                  "“Locations”."},
        {"ios_4", "Tap a file, or tap “Select” to choose several, then tap “Open”."},
        {"ios_tip", "A location missing from Files can be switched on with “…” then “Edit” at the top of the "
                    "“Locations” list."},
        {"all_title", "Good to know"},
        {"all_1", "Accepted formats: PNG, JPEG, GIF and PDF, up to {mb} MB per file."},
        {"all_2", "A Google Docs, Sheets or Slides file must first be exported as a PDF (in Google Drive: File → "
                  "Download → PDF)."},
        // The personal key
        {"pk_title", "Your personal key"},
        {"pk_intro", "Your personal key protects the sensitive data you write in your documents, so that only you can "
                     "read it."},
        {"pk_what_h", "What is it for?"},
        {"pk_what_1", "Some details of your documents are private: account numbers, codes, personal notes. Written as "
                      "sensitive data, they are encrypted on your device before they are saved."},
        {"pk_what_2", "Your personal key is made of two things: a unique security key created by your device, and a "
                      "secret phrase that you choose. They are never sent to our servers: they stay with you."},
        {"pk_what_3", "It is not used to sign in. Each family member creates their own key, and only the person who "
                      "created it can read their own sensitive data."},
        {"pk_create_h", "Create your key (first time)"},
        {"pk_create_1", "Open the settings, then the personal key page."},
        {"pk_create_2", "Keep the suggested secret phrase or type your own: choose one you will remember."},
        {"pk_create_3", "Tap “Create Your Personal Key”. Your device creates your security key."},
        {"pk_create_4", "Your security key and your secret phrase are displayed only this once. Copy them, or tap "
                        "“Generate your PDF” and keep that PDF somewhere safe, like an important document."},
        {"pk_create_5", "Tap “Close”: your key is active on this device and your sensitive data is encrypted with "
                        "it."},
        {"pk_create_warn_1", "Anyone who has your PDF can open your protected information. Keep it private."},
        {"pk_create_warn_2", "We cannot recover your key: it is never stored on our servers. Without your PDF (or your "
                             "copy of the key and phrase), you could not read your sensitive data again."},
        {"pk_other_h", "Use your key on another device"},
        {"pk_other_1", "On the other device, open the personal key page and tap “Import your previously generated "
                       "keys”."},
        {"pk_other_2", "Paste your security key (the groups of letters and digits printed on your PDF, or the content "
                       "of its QR code starting with SF1:)."},
        {"pk_other_3", "Enter your secret phrase. Both are required."},
        {"pk_other_4", "Tap “Save”: your sensitive data can now be read on this device too."},
        {"pk_other_tip", "On a device that is not yours, delete your key once you are done."},
        {"pk_manage_h", "Reprint or delete your key"},
        {"pk_manage_1", "Reprint: enter your secret phrase on the personal key page, then tap “Reprint your "
                        "certificate as a PDF”."},
        {"pk_manage_2", "Delete: tap “Delete your two keys from this device” at the bottom of the page. This only "
                        "removes the key from this device."},
        {"pk_manage_warn", "If you delete your key and have no PDF or copy, your sensitive data can no longer be read, "
                           "by anyone."},
        // Inheritance keys
        {"inh_title", "Inheritance keys"},
        {"inh_intro", "Let two trusted people open your family space if something happens to you. Neither of them can "
                      "do it alone."},
        {"inh_what_h", "How does it work?"},
        {"inh_what_1", "You generate two different keys and give one to each of two trusted people (for example a "
                       "family member and a lawyer)."},
        {"inh_what_2", "Only when both people enter their key together can your account and documents be accessed."},
        {"inh_what_3", "Only an administrator of the family can generate, print or delete inheritance keys."},
        {"inh_setup_h", "Set it up (administrator)"},
        {"inh_setup_1", "Open the settings, then the inheritance keys page."},
        {"inh_setup_2", "Tap “Generate Keys”. Key 1 and Key 2 appear on screen."},
        {"inh_setup_3", "Print both certificates at once with “Print the first certificate” and “Print the second "
                        "certificate”."},
        {"inh_setup_4", "Give each certificate to a different trusted person, to be kept in a safe place."},
        {"inh_setup_tip", "Each certificate holds one key, written out and as a QR code."},
        {"inh_setup_warn_1", "Never give both certificates to the same person."},
        {"inh_setup_warn_2", "The keys are shown only on this page and are never stored: once you leave it, they can "
                             "no longer be displayed or printed."},
        {"inh_use_h", "When the time comes (the two people)"},
        {"inh_use_1", "On the sign-in screen, choose “Sign in with inheritance keys”."},
        {"inh_use_2", "Enter the key of the first certificate and the key of the second one. The two keys must be "
                      "different."},
        {"inh_use_3", "Confirm: the family space opens with the account of the administrator who generated the keys."},
        {"inh_use_tip_1", "The keys can be typed with or without dashes, or pasted from the QR code content (starting "
                          "with SF1:)."},
        {"inh_use_tip_2", "Sensitive data protected by a member's personal key stays unreadable unless the person also "
                          "holds that member's personal key."},
        {"inh_change_h", "Change or revoke the keys"},
        {"inh_change_1", "You can delete the keys at any time with the red “Delete certificates” button "
                         "(administrator who generated them). The old certificates then stop working."},
        {"inh_change_2", "To replace lost certificates, delete the keys, then generate and print a new pair."},
    });
    // Returning a reference is sound because the list is a static local: it outlives the call and
    // lasts until the program's static objects are destroyed. C++ also guarantees that its first
    // construction runs once even if two threads arrive together. A plain local returned this way
    // would leave the caller with a dangling reference. The list is const, so a caller that wants
    // to alter or sort the rows has to take a copy.
    return rows;
}

// Gives the French table, with the same keys in the same order as the English one. The order makes
// the tables easy to compare side by side, and the keys are what a lookup depends on. English
// isn't used to fill a gap: if "mac_tip" were missing here, a French session would get "Error:
// mac_tip" and not the English sentence. A new label therefore goes into the three tables in one
// change.
const QList<LabelModel> &AdminHelp::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"help", "Aide"},
        {"your_device", "Votre appareil"},
        {"chip_all", "Tout"},
        {"chip_import", "Importer des fichiers"},
        {"chip_key", "Clé personnelle"},
        {"chip_inh", "Héritage"},
        {"imp_title", "Importer des documents depuis votre cloud"},
        {"imp_intro", "Ajoutez des PDF et des images depuis Google Drive, OneDrive, iCloud ou votre appareil. Les "
                      "étapes dépendent de votre appareil\u00A0: le vôtre est affiché en premier."},
        {"win_title", "Windows"},
        {"win_1", "Sur la page «\u00A0Nouveau document\u00A0», cliquez sur la zone en pointillés (ou glissez-y vos fichiers). "
                  "L'explorateur de fichiers s'ouvre."},
        {"win_2", "OneDrive est intégré à Windows\u00A0: ouvrez-le dans le volet gauche de l'explorateur (il porte le nom "
                  "de votre compte, par ex. «\u00A0OneDrive - Personnel\u00A0»)."},
        {"win_3", "Google Drive\u00A0: installez «\u00A0Google Drive pour ordinateur\u00A0» et connectez-vous. Votre Drive apparaît "
                  "alors comme un lecteur (par exemple G:) sous «\u00A0Ce PC\u00A0»."},
        {"win_3_link", "Télécharger Google Drive pour ordinateur"},
        {"win_4", "Sélectionnez un ou plusieurs fichiers, puis cliquez sur «\u00A0Ouvrir\u00A0». Les fichiers stockés "
                  "uniquement en ligne sont téléchargés automatiquement\u00A0: cela peut prendre quelques secondes."},
        {"win_tip", "Dropbox et les autres applications de cloud fonctionnent de la même façon une fois installées\u00A0: "
                    "leur dossier apparaît dans l'explorateur."},
        {"mac_title", "Mac"},
        {"mac_1", "Sur la page «\u00A0Nouveau document\u00A0», cliquez sur la zone en pointillés (ou glissez-y vos fichiers). "
                  "La fenêtre du Finder s'ouvre."},
        {"mac_2", "iCloud Drive est intégré à votre Mac\u00A0: choisissez-le dans la barre latérale du Finder."},
        {"mac_3", "Google Drive\u00A0: installez «\u00A0Google Drive pour ordinateur\u00A0» et connectez-vous. Votre Drive apparaît "
                  "alors sous «\u00A0Emplacements\u00A0» dans la barre latérale du Finder."},
        {"mac_3_link", "Télécharger Google Drive pour ordinateur"},
        {"mac_4", "OneDrive\u00A0: installez l'application OneDrive et connectez-vous. Son dossier apparaît alors dans la "
                  "barre latérale du Finder."},
        {"mac_4_link", "Télécharger OneDrive"},
        {"mac_tip", "Sélectionnez plusieurs fichiers en maintenant la touche Commande, puis cliquez sur «\u00A0Ouvrir\u00A0»."},
        {"and_title", "Android"},
        {"and_1", "Sur la page «\u00A0Nouveau document\u00A0», touchez la zone en pointillés. Le sélecteur de fichiers de votre "
                  "téléphone s'ouvre."},
        {"and_2", "Ouvrez le menu du sélecteur (☰) et choisissez où se trouvent vos fichiers\u00A0: Drive, OneDrive ou la "
                  "mémoire du téléphone."},
        {"and_3", "Un cloud absent de la liste a besoin de son application\u00A0: installez-la depuis le Play Store, "
                  "connectez-vous, puis rouvrez le sélecteur."},
        {"and_4", "Touchez un fichier, ou maintenez le doigt dessus pour en sélectionner plusieurs, puis confirmez "
                  "avec «\u00A0Sélectionner\u00A0»."},
        {"and_tip", "Les fichiers stockés uniquement en ligne sont téléchargés quand vous les choisissez\u00A0: en réseau "
                    "mobile, cela peut prendre un moment."},
        {"ios_title", "iPhone / iPad"},
        {"ios_1", "Sur la page «\u00A0Nouveau document\u00A0», touchez la zone en pointillés, puis «\u00A0Parcourir\u00A0». L'app "
                  "Fichiers s'ouvre."},
        {"ios_2", "iCloud Drive est disponible tout de suite\u00A0: choisissez-le sous «\u00A0Emplacements\u00A0»."},
        {"ios_3", "Google Drive et OneDrive\u00A0: installez leur app depuis l'App Store et connectez-vous\u00A0; ils "
                  "apparaissent alors sous «\u00A0Emplacements\u00A0»."},
        {"ios_4", "Touchez un fichier, ou «\u00A0Sélectionner\u00A0» pour en choisir plusieurs, puis touchez «\u00A0Ouvrir\u00A0»."},
        {"ios_tip", "Un emplacement absent de Fichiers s'active avec «\u00A0…\u00A0» puis «\u00A0Modifier\u00A0» en haut de la liste "
                    "«\u00A0Emplacements\u00A0»."},
        {"all_title", "Bon à savoir"},
        {"all_1", "Formats acceptés\u00A0: PNG, JPEG, GIF et PDF, jusqu'à {mb} Mo par fichier."},
        {"all_2", "Un fichier Google Docs, Sheets ou Slides doit d'abord être exporté en PDF (dans Google Drive\u00A0: "
                  "Fichier → Télécharger → PDF)."},
        {"pk_title", "Votre clé personnelle"},
        {"pk_intro", "Votre clé personnelle protège les données sensibles que vous écrivez dans vos documents, pour "
                     "que vous seul puissiez les lire."},
        {"pk_what_h", "À quoi sert-elle\u00A0?"},
        {"pk_what_1", "Certains détails de vos documents sont privés\u00A0: numéros de compte, codes, notes personnelles. "
                      "Écrits comme données sensibles, ils sont chiffrés sur votre appareil avant d'être enregistrés."},
        {"pk_what_2", "Votre clé personnelle est faite de deux éléments\u00A0: une clé de sécurité unique créée par votre "
                      "appareil, et une phrase secrète que vous choisissez. Ils ne sont jamais envoyés à nos "
                      "serveurs\u00A0: ils restent avec vous."},
        {"pk_what_3", "Elle ne sert pas à se connecter. Chaque membre de la famille crée sa propre clé, et seule la "
                      "personne qui l'a créée peut lire ses propres données sensibles."},
        {"pk_create_h", "Créer votre clé (première fois)"},
        {"pk_create_1", "Ouvrez les paramètres, puis la page de la clé personnelle."},
        {"pk_create_2", "Gardez la phrase secrète proposée ou tapez la vôtre\u00A0: choisissez-en une dont vous vous "
                        "souviendrez."},
        {"pk_create_3", "Touchez «\u00A0Créer votre clé personnelle\u00A0». Votre appareil crée votre clé de sécurité."},
        {"pk_create_4", "Votre clé de sécurité et votre phrase secrète ne sont affichées qu'une seule fois. "
                        "Copiez-les, ou touchez «\u00A0Générer votre PDF\u00A0» et gardez ce PDF en lieu sûr, comme un document "
                        "important."},
        {"pk_create_5", "Touchez «\u00A0Fermer\u00A0»\u00A0: votre clé est active sur cet appareil et vos données sensibles sont "
                        "chiffrées avec elle."},
        {"pk_create_warn_1", "Toute personne qui a votre PDF peut ouvrir vos informations protégées. Gardez-le "
                             "privé."},
        {"pk_create_warn_2", "Nous ne pouvons pas récupérer votre clé\u00A0: elle n'est jamais stockée sur nos serveurs. "
                             "Sans votre PDF (ou votre copie de la clé et de la phrase), vous ne pourriez plus lire "
                             "vos données sensibles."},
        {"pk_other_h", "Utiliser votre clé sur un autre appareil"},
        {"pk_other_1", "Sur l'autre appareil, ouvrez la page de la clé personnelle et touchez «\u00A0Importer vos clés "
                       "générées auparavant\u00A0»."},
        {"pk_other_2", "Collez votre clé de sécurité (les groupes de lettres et de chiffres imprimés sur votre PDF, ou "
                       "le contenu de son code QR commençant par SF1:)."},
        {"pk_other_3", "Saisissez votre phrase secrète. Les deux sont obligatoires."},
        {"pk_other_4", "Touchez «\u00A0Enregistrer\u00A0»\u00A0: vos données sensibles sont maintenant lisibles sur cet appareil "
                       "aussi."},
        {"pk_other_tip", "Sur un appareil qui n'est pas le vôtre, supprimez votre clé une fois terminé."},
        {"pk_manage_h", "Réimprimer ou supprimer votre clé"},
        {"pk_manage_1", "Réimprimer\u00A0: saisissez votre phrase secrète sur la page de la clé personnelle, puis touchez "
                        "«\u00A0Réimprimer votre certificat en PDF\u00A0»."},
        {"pk_manage_2", "Supprimer\u00A0: touchez «\u00A0Supprimer vos deux clés de cet appareil\u00A0» en bas de la page. La clé "
                        "n'est retirée que de cet appareil."},
        {"pk_manage_warn", "Si vous supprimez votre clé sans avoir de PDF ni de copie, vos données sensibles ne "
                           "peuvent plus être lues, par personne."},
        {"inh_title", "Clés d'héritage"},
        {"inh_intro", "Permettez à deux personnes de confiance d'ouvrir votre espace familial s'il vous arrive quelque "
                      "chose. Aucune des deux ne peut le faire seule."},
        {"inh_what_h", "Comment ça marche\u00A0?"},
        {"inh_what_1", "Vous générez deux clés différentes et en remettez une à chacune de deux personnes de "
                       "confiance (par exemple un membre de la famille et un notaire)."},
        {"inh_what_2", "Ce n'est que lorsque les deux personnes saisissent ensemble leur clé que votre compte et vos "
                       "documents deviennent accessibles."},
        {"inh_what_3", "Seul un administrateur de la famille peut générer, imprimer ou supprimer les clés "
                       "d'héritage."},
        {"inh_setup_h", "La mettre en place (administrateur)"},
        {"inh_setup_1", "Ouvrez les paramètres, puis la page des clés d'héritage."},
        {"inh_setup_2", "Touchez «\u00A0Générer les clés\u00A0». La clé 1 et la clé 2 s'affichent à l'écran."},
        {"inh_setup_3", "Imprimez tout de suite les deux certificats avec «\u00A0Imprimer le premier certificat\u00A0» et "
                        "«\u00A0Imprimer le second certificat\u00A0»."},
        {"inh_setup_4", "Remettez chaque certificat à une personne de confiance différente, qui le garde en lieu "
                        "sûr."},
        {"inh_setup_tip", "Chaque certificat porte une clé, écrite en clair et sous forme de code QR."},
        {"inh_setup_warn_1", "Ne remettez jamais les deux certificats à la même personne."},
        {"inh_setup_warn_2", "Les clés ne s'affichent que sur cette page et ne sont jamais stockées\u00A0: une fois la page "
                             "quittée, elles ne peuvent plus être affichées ni imprimées."},
        {"inh_use_h", "Le moment venu (les deux personnes)"},
        {"inh_use_1", "Sur l'écran de connexion, choisissez «\u00A0Se connecter avec les clés d'héritage\u00A0»."},
        {"inh_use_2", "Saisissez la clé du premier certificat et celle du second. Les deux clés doivent être "
                      "différentes."},
        {"inh_use_3", "Validez\u00A0: l'espace familial s'ouvre avec le compte de l'administrateur qui a généré les "
                      "clés."},
        {"inh_use_tip_1", "Les clés peuvent être saisies avec ou sans tirets, ou collées depuis le contenu du code QR "
                          "(commençant par SF1:)."},
        {"inh_use_tip_2", "Les données sensibles protégées par la clé personnelle d'un membre restent illisibles, "
                          "sauf si la personne détient aussi la clé personnelle de ce membre."},
        {"inh_change_h", "Changer ou révoquer les clés"},
        {"inh_change_1", "Vous pouvez supprimer les clés à tout moment avec le bouton rouge «\u00A0Supprimer les "
                         "certificats\u00A0» (administrateur qui les a générées). Les anciens certificats cessent alors de "
                         "fonctionner."},
        {"inh_change_2", "Pour remplacer des certificats perdus, supprimez les clés, puis générez et imprimez une "
                         "nouvelle paire."},
    });
    // This list is a separate object from the English and Spanish ones, although the static has
    // the same name in each function, since a static local belongs to its own function. Nothing
    // rebuilds it when the session's language changes: the three languages exist side by side, and
    // a change of language only means that later lookups read another list.
    return rows;
}

// Gives the Spanish table, again under the keys of the other two. The sentences quote the names of
// buttons and pages in the reader's own language, for example «Guardar» here, «Enregistrer» in
// French and “Save” in English for "pk_other_4". When the caption of such a button changes, the
// matching sentence has to change in that language too, or the step sends the reader to a button
// that isn't on the screen. The compiler can't check this link, as both sides are only text.
const QList<LabelModel> &AdminHelp::labelsES()
{
    // Long texts are split into neighbouring literals that the compiler joins with nothing between
    // them, so each piece that ends between two words carries its own trailing space. In "win_1",
    // "Se " followed by "abre" gives "Se abre"; without that space it would read "Seabre". A comma
    // added between two pieces would end the text early and give the row an extra value. Spanish
    // sets « » tight against the words, so no no-break spaces are needed here. The reader is
    // addressed as "tú", where the French table uses "vous", and new rows should keep to that.
    static const QList<LabelModel> rows = labelRows({
        {"help", "Ayuda"},
        {"your_device", "Tu dispositivo"},
        {"chip_all", "Todo"},
        {"chip_import", "Importar archivos"},
        {"chip_key", "Clave personal"},
        {"chip_inh", "Herencia"},
        {"imp_title", "Importar documentos desde tu nube"},
        {"imp_intro", "Añade PDF e imágenes desde Google Drive, OneDrive, iCloud o tu dispositivo. Los pasos dependen "
                      "de tu dispositivo: el tuyo aparece primero."},
        {"win_title", "Windows"},
        {"win_1", "En la página «Nuevo documento», haz clic en la zona punteada (o arrastra tus archivos a ella). Se "
                  "abre el explorador de archivos."},
        {"win_2", "OneDrive está integrado en Windows: ábrelo en el panel izquierdo del explorador (lleva el nombre "
                  "de tu cuenta, p. ej. «OneDrive - Personal»)."},
        {"win_3", "Google Drive: instala «Google Drive para ordenadores» e inicia sesión. Tu Drive aparece entonces "
                  "como una unidad (por ejemplo G:) en «Este equipo»."},
        {"win_3_link", "Descargar Google Drive para ordenadores"},
        {"win_4", "Selecciona uno o varios archivos y haz clic en «Abrir». Los archivos guardados solo en línea se "
                  "descargan automáticamente: puede tardar unos segundos."},
        {"win_tip", "Dropbox y las demás aplicaciones de nube funcionan igual una vez instaladas: su carpeta aparece "
                    "en el explorador."},
        {"mac_title", "Mac"},
        {"mac_1", "En la página «Nuevo documento», haz clic en la zona punteada (o arrastra tus archivos a ella). Se "
                  "abre la ventana del Finder."},
        {"mac_2", "iCloud Drive está integrado en tu Mac: elígelo en la barra lateral del Finder."},
        {"mac_3", "Google Drive: instala «Google Drive para ordenadores» e inicia sesión. Tu Drive aparece entonces "
                  "en «Ubicaciones» de la barra lateral del Finder."},
        {"mac_3_link", "Descargar Google Drive para ordenadores"},
        {"mac_4", "OneDrive: instala la aplicación OneDrive e inicia sesión. Su carpeta aparece entonces en la barra "
                  "lateral del Finder."},
        {"mac_4_link", "Descargar OneDrive"},
        {"mac_tip", "Selecciona varios archivos manteniendo pulsada la tecla Comando y haz clic en «Abrir»."},
        {"and_title", "Android"},
        {"and_1", "En la página «Nuevo documento», toca la zona punteada. Se abre el selector de archivos del "
                  "teléfono."},
        {"and_2", "Abre el menú del selector (☰) y elige dónde están tus archivos: Drive, OneDrive o el "
                  "almacenamiento del teléfono."},
        {"and_3", "Una nube que no aparece en la lista necesita su aplicación: instálala desde Play Store, inicia "
                  "sesión y vuelve a abrir el selector."},
        {"and_4", "Toca un archivo, o mantenlo pulsado para seleccionar varios, y confirma con «Seleccionar»."},
        {"and_tip", "Los archivos guardados solo en línea se descargan al elegirlos: con datos móviles puede tardar un "
                    "momento."},
        {"ios_title", "iPhone / iPad"},
        {"ios_1", "En la página «Nuevo documento», toca la zona punteada y luego «Explorar». Se abre la app "
                  "Archivos."},
        {"ios_2", "iCloud Drive está disponible de inmediato: elígelo en «Ubicaciones»."},
        {"ios_3", "Google Drive y OneDrive: instala su app desde App Store e inicia sesión; aparecen entonces en "
                  "«Ubicaciones»."},
        {"ios_4", "Toca un archivo, o «Seleccionar» para elegir varios, y toca «Abrir»."},
        {"ios_tip", "Una ubicación que falta en Archivos se activa con «…» y luego «Editar» arriba de la lista "
                    "«Ubicaciones»."},
        {"all_title", "Conviene saber"},
        {"all_1", "Formatos aceptados: PNG, JPEG, GIF y PDF, hasta {mb} MB por archivo."},
        {"all_2", "Un archivo de Google Docs, Sheets o Slides debe exportarse antes a PDF (en Google Drive: Archivo → "
                  "Descargar → PDF)."},
        {"pk_title", "Tu clave personal"},
        {"pk_intro", "Tu clave personal protege los datos sensibles que escribes en tus documentos, para que solo tú "
                     "puedas leerlos."},
        {"pk_what_h", "¿Para qué sirve?"},
        {"pk_what_1", "Algunos datos de tus documentos son privados: números de cuenta, códigos, notas personales. "
                      "Escritos como datos sensibles, se cifran en tu dispositivo antes de guardarse."},
        {"pk_what_2", "Tu clave personal se compone de dos cosas: una clave de seguridad única creada por tu "
                      "dispositivo y una frase secreta que tú eliges. Nunca se envían a nuestros servidores: se "
                      "quedan contigo."},
        {"pk_what_3", "No sirve para iniciar sesión. Cada miembro de la familia crea su propia clave, y solo quien la "
                      "creó puede leer sus propios datos sensibles."},
        {"pk_create_h", "Crear tu clave (primera vez)"},
        {"pk_create_1", "Abre los ajustes y luego la página de la clave personal."},
        {"pk_create_2", "Conserva la frase secreta propuesta o escribe la tuya: elige una que vayas a recordar."},
        {"pk_create_3", "Toca «Crear tu clave personal». Tu dispositivo crea tu clave de seguridad."},
        {"pk_create_4", "Tu clave de seguridad y tu frase secreta se muestran solo esta vez. Cópialas, o toca «Generar "
                        "tu PDF» y guarda ese PDF en un lugar seguro, como un documento importante."},
        {"pk_create_5", "Toca «Cerrar»: tu clave está activa en este dispositivo y tus datos sensibles se cifran con "
                        "ella."},
        {"pk_create_warn_1", "Quien tenga tu PDF puede abrir tu información protegida. Mantenlo en privado."},
        {"pk_create_warn_2", "No podemos recuperar tu clave: nunca se guarda en nuestros servidores. Sin tu PDF (o tu "
                             "copia de la clave y la frase), no podrías volver a leer tus datos sensibles."},
        {"pk_other_h", "Usar tu clave en otro dispositivo"},
        {"pk_other_1", "En el otro dispositivo, abre la página de la clave personal y toca «Importar tus claves generadas "
                       "anteriormente»."},
        {"pk_other_2", "Pega tu clave de seguridad (los grupos de letras y cifras impresos en tu PDF, o el contenido de "
                       "su código QR que empieza por SF1:)."},
        {"pk_other_3", "Escribe tu frase secreta. Ambas son obligatorias."},
        {"pk_other_4", "Toca «Guardar»: tus datos sensibles se pueden leer ahora también en este dispositivo."},
        {"pk_other_tip", "En un dispositivo que no es tuyo, borra tu clave cuando termines."},
        {"pk_manage_h", "Reimprimir o borrar tu clave"},
        {"pk_manage_1", "Reimprimir: escribe tu frase secreta en la página de la clave personal y toca «Volver a imprimir tu "
                        "certificado en PDF»."},
        {"pk_manage_2", "Borrar: toca «Eliminar tus dos claves de este dispositivo» al final de la página. Solo quita la "
                        "clave de este dispositivo."},
        {"pk_manage_warn", "Si borras tu clave y no tienes PDF ni copia, nadie podrá volver a leer tus datos "
                           "sensibles."},
        {"inh_title", "Claves de herencia"},
        {"inh_intro", "Permite que dos personas de confianza abran tu espacio familiar si te ocurre algo. Ninguna de "
                      "ellas puede hacerlo sola."},
        {"inh_what_h", "¿Cómo funciona?"},
        {"inh_what_1", "Generas dos claves distintas y entregas una a cada una de dos personas de confianza (por "
                       "ejemplo un familiar y un abogado)."},
        {"inh_what_2", "Solo cuando ambas personas introducen juntas su clave se puede acceder a tu cuenta y tus "
                       "documentos."},
        {"inh_what_3", "Solo un administrador de la familia puede generar, imprimir o borrar las claves de "
                       "herencia."},
        {"inh_setup_h", "Configurarlo (administrador)"},
        {"inh_setup_1", "Abre los ajustes y luego la página de las claves de herencia."},
        {"inh_setup_2", "Toca «Generar claves». La clave 1 y la clave 2 aparecen en pantalla."},
        {"inh_setup_3", "Imprime enseguida los dos certificados con «Imprimir el primer certificado» e «Imprimir el "
                        "segundo certificado»."},
        {"inh_setup_4", "Entrega cada certificado a una persona de confianza distinta, que lo guarde en un lugar "
                        "seguro."},
        {"inh_setup_tip", "Cada certificado lleva una clave, escrita y en forma de código QR."},
        {"inh_setup_warn_1", "Nunca entregues los dos certificados a la misma persona."},
        {"inh_setup_warn_2", "Las claves solo se muestran en esta página y nunca se guardan: al salir de ella ya no se "
                             "pueden mostrar ni imprimir."},
        {"inh_use_h", "Llegado el momento (las dos personas)"},
        {"inh_use_1", "En la pantalla de inicio de sesión, elige «Iniciar sesión con las claves de herencia»."},
        {"inh_use_2", "Introduce la clave del primer certificado y la del segundo. Las dos claves deben ser "
                      "distintas."},
        {"inh_use_3", "Confirma: el espacio familiar se abre con la cuenta del administrador que generó las claves."},
        {"inh_use_tip_1", "Las claves se pueden escribir con o sin guiones, o pegar desde el contenido del código QR "
                          "(que empieza por SF1:)."},
        {"inh_use_tip_2", "Los datos sensibles protegidos por la clave personal de un miembro siguen siendo ilegibles, "
                          "salvo que la persona tenga también la clave personal de ese miembro."},
        {"inh_change_h", "Cambiar o revocar las claves"},
        {"inh_change_1", "Puedes borrar las claves en cualquier momento con el botón rojo «Eliminar certificados» "
                         "(administrador que las generó). Los certificados antiguos dejan entonces de funcionar."},
        {"inh_change_2", "Para sustituir certificados perdidos, borra las claves y genera e imprime un par nuevo."},
    });
    // A quick check after an edit is to compare the sizes: the three lists hold 85 rows each, 38
    // for the general labels and the import topic, 24 for the personal key and 23 for inheritance.
    // Equal sizes don't prove that the keys agree, since a misspelt key still counts as a row, so
    // the keys themselves need comparing as well.
    return rows;
}

QString AdminHelp::translate(const QString &key, const QString &language)
{
    // The order of the arguments matters more than it looks: the language comes first and the key
    // last, the reverse of this method's own parameters, and the tables must stay in the order
    // English, French, Spanish. The two strings share one type and so do the three lists, so a
    // swap would compile and give wrong or missing labels. All the arguments are evaluated before
    // the call, so the first translation builds the three tables whatever the language is. Later
    // calls only pass references to the finished lists. The tables don't depend on one another, so
    // it doesn't matter which is built first.
    return labelOrError(language, labelsEN(), labelsFR(), labelsES(), key);
}

// The usual way to get a label for display: the caller gives only the key and the session decides
// the language. It keeps no lookup rules of its own, so both forms treat an unknown key or
// language alike, and a change to the lookup belongs in the two-argument form. Being static, it
// needs no page object and can be called before one exists.
QString AdminHelp::translate(const QString &key)
{
    // The language is read afresh at each call and not remembered, so a label asked for after a
    // change of language comes in the new one. A string returned earlier doesn't follow: if "help"
    // was fetched as "Help" and the session then turns to "fr", the text already on screen stays
    // until it is asked for again and comes back as "Aide". Passing two arguments selects the
    // other overload, so this call doesn't recurse into itself.
    return translate(key, MemoryDataProvider::instance().language());
}
