"""Instrument personas: what a simulated instrument says about itself."""
from dataclasses import dataclass, field


@dataclass
class Persona:
    name: str
    model: str
    firmware: int  # major * 100 + minor
    model_code: int = 50
    baud_rate: int = 57600
    serial_number: str = "SN000001"
    units: dict = field(default_factory=dict)

    @property
    def version_line(self):
        return "ver: %s V%d.%02d %s" % (self.model, self.firmware // 100, self.firmware % 100, self.serial_number)


PERSONAS = {
    "t100": Persona("t100", "Zudiruv T100", 695, model_code=1000, baud_rate=115200),
    "t50-old": Persona("t50-old", "Zudiruv T50", 318),
    "t50": Persona("t50", "Zudiruv T50", 319),
    "pivra": Persona("pivra", "Zudiruv Pivra", 372, baud_rate=1000000),
    "nox": Persona("nox", "Zudiruv nox", 580),
}


def persona(name):
    try:
        return PERSONAS[name]
    except KeyError:
        raise ValueError("unknown persona %r (known: %s)" % (name, ", ".join(sorted(PERSONAS))))
