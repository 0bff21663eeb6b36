// The INI module: one process-wide document that is loaded from a file, changed and written back.
// The calibration-data file is kept with it.
//
// Every operation locks the document. A caller that runs a load, change, save and free sequence
// holds an IniDocumentLock around it so that no other thread's sequence interleaves.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace kandrel {

// Size of the caller buffer of IniGetValue; the looked-up text holds at most one byte less.
inline constexpr std::size_t kIniValueBufferSize = 255;

struct IniEntry {
    std::string Comment; // a comment entry: the whole line as read
    std::string Key;     // empty for a comment entry
    std::string Value;
};

struct IniSection {
    std::string Comment; // "#" and the comment, written on the line before the header
    std::string Name;    // empty for the lines before the first header
    std::vector<IniEntry> Entries;
};

struct IniDocument {
    std::string FileName;
    std::vector<IniSection> Sections;
};

class IniDocumentLock {
public:
    IniDocumentLock();

private:
    std::unique_lock<std::recursive_mutex> lock;
};

// Starts a new document for the file and parses it; on failure no document is left.
bool IniLoadFile(const std::string& fileName);
// Reads the document's file into sections and entries.
bool IniParseFile();
// Writes the document to its file; the old file is replaced only by a complete new one.
bool IniSaveFile();
// Adds the section, or replaces the comment of an existing one.
void IniAddSection(const std::string& name, const std::string& comment);
// Sets a key's value in place, or appends a comment entry when the key is empty.
void IniSetValue(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& comment);
void IniRemoveSection(const std::string& name);
// Loads the file, copies the key's value (or the default when the file, section or key is missing
// or the value is empty) into `buffer` of kIniValueBufferSize bytes, writes the file back and
// frees the document. Returns the length of the text in the buffer.
int IniGetValue(const std::string& fileName, const std::string& section, const std::string& key,
                const std::string& defaultText, char* buffer);
void IniFreeDocument();
// The lookup of IniGetValue in the document already loaded (the default without one): for a caller
// that reads many keys of one file between its own IniLoadFile and IniFreeDocument, under its lock.
int IniLookUpValue(const std::string& section, const std::string& key, const std::string& defaultText,
                   char* buffer);

// The text of the last failure, empty after a successful load, parse, save, add or set.
std::string IniLastError();
// The loaded document, null when there is none. Only valid while the caller holds the lock.
const IniDocument* IniCurrentDocument();

} // namespace kandrel
