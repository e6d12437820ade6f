#pragma once

#include <QString>

// Copies a vault value to the clipboard and says so with the success notice:
// `hiddenMessage` for a hidden value, whose copy is cleared from the
// clipboard 30 s later if it is still there (the vault's clipboard slot), and
// `plainMessage` otherwise. An empty value does nothing and shows nothing.
void pwdCopy(const QString &value, const QString &hiddenMessage, const QString &plainMessage, bool hidden);
