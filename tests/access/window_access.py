#!/usr/bin/python3
"""The real window, read and driven the way a screen reader and a keyboard user do: through
AT-SPI (pyatspi, the library Orca uses) and X key events (xdotool), in a private session.
Usage: window_access.py TOKIRO_BINARY. Exit status 77 (skipped) when the tools are missing."""

import os
import subprocess
import sys

import session


def main(binary):
    return session.journey(run, binary)


def run(s, binary):
    import pyatspi

    # The fixture home: a folder to go into, holding a file to move to the Trash.
    os.makedirs(os.path.join(s.home, "stuff"))
    victim = os.path.join(s.home, "stuff", "big.bin")
    with open(victim, "wb") as f:
        f.write(b"\0" * 3_000_000)
    with open(os.path.join(s.home, "keep.bin"), "wb") as f:
        f.write(b"\0" * 1_500_000)

    # The registry must be up before the window looks for it, or the window stays unseen.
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
                     + app_proc.stderr.read1().decode(errors="replace") if app_proc.poll() is not None else "")
    frame = session.wait_for(lambda: application[0] if application.childCount else None)

    def walk(obj):
        yield obj
        for child in obj:
            if child is not None:
                yield from walk(child)

    def controls():
        return [o for o in walk(frame) if o.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PAGE_TAB,
                                                            pyatspi.ROLE_LIST_ITEM)]

    def find(role, name):
        for o in walk(frame):
            if o.getRole() == role and o.name == name:
                return o
        return None

    def is_row(o, name):
        # A row reads "name、size、share"; the ring's segments read alike but are not rows.
        return (o is not None and o.getRole() == pyatspi.ROLE_LIST_ITEM and o.name.startswith(name + "、")
                and o.parent.name != "フォルダの輪")

    def row_named(name):
        return next((o for o in walk(frame) if is_row(o, name)), None)

    def one_named_dialog(what, named):
        # A popup is one dialog with its name; an unnamed one around it is read first and says nothing.
        dialogs = [o for o in walk(application) if o.getRole() == pyatspi.ROLE_DIALOG]
        if [o.name for o in dialogs if o.name] != [named] or any(not o.name for o in dialogs):
            session.fail(f"{what} reads as the dialogs {[o.name for o in dialogs]}, not one named '{named}'")

    def check_screen(what):
        for o in walk(frame):
            states = o.getState()
            if not states.contains(pyatspi.STATE_SHOWING) and o.getRole() != pyatspi.ROLE_FRAME:
                session.fail(f"{what}: '{o.name}' ({o.getRoleName()}) belongs to no visible screen")
        for o in controls():
            if not o.name.strip():
                session.fail(f"{what}: a {o.getRoleName()} has no name")

    def press(obj):
        action = obj.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            session.fail(f"'{obj.name}' offers no Press action, only {names}")
        action.doAction(names.index("Press"))

    focus_window = s.focus_window
    key = s.key

    def focused():
        # The deepest one: a list reports the focus of the row inside it too.
        found = None
        for o in walk(frame):
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                found = o
        return found

    # The start screen: its own controls only, each named, the menu button too.
    if not session.wait_for(lambda: find(pyatspi.ROLE_PUSH_BUTTON, "ホームだけ")):
        session.fail("no 'ホームだけ' button on the start screen")
    check_screen("start screen")
    if find(pyatspi.ROLE_PUSH_BUTTON, "やめる"):
        session.fail("the start screen exposes the scanning screen's 'やめる'")
    if not find(pyatspi.ROLE_PUSH_BUTTON, "メニュー"):
        session.fail("the menu button is not named")
    if not any(o.getRole() == pyatspi.ROLE_LABEL and o.name.startswith("空き ") for o in walk(frame)):
        session.fail("the free space is not exposed as a label")

    # Press through AT-SPI does what a click does: the scan starts and the results show.
    press(find(pyatspi.ROLE_PUSH_BUTTON, "ホームだけ"))
    if not session.wait_for(lambda: find(pyatspi.ROLE_PAGE_TAB, "フォルダで見る"), timeout=60):
        session.fail("pressing 'ホームだけ' did not lead to the results")
    check_screen("results")
    folders_tab = find(pyatspi.ROLE_PAGE_TAB, "フォルダで見る")
    press(folders_tab)
    if not session.wait_for(lambda: row_named("stuff")):
        session.fail("the folder tab lists no row 'stuff'")
    if not folders_tab.getState().contains(pyatspi.STATE_CHECKED):
        session.fail("the current tab is not reported as checked")
    check_screen("folder tab")
    stuff = row_named("stuff")
    if stuff.description:
        session.fail(f"the row repeats itself in its description '{stuff.description}'")
    if not any(o.getRole() == pyatspi.ROLE_LIST_ITEM and o.name.startswith("stuff、") and o.parent.name == "フォルダの輪"
               for o in walk(frame)):
        session.fail("the ring does not expose its segments")
    press(stuff)
    if not session.wait_for(lambda: row_named("big.bin")):
        session.fail("a row's Press did not go into its folder")

    # Back to the start, then the same journey by keys alone.
    focus_window()
    key("BackSpace")
    if not session.wait_for(lambda: row_named("stuff")):
        session.fail("Backspace did not go back up")
    press(find(pyatspi.ROLE_PUSH_BUTTON, "別の場所…"))
    if not session.wait_for(lambda: find(pyatspi.ROLE_PUSH_BUTTON, "ホームだけ")):
        session.fail("'別の場所…' did not lead to the start screen")
    check_screen("start screen again")

    def tab_to(match, what):
        for _ in range(40):
            key("Tab")
            f = session.wait_for(focused, timeout=2)
            if f is not None and match(f):
                return f
        session.fail("Tab never reached " + what)

    tab_to(lambda f: f.name == "ホームだけ", "'ホームだけ'")
    key("space")
    if not session.wait_for(lambda: find(pyatspi.ROLE_PAGE_TAB, "フォルダで見る"), timeout=60):
        session.fail("Space on 'ホームだけ' did not scan")
    key("ctrl+2")
    if not session.wait_for(lambda: row_named("stuff")):
        session.fail("Ctrl+2 did not show the folder tab")
    row = tab_to(lambda f: f.getRole() == pyatspi.ROLE_LIST_ITEM and f.parent.getRole() == pyatspi.ROLE_LIST,
                 "the child list")
    for _ in range(10):
        if is_row(row, "stuff"):
            break
        key("Down")
        row = session.wait_for(focused, timeout=2)
    if not is_row(row, "stuff"):
        session.fail("the arrows never reached the row 'stuff'")
    key("Return")
    if not session.wait_for(lambda: is_row(focused(), "big.bin")):
        session.fail("Return on 'stuff' did not go into it with the keys on its first row")
    key("Return")  # a file: selects it
    key("Delete")
    # The confirmation: the safe answer is the default, so Tab to the other one, then Space.
    dialog = session.wait_for(lambda: next((o for o in walk(application[-1]) if o.name == "ゴミ箱に入れる"), None)
                              if application.childCount > 1 else None)
    if dialog is None:
        session.fail("Delete asked nothing")
    key("Tab")
    key("space")
    trashed = os.path.join(s.env["XDG_DATA_HOME"], "Trash", "files", "big.bin")
    if not session.wait_for(lambda: os.path.exists(trashed) and not os.path.exists(victim)):
        session.fail("the confirmed Delete did not move big.bin to the private Trash")
    if not session.wait_for(lambda: any(o.getRole() == pyatspi.ROLE_NOTIFICATION and o.name.startswith("ゴミ箱に入れた")
                                        for o in walk(frame))):
        session.fail("the message after the move is not exposed as a notification")
    # Without a window manager nobody hands the focus back once the question has closed.
    focus_window()
    key("alt+Up")
    if not session.wait_for(lambda: row_named("stuff") and not row_named("big.bin")):
        session.fail("Alt+Up did not go back up")

    # The list's columns: each header named with the way it sorts, pressed as a click sorts.
    headers = lambda: {o.name for o in walk(frame) if o.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER}
    if not session.wait_for(lambda: headers() >= {"名前", "大きさ（降順）", "ファイル数", "最終変更"}):
        session.fail(f"the column headers read {headers()}")
    press(find(pyatspi.ROLE_TABLE_COLUMN_HEADER, "名前"))
    if not session.wait_for(lambda: "名前（昇順）" in headers()):
        session.fail("pressing the name header did not sort by name")
    stuff = row_named("stuff")
    if "ファイル、" not in stuff.name:
        session.fail(f"a folder row does not say its files: '{stuff.name}'")

    # The largest files below the folder shown, from a file row's Ctrl+L: a dialog of its rows.
    row = session.wait_for(focused, timeout=2)
    for _ in range(10):
        if is_row(row, "keep.bin"):
            break
        key("Down")
        row = session.wait_for(focused, timeout=2)
    if not is_row(row, "keep.bin"):
        session.fail("the arrows never reached the row 'keep.bin'")
    key("ctrl+l")
    dialog = session.wait_for(lambda: next((o for o in walk(application) if o.getRole() == pyatspi.ROLE_DIALOG
                                            and o.name.endswith("の中の大きいファイル")), None))
    if dialog is None:
        session.fail("Ctrl+L showed no list of the largest files")
    one_named_dialog("the list of the largest files", dialog.name)
    listed = lambda: [o for o in walk(dialog) if is_row(o, "keep.bin")]
    if not session.wait_for(listed):
        session.fail("the list of the largest files holds no 'keep.bin'")
    if not listed()[0].name.endswith("たった今"):
        session.fail(f"the largest file's row does not say when it changed: '{listed()[0].name}'")
    key("Escape")
    if not session.wait_for(lambda: not any(o.getRole() == pyatspi.ROLE_DIALOG and o.name == dialog.name
                                            for o in walk(application))):
        session.fail("Escape did not close the list of the largest files")

    # The search by name: a named field, answers read as "name、size、folder", Enter goes to one.
    key("ctrl+f")
    field = session.wait_for(lambda: (f := focused()) is not None and f.name == "名前で探す" and f)
    if not field or field.getRole() not in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
        session.fail("Ctrl+F put the keys on no text field named '名前で探す'")
    one_named_dialog("the search", "名前で探す")
    subprocess.run(["xdotool", "type", "--delay", "30", "KEEP"], env=s.env, check=True)
    answer = session.wait_for(lambda: next((o for o in walk(frame) if o.getRole() == pyatspi.ROLE_LIST_ITEM
                                            and o.name.startswith("keep.bin、") and o.parent.name == "名前で探す"),
                                           None))
    if answer is None:
        session.fail("typing KEEP listed no answer 'keep.bin'")
    if answer.description or not answer.name.endswith("ホーム"):
        session.fail(f"the answer reads '{answer.name}' / '{answer.description}', not once as name、size、folder")
    key("Return")
    if not session.wait_for(lambda: row_named("keep.bin") is not None and not any(
            o.name == "名前で探す" for o in walk(frame))):
        session.fail("Enter on an answer did not close the search on the folder that holds it")
    if not session.wait_for(lambda: row_named("keep.bin").getState().contains(
            pyatspi.STATE_SELECTED)):
        session.fail("the answer chosen is not the selected row")

    # The settings: their field is named, and a pattern added is a named entry of their list.
    focus_window()
    key("ctrl+comma")
    if not session.wait_for(lambda: (f := focused()) is not None and f.name == "除外する形"):
        session.fail("Ctrl+, put the keys on no field named '除外する形'")
    one_named_dialog("the settings", "設定")
    subprocess.run(["xdotool", "type", "--delay", "30", "*.iso"], env=s.env, check=True)
    key("Return")
    if not session.wait_for(lambda: next((o for o in walk(frame) if o.getRole() == pyatspi.ROLE_LIST_ITEM
                                          and o.name == "*.iso"), None)):
        session.fail("the pattern added is no entry of the settings' list")
    if not find(pyatspi.ROLE_PUSH_BUTTON, "外す *.iso"):
        session.fail("the entry's remove button is not named after it")
    key("Escape")
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
