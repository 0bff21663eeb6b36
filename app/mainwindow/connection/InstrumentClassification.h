// The device kinds of the footer picture, read from the model text the instrument reported. The
// order of the tests matters: the first match decides (a text with "T40" and "Pivra" is a T40).
#pragma once

#include <QString>

enum DeviceKind {
    NoDevice = 0, DeviceT40 = 1, DeviceT50 = 2, DeviceT100 = 3, DevicePivra = 4, DevicePivraS2 = 5, DeviceQmx = 6,
    DeviceQmxS2 = 7, DeviceQmxVq = 8, DeviceVqSpectralUnit = 9, DeviceNox = 10, DeviceVq = 11, DevicePivraVq = 12
};

// vqSpectralUnit: the lower-case full model text names the vq spectral unit alone.
DeviceKind classifyDevice(const QString& modelText, bool vqSpectralUnit);
// The resource path of a kind's picture; empty for NoDevice and values outside the table.
QString devicePicture(int kind);

// The model text before "ver:" without the separator in front of it; the whole text when it holds none.
QString modelNameFromText(const QString& modelText);
// The number after "ver:" (its leading digits, ',' and '.'); -1.0 when none can be read. Without
// "ver:" the text after its first three characters is read.
double firmwareFromText(const QString& modelText);
// The firmware as the device library counts it: d.dd as d * 100 + dd.
int firmwareNumber(double firmware);
