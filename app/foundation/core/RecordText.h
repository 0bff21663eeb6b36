// Where a text field of the device library's records meets a QString. The fields hold bytes, and on
// this platform those bytes are UTF-8, as is every path the library opens. Records written by
// older versions of the program hold Latin-1; a field that is not valid UTF-8 is read as Latin-1.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>

namespace Utils {

QString ReadRecordText(const char* field, std::size_t size);

// Outside text as UTF-8 when its bytes are valid UTF-8, else as Latin-1, where every byte is a character.
QString Utf8OrLatin1(QByteArrayView bytes);

template <std::size_t N>
QString ReadRecordText(const char (&field)[N])
{
    return ReadRecordText(field, N);
}

// Stores the text as UTF-8 with its terminator, the rest of the field zeroed. A text that does not
// fit is refused whole (false, the field left as it was): a cut could end inside a character.
bool WriteRecordText(char* field, std::size_t size, const QString& text);

template <std::size_t N>
bool WriteRecordText(char (&field)[N], const QString& text)
{
    return WriteRecordText(field, N, text);
}

// The message for a text that does not fit its field.
QString RecordTextTooLong(const char* fieldName, std::size_t size);

// The same for a file name, naming the file: a run's ERROR line says which file failed.
QString FileNameTooLong(const QString& fileName, const char* fieldName, std::size_t size);

} // namespace Utils
