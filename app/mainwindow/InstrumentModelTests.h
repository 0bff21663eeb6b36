// The questions every part of the program asks about the connected instrument, answered from the
// connection (currentInstrumentConnection) and the texts of its properties. Each model test is
// false while nothing is connected.
#pragma once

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
