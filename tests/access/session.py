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


SKIP = 77


def journey(run, binary, lacking_too=""):
    """Runs run(session, binary) in a private session and gives its status, or SKIP with the reason
    when this machine lacks the tools (or what `lacking_too` names)."""
    lacking = ", ".join(x for x in (missing_tools(), lacking_too) if x)
    if lacking:
        print("skipped: missing " + lacking)
        return SKIP
    s = Session().start()
    try:
        return run(s, binary)
    finally:
        s.stop()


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

    def focus_window(self):
        """Gives the window the X input focus: no window manager runs here to do it."""
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^ときろ$"], env=self.env,
                               capture_output=True, text=True, timeout=20).stdout.split()
        if not found:
            fail("no X window named ときろ")
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=self.env, check=True, timeout=20)

    def key(self, *names):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *names], env=self.env, check=True)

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


class Window:
    """The window of one launch as AT-SPI shows it, with the key and focus helpers a journey
    through it needs."""

    def __init__(self, s, binary):
        import pyatspi

        self.pyatspi = pyatspi
        self.s = s
        # The registry must be up before the window looks for it, or the window stays unseen.
        pyatspi.Registry.getDesktop(0)
        self.proc = s.launch(binary)
        self.app = wait_for(self._find_app)
        if self.app is None:
            fail("the window never appeared on the accessibility bus")
        self.frame = wait_for(lambda: self.app[0] if self.app.childCount else None)

    def _find_app(self):
        for a in self.pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == "tokiro" and a.get_process_id() == self.proc.pid:
                return a
        return None

    def walk(self, obj=None):
        obj = self.frame if obj is None else obj
        yield obj
        for child in obj:
            if child is not None:
                yield from self.walk(child)

    def find(self, role, name):
        return next((o for o in self.walk() if o.getRole() == role and o.name == name), None)

    def showing(self, role, name):
        o = self.find(role, name)
        return o if o is not None and o.getState().contains(self.pyatspi.STATE_SHOWING) else None

    def focused(self):
        # The deepest one: a list reports the focus of the row inside it too.
        found = None
        for o in self.walk():
            if o.getState().contains(self.pyatspi.STATE_FOCUSED):
                found = o
        return found

    def press(self, obj):
        action = obj.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            fail(f"'{obj.name}' offers no Press action, only {names}")
        action.doAction(names.index("Press"))

    def focus(self):
        # No window manager runs here: give the window the X input focus ourselves.
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid)],
                               env=self.s.env, capture_output=True, text=True, timeout=20).stdout.split()
        if not found:
            fail("no X window of the launched process")
        subprocess.run(["xdotool", "windowfocus", "--sync", found[-1]], env=self.s.env, check=True, timeout=20)
        # The pointer over a chart singles out what it is over: keep it off the window.
        subprocess.run(["xdotool", "mousemove", "1399", "899"], env=self.s.env, check=True, timeout=20)

    def key(self, *names):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *names], env=self.s.env, check=True)

    def tab_to(self, match, what):
        for _ in range(40):
            self.key("Tab")
            f = wait_for(self.focused, timeout=2)
            if f is not None and match(f):
                return f
        fail("Tab never reached " + what)

    def close(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            self.proc.wait(10)
