/*
 * Holds the fixed texts that the rest of the program shares: file and folder names, keys, log name
 * parts, service paths, user messages, icons and styles. Most are namespace-scope constants, set
 * up in the order written here, while the language table and the recognition suffixes are built
 * inside functions on first call. The order between source files is not fixed by the language, so
 * a static initialiser elsewhere must not read these constants.
 */
#include "foundation/Constants.h"

namespace Constants {

// The dot is part of both extensions, so they are appended to a base name as they are;
// QFileInfo::suffix() returns the ending without it.
const QString JobFileExtension = QStringLiteral(".xml");
const QString TextJobFileExtension = QStringLiteral(".txt");
const QString MeasuredPagesKey = QStringLiteral("MeasuredPages");
const QString QrCodeParametersKey = QStringLiteral("QR code parameters");
const QString CopyJobToLocalText = QStringLiteral("Copy job to Local");

// The texts do not all follow the names of the constants: the tools and settings keys contain
// "Extra", and "VLT" is in capitals. Comparisons of QString are case-sensitive, so the text and
// not the name is what has to match.
const QString ChartWizardKey = QStringLiteral("ChartWizard");
const QString VltWizardKey = QStringLiteral("VLTWizard");
const QString SpotWizardKey = QStringLiteral("SpotWizard");
const QString QualifyWizardKey = QStringLiteral("QualifyWizard");
const QString PictalWizardKey = QStringLiteral("PictalWizard");
const QString ToolsWizardKey = QStringLiteral("ToolsExtraWizard");
const QString SettingsWizardKey = QStringLiteral("SettingsExtraWizard");

const QString ErrorLogName = QStringLiteral("ErrorLog");
const QString MessageLogName = QStringLiteral("MessageLog");
const QString FirmwareUpdateLogName = QStringLiteral("FirwareUpdate");
const QString ZudiruvLogName = QStringLiteral("ZudiruvLog");
const QString LogFolderName = QStringLiteral("Log");
// The prefix ends in its own underscore, which is why the pattern below has none between %1 and
// %2. Filled with this prefix, "SpotJob" and a date, it gives "Log_SpotJob_" followed by the date.
const QString InstrumentJobLogPrefix = QStringLiteral("Log_");
const QString InstrumentJobLogPattern = QStringLiteral("%1%2_%3");
// Capital MM is the month in Qt's date formats, small mm the minute. With the year first and fixed
// widths, names that differ only in the date sort by day.
const QString InstrumentJobLogDateFormat = QStringLiteral("yyyyMMdd");
const QString SpotJobLogWord = QStringLiteral("SpotJob");
const QString ChartJobLogWord = QStringLiteral("ChartJob");
const QString VltJobLogWord = QStringLiteral("VLTJob");
const QString UnitFolderSeparator = QStringLiteral("-");
// Has a blank on each side, unlike UnitFolderSeparator; splitting a name at the wrong one of the
// two leaves blanks behind or cuts at a hyphen inside a part.
const QString InstrumentJobLogSeparator = QStringLiteral(" - ");

// Contains both "QMX" and " vq" as ModelWords compares them in its Exact case, so hasQmx() and
// hasVq() accept this text; a change of spelling here could end that.
const QString QmxVqDisplayName = QStringLiteral("Zudiruv QMX vq");

// Brings its own slash and can be put straight before a file name. The folder names below have
// none, so a path built from them needs the separator added.
const QString MakerFolder = QStringLiteral("Quenvari/");
const QString ProductFolderFile = QStringLiteral("tessora.ini");
const QString ConfigFilesFolder = QStringLiteral("ConfigFiles");
const QString ServiceReportFolder = QStringLiteral("ServiceReport");
const QString ChartFolder = QStringLiteral("Chart");
const QString VltFolder = QStringLiteral("VLT");
const QString QualifyFolder = QStringLiteral("Qualify");
const QString SpotFolder = QStringLiteral("Spot");
const QString DqcFolder = QStringLiteral("DQC");
const QString PictalFolder = QStringLiteral("Pictal");
const QString LightboxFolder = QStringLiteral("Lightbox");
const QString TemplateFolder = QStringLiteral("Template");
const QString TargetsFolder = QStringLiteral("Targets");
const QString ReferencesFolder = QStringLiteral("References");
const QString PreviewsFolder = QStringLiteral("Previews");
const QString MeasurementsFolder = QStringLiteral("Measurements");
const QString TolerancesFolder = QStringLiteral("Tolerances");
const QString VltReferencesFolder = QStringLiteral("VLTReferences");
const QString ColorLibraryFolder = QStringLiteral("Colorlibrary");
const QString SpotColorLibrariesTitle = QStringLiteral("Spotcolor Libraries");
const QString StandardTemplatesFolder = QStringLiteral("StandardTemplates");
const QString VltTemplatesFolder = QStringLiteral("VLTTemplates");
const QString PqTemplatesFolder = QStringLiteral("PQTemplates");
const QString TargetIdentificationFolder = QStringLiteral("TargetIdentification");
const QString RecognizedTargetsFolder = QStringLiteral("RecognizedTargets");
const QString DefaultVltReportTemplate = QStringLiteral("QUENVARI_VLT");
const QString DefaultPqReportTemplate = QStringLiteral("Fogra_M-Score");
// Ends in an underscore: the distinguishing part of the name follows directly.
const QString ServiceReportReferencePrefix = QStringLiteral("ServiceReportReference_");
const QString MulticolorReferenceFile = QStringLiteral("MulticolorReference.txt");
// Has two endings: QFileInfo::suffix() gives "txt" and completeBaseName() keeps ".spd".
const QString DefaultLightboxFile = QStringLiteral("equalenergy.spd.txt");
const QString LogoFile = QStringLiteral("logo.png");
const QString LastMeasurementFile = QStringLiteral("lastMeasurement.bin");
const QString CurrentMeasurementFile = QStringLiteral("currentMeasurement.bin");
// The doubled backslash is C++ escaping; the value is four characters long and starts with one
// backslash. Qt's path functions on Linux do not treat that as a separator.
const QString UnitSystemFolder = QStringLiteral("\\SYS");

// Runs in step with ColourQcAnswers: each answer is the operation at the same index with
// "Response" added. An operation added here needs its answer at the same place there. Since the
// operation's name begins its answer's name, a search by contains() would match both.
const QStringList ColourQcOperations = {QStringLiteral("Get_API_URL"), QStringLiteral("GetSubscriptionInfo"),
    QStringLiteral("TrackList"), QStringLiteral("InstrumentTargetList"), QStringLiteral("SendFile"),
    QStringLiteral("SendIIFile")};
const QStringList ColourQcAnswers = {QStringLiteral("Get_API_URLResponse"),
    QStringLiteral("GetSubscriptionInfoResponse"), QStringLiteral("TrackListResponse"),
    QStringLiteral("InstrumentTargetListResponse"), QStringLiteral("SendFileResponse"),
    QStringLiteral("SendIIFileResponse")};
const QString ColourQcFault = QStringLiteral("Fault");
// Compare these two whole or with case: a search for "connected" that ignores case also finds
// "Disconnected".
const QString ColourQcConnected = QStringLiteral("Connected");
const QString ColourQcDisconnected = QStringLiteral("Disconnected");
// Service hosts are defaults only; the settings hold the addresses in use.
const QString ColourQcDefaultAddress = QStringLiteral("https://colour-qc.example.com/api");

const QString ColourDataBaseAddress = QStringLiteral("http://colour-data.example.com");
// Starts with the slash that the address above leaves out, so the two join by plain concatenation.
const QString ColourDataPath = QStringLiteral("/core/");

const QString ChartRepositoryPath = QStringLiteral("/TessoraWeb/modules/charts/ChartsRepository.php");
// Already carries a query, so a further parameter is added with "&". It has to be parsed as part
// of a whole URL; set as a path alone, its "?" would not start a query.
const QString RecognitionUploadPath = QStringLiteral("/TessoraWeb/webservice/service.php?action=uploadrecognition");

const QString DefaultProgramsRoot = QStringLiteral("/opt");
const QString ProfilerMakerFolder = QStringLiteral("Orbisco Software");
const QString RgbProfilerFile = QStringLiteral("Orbisco triline");
const QString CmykProfilerFile = QStringLiteral("Orbisco quadline");
// The same file name as above inside a subfolder that carries the version, so a program installed
// under another version is not found by this path. The names contain blanks and need quoting in a
// command line given as one string.
const QString RgbProfilerInMakerFolder = QStringLiteral("Orbisco triline v2.6/Orbisco triline");
const QString CmykProfilerInMakerFolder = QStringLiteral("Orbisco quadline v2.6/Orbisco quadline");

// With the code "zh" this names the resource ending in tessora_zh.qm.
const QString TranslationResourcePattern = QStringLiteral(":/Translation/TranslationFiles/tessora_%1.qm");

// Built on the first call and kept until the program ends, so the reference returned stays valid.
const QList<QPair<QString, QString>>& languageTable()
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("zh"), QStringLiteral("Chinese")},
    };
    return table;
}

