"""The XY table of a simulated table instrument: the head's position, its limits and the
"GL=PA"/"GL=PR" moves and the "GXY" position query.

An absolute move beyond the travel stops at the limit; a relative move that would leave the travel
is refused, as the mechanics would hit the end stop.
"""
import re

# The library ends its moves with ";"; the program's own moves have none.
_MOVE = re.compile(r"^P([AR])(-?\d+),(-?\d+)(;|$)")


class Table:
    def __init__(self, max_x=4000, max_y=3000, home=(0, 0)):
        self.max_x, self.max_y = max_x, max_y
        self.x, self.y = home

    def move_absolute(self, x, y):
        self.x = max(0, min(x, self.max_x))
        self.y = max(0, min(y, self.max_y))
        return True

    def move_relative(self, dx, dy):
        x, y = self.x + dx, self.y + dy
        if not (0 <= x <= self.max_x and 0 <= y <= self.max_y):
            return False
        self.x, self.y = x, y
        return True

    def command(self, argument):
        """The text after "GL=": "PA<x>,<y>;" or "PR<dx>,<dy>;" (a line feed may follow), or without the ";"."""
        match = _MOVE.match(argument.strip("\n"))
        if not match:
            return False
        x, y = int(match.group(2)), int(match.group(3))
        return self.move_absolute(x, y) if match.group(1) == "A" else self.move_relative(x, y)

    def position_reply(self):
        return "GXY=%d,%d" % (self.x, self.y)
