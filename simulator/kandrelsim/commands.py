"""Instrument commands. Each command is one small function registered with @command:

    @command("GV")
    def get_version(instrument, argument):
        return [instrument.persona.version_line, "OK"]

The function gets the text after the command word (CR removed) and returns the reply lines; the
link layer sends them plain or framed. The longest registered word that starts the text wins; a word
has one handler only (registering it twice is an error).
"""

_COMMANDS = {}


def command(word):
    def register(function):
        # One handler per word: a second one would silently replace the first, depending on import order.
        if word in _COMMANDS:
            raise ValueError("command %r is already answered by %s" % (word, _COMMANDS[word].__module__))
        _COMMANDS[word] = function
        return function
    return register


def find(text):
    for word in sorted(_COMMANDS, key=len, reverse=True):
        if text.startswith(word):
            return _COMMANDS[word], text[len(word):]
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
    instrument.files.clear()
    return ["OK"]