// Compares the whole code with its case: "zh" gives "Chinese", while "zh_CN" or "ZH" gives an
// empty string.
QString languageName(const QString& code)
{
    for (const auto& row : languageTable())
        if (row.first == code)
            return row.second;
    return {};
}

const QString AcquiringImageText = QStringLiteral("Acquiring and transferring image");
const QString RecognizingTargetText = QStringLiteral("Recognizing target");
// Begins with its own separator, like the two result suffixes below: "Recognizing target" becomes
// "Recognizing target - In progress".
const QString InProgressSuffix = QStringLiteral(" - In progress");
const QString RecognitionBusyText = QStringLiteral("Recognition in progress... Please wait until completion.");
const QString RecognitionCanceledText = QStringLiteral("Recognition progress canceled");
const QString DrawingChartText = QStringLiteral("Drawing chart picture.");
const QString DrawingPatchCentersText = QStringLiteral("Drawing recognized patch centers.");
const QString PatchCentersIncompleteText = QStringLiteral("Patch centers not entirely recognized.");
const QString PictureNotAcquiredText =
    QStringLiteral("Target picture could not be acquired, please re-run recognition.");
const QString RepositionChartText = QStringLiteral("Reposition the chart and press start to re-run recognition");
const QString RecognitionFailedAdviceText = QStringLiteral(
    "Either edit the target with one of the additional options or re-run recognition after repositioning the chart.");
