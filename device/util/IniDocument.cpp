/*
 * Keeps one INI file in memory for the whole process, as sections with their entries in order, and
 * rebuilds the file's text from them when saving. Parsing passes each line to the same setters
 * that callers use. These functions call one another while holding the lock, so the mutex has to
 * be recursive. Loading, parsing, saving and both setters clear LastError first, so it must be
 * read before the next of these calls.
 */
#include "util/IniDocument.h"

#include "util/AtomicFileWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

namespace kandrel {

namespace {

constexpr const char* kOpenError = "open file error";
constexpr const char* kParseError = "parse ini error";
constexpr const char* kInitialParseError = "initial parse file error";
constexpr const char* kNoMemory = "cannot malloc memory !";
constexpr const char* kWriteError = "write file error";

// Built on first use, so it exists even when a lock is taken while other static objects are being
// constructed.
std::recursive_mutex& Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::unique_ptr<IniDocument> Document;
std::string LastError;

// Names match exactly, including case. The pointer leads into the section vector and must not be
// kept across adding or removing a section.
IniSection* FindSection(const std::string& name)
{
    if (!Document)
        return nullptr;
    const auto it = std::find_if(Document->Sections.begin(), Document->Sections.end(),
                                 [&](const IniSection& s) { return s.Name == name; });
    return it == Document->Sections.end() ? nullptr : &*it;
}

// An empty key matches nothing, so comment and blank lines, which are stored without a key, each
// become an entry of their own instead of overwriting one another.
IniEntry* FindEntry(IniSection& section, const std::string& key)
{
    if (key.empty())
        return nullptr;
    const auto it = std::find_if(section.Entries.begin(), section.Entries.end(),
                                 [&](const IniEntry& e) { return e.Key == key; });
    return it == section.Entries.end() ? nullptr : &*it;
}

// The buffer must hold kIniValueBufferSize bytes; a longer text is cut to leave room for the
// terminator.
void CopyBounded(char* buffer, const std::string& text)
{
    const std::size_t length = std::min(text.size(), kIniValueBufferSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// One line of the file, cut at its line end. False for a header without its closing bracket.
bool ParseLine(const std::string& line, std::string& section)
{
    if (!line.empty() && (line[0] == '#' || line[0] == ';')) {
        IniSetValue(section, "", "", line);
    } else if (!line.empty() && line[0] == '[') {
        // The last bracket ends the name and the rest of the line is dropped: "[a]b] x" names the
        // section "a]b".
        const std::size_t close = line.rfind(']');
        if (close == std::string::npos)
            return false;
        section = line.substr(1, close - 1);
        // A repeated header creates no second section; the entries after it join the existing one.
        IniAddSection(section, "");
    } else if (const std::size_t equals = line.rfind('='); equals != std::string::npos) {
        // Split at the last '=', with blanks kept: "a=b=c" gives the key "a=b" and the value "c".
        IniSetValue(section, line.substr(0, equals), line.substr(equals + 1), "");
    } else {
        // A blank line is stored as one space, because saving skips an entry that has neither
        // comment nor key.
        IniSetValue(section, "", "", line.empty() ? std::string(" ") : line);
    }
    return true;
}

} // namespace

IniDocumentLock::IniDocumentLock() : lock(Mutex()) {}

bool IniLoadFile(const std::string& fileName)
{
    IniDocumentLock lock;
    LastError.clear();
    try {
        Document = std::make_unique<IniDocument>();
        Document->FileName = fileName;
    } catch (const std::bad_alloc&) {
        Document.reset();
        LastError = kNoMemory;
        return false;
    }
    if (IniParseFile())
        return true;
    // Replaces the parser's own text, so an unreadable file and a malformed one report the same
    // error after a load.
    LastError = kInitialParseError;
    // A partly parsed document must not remain, or a later save would write only that part back.
    Document.reset();
    return false;
}

bool IniParseFile()
{
    IniDocumentLock lock;
    LastError.clear();
    if (!Document) {
        LastError = kOpenError;
        return false;
    }
    std::ifstream in(Document->FileName, std::ios::binary);
    if (!in) {
        LastError = kOpenError;
        return false;
    }
    // Lines before the first header belong to the section with the empty name, which is saved
    // without a header line.
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        // getline has removed the '\n' and the cut removes a '\r', so files with either line end
        // are read; saving writes "\r\n".
        if (!ParseLine(line.substr(0, line.find('\r')), section)) {
            LastError = kParseError;
            return false;
        }
        // An entry that could not be stored would be lost by the next write-back.
        if (!LastError.empty())
            return false;
    }
    return true;
}

bool IniSaveFile()
{
    IniDocumentLock lock;
    LastError.clear();
    if (!Document) {
        LastError = kOpenError;
        return false;
    }
    std::string text;
    for (const IniSection& section : Document->Sections) {
        if (!section.Comment.empty())
            text += section.Comment + "\r\n";
        if (!section.Name.empty())
            text += "[" + section.Name + "]\r\n";
        for (const IniEntry& entry : section.Entries) {
            if (!entry.Comment.empty())
                text += entry.Comment + "\r\n";
            else if (!entry.Key.empty())
                text += entry.Key + "=" + entry.Value + "\r\n";
        }
    }
    // The writer is opened only once the whole text has been built, and Commit comes after the
    // complete write.
    AtomicFileWriter writer;
    if (!writer.Open(Document->FileName)) {
        LastError = kOpenError;
        return false;
    }
    if (!writer.Write(text) || !writer.Commit()) {
        LastError = kWriteError;
        return false;
    }
    return true;
}

void IniAddSection(const std::string& name, const std::string& comment)
{
    IniDocumentLock lock;
    LastError.clear();
    if (!Document)
        return;
    try {
        // The mark is added here, whereas comment lines from the file arrive through IniSetValue
        // with their mark and are stored unchanged.
        const std::string stored = comment.empty() ? std::string() : "#" + comment;
        if (IniSection* section = FindSection(name))
            section->Comment = stored;
        else
            Document->Sections.push_back(IniSection{stored, name, {}});
    } catch (const std::bad_alloc&) {
        LastError = kNoMemory;
    }
}

void IniSetValue(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& comment)
{
    IniDocumentLock lock;
    LastError.clear();
    if (!Document)
        return;
    if (!FindSection(section))
        IniAddSection(section, "");
    // Looked up again because adding a section can move the vector's elements. It is null when the
    // add ran out of memory, and LastError then already says so.
    IniSection* target = FindSection(section);
    if (!target)
        return;
    try {
        // An existing key is replaced in place, so it keeps its position in the file, and the last
        // of several equal keys gives the value.
        if (IniEntry* entry = FindEntry(*target, key))
            *entry = IniEntry{comment, key, value};
        else
            target->Entries.push_back(IniEntry{comment, key, value});
    } catch (const std::bad_alloc&) {
        LastError = kNoMemory;
    }
}

void IniRemoveSection(const std::string& name)
{
    IniDocumentLock lock;
    if (!Document)
        return;
    std::erase_if(Document->Sections, [&](const IniSection& s) { return s.Name == name; });
}

// Replaces whatever document was loaded before and leaves none behind. After a failed load there
// is no document, so the lookup returns the default.
int IniGetValue(const std::string& fileName, const std::string& section, const std::string& key,
                const std::string& defaultText, char* buffer)
{
    IniDocumentLock lock;
    if (!IniLoadFile(fileName))
        return IniLookUpValue(section, key, defaultText, buffer);
    const int length = IniLookUpValue(section, key, defaultText, buffer);
    // The lookup writes the file back in its normal form; a failed write changes no result.
    IniSaveFile();
    IniFreeDocument();
    return length;
}

int IniLookUpValue(const std::string& section, const std::string& key, const std::string& defaultText,
                   char* buffer)
{
    IniDocumentLock lock;
    // The default is copied first, so a missing document, section or key and an empty value all
    // end with it in the buffer.
    CopyBounded(buffer, defaultText);
    if (IniSection* found = FindSection(section)) {
        if (IniEntry* entry = FindEntry(*found, key); entry && !entry->Value.empty())
            CopyBounded(buffer, entry->Value);
    }
    // Measured in the buffer, so it counts the text after any cut.
    return static_cast<int>(std::strlen(buffer));
}

void IniFreeDocument()
{
    IniDocumentLock lock;
    Document.reset();
}

std::string IniLastError()
{
    IniDocumentLock lock;
    return LastError;
}

// Takes no lock itself: the caller must hold an IniDocumentLock while using the pointer, since
// loading or freeing destroys the document.
const IniDocument* IniCurrentDocument()
{
    return Document.get();
}

} // namespace kandrel
