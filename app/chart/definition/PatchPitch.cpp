/*
 * Works out patch sizes in tenths of a millimetre and builds the translated warning for a patch
 * below the minimum.
 */
#include "chart/definition/PatchPitch.h"

#include <QCoreApplication>

#include <cmath>

double flooredPitch(double size, int patches)
{
    if (patches == 0)
        return 0.0;
    // A size of 10 over 3 patches gives 33.33 tenths, floored to 33, so 3.3.
    return std::floor(size / patches * 10.0 + 1e-9) / 10.0;
}

long long roundedTenths(double millimetres) { return std::llround(millimetres * 10.0); }

QString patchSizeTooSmallText(char axis, double size, double minimum)
{
    // The macro only marks the literals for translation; the lookup happens in translate below. An
    // axis other than 'x' gets the y texts.
    const char* first = axis == 'x' ? QT_TRANSLATE_NOOP("Tessora", "The current patch size x (%1 mm) is to small.\n")
                                    : QT_TRANSLATE_NOOP("Tessora", "The current patch size y (%1 mm) is to small.\n");
    const char* second = axis == 'x'
        ? QT_TRANSLATE_NOOP("Tessora", "Please adapt target size x and number of patches x to obtain a patch size x of at least %1 mm.")
        : QT_TRANSLATE_NOOP("Tessora", "Please adapt target size y and number of patches y to obtain a patch size y of at least %1 mm.");
    return QCoreApplication::translate("Tessora", first).arg(oneDecimal(size))
        + QCoreApplication::translate("Tessora", second).arg(oneDecimal(minimum));
}

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }
