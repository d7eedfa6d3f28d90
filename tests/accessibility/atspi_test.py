#!/usr/bin/python3
# The program as a screen reader sees it through AT-SPI: a session bus, the accessibility bus and an
# X server of the test's own, the program in a scratch home, and pyatspi reading and driving it.
#   atspi_test.py PROGRAM
# Exits 0 when every check passed, 1 on a failure, 77 (skipped) when the machine lacks what it needs.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT = 60  # seconds for anything to happen; polled, so a fast machine waits far less

program = sys.argv[1]
failures = []
started = []


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)
    return condition


for tool in ("dbus-daemon", "Xvfb", "xdotool"):
    if shutil.which(tool) is None:
        skip(tool + " is not installed (scripts/packages-test.txt)")
launcher = "/usr/libexec/at-spi-bus-launcher"
if not os.access(launcher, os.X_OK):
    skip("at-spi2-core's bus launcher is not installed (scripts/packages-test.txt)")

scratch = tempfile.mkdtemp(prefix="pomira-atspi-")
env = dict(os.environ)
for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
             "SESSION_MANAGER"):
    env.pop(name, None)
env.update(HOME=scratch, XDG_CONFIG_HOME=scratch + "/.config", XDG_CACHE_HOME=scratch + "/.cache",
           XDG_DATA_HOME=scratch + "/.local/share", XDG_RUNTIME_DIR=scratch + "/run", LANG="C.UTF-8", LC_ALL="C.UTF-8")
for sub in ("/.config", "/.cache", "/.local/share", "/run"):
    os.makedirs(scratch + sub, mode=0o700, exist_ok=True)


def start(command, **kwargs):
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
    started.append(process)
    return process


def read_line(fd, what):
    # A line that a daemon prints on the pipe once it is ready.
    deadline = time.time() + WAIT
    data = b""
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        if time.time() > deadline:
            skip(what + " did not start")
        try:
            chunk = os.read(fd, 4096)
        except BlockingIOError:
            time.sleep(0.05)
            continue
        if not chunk:
            skip(what + " did not start")
        data += chunk
    os.close(fd)
    return data.decode().strip()


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
    shutil.rmtree(scratch, ignore_errors=True)


try:
    # The session bus, and on it the launcher of the accessibility bus and its registry.
    r, w = os.pipe()
    start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % w], pass_fds=[w])
    os.close(w)
    env["DBUS_SESSION_BUS_ADDRESS"] = read_line(r, "the session bus")
    r, w = os.pipe()
    start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"], pass_fds=[w])
    os.close(w)
    env["DISPLAY"] = ":" + read_line(r, "Xvfb")
    start([launcher, "--launch-immediately"])
    os.environ.update(env)

    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import GLib
        import pyatspi
    except (ImportError, ValueError) as error:
        skip("python3-pyatspi is not installed (scripts/packages-test.txt): %s" % error)

    context = GLib.MainContext.default()

    def pump(seconds=0.05):
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.01)

    def wait_for(predicate, what, timeout=WAIT):
        deadline = time.time() + timeout
        while True:
            try:
                value = predicate()
            except Exception:  # an object that went while it was read: ask again
                value = None
            if value:
                return value
            if time.time() > deadline:
                check(False, what + " (waited %d s)" % timeout)
                raise SystemExit(1)
            pump(0.1)

    def descendants(node, depth=0):
        if depth > 30:
            return
        yield node
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from descendants(child, depth + 1)

    def find(root, role=None, name=None, states=()):
        for node in descendants(root):
            if role is not None and node.getRole() != role:
                continue
            if name is not None and node.name != name:
                continue
            if any(not node.getState().contains(s) for s in states):
                continue
            return node
        return None

    events = []

    def heard(event):
        events.append((event.type, event.source, event.detail1, event.detail2, event.any_data))

    for kind in ("object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
                 "object:text-selection-changed"):
        pyatspi.Registry.registerEventListener(heard, kind)

    # The program, with accessibility on as a screen reader would switch it on.
    env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app = start([program], stdout=subprocess.DEVNULL)
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == "pomira":
                return child
        return None

    pomira = wait_for(application, "the program shows in the accessibility tree")

    # The first-run greeting: message boxes, each read with its text, closed with their OK button.
    greeted = []
    deadline = time.time() + WAIT
    while time.time() < deadline:
        editor = find(pomira, pyatspi.ROLE_TEXT, states=(pyatspi.STATE_MULTI_LINE,))
        alert = find(pomira, pyatspi.ROLE_ALERT)
        if alert is None and editor is not None:
            break
        if alert is not None:
            label = [n.name for n in descendants(alert) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
            button = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
            if label and button is not None and (not greeted or greeted[-1] != label[0]):
                greeted.append(label[0])
                button.queryAction().doAction(0)
        pump(0.2)
    check(len(greeted) > 0 and all(greeted), "the greeting boxes are read with their text: %r" % greeted)
    editor = wait_for(lambda: find(pomira, pyatspi.ROLE_TEXT, states=(pyatspi.STATE_MULTI_LINE,)),
                      "the editor is found by its role")
    state = editor.getState()
    check(state.contains(pyatspi.STATE_EDITABLE), "the editor is editable")

    # Keys go to the program's window; the editor has the focus there.
    windows = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "ﾎﾟﾐﾗ"], env=env,
                             capture_output=True, text=True, timeout=WAIT).stdout.split()
    if not windows:
        skip("the program's window was not found on the X server")

    def focus_window():
        # The X server has no window manager: the test hands the window the focus itself.
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], env=env, timeout=WAIT)
        wait_for(lambda: editor.getState().contains(pyatspi.STATE_FOCUSED), "the editor has the focus")

    focus_window()

    def keys(*names):
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(names), env=env, check=True, timeout=WAIT)

    def from_editor(kind):
        return [e for e in events if e[0] == kind and e[1] == editor]

    text = editor.queryText()
    # The text: put in as a reader's editing command, told as one insertion.
    words = "吾輩は猫である。\n猫の名前は猫。"
    events.clear()
    editor.queryEditableText().insertText(0, words, len(words))
    wait_for(lambda: text.getText(0, -1) == words, "the inserted text reads back")
    wait_for(lambda: from_editor("object:text-changed:insert"), "an insertion is heard")
    inserted = from_editor("object:text-changed:insert")
    check(len(inserted) == 1 and inserted[0][2] == 0 and inserted[0][4] == words,
          "one insertion at 0 with the text: %r" % [(e[2], e[4]) for e in inserted])
    check(text.characterCount == len(words), "the character count is %d" % len(words))

    # The family told is the face drawn: the stored FixedSys is not installed and stands for another.
    run = text.getAttributeRun(0, False)[0]
    items = run.split(";") if isinstance(run, str) else list(run)
    family = [item.split(":", 1)[1].strip() for item in items if item.strip().startswith("family-name:")]
    installed = subprocess.run(["fc-list", ":", "family"], capture_output=True, text=True).stdout
    check(len(family) == 1 and family[0] != "FixedSys" and family[0] in installed,
          "the family told is an installed face: %r" % family)

    # The caret: Down steps to the next character in vertical text.
    keys("ctrl+Home")
    wait_for(lambda: text.caretOffset == 0, "Ctrl+Home puts the caret at 0")
    events.clear()
    keys("Down", "Down")
    wait_for(lambda: text.caretOffset == 2, "two Downs put the caret at 2")
    wait_for(lambda: any(e[2] == 2 for e in from_editor("object:text-caret-moved")), "the caret move to 2 is heard")
    at = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_CHAR)
    check(at[0] == "は", "the character at the caret is read: %r" % (at,))

    # Typing: the key's character is told where it went in.
    events.clear()
    keys("x")
    wait_for(lambda: from_editor("object:text-changed:insert"), "the typed character is heard")
    typed = from_editor("object:text-changed:insert")
    check(typed[0][2] == 2 and typed[0][4] == "x", "typed x at 2: %r" % [(e[2], e[4]) for e in typed])
    words = words[:2] + "x" + words[2:]
    check(text.getText(0, -1) == words, "the text reads with the x")
    wait_for(lambda: text.caretOffset == 3, "the caret follows the typed character")

    # A selection made with the keys reads back.
    events.clear()
    keys("shift+Down", "shift+Down", "shift+Down")
    wait_for(lambda: text.getNSelections() == 1 and tuple(text.getSelection(0)) == (3, 6), "Shift+Down thrice selects 3-6")
    wait_for(lambda: from_editor("object:text-selection-changed"), "the selection change is heard")
    check(text.getText(3, 6) == "は猫で", "the selected text reads %r" % text.getText(3, 6))

    # Replace All through the replace dialog (from the start: it goes on from the selection): its
    # fields are read with their labels, and the three replacements reach the reader as one change.
    keys("ctrl+Home")
    wait_for(lambda: text.caretOffset == 0 and text.getNSelections() == 0, "Ctrl+Home takes the selection away")
    menu_item = wait_for(lambda: find(pomira, pyatspi.ROLE_MENU_ITEM, "置換(R)..."), "the Replace menu item")
    menu_item.queryAction().doAction(0)
    dialog = wait_for(lambda: find(pomira, pyatspi.ROLE_DIALOG, states=(pyatspi.STATE_SHOWING,)), "the replace dialog opens")
    fields = wait_for(lambda: [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_TEXT] or None, "its text fields")
    labels = [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_LABEL]
    check("検索する文字列(N):" in labels and "置換後の文字列(P):" in labels, "the dialog's labels read: %r" % labels)

    def label_of(field):
        for relation in field.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
                return relation.getTarget(0).name
        return field.name

    named = {label_of(f): f for f in fields}
    print("       fields are labelled: %r" % list(named))
    find_field = named.get("検索する文字列(N):", fields[0])
    replace_field = named.get("置換後の文字列(P):", fields[-1])
    find_field.queryEditableText().setTextContents("猫")
    replace_field.queryEditableText().setTextContents("犬")
    wait_for(lambda: find_field.queryText().getText(0, -1) == "猫" and replace_field.queryText().getText(0, -1) == "犬",
             "the dialog's fields hold the texts")
    events.clear()
    replace_all = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, "すべて置換(A)"), "the Replace All button")
    replace_all.queryAction().doAction(0)
    done = wait_for(lambda: find(pomira, pyatspi.ROLE_ALERT), "the count of replacements is shown")
    told = [n.name for n in descendants(done) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
    check("3回の置換を行いました。" in told, "the box reads %r" % told)
    find(done, pyatspi.ROLE_PUSH_BUTTON, "OK").queryAction().doAction(0)
    expected = words.replace("猫", "犬")
    wait_for(lambda: text.getText(0, -1) == expected, "the replaced text reads back")
    pump(0.5)
    changes = [e for e in events if e[1] == editor and e[0].startswith("object:text-changed")]
    check(len([e for e in changes if e[0].endswith("delete")]) == 1 and len([e for e in changes if e[0].endswith("insert")]) == 1,
          "Replace All is heard as one change: %r" % [(e[0], e[2], e[3]) for e in changes])

    # A reader's cut and paste (on this X server's own clipboard): the editor's undoable edits.
    focus_window()
    events.clear()
    editable = editor.queryEditableText()
    editable.cutText(0, 2)
    wait_for(lambda: text.getText(0, -1) == expected[2:], "Cut takes the first two characters")
    editable.pasteText(text.characterCount)
    wait_for(lambda: text.getText(0, -1) == expected[2:] + expected[:2], "Paste puts them at the end")
    keys("ctrl+z")
    wait_for(lambda: text.getText(0, -1) == expected[2:], "Ctrl+Z takes the paste back")
finally:
    stop_all()

if failures:
    print("%d failed: %s" % (len(failures), "; ".join(failures)))
    sys.exit(1)
print("all AT-SPI checks passed")
