// The assistant's label tables: the same keys in the same order in each
// language. The history and the category sheet take their texts from here.
#include "app/ask/ask2_page.h"

#include "guest/guest_ui/guest_labels.h"
#include "providers/memory_data_provider.h"

// Gives out a reference to one table that is built on the first call and lives until the program
// ends, so callers may keep the reference or a pointer to it, as t() does. The table is const and
// holds no session state; which language applies is decided only in t(). A new label needs a row
// here and in both other tables, because a key absent from the chosen table is not looked up in
// this one.
const QList<LabelModel> &Ask2Page::labelsEN()
{
    // Neighbouring literals are joined with nothing between them, so a text that runs over several
    // source lines needs its space at the end of a piece. Some texts are made to have others set
    // after them: "you" and "assistant" end in a blank and "conversation_from" ends in an empty
    // line, and trimming them would run the words together. The microphone text is one string
    // whose line breaks and numbers 1 to 5 form the list of steps.
    static const QList<LabelModel> rows = labelRows({
        {"no_categories", "No category contains documents yet."},
        {"title", "Ask the AI"},
        {"private_ai", "Private AI"},
        {"welcome_title", "What would you like to know?"},
        {"no_internet_access", "Hearthbox AI does not have access to the internet. It only uses the personal documents "
                               "you provide to it directly."},
        {"ask_questions_desc", "Feel free to ask any questions about your documents. Just make sure your questions are as "
                               "clear as possible."},
        {"suggestion_1", "Which of my documents expire this year?"},
        {"suggestion_2", "Summarize my most recent document"},
        {"suggestion_3", "What insurance contracts do we have?"},
        {"ask_label", "Ask a question about your documents…"},
        {"composer_hint", "Private AI: it only answers from your family's documents."},
        {"send", "Send"},
        {"voice", "Ask by voice"},
        {"not_available_windows", "Not available on Windows"},
        {"mic_not_implemented", "Using the microphone is not yet available on Windows."},
        {"enable_mic_title", "Enable Microphone Access!"},
        {"enable_mic_message", "To use voice features in this app, microphone access is required.\n\nPlease enable "
                               "microphone permission in your device settings:\n\n1. Open Settings on your Android "
                               "device\n2. Go to Apps (or Applications)\n3. Select Hearthbox\n4. Tap Permissions\n5. "
                               "Enable Microphone\n"},
        {"conversation_from", "Conversation from Hearthbox:\n\n"},
        {"you", "You: "},
        {"assistant", "Assistant: "},
        {"history", "History"},
        {"new_conversation", "New chat"},
        {"share", "Share"},
        {"copied", "Copied to clipboard"},
        {"document", "Document"},
        {"none", "None"},
        {"your_conversations", "Conversations"},
        {"search_conversations", "Search conversations"},
        {"clear_search", "Clear the search"},
        {"no_conversation_yet", "No conversations yet"},
        {"today", "Today"},
        {"yesterday", "Yesterday"},
        {"last_7_days", "Previous 7 days"},
        {"older", "Older"},
        {"delete_conversation_title", "Delete Conversation"},
        {"delete_conversation_msg", "Do you want to delete this conversation?"},
        {"delete_all_chats", "Delete all my conversations"},
        {"sources", "Sources"},
        {"sources_hint", "Documents the AI used to answer in this conversation."},
        {"all_documents", "All documents"},
        {"filter_title", "Search in"},
        {"filter_desc", "You can apply filters so your AI assistant searches only within selected categories.\nYou can "
                        "choose multiple categories."},
        {"cancel", "Cancel"},
        {"submit", "Apply"},
    });
    return rows;
}

