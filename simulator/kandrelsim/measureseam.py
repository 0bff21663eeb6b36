"""Stand-in spot measurement ("M<n>") until the measuring commands land; the merge deletes it.
One reading of the chart where the table stands."""
from .commands import command
from .scancommands import reading, state
from .tablecommands import table_of


@command("M")
def measure(instrument, argument):
    table = table_of(instrument)
    return [reading(instrument, state(instrument)["chart"].spectrum_at(table.x, table.y), 1)]
