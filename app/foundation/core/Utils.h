// Where the program keeps its files, and helpers for file names. Folder texts use "/" and carry no
// trailing "/" unless said. The folder getters create their folder when it is missing, except the
// data-folder getter and the per-kind "Template" folders.
#pragma once

#include <QString>

namespace Utils {

// Job kinds shared with the job model.
enum JobKind { ChartKindLegacy = 1, SpotKind = 2, ChartKind = 3, VltKind = 4, QualifyKind = 5, DqcKind = 6,
    PictalKind = 7, SecondChartKind = 8 };

QString GetBaseFolder();
QString GetSettingsFilePath();
QString GetDataFolder();
void EnsureFolder(const QString& folder, const QString& name);
// Makes the folder and every folder missing on its way. False when one cannot be made; `failure`
// then says which, the first that failed, and the system's reason ("the folder /home/u/Documents
// could not be made: Read-only file system").
bool MakeFolder(const QString& folder, QString* failure = nullptr);

QString GetChartFolder();
QString GetVltFolder();
QString GetQualifyFolder();
QString GetPictalFolder();
QString GetSpotFolder();
QString GetDqcFolder();
QString GetServiceReportFolder();
QString GetConfigFilesFolder();
QString GetLogFolder();
QString GetLightboxFolder();

QString GetJobTypeFolder(int kind);
QString GetTemplateFolder(int kind);
QString GetTargetsFolder(int kind);
QString GetReferencesFolder(int kind);
QString GetPreviewsFolder(int kind);
QString GetVltReferencesFolder();
QString GetVltReportTemplateFolder(const QString& templateName);
QString GetPqReportTemplateFolder(const QString& templateName);

// A new private folder (mode 0700) below the temporary location; it belongs to the caller, who
// removes it when done. Empty when it cannot be created.
QString GetTempFolder();

// "name-N" with the smallest N that no entry of the folder has as "name-N" or "name-N.*", in any case.
QString GetUniqueName(const QString& folder, const QString& name);
// The existing file of that name in the folder, in any letter case; empty when there is none.
QString ExistingFileNoCase(const QString& folder, const QString& fileName);
QString GetNextNumberedFileName(const QString& folder, const QString& prefix, const QString& extension);
void Wait10ms();
QString VersionToString(unsigned int version);
void SplitVersion(const QString& text, int& a, int& b, int& c, int& d);

// Names of local files and folders: any letter of any script; no control character, none of
// < > " | * ? and, unless allowed, no separator (/ : \). The repair escapes what is refused as
// "#", its UTF-8 bytes in hexadecimal and "#".
void MakeValidFileName(QString& name, bool allowSeparators);
// A text from the instrument (serial or module number) as a part of a file name: only letters,
// digits, '_', '.' and '-' are kept, and no ".." remains.
QString InstrumentTextForFileName(const QString& text);
bool IsValidFileNameChar(QChar ch, bool allowSeparators);
bool IsValidPathText(const QString& text);
bool IsValidFileName(const QString& text);
// Names that go to a handheld unit or into an instrument command, which carry them as Latin-1:
// codes 31 to 127 and 160 to 255, none of < > " | * ? / : \.
bool IsValidUnitName(const QString& text);
bool TruncateFileName(const QString& folder, QString& name);
bool MakeRelativeToDataFolder(const QString& path, QString& result);
QString ResolveJobPath(int kind, const QString& subFolder, const QString& path);
bool UseCMYKProfiler(const QString& measurementPath);

} // namespace Utils
