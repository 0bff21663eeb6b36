// The colour-QC service password: kept in the desktop keyring, never in the settings file.
#pragma once

#include <QString>

namespace CloudPassword {

// The stored password; empty when none is stored or no keyring answers within timeoutMs.
QString read(int timeoutMs = 5000);
// Stores the password in the keyring; false (and nothing written elsewhere) when no keyring takes it.
bool store(const QString& password, int timeoutMs = 5000);

} // namespace CloudPassword
