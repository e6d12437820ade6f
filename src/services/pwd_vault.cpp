#include "services/pwd_vault.h"

#include "services/app_service.h"
#include "services/secret_service.h"

#include <QSet>

QCoro::Task<PwdValues> pwdDecryptValues(PwdModel entry, SecretKey key, bool onlyVisible)
{
    QSet<QString> hiddenKeys;
    if (const PwdType *type = pwdTypeOf(entry))
        for (const PwdField &field : type->fields)
            if (field.hidden)
                hiddenKeys.insert(field.key);
    PwdValues out;
    SecretService secrets;
    for (const LabelModel &value : std::as_const(entry.lstValues)) {
        if (onlyVisible && hiddenKeys.contains(value.code))
            continue;
        if (value.value.startsWith(kPwdEncryptedPrefix)) {
            try {
                out.insert(value.code, co_await secrets.decryptWith(key, value.value.mid(kPwdEncryptedPrefix.size())));
            } catch (...) {
                for (QString &v : out)
                    wipeBuffer(v);
                throw;
            }
        } else {
            out.insert(value.code, value.value);
        }
    }
    co_return out;
}

QCoro::Task<bool> pwdSetFavorite(PwdModel &entry, bool favorite)
{
    PwdModel copy = entry.deepCopy();
    copy.isFavorite = favorite;
    const ApiKeyMessageModel reply = co_await AppService().postPwd(copy);
    const bool stored = !reply.error && !reply.key.isEmpty();
    if (stored)
        entry.isFavorite = favorite;
    co_return stored;
}
