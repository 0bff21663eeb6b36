"""Instrument personas: what a simulated instrument says about itself.

A persona names one model family as the instrument presents it: its identification line ("GV"),
firmware, baud rate of its cable, the units a modular unit reports ("GIV"), serial and module
numbers, what it can measure (reflection, transmission, measurement conditions, apertures), its
stored parameters and the network identity of a unit that joins an MQTT broker.
"""
import dataclasses
from dataclasses import dataclass, field

# Unit names of a modular unit's "GIV" reply, by unit number.
UNIT_NAMES = ("Platform", "Spectral Unit", "Transmission Unit", "sensing unit")


@dataclass
class Persona:
    name: str
    model: str
    firmware: int  # major * 100 + minor
    model_code: int = 50
    baud_rate: int = 57600
    serial_number: str = "SN000001"
    # unit number -> firmware (major * 100 + minor), or the version text as the unit reports it
    units: dict = field(default_factory=dict)
    module_number: str = "MN000001"
    # Written "ver: d.dd" after the model text; None writes the line as `model` alone.
    line: str = None
    boot_manager: bool = False
    spectral_unit_missing: bool = False  # answers "GV" with "ERROR 1"
    reflection: bool = True
    transmission: bool = False
    conditions: bool = False  # takes "SMC="
    apertures: tuple = (2, 6)
    parameter_checksum: bool = False  # answers "CRC_SEND"
    clock: bool = False  # answers "GT" / "AST="
    clock_reply_with_ok: bool = False
    correction_flags: int = 0  # parameter 109
    correction_checksum: int = 4711
    mac: str = "00:1f:7b:aa:bb:cc"
    table_max_x: int = 4000
    table_max_y: int = 3000

    @property
    def version_line(self):
        if self.line is not None:
            return self.line
        return "%s ver: %d.%02d" % (self.model, self.firmware // 100, self.firmware % 100)

    def copy(self):
        return dataclasses.replace(self, units=dict(self.units))


def _vq_units(platform=682, spectral=695, transmission=690, sensing=102):
    units = {0: platform, 1: spectral, 2: transmission, 3: sensing}
    return {k: v for k, v in units.items() if v is not None}


PERSONAS = {p.name: p for p in (
    Persona("t100", "Zudiruv T100", 695, model_code=1000, baud_rate=115200, transmission=True,
            apertures=(2, 6, 8)),
    # Old firmware of the 1000-code table: "ver: 1.95" reads as 100 there.
    Persona("t100-old", "Zudiruv T100", 195, model_code=1000, baud_rate=57600, module_number="MN000100"),
    Persona("t100-204", "Zudiruv T100", 204, model_code=1000, baud_rate=57600, module_number="MN000204"),
    Persona("t100-usb", "Zudiruv T100", 695, model_code=1000, baud_rate=921600, module_number="MN000921"),
    Persona("t100-9600", "Zudiruv T100", 695, model_code=1000, baud_rate=9600, module_number="MN009600"),
    Persona("t50-old", "Zudiruv T50", 318, module_number="MN005018"),
    Persona("t50", "Zudiruv T50 RT", 319, transmission=True, module_number="MN005019"),
    Persona("t40", "Zudiruv T40", 419, module_number="MN004019"),
    Persona("pivra", "Zudiruv Pivra", 372, baud_rate=1000000, module_number="MN003072"),
    Persona("pivra-t", "Zudiruv Pivra T", 610, reflection=False, transmission=True, module_number="MN006010"),
    Persona("pivra-vq", "Zudiruv PIVRA-VQ RT", 695, transmission=True, conditions=True, units=_vq_units(),
            module_number="MN006095", correction_flags=1),
    Persona("qmx", "Zudiruv QMX", 610, module_number="MN006110"),
    Persona("qmx-s2-ktx", "Zudiruv QMX S2 KTX", 610, apertures=(6, 8), module_number="MN006111"),
    Persona("qmx-pvq", "Zudiruv QMX Pvq", 682, conditions=True, units=_vq_units(transmission=None),
            clock=True, clock_reply_with_ok=True, module_number="MN006082", apertures=(2, 6, 8)),
    Persona("qmx-pvq-detached", "Zudiruv QMX Pvq", 682, spectral_unit_missing=True, module_number="MN006083"),
    Persona("qmx-pvq-nounit", "Zudiruv QMX Pvq", 682, units=_vq_units(spectral=None), module_number="MN006084"),
    # Unit firmware around the camera positioning options (Platform 6.3.1 and sensing unit 1.0.6 on);
    # a spectral unit below 6.95 offers no multi-condition measuring.
    Persona("qmx-pvq-630", "Zudiruv QMX Pvq", 682, conditions=True, apertures=(2, 6, 8), module_number="MN006088",
            units=_vq_units(platform="6.3.0", spectral=690, transmission=None, sensing="1.0.6")),
    Persona("qmx-pvq-631", "Zudiruv QMX Pvq", 682, conditions=True, apertures=(2, 6, 8), module_number="MN006089",
            units=_vq_units(platform="6.3.1", transmission=None, sensing="1.0.6")),
    Persona("qmx-pvq-nosensing", "Zudiruv QMX Pvq", 682, conditions=True,
            units=_vq_units(transmission=None, sensing=None), module_number="MN006085", apertures=(2, 6, 8)),
    Persona("nox", "Zudiruv nox", 580, conditions=True, parameter_checksum=True, clock=True,
            module_number="MN005080"),
    Persona("nox-quillor", "Zudiruv nox Quillor", 580, conditions=True, parameter_checksum=True, clock=True,
            apertures=(2,), module_number="MN005081", serial_number="SN000002"),
    Persona("nox-old", "Zudiruv nox", 510, conditions=True, parameter_checksum=True, module_number="MN005010"),
    Persona("vq", "Zudiruv vq spectral unit", 695, conditions=True, clock=True, module_number="MN006095V"),
    Persona("boot", "Zudiruv Boot Manager", 205, model_code=0, boot_manager=True, line="Zudiruv Boot Manager"),
    Persona("unknown", "Zudiruv X9", 300, model_code=1000, module_number="MN000300"),
)}


def persona(name):
    try:
        return PERSONAS[name].copy()
    except KeyError:
        raise ValueError("unknown persona %r (known: %s)" % (name, ", ".join(sorted(PERSONAS))))
