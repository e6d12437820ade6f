/*
 * Turns a document's type into the text shown for it; the label function only feeds the model's
 * type to the text function.
 */
#include "helpers/doc_helpers.h"

#include "providers/memory_data_provider.h"
#include "services/message_catalogue.h"

QString docTypeText(const QString &type)
{
    const QString text = type.trimmed();
    if (text.isEmpty())
        return QString();
    // Only this comparison uses the lower-cased copy.
    if (text.toLower() == QLatin1String("unknown"))
        return MessageCatalogue::app().translate(QStringLiteral("[UNCLASSIFIED]"),
                                                 MemoryDataProvider::instance().language());
    return text.left(1).toUpper() + text.mid(1);
}

QString docTypeLabel(const DocModel &doc)
{
    return docTypeText(doc.typeDocument());
}
