"""Instrument commands. Each command is one small function registered with @command:

    @command("GV")
    def get_version(instrument, argument):
        return [instrument.persona.version_line, "OK"]

The function gets the text after the command word (CR removed) and returns the reply lines; the
link layer sends them plain or framed. A word has one handler only (registering it twice is an error).

Commands match exactly, never by prefix, so "M8", "MEASURE_V=1" or "X7" never reach the handler of
"M" or "X": the text after the word must match the word's argument pattern in full. A word ending in
"=" takes any argument ("GL=PA100,200"); any other word takes none, or one after a blank
("zudiruv_cd \\jobs"), unless it names its own pattern (@command("M", argument=r"[0-3]")). Of the
words that match, the longest wins.

A few commands arrive without a line end on a plain link; @bare_command registers those, and the
link takes a pending line that matches one once no byte has come for IDLE_GAP_S.
"""
import re

_COMMANDS = {}  # word -> (handler, compiled argument pattern)


def command(word, argument=None):
    if argument is None:
        argument = r".*" if word.endswith("=") else r"( .*)?"
    pattern = re.compile(argument, re.DOTALL)

    def register(function):
        # One handler per word: a second one would silently replace the first, depending on import order.
        if word in _COMMANDS:
            raise ValueError("command %r is already answered by %s" % (word, _COMMANDS[word][0].__module__))
        _COMMANDS[word] = (function, pattern)
        _BY_FIRST.clear()
        return function
    return register


_BY_FIRST = {}  # first character -> words starting with it, longest first
_BARE = {}  # word -> compiled argument pattern of the commands taken without a line end
IDLE_GAP_S = 0.3


def bare_command(word, argument):
    """A command that also counts as complete without its line end once the link is idle."""
    _BARE[word] = re.compile(argument, re.DOTALL)
    return command(word, argument)


def is_bare(text):
    return any(text.startswith(word) and pattern.fullmatch(text, len(word)) for word, pattern in _BARE.items())


def find(text):
    if not _BY_FIRST:
        for word in sorted(_COMMANDS, key=len, reverse=True):
            _BY_FIRST.setdefault(word[:1], []).append(word)
    for word in _BY_FIRST.get(text[:1], ()):
        if text.startswith(word):
            handler, pattern = _COMMANDS[word]
            if pattern.fullmatch(text, len(word)):
                return handler, text[len(word):]
    return None, text


@command("GK")
def get_key(instrument, argument):
    # An operator who presses the key after a few queries ("keyafter" control line).
    waiting = getattr(instrument, "key_queries_before_press", 0)
    if waiting > 0:
        instrument.key_queries_before_press = waiting - 1
        instrument.key_pressed = waiting == 1
        return ["GK=0"]
    return ["GK=%d" % (1 if instrument.key_pressed else 0)]


@command("STOP")
def stop(instrument, argument):
    return ["OK"]


@command("zudiruv_format")
def format_storage(instrument, argument):
    # Formatting takes the unit a while; the unit file system empties at its end.
    from .unitfiles import format_unit
    format_unit(instrument)
    instrument.files.clear()
    return ["OK"]


@command("REBOOT")
def reboot(instrument, argument):
    return ["OK"]
