// Fixed texts that several parts of the program share: file and folder names, map keys, wizard
// keys, log names, messages, web paths, setting defaults and style snippets. They are built before
// main() runs and never change afterwards, so any thread may read them.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace Constants {

// Job files and the wizards' shared value map.
extern const QString JobFileExtension;       // ".xml"
extern const QString TextJobFileExtension;   // ".txt", also of the instrument job log
extern const QString MeasuredPagesKey;
extern const QString QrCodeParametersKey;
extern const QString CopyJobToLocalText;

// Keys of the main window's wizard and page maps.
extern const QString ChartWizardKey;
extern const QString VltWizardKey;
extern const QString SpotWizardKey;
extern const QString QualifyWizardKey;
extern const QString PictalWizardKey;
extern const QString ToolsWizardKey;
extern const QString SettingsWizardKey;

// Logs.
extern const QString ErrorLogName;
extern const QString MessageLogName;
extern const QString FirmwareUpdateLogName; // the file word keeps its historic spelling
extern const QString ZudiruvLogName;
extern const QString LogFolderName;
extern const QString InstrumentJobLogPrefix;
extern const QString InstrumentJobLogPattern;
extern const QString InstrumentJobLogDateFormat;
extern const QString SpotJobLogWord;
extern const QString ChartJobLogWord;
extern const QString VltJobLogWord;
extern const QString UnitFolderSeparator;
extern const QString InstrumentJobLogSeparator;

// Instrument model display name.
extern const QString QmxVqDisplayName;

// Folder and file names.
extern const QString MakerFolder;
extern const QString ProductFolderFile;
extern const QString ConfigFilesFolder;
extern const QString ServiceReportFolder;
extern const QString ChartFolder;
extern const QString VltFolder;
extern const QString QualifyFolder;
extern const QString SpotFolder;
extern const QString DqcFolder;
extern const QString PictalFolder;
extern const QString LightboxFolder;
extern const QString TemplateFolder;
extern const QString TargetsFolder;
extern const QString ReferencesFolder;
extern const QString PreviewsFolder;
extern const QString MeasurementsFolder;
extern const QString TolerancesFolder;
extern const QString VltReferencesFolder;
extern const QString ColorLibraryFolder;
extern const QString SpotColorLibrariesTitle;
extern const QString StandardTemplatesFolder;
extern const QString VltTemplatesFolder;
extern const QString PqTemplatesFolder;
extern const QString TargetIdentificationFolder;
extern const QString RecognizedTargetsFolder;
extern const QString DefaultVltReportTemplate;
extern const QString DefaultPqReportTemplate;
extern const QString ServiceReportReferencePrefix;
extern const QString MulticolorReferenceFile;
extern const QString DefaultLightboxFile;
extern const QString LogoFile;
extern const QString LastMeasurementFile;
extern const QString CurrentMeasurementFile;
extern const QString UnitSystemFolder;

// Colour-QC web service (SOAP).
extern const QStringList ColourQcOperations;
extern const QStringList ColourQcAnswers;
extern const QString ColourQcFault;
extern const QString ColourQcConnected;
extern const QString ColourQcDisconnected;
extern const QString ColourQcDefaultAddress;

// Online colour-data service.
extern const QString ColourDataBaseAddress;
extern const QString ColourDataPath;

// The maker's web server.
extern const QString ChartRepositoryPath;
extern const QString RecognitionUploadPath;

// Where third-party programs are installed unless the settings name another folder.
extern const QString DefaultProgramsRoot;
// The profiling programs: the maker's folder under the programs root, each program's file name, and
// where its installer puts it inside that folder.
extern const QString ProfilerMakerFolder;
extern const QString RgbProfilerFile;
extern const QString CmykProfilerFile;
extern const QString RgbProfilerInMakerFolder;
extern const QString CmykProfilerInMakerFolder;

// Interface language.
extern const QString TranslationResourcePattern;
// Code to display name, in the table's order.
const QList<QPair<QString, QString>>& languageTable();
// The display name of a code of the table; empty for any other code (also for a code in upper case).
QString languageName(const QString& code);

// Target recognition texts.
extern const QString AcquiringImageText;
extern const QString RecognizingTargetText;
extern const QString InProgressSuffix;
extern const QString RecognitionBusyText;
extern const QString RecognitionCanceledText;
extern const QString DrawingChartText;
extern const QString DrawingPatchCentersText;
extern const QString PatchCentersIncompleteText;
extern const QString PictureNotAcquiredText;
extern const QString RepositionChartText;
extern const QString RecognitionFailedAdviceText;
extern const QString RecognitionDoneAdviceText;
extern const QString SelectCornersText;
extern const QString SelectAreaText;
extern const QString RecognitionSuccessfulSuffix;
extern const QString RecognitionFailSuffix;
// Result byte (1 success, 0 failure) to its suffix; holds exactly those two bytes.
const QMap<unsigned char, QString>& recognitionResultSuffixes();

// Other texts and keys.
extern const QStringList CloudUploadKeys;  // "Inspector", "Inspector=", "Target=", "Device=", "Track_Name="
extern const QString UploadKindPrint;
extern const QString UploadKindInstrument;
extern const QString SensingUnitCalibrationChart;
extern const QString Rotate180Key;
extern const QString ReferencePatchKey;
extern const QStringList SupportedInstrumentElements;
extern const QStringList QmxVqFirmwareUnits;
extern const QString AllFilterEntry;
extern const QString CalibrationToolTitle;
extern const QString TargetCalibrationFailed;
extern const QString ResultOkText;
extern const QString ResultWarningText;
extern const QString ResultErrorText;
extern const QString CommunicationProblemText;
extern const QString IconProgress;
extern const QString IconDoneAll;
extern const QString IconError;
extern const QString IconEmptyTemplate;
extern const QString IconStandardTemplate;
extern const QStringList SystemColourProfileFolders;

// Style snippets.
extern const QString TemplateValueStyle;
extern const QString UserValueStyle;
extern const QString ToolButtonStyle;
extern const QColor CalendarHighlight;

} // namespace Constants