const QString RecognitionDoneAdviceText =
    QStringLiteral("If you consider the results are incorrect please see additional options.");
const QString SelectCornersText = QStringLiteral("Click on image to select target corners points and press next");
const QString SelectAreaText =
    QStringLiteral("Select image area where target recognition should be run and press start");
const QString RecognitionSuccessfulSuffix = QStringLiteral(" - Successful");
const QString RecognitionFailSuffix = QStringLiteral(" - Fail");

// Result 1 gives the success suffix and 0 the failure one; value() returns an empty string for
// another number. The map copies both texts on its first call, which therefore has to come after
// the constants above are set up.
const QMap<unsigned char, QString>& recognitionResultSuffixes()
{
    static const QMap<unsigned char, QString> suffixes = {{1, RecognitionSuccessfulSuffix}, {0, RecognitionFailSuffix}};
    return suffixes;
}

// The first entry is the beginning of the second, so a test with startsWith("Inspector") accepts
// both; the longer one has to be tried first to tell them apart. The other keys include their
// equals sign.
const QStringList CloudUploadKeys = {QStringLiteral("Inspector"), QStringLiteral("Inspector="),
    QStringLiteral("Target="), QStringLiteral("Device="), QStringLiteral("Track_Name=")};
const QString UploadKindPrint = QStringLiteral("Print");
const QString UploadKindInstrument = QStringLiteral("Instrument");
const QString SensingUnitCalibrationChart = QStringLiteral("Sensing Unit Calibration");
const QString Rotate180Key = QStringLiteral("Rotate180");
// The equals sign belongs to the key, so the value starts right after it; Rotate180Key has none.
const QString ReferencePatchKey = QStringLiteral("Reference_Patch=");
const QStringList SupportedInstrumentElements = {
    QStringLiteral("deviceQMX"), QStringLiteral("devicePivra"), QStringLiteral("deviceNox")};
const QStringList QmxVqFirmwareUnits = {QStringLiteral("Platform"), QStringLiteral("SensingUnit"),
    QStringLiteral("TransmissionUnit"), QStringLiteral("SpectralUnit")};
// The angle brackets would be read as a tag in rich text, so it must be shown as plain text or
// escaped.
const QString AllFilterEntry = QStringLiteral("<All>");
const QString CalibrationToolTitle = QStringLiteral("Verification and Calibration Tool");
const QString TargetCalibrationFailed = QStringLiteral("failed");
const QString ResultOkText = QStringLiteral("OK");
const QString ResultWarningText = QStringLiteral("Warning");
const QString ResultErrorText = QStringLiteral("Error");
const QString CommunicationProblemText = QStringLiteral(
    "A communication problem has been detected. The instrument has been disconnected.\n"
    "Please press the \"Connect\" button in order to reconnect the instrument.");
const QString IconProgress = QStringLiteral(":/General/Images/icon_progress.png");
const QString IconDoneAll = QStringLiteral(":/General/Images/icon_done_all.png");
const QString IconError = QStringLiteral(":/General/Images/icon_error.png");
const QString IconEmptyTemplate = QStringLiteral(":/General/Images/emptyTemplate.png");
const QString IconStandardTemplate = QStringLiteral(":/General/Images/StandardTemplate.bmp");
// Folders where the desktop keeps colour profiles: the user's own, then the system's.
const QStringList SystemColourProfileFolders = {
    QStringLiteral("~/.local/share/icc"), QStringLiteral("/usr/share/color/icc")};

const QString TemplateValueStyle = QStringLiteral("color: blue;");
const QString UserValueStyle = QStringLiteral("color: black;");
// Hover and pressed rules weigh the same in a Qt style sheet, and the later one wins. Pressed has
// to stay last, or a button pressed under the mouse would keep the hover colour.
const QString ToolButtonStyle = QStringLiteral(
    "QToolButton {\n background: none;\n border-radius: 3px;\n border: 1px solid gray;\n height: 20px;\n"
    " width: 65px;\n}\n"
    "QToolButton:hover {\n background: rgb(226, 227, 255);\n}\n"
    "QToolButton:pressed {\n background: rgb(149, 149, 223);\n}\n");
// Opaque light blue. QColor is a plain value that needs no running application, so it can be a
// constant at this level, which a QPixmap could not.
const QColor CalendarHighlight = QColor(173, 216, 230, 255);

} // namespace Constants
