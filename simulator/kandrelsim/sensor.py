"""The sensor of a simulated instrument: raw counts of one reading from the true spectrum of what
lies under the head, through the persona's pixel/wavelength calibration.

  counts(p) = dark(p) + lamp(p) * factor(wavelength(p)) * integration / reference integration

clipped at the converter's ceiling, so that a bright sample at a long integration time saturates.
"""
import math

CEILING = 65535
REFERENCE_INTEGRATION = 100


def wavelength(pixel, model_code, coefficients):
    """Pixel to nm: table models count pixels from 1 in a quadratic, model code 50 is linear."""
    if model_code == 50:
        slope, offset = coefficients[0], coefficients[1]
        return slope * pixel + offset
    a0, a1, a2 = coefficients
    c = pixel + 1.0
    return a0 + a1 * c + a2 * c * c


def interpolate(spectrum, nm):
    """Spectrum given as 41 values at 380 .. 780 nm, held flat outside."""
    x = (nm - 380.0) / 10.0
    if x <= 0:
        return spectrum[0]
    if x >= 40:
        return spectrum[40]
    i = int(math.floor(x))
    t = x - i
    return spectrum[i] * (1.0 - t) + spectrum[i + 1] * t


def dark(pixel):
    return 400 + (pixel % 7) * 3


def lamp(pixel):
    """White-standard signal at the reference integration time: a broad hump over the sensor."""
    return 18000.0 + 9000.0 * math.sin(math.pi * pixel / 255.0)


def counts(spectrum, model_code, coefficients, integration=REFERENCE_INTEGRATION, lamp_on=True):
    out = []
    scale = integration / float(REFERENCE_INTEGRATION)
    for p in range(256):
        value = dark(p) * 1.0
        if lamp_on:
            value += lamp(p) * interpolate(spectrum, wavelength(p, model_code, coefficients)) * scale
        out.append(min(CEILING, int(round(value))))
    return out
