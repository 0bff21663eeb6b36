// Version texts of the program and of the libraries it uses.
#pragma once

#include <QByteArray>
#include <QString>

// The program's version, "4.7.19".
QString programVersion();
// The program's four-part version (major, minor, patch, build), "4.7.19.5275".
QString programFullVersion();
// The running platform's word ("LINUX") and the architecture's ("x64"), as applicationVersionString has them.
QString platformWord();
QString architectureWord();
// Platform and architecture, the maker and the program version, e.g. "LINUXx64 Quenvari 4.7.19".
QString applicationVersionString();
// The device library's version without its label, e.g. "5.45".
QString deviceLibraryVersionString();
// The report library's version without its label, e.g. "1.06".
QString reportLibraryVersionString();
// "Quenvari Tessora <platform> 4.7.19" in Latin-1, for the device library.
QByteArray programVersionForDeviceLibrary();

// The model text of the device library's global instance (at most 300 characters; empty when none).
QString deviceModelText();
