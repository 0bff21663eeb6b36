// Every numbered message the library reports: number and text template. Report them with
// kandrel::Report (api/ErrorReport.h); outside data (paths, codes, replies) always goes in as a
// parameter for a "%s", never into the template. "Code %s" parameters carry a numeric reason as text.
//
// Classes by the second byte: 0x2xx instrument warnings, 0x3xx measurement warnings, 0x11xx file
// errors, 0x12xx communication errors, 0x13xx memory and argument errors, 0x14xx operator prompts,
// 0xA0xx information. Where one number has several texts, each belongs to its own situation.
#pragma once

namespace kandrel {

// One catalogue entry. It stores only a pointer to its text, so that text must outlive the reports
// made from it, as the string literals below do. FileNotFound with the parameter "a.txt" ends up
// as "0x1101 Error: File not found <a.txt>.", a line break and " (Kandrel)".
struct ErrorMessage {
    // ReportDeviceError stores it in run.nLastError, and FormatReport prints it as upper-case hex
    // at the start of the report. Several entries share a number, so code that sees only the
    // number cannot tell which text was reported.
    int number;
    // FormatReport inserts the template as an argument, not as a format, so "%s" survives until
    // SubstituteParameters fills it, and other percent sequences are printed as they stand. The
    // cut to 800 bytes comes before the parameters go in: with a three-digit number the frame
    // takes 17 bytes, leaving 783 for the template, and a placeholder beyond that would be lost.
    const char* text;
};

namespace err {

// Instrument warnings.
inline constexpr ErrorMessage CalibrationDataLost{0x201,
    "Warning: Instrument calibration data has been lost.\nMeasuring data may be wrong.\n"
    "Solution: configuration data needs to be downloaded into instrument.\n"
    "Please contact Quenvari electronics Support.\n"};
// Without a line break at the end, the closing "(Kandrel)" follows on the same line; the entry
// below ends in one, which moves it to the next line.
inline constexpr ErrorMessage AutoPositioningNeedsLines{0x203,
    "Autopositioning is not enabled for targets without autopositioning lines."};
inline constexpr ErrorMessage NoAutoPositioningFirmware{0x203,
    "Warning: Firmware does not support the <Auto Positioning> function.\n"};
// Parameters are C strings, so a caller holding the number 3 has to pass it as "3".
inline constexpr ErrorMessage TargetSizeNotFound{0x204, "Warning: Target size not found. Code %s.\n"};
inline constexpr ErrorMessage TargetExceedsTable{0x205, "Warning: Target size exceeds the limits of the XY Table.\n"};

// Measurement warnings.
inline constexpr ErrorMessage RemoveSampleHolderWarning{0x301, "Warning: Please remove the sample holder and press OK.\n"};
inline constexpr ErrorMessage RemoveSampleHolder{0x301, "Please remove the sample holder and press OK.\n"};
// 0x301 also covers the sample holder texts above, so a handler has to look at the text to tell a
// missing report from a prompt.
inline constexpr ErrorMessage ExtendedServiceReportMissing{0x301, "Error: Extended service report not created.\n"};
inline constexpr ErrorMessage ServiceReportTimeout{0x301, "Error: Timeout during service report creation.\n"};
// Takes the two patch sides and then the aperture: "5", "6" and "8" give "(5mm x 6mm) too small
// for 8mm aperture". A WarningBoxHandler receives the template with its placeholders still open
// and the parameters as a separate list.
inline constexpr ErrorMessage PatchTooSmall{0x302, "Warning: Patch size (%smm x %smm) too small for %smm aperture.\n"};
inline constexpr ErrorMessage AmplifierOverload{0x303, "Warning: Amplifier overload. Please decrease integration time.\n"};
inline constexpr ErrorMessage M2NeedsUvCut{0x304,
    "Warning: Measurement Condition M2 requires the UV cut filter.\nPlease mount the UV cut filter and click ok."};
// Same number as the entry above; only the "OK" and the final line break differ, so a client that
// compares texts sees two messages.
inline constexpr ErrorMessage M2NeedsUvCutOk{0x304,
    "Warning: Measurement Condition M2 requires the UV cut filter.\nPlease mount the UV cut filter and click OK.\n"};
// The selected condition appears twice and has to be passed twice, for example "0" and "0" for M0.
// With a single parameter the second placeholder would stay in the text as "M%s".
inline constexpr ErrorMessage UvCutDetected{0x305,
    "Warning: UV cut filter detected. The measurement with UV cut filter corresponds to measurement condition M2.\n"
    "The currently selected measurement condition is M%s. Please remove the UV cut filter for the M%s measurement "
    "and click OK.\n"};
inline constexpr ErrorMessage M2WithoutUvCut{0x306, "Warning: M2 measurement will be continued without UV cut filter.\n"};
inline constexpr ErrorMessage ContinuedWithUvCut{0x307, "Warning: M%s measurement will be continued with the UV cut filter.\n"};
inline constexpr ErrorMessage M3NeedsPolFilter{0x308,
    "Warning: Measurement Condition M3 requires the polarization filter.\nPlease mount the polarization filter and click OK."};
inline constexpr ErrorMessage M3NeedsPolFilterLf{0x308,
    "Warning: Measurement Condition M3 requires the polarization filter.\nPlease mount the polarization filter and click OK.\n"};
// As with UvCutDetected, the condition number goes in once for each of the two placeholders.
inline constexpr ErrorMessage PolFilterMightBeMounted{0x309,
    "Warning: The polarization filter might be mounted. The measurement with polarization filter corresponds to "
    "measurement condition M3.\nThe currently selected measurement condition is M%s. Please remove the polarization "
    "filter for the M%s measurement if mounted and click OK.\n"};
// Numbers are hexadecimal, so 0x310 does not directly follow 0x309: 0x30A to 0x30F lie between
// them and are not used in this group.
inline constexpr ErrorMessage M3WithoutPolFilter{0x310, "Warning: M3 measurement will be continued without polarization filter.\n"};
inline constexpr ErrorMessage ContinuedWithPolFilter{0x311, "Warning: M%s measurement will be continued with the polarization filter."};
inline constexpr ErrorMessage ContinuedWithPolFilterLf{0x311, "Warning: M%s measurement will be continued with the polarization filter.\n"};
inline constexpr ErrorMessage M2NeedsUvCutPolMounted{0x312,
    "Warning: Measurement Condition M2 requires the UV cut filter.\nThe polarization filter might be mounted.\n"
    "Please mount the UV cut filter and click ok."};
inline constexpr ErrorMessage M2NeedsUvCutPolMountedOk{0x312,
    "Warning: Measurement Condition M2 requires the UV cut filter.\nThe polarization filter might be mounted.\n"
    "Please mount the UV cut filter and click OK.\n"};
inline constexpr ErrorMessage TableMarkersNotDetected{0x313,
    "The positioning markers on the instrument table have not been detected. Positioning with the Sensing unit may "
    "be inaccurate. Please make sure that the 4 markers are visible and not covered by the target. The target should "
    "not exceed the size of the sample holder."};

// File errors.
inline constexpr ErrorMessage FileNotFound{0x1101, "Error: File not found <%s>.\n"};
inline constexpr ErrorMessage FileNotFoundColonCode{0x1101, "Error: File not found: <%s>. Code %s.\n"};
// Path first, then the code. Passing both to FileNotFound would drop the code without notice,
// because extra parameters are ignored; passing only the path here would leave "Code %s" in the
// report.
inline constexpr ErrorMessage FileNotFoundCode{0x1101, "Error: File not found <%s>. Code %s.\n"};
inline constexpr ErrorMessage UnableToOpenFile{0x1102, "Error: Unable to open file <%s>. Code %s.\n"};
inline constexpr ErrorMessage UnableToOpenFileColon{0x1102, "Error: Unable to open file: <%s>. Code %s.\n"};
inline constexpr ErrorMessage UnableToOpenFileNoLf{0x1102, "Error: Unable to open file <%s>. Code %s."};
// Takes a column name, while the other 0x1102 entries take a file and a code, so exchanging one
// for the other means changing the parameter list as well.
inline constexpr ErrorMessage ColumnNotFound{0x1102, "Column '%s' not found."};
inline constexpr ErrorMessage ErrorSavingFile{0x1103, "Error saving file: %s.\n"};
inline constexpr ErrorMessage CrcCheck{0x1104, "Error: CRC check.\n"};
inline constexpr ErrorMessage GetFileNotFound{0x1105, "Error: File not found (GetFile) <%s>. Code %s.\n"};
inline constexpr ErrorMessage ErrorSendingFile{0x1106, "Error sending file <%s>. Code %s.\n"};
inline constexpr ErrorMessage ErrorSendingFileSendFile{0x1106, "Error sending file (SendFile) <%s>. Code %s.\n"};
inline constexpr ErrorMessage InvalidJobFile{0x1107, "Error: Invalid Job File <%s>.\n"};
inline constexpr ErrorMessage CieFileOpen{0x1108, "Error opening .CIE file <%s>. Code %s.\n"};
inline constexpr ErrorMessage CieMissingReference{0x1109, "CIE file not created (missing reference file): <%s>. Code %s.\n"};
inline constexpr ErrorMessage LabTxtFileOpen{0x110A, "Error opening .lab.txt file: <%s>. Code %s.\n"};
inline constexpr ErrorMessage TxtFileOpen{0x110B, "Error opening .txt file <%s>. Code %s.\n"};
inline constexpr ErrorMessage InputFileError{0x110C, "Error in Input File <%s>. Code %s.\n"};
// A file that opened but cannot be read as what it should be; the reason in plain words.
inline constexpr ErrorMessage InputFileUnreadable{0x110C, "Error in Input File <%s>: %s\n"};
inline constexpr ErrorMessage ConfigFileExtension{0x110E, "Error: Configuration file must have the extension <.txt>.\n"};
inline constexpr ErrorMessage FirmwareExtension{0x1110, "Error: Firmware file must have the extension <.bin>.\n"};
inline constexpr ErrorMessage FirmwareIsBootrom{0x1111, "Error: Firmware file must be different from <bootrom.bin>.\n"};
// Both values arrive as finished text, so the caller decides how the address is written, for
// example in hex.
inline constexpr ErrorMessage FirmwareMemory{0x1112, "Error: Insufficient memory or invalid firmware file. Device: %s Adr: %s.\n"};
// The first parameter says what the library is needed for, the second names the library itself.
inline constexpr ErrorMessage MissingLibrary{0x1113, "Error: Missing DLL for %s: <%s>"};
// The parameter is the text the folder creation returned.
inline constexpr ErrorMessage DirectoryNotCreated{0x1114, "%s"};
inline constexpr ErrorMessage ReferenceNameNotSet{0x1115, "<%s> not created, reference filename not set.\n"};

// Communication errors.
inline constexpr ErrorMessage NoAnswer{0x1201, "Error: No answer from instrument.\n"};
// The two line breaks leave an empty line between the message and the closing "(Kandrel)".
inline constexpr ErrorMessage NoAnswerBlankLine{0x1201, "Error: No answer from instrument.\n\n"};
// A command that itself contains "%s" is printed unchanged, because the search for the next
// placeholder resumes behind the inserted text.
inline constexpr ErrorMessage CommandFailed{0x1203, "Error: Command failed: %s.\n"};
inline constexpr ErrorMessage ErrorWritingData{0x1204, "Error writing data: %s\n"};
inline constexpr ErrorMessage UnableToOpenPort{0x1205, "Error: Unable to open Port %s.\n"};
inline constexpr ErrorMessage UnableToConfigurePort{0x1206, "Error: Unable to configure the serial Port.\n"};
inline constexpr ErrorMessage UnableToSetTimeouts{0x1207, "Error: Unable to set the timeout parameters.\n"};
// Shares 0x1208 with the zero-exposure failure below, so the number says that calibration failed
// but not whether it timed out.
inline constexpr ErrorMessage CalibrationTimeout{0x1208, "Error: Timeout error on serial port during calibration.\n"};
// A white calibration that ended with an exposure of 0: every reading against it would be none.
inline constexpr ErrorMessage CalibrationWithoutExposure{0x1208,
    "Error: Calibration failed: the integration time is 0. Check the measurement settings and calibrate again.\n"};
inline constexpr ErrorMessage SerialTimeout{0x1209, "Error: Timeout on serial port.\n"};
inline constexpr ErrorMessage UsbDriverTooOld{0x120A,
    "Error: Please update USB Driver or use COM Port Setting.\nActual USB Library Version: %s.\n"};
inline constexpr ErrorMessage UsbInstrumentNotFound{0x120B,
    "Error: Unable to find the instrument on USB Port.\nMake sure that the power of instrument is switched on and "
    "the USB cable is connected.\nThen press OK and Connect button.\n"};
inline constexpr ErrorMessage MqttConnectFailed{0x120D, "Error connecting to MQTT broker."};
// 0x120E stands for a detached spectral unit here and for a missing transmission unit in the next
// entry; the remedy differs, and only the text carries it.
inline constexpr ErrorMessage SpectralUnitDetached{0x120E,
    "Error: The Zudiruv QMX vq Spectral unit is not attached to the Platform. Please attach and connect again."};
inline constexpr ErrorMessage TransmissionUnitMissing{0x120E, "Error: Transmission unit not found. Please restart instrument."};

// Memory and argument errors.
inline constexpr ErrorMessage NoMemory{0x1301, "Error: Insufficient memory available.\n"};
inline constexpr ErrorMessage InvalidMeasuringArguments{0x1302, "Error: Invalid measuring arguments.\n"};
inline constexpr ErrorMessage NoReflectionMode{0x1303, "Error: Cannot switch to Reflection mode.\n"};
inline constexpr ErrorMessage NoTransmissionMode{0x1304, "Error: Cannot switch to Transmission mode.\n"};
inline constexpr ErrorMessage AddressRanges{0x1305, "Error in address ranges.\n"};
// The template adds the unit, so the parameter is the bare size: "3" gives "3mm".
inline constexpr ErrorMessage ApertureChangeFailed{0x1306, "Error: Cannot change Measuring Aperture to %smm.\n"};
inline constexpr ErrorMessage AutoPositioningFailed{0x130A, "Error: Autopositioning failed"};
// Since the reply is inserted after the cut to 800 bytes, only the final limit of 1249 bytes
// shortens it.
inline constexpr ErrorMessage AutoPositioningRefused{0x130A, "%s"}; // the instrument's reply from "ERROR" on
inline constexpr ErrorMessage LinesNotFound{0x130C, "Lines not found! Please check if target is placed correctly."};
inline constexpr ErrorMessage TargetNotFound{0x130D, "Target not found! Please check if target is placed correctly."};
inline constexpr ErrorMessage SensingUnitUnavailable{0x130E, "Autopositioning failed, sensing unit not available."};
// The sentence reads "%s are", so the parameter has to be a plural noun.
inline constexpr ErrorMessage NotSupportedByInstrument{0x130F, "Error: %s are not supported for the connected instrument.\n"};
// Has no verb before "not supported", so a singular or a plural parameter fits.
inline constexpr ErrorMessage NeedsFirmwareUpdate{0x1310, "Error: %s not supported. Please update firmware.\n"};

// Operator prompts of the service report.
inline constexpr ErrorMessage SliderToHome{0x1400, "Error: Move the Reference White Slider to its Home position!\n"};
inline constexpr ErrorMessage SliderToCalibration{0x1401, "Eror: Move the Reference White Slider to the Calibration position!\n"};
// Prompts take the same route as errors. A nonzero answer from ErrorHandler ends the chain and
// becomes the result of ReportDeviceError; when ErrorHandler returns 0 or is not set, the warning
// box's answer is returned, or 1 when no warning box is set up.
inline constexpr ErrorMessage InsertSlider{0x1402, "Please Insert the Reference White Slider.\n"};
// Asks the operator to wait, while the next entry, under the same number, asks for an action; a
// client that picks its dialog by number has to treat both alike.
inline constexpr ErrorMessage WaitForCalibration{0x1403, "Wait for Calibration to finish.\n"};
inline constexpr ErrorMessage MoveSliderHome{0x1403, "Please move the Slider to the Home position.\n"};
inline constexpr ErrorMessage MoveHead{0x1404, "Please move the Head for at least 5cm after clicking OK.\n"};

// Information.
inline constexpr ErrorMessage SpectrumSavedAsDark{0xA002, "Actual Spectrum saved as dark!\n"};
// Like the other entries it overwrites run.nLastError when reported, so a nonzero value there does
// not by itself mean a failure.
inline constexpr ErrorMessage Sending{0xA003, "Sending %s.\n"};
// A unit without a straylight matrix file of its own is measured with the built-in matrix: nothing is
// wrong, so this is told once to the debug handler, never offered to the error chain.
inline constexpr ErrorMessage BuiltInStraylightMatrix{
    0xA004, "No straylight matrix of this unit in <%s>: the built-in matrix is used.\n"};

} // namespace err
} // namespace kandrel