// Works as the English table does, with its own static rows. A row forgotten here would not show
// the English words: t() would go on to guestT() for that key, so a gap can stay unnoticed until
// someone reads the page in French.
const QList<LabelModel> &Ask2Page::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"no_categories", "Aucune catégorie ne contient encore de documents."},
        {"title", "Demander à l'IA"},
        {"private_ai", "IA privée"},
        {"welcome_title", "Que souhaitez-vous savoir\u00A0?"},
        {"no_internet_access", "L'IA de Hearthbox n'a pas accès à Internet. Elle utilise uniquement les documents "
                               "personnels que vous lui confiez directement."},
        {"ask_questions_desc", "N'hésitez pas à poser toutes vos questions sur vos documents. Veillez simplement à ce "
                               "qu'elles soient aussi claires que possible."},
        {"suggestion_1", "Lesquels de mes documents expirent cette année\u00A0?"},
        {"suggestion_2", "Résume mon document le plus récent"},
        {"suggestion_3", "Quels contrats d'assurance avons-nous\u00A0?"},
        {"ask_label", "Posez une question sur vos documents…"},
        {"composer_hint", "IA privée\u00A0: elle répond uniquement à partir des documents de votre famille."},
        {"send", "Envoyer"},
        {"voice", "Demander à voix haute"},
        {"not_available_windows", "Non disponible sous Windows"},
        {"mic_not_implemented", "L'utilisation du microphone n'est pas encore disponible sous Windows."},
        {"enable_mic_title", "Autorisez l'accès au microphone\u00A0!"},
        {"enable_mic_message", "Pour utiliser les fonctions vocales de cette application, l'accès au microphone est "
                               "nécessaire.\n\nVeuillez autoriser le microphone dans les réglages de votre appareil\u00A0:\n\n"
                               "1. Ouvrez les Réglages de votre appareil Android\n2. Allez dans Applications\n3. "
                               "Sélectionnez Hearthbox\n4. Touchez Autorisations\n5. Activez le Microphone\n"},
        {"conversation_from", "Conversation depuis Hearthbox\u00A0:\n\n"},
        {"you", "Vous\u00A0: "},
        {"assistant", "Assistant\u00A0: "},
        {"history", "Historique"},
        {"new_conversation", "Nouvelle discussion"},
        {"share", "Partager"},
        {"copied", "Copié dans le presse-papiers"},
        {"document", "Document"},
        {"none", "Aucune"},
        {"your_conversations", "Conversations"},
        {"search_conversations", "Rechercher"},
        {"clear_search", "Effacer la recherche"},
        {"no_conversation_yet", "Aucune conversation pour l'instant"},
        {"today", "Aujourd'hui"},
        {"yesterday", "Hier"},
        {"last_7_days", "7 derniers jours"},
        {"older", "Plus anciennes"},
        {"delete_conversation_title", "Supprimer la conversation"},
        {"delete_conversation_msg", "Voulez-vous supprimer cette conversation\u00A0?"},
        {"delete_all_chats", "Supprimer toutes mes conversations"},
        {"sources", "Sources"},
        {"sources_hint", "Les documents utilisés par l'IA pour répondre dans cette conversation."},
        {"all_documents", "Tous les documents"},
        {"filter_title", "Rechercher dans"},
        {"filter_desc", "Vous pouvez appliquer des filtres pour que votre assistant IA ne cherche que dans les catégories "
                        "choisies.\nVous pouvez choisir plusieurs catégories."},
        {"cancel", "Annuler"},
        {"submit", "Appliquer"},
    });
    return rows;
}

