// A name for a new file that no other save can take: reserved by creating the file exclusively.
#pragma once

#include <QString>

namespace Utils {

// Creates the empty file folder/name.extension exclusively, or, when any file of that name is there
// (whatever its extension), the first free numbered name "name-N": a second save or a second
// program on the same folder can never take the same name. Returns the name taken, without the
// extension; empty when the folder cannot be written. The caller writes over the file or removes it.
QString ReserveUniqueName(const QString& folder, const QString& name, const QString& extension);

} // namespace Utils
