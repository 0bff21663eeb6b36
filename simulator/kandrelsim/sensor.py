"""The sensor of a simulated instrument: raw counts of one reading from the true spectrum of what
lies under the head, through the persona's pixel/wavelength calibration.

  counts(p) = dark(p) + lamp(p) * factor(wavelength(p)) * integration / reference integration

clipped at the converter's ceiling, so that a bright sample at a long integration time saturates.
"""
import functools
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


@functools.lru_cache(maxsize=None)
def _pixels(model_code, coefficients):
    """Per pixel, once per wavelength scale: dark signal, lamp signal and where its wavelength falls
    in the 41-value spectrum (index and weight of the next value, as `interpolate` takes them)."""
    table = []
    for p in range(256):
        x = (wavelength(p, model_code, coefficients) - 380.0) / 10.0
        if x <= 0:
            i, t = 0, 0.0
        elif x >= 40:
            i, t = 40, 0.0
        else:
            i = int(math.floor(x))
            t = x - i
        table.append((dark(p) * 1.0, lamp(p), i, t))
    return tuple(table)


@functools.lru_cache(maxsize=8192)
def _counts(spectrum, model_code, coefficients, integration, lamp_on):
    scale = integration / float(REFERENCE_INTEGRATION)
    out = []
    last = len(spectrum) - 1
    for dark_signal, lamp_signal, i, t in _pixels(model_code, coefficients):
        value = dark_signal
        if lamp_on:
            level = spectrum[i] if t == 0.0 or i >= last else spectrum[i] * (1.0 - t) + spectrum[i + 1] * t
            value += lamp_signal * level * scale
        out.append(min(CEILING, int(round(value))))
    return tuple(out)


def counts(spectrum, model_code, coefficients, integration=REFERENCE_INTEGRATION, lamp_on=True):
    """Raw counts of the 256 pixels. The sensor model is exact; a reading of a spectrum already read
    at the same scale and exposure is taken from the cache, so a chart's patches cost their
    arithmetic once."""
    return list(_counts(tuple(spectrum), model_code, tuple(coefficients), integration, bool(lamp_on)))
