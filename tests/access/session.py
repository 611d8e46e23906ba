"""A private desktop session for the window: a headless X server, a session bus and the
accessibility bus, in a home folder of its own. Nothing of the caller's session or home is used."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def missing_tools():
    """What this machine lacks to run the session, as a reason to print; empty when all is there."""
    lacking = [t for t in ("Xvfb", "dbus-daemon", "xdotool") if shutil.which(t) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        lacking.append(BUS_LAUNCHER)
    try:
        import gi  # noqa: F401

        gi.require_version("Atspi", "2.0")
        __import__("pyatspi")
    except (ImportError, ValueError):
        lacking.append("python3-pyatspi")
    return ", ".join(lacking)


class Session:
    def __init__(self):
        self.procs = []
        self.root = tempfile.mkdtemp(prefix="tokiro-access-")
        self.home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        os.makedirs(self.home)
        os.makedirs(runtime, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
        }
        # A sanitizer build reads its options (leak suppressions above all) from these.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]

    def start(self):
        # -displayfd picks a free display number itself and tells it once it listens.
        read, write = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
                    pass_fds=(write,))
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()

        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self._spawn([BUS_LAUNCHER, "--launch-immediately"])
        # pyatspi reads these when it is first imported.
        os.environ.update(self.env)
        return self

    def launch(self, binary, *args):
        return self._spawn([binary, *args], stderr=subprocess.PIPE)

    def _spawn(self, argv, **kw):
        proc = subprocess.Popen(argv, env=self.env, start_new_session=True, **kw)
        self.procs.append(proc)
        return proc

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def wait_for(check, timeout=20.0, step=0.1):
    end = time.monotonic() + timeout
    while True:
        try:
            value = check()
        except Exception as error:
            # GLib's GError: the window changed screens while the check walked its objects, and
            # one it held is gone. Anything else is a fault of the test.
            if type(error).__name__ != "GError":
                raise
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)
