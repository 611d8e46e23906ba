#!/usr/bin/python3
"""The copies of the same file as a screen reader and a keyboard user meet them: a named dialog,
each group one list item read once with its copies and their marks, the keep rule and the Trash
button on the Tab path, and Escape back to where the keys were.
Usage: copies_access.py TOKIRO_BINARY. Exit status 77 (skipped) when the tools are missing."""

import os
import sys

import session
from tiles_access import scanned_folder_tab


def main(binary):
    return session.journey(run, binary)


def run(s, binary):
    import pyatspi

    # Two copies of one file, in two folders; the tab's own fixture folder beside them.
    body = os.urandom(1_200_000)
    for folder in ("stuff", "other"):
        os.makedirs(os.path.join(s.home, folder))
        with open(os.path.join(s.home, folder, "copy.bin"), "wb") as f:
            f.write(body)

    w = session.Window(s, binary)
    scanned_folder_tab(w)
    w.focus()
    opener = w.tab_to(lambda f: f.getRole() == pyatspi.ROLE_PUSH_BUTTON and f.name == "同じファイルを探す",
                      "'同じファイルを探す'")
    w.key("space")

    def dialog():
        return next((o for o in w.walk(w.app) if o.getRole() == pyatspi.ROLE_DIALOG
                     and o.getState().contains(pyatspi.STATE_SHOWING)), None)

    shown = session.wait_for(dialog)
    if shown is None:
        session.fail("'同じファイルを探す' opened no dialog")
    if not shown.name.strip():
        session.fail("the copies' dialog has no name")

    def groups():
        return [o for o in w.walk(shown) if o.getRole() == pyatspi.ROLE_LIST_ITEM and o.parent.name == "同じファイル"]

    found = session.wait_for(lambda: groups() and not w.find(pyatspi.ROLE_PUSH_BUTTON, "やめる") and groups(),
                             timeout=30)
    if not found or len(found) != 1:
        session.fail(f"the two copies make {len(found or [])} groups, not one")
    group = found[0]
    for path in ("stuff/copy.bin", "other/copy.bin"):
        if path not in group.name:
            session.fail(f"the group does not read its copy {path}: '{group.name}'")
    for mark in ("残す ", "ゴミ箱へ "):
        if group.name.count(mark) != 1:
            session.fail(f"the group does not read the mark '{mark.strip()}' once: '{group.name}'")
    if group.description:
        session.fail(f"the group repeats itself in its description '{group.description}'")
    inner = [o.name for o in w.walk(group) if o is not group and o.name]
    if inner:
        session.fail(f"the group's parts are read again after it: {inner}")

    # The keys start on the group, read as the focus; Tab reaches the rule and the Trash button.
    if not session.wait_for(lambda: (f := w.focused()) is not None and f.name == group.name):
        session.fail(f"the keys are not on the group once the search ends, but on '{w.focused().name}'")
    reached = set()
    for _ in range(8):
        w.key("Tab")
        f = session.wait_for(w.focused, timeout=2)
        if f is None:
            continue
        if f.getRole() == pyatspi.ROLE_COMBO_BOX and f.name.startswith("残すもの："):
            reached.add("rule")
        if f.getRole() == pyatspi.ROLE_PUSH_BUTTON and f.name.startswith("残りをゴミ箱に入れる"):
            reached.add("trash")
        if not any(o == f for o in w.walk(shown)):
            session.fail(f"Tab left the dialog for '{f.name}'")
    if reached != {"rule", "trash"}:
        session.fail(f"Tab reached only {sorted(reached)} of the keep rule and the Trash button")

    w.key("Escape")
    if not session.wait_for(lambda: dialog() is None):
        session.fail("Escape did not close the copies' dialog")
    if not session.wait_for(lambda: (f := w.focused()) is not None and f.getRole() == opener.getRole()
                            and f.name == opener.name):
        session.fail(f"closing did not give the keys back to '{opener.name}'")
    for path in ("stuff", "other"):
        if not os.path.exists(os.path.join(s.home, path, "copy.bin")):
            session.fail("Escape moved a copy")
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
