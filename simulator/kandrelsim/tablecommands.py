"""Table commands of the simulated instrument: "GL=PA"/"GL=PR" moves and the "GXY" position query,
on a table whose travel and home come from the persona."""
from .commands import command
from .table import Table


def table_of(instrument):
    table = getattr(instrument, "table", None)
    if table is None:
        table = instrument.table = Table(getattr(instrument.persona, "table_max_x", 4000),
                                         getattr(instrument.persona, "table_max_y", 3000))
    return table


@command("GL=")
def move(instrument, argument):
    return ["OK" if table_of(instrument).command(argument) else "ERROR"]


@command("GXY")
def position(instrument, argument):
    return [table_of(instrument).position_reply(), "OK"]
