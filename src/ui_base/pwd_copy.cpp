/*
 * Hands the value to the vault's clipboard slot, then shows the notice that matches `hidden`.
 */
#include "ui_base/pwd_copy.h"

#include "services/secret_clipboard.h"
#include "ui_base/ui_helpers.h"

void pwdCopy(const QString &value, const QString &hiddenMessage, const QString &plainMessage, bool hidden)
{
    if (value.isEmpty())
        return;
    SecretClipboardSlot::vault().copy(value, hidden);
    displaySuccessMessage(hidden ? hiddenMessage : plainMessage);
}
