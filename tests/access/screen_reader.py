"""Orca, the desktop's screen reader, as a client of the window in a private session: its own
preferences (nothing audible, no braille, no key echo), its debug log read as what it says.

Speech stays on but has no synthesizer: with speech off Orca skips part of what it would say
(its messages), so the log would not show what a user hears. It is started through its own
modules rather than /usr/bin/orca, which refuses to run beside another Orca of the same user
(another session's test) and writes its log in blocks rather than lines."""

import json
import os
import re
import shutil
import time

LAUNCHER = r"""
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[2], "w", buffering=1, encoding="utf-8")
from orca import orca
manager = orca.getSettingsManager()
manager.activate(sys.argv[1], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
"""

UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*\{.*\}$")


def missing():
    """Why Orca cannot run here, or empty."""
    if shutil.which("orca") is None:
        return "orca"
    try:
        import gi

        gi.require_version("Gdk", "3.0")
    except (ImportError, ValueError):
        return "Orca's Gdk"
    return ""


class ScreenReader:
    def __init__(self, session):
        self.session = session
        self.prefs = os.path.join(session.root, "orca")
        self.log = os.path.join(session.root, "orca.log")
        self.read = 0  # utterances already looked at
        os.makedirs(self.prefs)
        settings = {"enableSpeech": True, "speechServerFactory": "", "speechServerInfo": None,
                    "enableBraille": False, "enableBrailleMonitor": False, "enableSound": False,
                    "enableKeyEcho": False, "enableEchoByCharacter": False, "enableEchoByWord": False,
                    "enableTutorialMessages": False, "speakProgressBarUpdates": False,
                    "enableMouseReview": False}
        with open(os.path.join(self.prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": settings, "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, f)
        launcher = os.path.join(session.root, "orca_launch.py")
        with open(launcher, "w") as f:
            f.write(LAUNCHER)
        # Orca asks GSettings to turn the desktop's accessibility on: in memory, not in a file.
        session.env["GSETTINGS_BACKEND"] = "memory"
        self.proc = session._spawn(["/usr/bin/python3", launcher, self.prefs, self.log])

    def ready(self, timeout=30):
        return self._wait(lambda text: "ORCA: Starting registry" in text, timeout)

    def _text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def _wait(self, check, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if check(self._text()):
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def utterances(self):
        """Everything Orca has said so far, in order."""
        return [m.group(1) for m in map(UTTERANCE.search, self._text().splitlines()) if m]

    def mark(self):
        """Forget what was said until now: the next wait looks only at what follows."""
        self.read = len(self.utterances())

    def since(self):
        return self.utterances()[self.read:]

    def wait_for(self, pattern, timeout=20):
        """The first utterance since the mark that matches `pattern`, or None after `timeout`."""
        found = []

        def check(_):
            found[:] = [u for u in self.since() if re.search(pattern, u)]
            return bool(found)

        self._wait(check, timeout)
        return found[0] if found else None
