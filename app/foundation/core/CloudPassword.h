// The colour-QC service password: kept in the desktop keyring, never in the settings file.
#pragma once

#include <QString>

#include <functional>

namespace CloudPassword {

// The stored password; empty when none is stored or no keyring answers within timeoutMs. A
// password that an older settings file still holds is moved into the keyring first; when no
// keyring takes it, it stays where it is (with an error-log line) and is the one returned.
QString read(int timeoutMs = 5000);
// Stores the password in the keyring; false (and nothing written elsewhere) when no keyring takes
// it, with the keyring's reason in *error.
bool store(const QString& password, int timeoutMs = 5000, QString* error = nullptr);

// A keyring of its own in place of the desktop's, for tests; empty functions restore the desktop's.
struct Keyring {
    std::function<QString()> read;
    std::function<bool(const QString& password, QString* error)> store;
};
void setKeyring(Keyring keyring);

} // namespace CloudPassword