// The third language that t() can choose from. As in the other tables, rows are found by their
// key, so the texts can be reworded freely, but a changed key must change in all three tables and
// wherever it is asked for.
const QList<LabelModel> &Ask2Page::labelsES()
{
    // Questions and exclamations open with their inverted marks, and no space stands before the
    // closing ones, so this table needs no no-break spaces. The texts address the reader
    // informally, where the French ones use the formal form; new rows should keep to that. "none"
    // is feminine here as in French, so it only suits a feminine noun such as the word for
    // category.
    static const QList<LabelModel> rows = labelRows({
        {"no_categories", "Ninguna categoría contiene documentos todavía."},
        {"title", "Preguntar a la IA"},
        {"private_ai", "IA privada"},
        {"welcome_title", "¿Qué te gustaría saber?"},
        {"no_internet_access", "La IA de Hearthbox no tiene acceso a Internet. Solo usa los documentos personales que "
                               "tú le proporcionas directamente."},
        {"ask_questions_desc", "Puedes hacer cualquier pregunta sobre tus documentos. Procura que tus preguntas sean lo "
                               "más claras posible."},
        {"suggestion_1", "¿Cuáles de mis documentos caducan este año?"},
        {"suggestion_2", "Resume mi documento más reciente"},
        {"suggestion_3", "¿Qué contratos de seguro tenemos?"},
        {"ask_label", "Haz una pregunta sobre tus documentos…"},
        {"composer_hint", "IA privada: solo responde a partir de los documentos de tu familia."},
        {"send", "Enviar"},
        {"voice", "Preguntar por voz"},
        {"not_available_windows", "No disponible en Windows"},
        {"mic_not_implemented", "El uso del micrófono aún no está disponible en Windows."},
        {"enable_mic_title", "¡Activa el acceso al micrófono!"},
        {"enable_mic_message", "Para usar las funciones de voz de esta aplicación se necesita acceso al micrófono.\n\n"
                               "Activa el permiso del micrófono en los ajustes de tu dispositivo:\n\n1. Abre Ajustes en "
                               "tu dispositivo Android\n2. Ve a Aplicaciones\n3. Selecciona Hearthbox\n4. Toca "
                               "Permisos\n5. Activa el Micrófono\n"},
        {"conversation_from", "Conversación de Hearthbox:\n\n"},
        {"you", "Tú: "},
        {"assistant", "Asistente: "},
        {"history", "Historial"},
        {"new_conversation", "Nueva conversación"},
        {"share", "Compartir"},
        {"copied", "Copiado al portapapeles"},
        {"document", "Documento"},
        {"none", "Ninguna"},
        {"your_conversations", "Conversaciones"},
        {"search_conversations", "Buscar conversaciones"},
        {"clear_search", "Borrar la búsqueda"},
        {"no_conversation_yet", "Todavía no hay conversaciones"},
        {"today", "Hoy"},
        {"yesterday", "Ayer"},
        {"last_7_days", "Últimos 7 días"},
        {"older", "Anteriores"},
        {"delete_conversation_title", "Eliminar conversación"},
        {"delete_conversation_msg", "¿Quieres eliminar esta conversación?"},
        {"delete_all_chats", "Eliminar todas mis conversaciones"},
        {"sources", "Fuentes"},
        {"sources_hint", "Documentos que la IA usó para responder en esta conversación."},
        {"all_documents", "Todos los documentos"},
        {"filter_title", "Buscar en"},
        {"filter_desc", "Puedes aplicar filtros para que tu asistente de IA busque solo en las categorías elegidas.\nPuedes "
                        "elegir varias categorías."},
        {"cancel", "Cancelar"},
        {"submit", "Aplicar"},
    });
    return rows;
}

// Looks a text up in two steps: the assistant's own table for the session's language first, then
// the guest labels. A key present in both therefore takes the assistant's wording. The language is
// read anew on each call, so a change of language shows at the next lookup, while a text already
// handed to a widget stays as it was until it is set again.
QString Ask2Page::t(const QString &key)
{
    // All three tables are arguments, so the first lookup builds all of them, whichever language
    // is set; later calls only pass references to the finished rows. The pointer refers to one of
    // those static tables, so nothing here has to be freed.
    const QList<LabelModel> *table =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    // The argument of value_or() is worked out before the call, so guestT() runs even when the key
    // was found above. It must therefore stay cheap and free of side effects for keys that only
    // the assistant's tables know.
    return labelValue(table, key).value_or(guestT(key));
}
