#!/usr/bin/python3
"""The start screen's disks as a screen reader and a keyboard user reach them: through AT-SPI and
X key events in a private session. As root it mounts a small tmpfs of its own, so that its row can
be pressed and scanned in a moment; elsewhere it checks what the rows say and skips the scans.
Usage: volumes_access.py TOKIRO_BINARY. Exit status 77 (skipped) when the tools are missing."""

import ctypes
import ctypes.util
import os
import subprocess
import sys

import session


def mount_tmpfs(path):
    """Mounts a small tmpfs on `path`; the reason when it cannot, else None. The mount lies in a
    mount table of this process and its children alone, so it leaves with them however they end."""
    if os.geteuid() != 0:
        return "not root"
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    clone_newns, ms_rec, ms_private = 0x20000, 0x4000, 0x40000
    if libc.unshare(clone_newns) == 0:
        libc.mount(None, b"/", None, ms_rec | ms_private, None)
    if libc.mount(b"tmpfs", path.encode(), b"tmpfs", 0, b"size=8m") != 0:
        return "mount is not permitted here: " + os.strerror(ctypes.get_errno())
    return None


def unmount(path):
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.umount2(path.encode(), 2)  # MNT_DETACH


def main(binary):
    lacking = session.missing_tools()
    if lacking:
        print("skipped: missing " + lacking)
        return session.SKIP
    s = session.Session().start()
    disk = os.path.join(s.root, "disk")
    os.makedirs(disk)
    why_not = mount_tmpfs(disk)
    try:
        return run(s, binary, disk if why_not is None else None, why_not)
    finally:
        if why_not is None:
            unmount(disk)
        s.stop()


def run(s, binary, disk, why_not):
    import pyatspi

    if disk:
        with open(os.path.join(disk, "film.mkv"), "wb") as f:
            f.write(b"\1" * 2_000_000)

    pyatspi.Registry.getDesktop(0)
    app_proc = s.launch(binary)

    def app():
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == "tokiro":
                return a
        return None

    application = session.wait_for(app)
    if application is None:
        session.fail("the window never appeared on the accessibility bus: "
                     + (app_proc.stderr.read1().decode(errors="replace") if app_proc.poll() is not None else ""))
    frame = session.wait_for(lambda: application[0] if application.childCount else None)

    def walk(obj):
        yield obj
        for child in obj:
            if child is not None:
                yield from walk(child)

    def disks():
        return next((o for o in walk(frame) if o.getRole() == pyatspi.ROLE_LIST and o.name == "ディスク"), None)

    def row(name):
        found = disks()
        return next((o for o in found if o is not None and o.name == name), None) if found else None

    def focused():
        found = None
        for o in walk(frame):
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                found = o
        return found

    def key(*names):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *names], env=s.env, check=True)

    if not session.wait_for(lambda: row("/")):
        session.fail("the start screen lists no disk '/' in a list named ディスク")
    root = row("/")
    if not root.description.startswith("空き ") or " / " not in root.description:
        session.fail(f"the row '/' reads '{root.description}', not its free space")
    if not root.getState().contains(pyatspi.STATE_FOCUSABLE):
        session.fail("the row '/' cannot take the focus")
    if disk is None:
        print(f"scans skipped ({why_not}); the rows are named and described")
        print("OK")
        return 0

    # Press through AT-SPI scans the disk, as a click does.
    mine = session.wait_for(lambda: row(disk))
    if mine is None:
        session.fail(f"the mounted disk {disk} has no row")
    action = mine.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        session.fail(f"the disk's row offers no Press action, only {names}")
    action.doAction(names.index("Press"))
    if not session.wait_for(lambda: next((o for o in walk(frame) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                          and o.name == "別の場所…"), None), timeout=60):
        session.fail("pressing the disk's row did not lead to its results")
    back = next(o for o in walk(frame) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "別の場所…")
    back.queryAction().doAction(0)

    # Now it has a record: its row says so, and the button that reopens it is named.
    if not session.wait_for(lambda: (r := row(disk)) is not None and r.description.endswith(" の記録")):
        session.fail("the disk's row does not tell of its record")
    if not any(o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name.endswith(" の記録を開く") for o in walk(frame)):
        session.fail("no button reopens the disk's record")

    # By keys: Tab into the list, the arrows to the disk, Return scans it.
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^ときろ$"], env=s.env,
                           capture_output=True, text=True, timeout=20).stdout.split()
    if not found:
        session.fail("no X window named ときろ")
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=s.env, check=True, timeout=20)
    current = None
    for _ in range(40):
        key("Tab")
        current = session.wait_for(focused, timeout=2)
        if current is not None and current.getRole() == pyatspi.ROLE_LIST_ITEM and current.parent.name == "ディスク":
            break
    else:
        session.fail("Tab never reached the list of disks")
    for _ in range(20):
        if current is not None and current.name == disk:
            break
        key("Down")
        current = session.wait_for(focused, timeout=2)
    if current is None or current.name != disk:
        session.fail("the arrows never reached the disk's row")
    key("Return")
    if not session.wait_for(lambda: next((o for o in walk(frame) if o.getRole() == pyatspi.ROLE_PAGE_TAB), None),
                            timeout=60):
        session.fail("Return on the disk's row did not scan it")
    # The disk's own file, not the whole disk's folders.
    key("ctrl+2")
    if not session.wait_for(lambda: next((o for o in walk(frame) if o.getRole() == pyatspi.ROLE_LIST_ITEM
                                          and o.name.startswith("film.mkv、")), None)):
        session.fail("Return scanned something else than the disk")
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
