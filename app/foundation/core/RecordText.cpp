/*
 * Converts between fixed byte fields and QString: reading tries UTF-8 and falls back to Latin-1
 * for the whole text, while writing makes all its checks before it touches the field.
 */
#include "foundation/RecordText.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <cstring>

namespace Utils {

QString ReadRecordText(const char* field, std::size_t size)
{
    if (!field || size == 0)
        return {};
    // A field filled to its end without a terminator is read up to size and no further.
    return Utf8OrLatin1(QByteArrayView(field, qsizetype(qstrnlen(field, size))));
}

QString Utf8OrLatin1(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool WriteRecordText(char* field, std::size_t size, const QString& text)
{
    if (!field || size == 0)
        return false;
    // A lone surrogate has no UTF-8 form; Qt would write a replacement character instead.
    if (!text.isValidUtf16())
        return false;
    const QByteArray bytes = text.toUtf8();
    // One byte stays for the terminator: a field of 10 takes 9. A zero inside the text would end
    // it early on reading.
    if (std::size_t(bytes.size()) >= size || bytes.contains('\0'))
        return false;
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

QString RecordTextTooLong(const char* fieldName, std::size_t size)
{
    return QCoreApplication::translate("Tessora", "The text for %1 is too long (at most %2 bytes).")
        .arg(QString::fromLatin1(fieldName))
        .arg(size - 1);
}

QString FileNameTooLong(const QString& fileName, const char* fieldName, std::size_t size)
{
    return QCoreApplication::translate("Tessora", "The file name %1 is too long for %2 (at most %3 bytes).")
        .arg(fileName, QString::fromLatin1(fieldName))
        .arg(size - 1);
}

} // namespace Utils
