// What the main program knows of the connected instrument: its names, serial and firmware numbers,
// network address and the property entries the footer shows as icons.
#pragma once

#include <QList>
#include <QString>

#include <memory>

struct InstrumentProperty {
    enum Kind {
        Reflective = 0, Transmissive = 1, Aperture2mm = 2, Aperture6mm = 3, Aperture8mm = 4, AutoAperture = 5,
        ManualAperture = 6, AutomaticMeasuring = 7, ManualMeasuring = 8, AutomaticRecognition = 9,
        Media2mm = 10, Media20mm = 11
    };
    int kind = 0;
    QString description;
    QString detail;
    bool enabled = false;
    bool visible = true;
    QString icon;
};

// What the device library reports of the instrument's abilities, read once per list.
struct InstrumentAbilities {
    bool reflection = false;
    bool transmission = false;
    int smallestAperture = 0;
    int largestAperture = 0;
    bool pvq = false; // the connected instrument is a QMX with the Pvq platform
};

class InstrumentProperties {
public:
    InstrumentProperties();

    // Sets the model name and the display name; vq instruments show their aperture in the name.
    void setModelName(const QString& name, bool vqInstrument = false);
    // Refills the entries from the device library's abilities of the connected instrument.
    void buildPropertyList(bool pvqInstrument);
    // The same from given abilities (also what the device-library form uses).
    void buildPropertyList(const InstrumentAbilities& abilities);
    bool addProperty(int kind, const QString& description, const QString& icon, bool enabled);
    void clearProperties();
    const InstrumentProperty* findProperty(int kind) const;
    const QList<std::shared_ptr<InstrumentProperty>>& entries() const { return entries_; }

    QString modelName;
    QString fullModelText;
    QString networkAddress = QStringLiteral("-");
    double firmware = 0.0;
    QString serialNumber;
    QString displayName;

private:
    QList<std::shared_ptr<InstrumentProperty>> entries_;
};

// The icon file of a property kind in "/Devices/Images/Devices/Properties/"; empty for 9 and others.
QString instrumentPropertyIcon(int kind);
