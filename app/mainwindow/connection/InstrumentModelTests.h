// The questions every part of the program asks about the connected instrument, answered from the
// connection (currentInstrumentConnection) and the texts of its properties. Each model test is
// false while nothing is connected.
#pragma once

#include "wizard/WizardHost.h"

#include <QMap>
#include <QString>

bool isPivraInstrument();
bool isVqInstrument();
bool isQmxInstrument();
bool isPvqInstrument();
bool isQlrInstrument();
bool isVqSpectralUnit();
bool isNoxInstrument();
bool isNoxQuillorInstrument();
bool isVqNonQmxInstrument();

// The instrument type chosen last (kept by the connection, also while nothing is connected),
// compared with the display names of the types.
bool isTypeQmx();
bool isTypeQmxVq();
bool isTypeNox();
bool isTypeNoxQuillor();
bool isTypePivraS2();
// Display names of the instrument types.
extern const char* const kTypeNoxQuillor;
extern const char* const kTypeNox;
extern const char* const kTypeQmx;
extern const char* const kTypePivraS2;

// The connection runs over the network: no "Port:" argument, and TCP enabled in the settings or an
// "IP:" argument given.
bool isTcpConnection();
// A pvq instrument whose spectral unit answers.
bool checkGvCommand();
bool hasNewReferenceWhiteSwitch();
bool isNotQmxS2BasicOrVq();

// Path of the connected instrument's configuration file; a missing file is requested for download.
QString getInstrumentConfigurationFile(bool* found, bool acceptUserInteraction);
QString getServiceReportReferenceFile();

// The texts of a unit's "GIV" reply by unit ("Platform", "SpectralUnit", "TransmissionUnit",
// "SensingUnit"); "NC" for a unit reported as not connected.
QMap<QString, QString> parseUnitFirmwareVersions(const QString& reply);
QMap<QString, QString> readUnitFirmwareVersions();

// Whether unit versions offer the camera's positioning options (Platform 6.3.1 and sensing unit
// 1.0.6 on); and the same asked of the connected unit.
PositioningFirmware positioningFirmwareOf(const QMap<QString, QString>& units);
PositioningFirmware positioningFirmware();
// Width in mm of the widest chart that the transmission reference area of the connected
// instrument (or of the chosen type) allows; 0 when there is no such limit.
double transmissionReferenceWidth();
// "Calibration_Frequency" of a high-speed calibration on the connected instrument.
int highSpeedCalibrationFrequency();
