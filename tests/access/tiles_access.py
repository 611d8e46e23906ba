#!/usr/bin/python3
"""The folder tab's tiles as a screen reader and a keyboard user meet them: the switch beside
the breadcrumb, each tile the keys reach announced as "name、size、share", Enter into a folder,
and the choice still made when the window opens again.
Usage: tiles_access.py TOKIRO_BINARY. Exit status 77 (skipped) when the tools are missing."""

import json
import os
import sys

import session


def main(binary):
    return session.journey(run, binary)


def scanned_folder_tab(w):
    """The folder tab over a scan of the home folder: a new one, or the record a window reopens."""
    import pyatspi

    def screen():
        return w.find(pyatspi.ROLE_PAGE_TAB, "フォルダで見る") or w.find(pyatspi.ROLE_PUSH_BUTTON, "ホームだけ")

    shown = session.wait_for(screen)
    if shown is None:
        session.fail("neither the start screen nor the results")
    if shown.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        w.press(shown)
    tab = session.wait_for(lambda: w.find(pyatspi.ROLE_PAGE_TAB, "フォルダで見る"), timeout=60)
    if tab is None:
        session.fail("pressing 'ホームだけ' did not lead to the results")
    w.press(tab)
    if not session.wait_for(lambda: row(w, "stuff")):
        session.fail("the folder tab lists no row 'stuff'")


def row(w, name):
    # A row of the list reads "name、size、share"; a tile of the tiles reads the same.
    import pyatspi
    return next((o for o in w.walk() if o.getRole() == pyatspi.ROLE_LIST_ITEM and o.name.startswith(name + "、")
                 and o.parent.name not in ("フォルダの輪", "フォルダのタイル")), None)


def run(s, binary):
    import pyatspi

    os.makedirs(os.path.join(s.home, "stuff"))
    with open(os.path.join(s.home, "stuff", "big.bin"), "wb") as f:
        f.write(b"\0" * 3_000_000)
    with open(os.path.join(s.home, "keep.bin"), "wb") as f:
        f.write(b"\0" * 1_500_000)

    w = session.Window(s, binary)
    scanned_folder_tab(w)
    ring_choice = w.find(pyatspi.ROLE_RADIO_BUTTON, "輪")
    tiles_choice = w.find(pyatspi.ROLE_RADIO_BUTTON, "タイル")
    if ring_choice is None or tiles_choice is None:
        session.fail("the switch's halves are not radio buttons named 輪 and タイル")
    if not ring_choice.getState().contains(pyatspi.STATE_CHECKED) or \
            tiles_choice.getState().contains(pyatspi.STATE_CHECKED):
        session.fail("a first window does not start on the ring")
    if w.showing(pyatspi.ROLE_LIST, "フォルダのタイル"):
        session.fail("the tiles are exposed while the ring is shown")

    # By keys: to the switch, choose the tiles, then into them.
    w.focus()
    w.tab_to(lambda f: f.getRole() == pyatspi.ROLE_RADIO_BUTTON and f.name == "輪", "the switch")
    w.key("Right")
    if not session.wait_for(lambda: w.showing(pyatspi.ROLE_LIST, "フォルダのタイル")):
        session.fail("→ on the switch did not show the tiles")
    if not session.wait_for(lambda: tiles_choice.getState().contains(pyatspi.STATE_CHECKED)):
        session.fail("the chosen half is not reported as checked")
    if w.showing(pyatspi.ROLE_LIST, "フォルダの輪"):
        session.fail("the ring is still exposed beside the tiles")
    tiles = w.tab_to(lambda f: f.getRole() == pyatspi.ROLE_LIST and f.name == "フォルダのタイル", "the tiles")
    w.key("Right")
    if not session.wait_for(lambda: tiles.description.startswith("stuff、")):
        session.fail(f"the first tile the keys reach is announced as '{tiles.description}'")
    parts = tiles.description.split("、")
    if len(parts) != 3 or not parts[2].endswith("%"):
        session.fail(f"a tile is not announced as name、size、share: '{tiles.description}'")
    marked = [o for o in w.walk(tiles) if o.getRole() == pyatspi.ROLE_LIST_ITEM
              and o.getState().contains(pyatspi.STATE_SELECTED)]
    if [o.name for o in marked] != [tiles.description]:
        session.fail(f"the tile singled out is not the one selected item: {[o.name for o in marked]}")
    w.key("Right")
    if not session.wait_for(lambda: not tiles.description.startswith("stuff、") and tiles.description):
        session.fail("→ did not go on to the next tile")
    w.key("Left")
    if not session.wait_for(lambda: tiles.description.startswith("stuff、")):
        session.fail("← did not come back to 'stuff'")
    w.key("Return")
    if not session.wait_for(lambda: row(w, "big.bin")):
        session.fail("Return on the tile 'stuff' did not go into it")

    kept = os.path.join(s.env["XDG_CONFIG_HOME"], "ときろ", "settings.json")
    try:
        with open(kept, encoding="utf-8") as f:
            choice = json.load(f).get("folderChart")
    except (OSError, ValueError) as error:
        session.fail(f"the choice was not kept in {kept}: {error}")
    if choice != "tiles":
        session.fail(f"settings.json keeps '{choice}', not the tiles")
    w.close()

    # The next window shows the tiles without being asked.
    again = session.Window(s, binary)
    scanned_folder_tab(again)
    if not session.wait_for(lambda: again.showing(pyatspi.ROLE_LIST, "フォルダのタイル")):
        session.fail("a new window did not come back with the tiles")
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
