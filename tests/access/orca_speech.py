#!/usr/bin/python3
"""What Orca says while a keyboard user goes through the window: Orca itself as the client, in a
private session, with its log read as its speech. Each step waits for the words it should hear
and checks they are said once.
Usage: orca_speech.py TOKIRO_BINARY. Exit status 77 (skipped) when Orca or the tools are missing."""

import json
import os
import signal
import sys
import time

import screen_reader
import session


def main(binary):
    return session.journey(run, binary, screen_reader.missing())


def run(s, binary):
    # The fixture home: a folder with a file to move to the Trash, a program that is not opened,
    # and a chain of folders too deep to enter, which the walk counts as a place it could not read.
    os.makedirs(os.path.join(s.home, "stuff"))
    with open(os.path.join(s.home, "stuff", "big.bin"), "wb") as f:
        f.write(b"\0" * 3_000_000)
    tool = os.path.join(s.home, "tool")
    with open(tool, "wb") as f:
        f.write(b"#!/bin/sh\n" + b"\0" * 2_000_000)
    os.chmod(tool, 0o755)
    deep = os.path.join(s.home, "deep")
    os.makedirs(deep)
    here = os.open(deep, os.O_RDONLY)
    for _ in range(520):
        os.mkdir("d", dir_fd=here)
        below = os.open("d", os.O_RDONLY, dir_fd=here)
        os.close(here)
        here = below
    os.close(here)

    reader = screen_reader.ScreenReader(s)
    if not reader.ready():
        session.fail("Orca did not start: " + reader.log)
    window = s.launch(binary)
    s.focus_window()

    def hear(pattern, what, timeout=20):
        said = reader.wait_for(pattern, timeout)
        if said is None:
            session.fail(f"{what}: Orca never said /{pattern}/; it said {reader.since()}")
        return said

    def once(pattern, what):
        said = [u for u in reader.since() if pattern in u]
        if len(said) != 1:
            session.fail(f"{what}: '{pattern}' should be said once, Orca said {reader.since()}")

    def press(keys, pattern, what, timeout=20):
        reader.mark()
        s.key(*keys)
        return hear(pattern, what, timeout)

    def arrow_to(key, pattern, what):
        # What was said since the last mark counts: the keys may have arrived there already.
        for _ in range(10):
            if reader.wait_for(pattern, 2):
                return
            reader.mark()
            s.key(key)
        session.fail(f"{key} never reached {what}; Orca said {reader.since()}, before {reader.utterances()[-12:]}")

    def tab_to(pattern, what, back=False):
        for _ in range(30):
            reader.mark()
            s.key("shift+Tab" if back else "Tab")
            said = reader.wait_for(".", 3)
            if said is not None and any(pattern in u for u in reader.since()):
                return said
        session.fail(f"Tab never reached {what}; Orca last said {reader.since()}")

    # The start screen, by Tab alone.
    hear("ときろ", "the window")
    tab_to("ホームだけ", "'ホームだけ' on the start screen")
    once("ホームだけ", "the start screen's button")

    # A scan: the keys arrive on the tabs, which are read as such.
    said = press(["space"], "表示", "the tabs after the scan", timeout=60)
    if "page tab list" not in said:
        session.fail(f"the tabs are read as '{said}', not as a page tab list")

    # A second record of the place, for the comparison at the end: the title action, by keys.
    tab_to("もう一度調べる", "'もう一度調べる'", back=True)
    press(["space"], "表示", "the tabs after the second scan", timeout=60)

    # The folder tab: a segment of the ring, then a row of the list, each read once.
    press(["ctrl+2"], "フォルダで見る", "Ctrl+2")
    once("フォルダで見る", "Ctrl+2 on the tabs")
    tab_to("フォルダの輪", "the ring")
    reader.mark()
    for _ in range(8):
        s.key("Right")
        if reader.wait_for(r"^stuff、3 MB、", 3):
            break
    else:
        session.fail(f"arrowing the ring never named the segment 'stuff'; Orca said {reader.since()}")
    once("stuff", "the segment")
    tab_to("ホーム", "the list of the home folder")
    arrow_to("Down", r"^stuff、3 MB、", "the row 'stuff'")
    once("stuff", "the row 'stuff'")

    # Its menu: copying the path says so, once.
    press(["Menu"], "ファイルマネージャで見る", "the row's menu")
    reader.mark()
    s.key("Down", "Down")
    hear("パスをコピー", "the menu's copy entry")
    press(["Return"], "パスをコピーした：~/stuff", "the message after copying")
    once("パスをコピーした", "the message after copying")

    # A refused entry: greyed to the reader too, with why.
    reader.mark()
    arrow_to("Down", r"^tool、", "the row 'tool'")
    press(["Menu"], "ファイルマネージャで見る", "the program's menu")
    said = press(["Down"], "開く", "the refused entry")
    why = hear("プログラムとして動くファイル", "the reason the entry is refused")
    if "grayed" not in said:
        session.fail(f"the refused 開く is read as '{said}', not as greyed")
    once(why, "the reason the entry is refused")
    press(["Escape"], "tool", "closing the menu")

    # The Trash: the message says what went, once.
    reader.mark()
    arrow_to("Up", r"^stuff、", "the row 'stuff' again")
    press(["Return"], r"^big\.bin", "going into 'stuff'")
    reader.mark()
    s.key("Delete")
    hear("ゴミ箱に入れる", "the question before the Trash")
    hear(r"~/stuff/big\.bin", "the path and size the question is about")
    once("~/stuff/big.bin", "the question's path and size")
    s.key("Tab")
    press(["space"], "ゴミ箱に入れた：", "the message after the Trash")
    once("ゴミ箱に入れた", "the message after the Trash")
    s.focus_window()

    # The unreadable places: a dialog named by its title, its note and its button read.
    tab_to("読めなかった場所", "the unreadable-places button", back=True)
    said = press(["space"], "読めなかった場所", "the unreadable-places dialog")
    hear("閉じる", "the dialog's close button")
    if "dialog" not in " ".join(reader.since()):
        session.fail(f"the unreadable places are not read as a dialog: {reader.since()}")
    press(["Escape"], "読めなかった場所", "closing the dialog, the keys back on its button")

    # The records compared: each column read with its time and mark, the earlier one chosen.
    press(["ctrl+3"], "前回との差", "Ctrl+3 from the unreadable-places button")
    tab_to("記録ごとの合計", "the records' columns")
    reader.mark()
    arrow_to("Left", r"^\d+/\d+ \d\d:\d\d　.*、基準\.?$", "the earlier record's column")
    press(["Right"], r"^\d+/\d+ \d\d:\d\d　.*、いま\.?$", "the record on screen")

    # A tab's shortcut from inside a tab names the tab it shows, once.
    press(["ctrl+1"], "種類で見る", "Ctrl+1 from the records' columns")
    once("種類で見る", "the tab Ctrl+1 shows")
    press(["ctrl+2"], "フォルダで見る", "Ctrl+2 from the categories' tab")
    # An older record that kept no list of its unreadable places, newest, so the next window
    # opens on it: the dialog's note says why the list is empty.
    os.killpg(window.pid, signal.SIGTERM)
    window.wait(10)
    store = os.path.join(s.env["XDG_DATA_HOME"], "ときろ")
    with open(os.path.join(store, "20990101-120000.json"), "w") as f:
        f.write('{"version":1,"unreadable":2,"root":{"n":"/old","d":true,"s":4096}}')
    index = os.path.join(store, "index.json")
    with open(index, encoding="utf-8") as f:
        entries = json.load(f)
    entries.insert(0, {"id": "20990101-120000.json", "date": int(time.time()) + 1, "kind": "folder",
                       "path": "/old", "total": 9, "free": 1})
    with open(index, "w", encoding="utf-8") as f:
        json.dump(entries, f)
    reader.mark()
    s.launch(binary)
    s.focus_window()
    tab_to("読めなかった場所 2件", "the older record's unreadable-places button", back=True)
    press(["space"], "読めなかった場所 2件 dialog", "the older record's unreadable places")
    hear("一覧がない", "the note of the older record's places")
    once("一覧がない", "the note of the older record's places")

    # The whole transcript, for whoever reads the test's log.
    print("\n".join(reader.utterances()))
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
