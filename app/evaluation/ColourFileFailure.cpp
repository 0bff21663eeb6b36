#include "evaluation/ColourFileFailure.h"

#include "foundation/RecordText.h"

#include <QCoreApplication>
#include <QLocale>

QString colourFileFailure(ReferenceFile::LoadFailure failure, const QString& fileName, const std::string& fault)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ColourFileFailure", text); };
    using F = ReferenceFile::LoadFailure;
    switch (failure) {
    case F::None: return {};
    case F::Unreadable: return tr("%1 cannot be read.").arg(fileName);
    case F::Folder: return tr("%1 is a folder.").arg(fileName);
    case F::TooLarge: return tr("%1 is too large for a file of colour data.").arg(fileName);
    case F::TooManyRows:
        return tr("%1 is too large: a file of colour data holds at most %2 rows.")
            .arg(fileName, QLocale().toString(ReferenceFile::MaxCgatsRows));
    case F::Empty: return tr("%1 is empty.").arg(fileName);
    case F::Utf16: return tr("%1 is UTF-16 text; a CGATS file is read as ASCII or UTF-8 text.").arg(fileName);
    case F::LineTooLong: return tr("%1 has a line far longer than any line of a CGATS file.").arg(fileName);
    case F::NotFiniteNumber: return tr("%1 holds a value that is not a finite number.").arg(fileName);
    case F::NotCgats: return tr("%1 is neither a CGATS nor a CxF file.").arg(fileName);
    case F::NotCxf: return tr("%1 is not a CxF document that can be read.").arg(fileName);
    case F::RefusedRow:
        return tr("%1, %2.").arg(fileName, Utils::Utf8OrLatin1(QByteArrayView(fault.data(), qsizetype(fault.size()))));
    }
    return {};
}

QString colourFileWithoutRows(const QString& fileName)
{
    return QCoreApplication::translate("ColourFileFailure", "%1 holds no rows of colour data.").arg(fileName);
}

QString loadFailureMessage(const QString& headline, const QString& reason)
{
    return reason.isEmpty() ? headline : headline + QLatin1Char('\n') + reason;
}
