#!/usr/bin/python3
# What Orca says while the program is used by keyboard, read from Orca's own debug log: Orca runs
# with the program's script (data/orca) on the test's own desktop (desktop_session.py), with speech
# and braille off (orca_launch.py), and logs every utterance it would speak.
#   orca_test.py PROGRAM ORCA_SCRIPT_FOLDER
# With POMIRA_ORCA_LOG=FILE in the environment, Orca's debug log is kept in FILE.
# Exits 0 when every check passed, 1 on a failure, 77 (skipped) when the machine lacks what it needs.
import atexit
import os
import re
import shutil
import subprocess
import sys
import threading
import tty

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from desktop_session import DesktopSession, check, descendants, find, finish, skip

program, script_folder = sys.argv[1], sys.argv[2]
if shutil.which("orca") is None:
    skip("orca is not installed (scripts/packages-test.txt)")

STAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d{6} - ")
BLOCK_START = re.compile(r"^vvvvv PROCESS OBJECT EVENT (\S+) vvvvv$")
BLOCK_END = re.compile(r"^\^\^\^\^\^ PROCESS OBJECT EVENT (\S+) \^\^\^\^\^$")
HEADER = re.compile(r"^OBJECT EVENT: (\S+) \((-?\d+), (-?\d+), ")
# The utterance, then the voice: "SPEECH OUTPUT: 'は' {'established': False}".
SPEECH = re.compile(r"^SPEECH OUTPUT: '(.*?)'(?: voice=[^{]*)?\s*(?:\{.*\})?$", re.S)


class OrcaLog:
    """Orca's debug log through a terminal, so that Orca writes it line by line, as it happens."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)  # no CR before every LF
        self.path = os.ttyname(self.slave)
        self.data = bytearray()
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.data += chunk

    def records(self):
        """The complete lines so far as records: a stamped line with the lines that continue it."""
        with self.lock:
            text = bytes(self.data[:self.data.rfind(b"\n") + 1]).decode("utf-8", "replace")
        records = []
        for line in text.split("\n"):
            if STAMP.match(line):
                records.append(STAMP.sub("", line))
            elif line.startswith(" " * 18) and records:
                records[-1] += "\n" + line.strip()
            elif line:
                records.append(line)
        return records

    def keep(self, path):
        with self.lock, open(path, "wb") as file:
            file.write(self.data)

    def idle(self):
        """True when Orca has handled every event it took in."""
        records = self.records()
        taken = sum(r.startswith("EVENT MANAGER: Queueing ") for r in records)
        handled = sum(r.startswith("EVENT MANAGER: Dequeued ") for r in records)
        started = sum(bool(BLOCK_START.match(r)) for r in records)
        ended = sum(bool(BLOCK_END.match(r)) for r in records)
        return taken == handled and started == ended

    def contains(self, text):
        return any(text in r for r in self.records())

    def handled(self, kind, since, matches):
        """The events of `kind` that Orca finished handling after record `since`, each as its record
        (the event's header and its source) and the utterances it spoke, for which matches(header, detail1) holds."""
        found = []
        current = None
        for record in self.records()[since:]:
            start, end = BLOCK_START.match(record), BLOCK_END.match(record)
            if start:
                current = {"kind": start.group(1), "header": "", "detail1": None, "said": []}
            elif current is None:
                continue
            elif end:
                if current["kind"] == kind and matches(current["header"], current["detail1"]):
                    found.append(current)
                current = None
            elif HEADER.match(record) and not current["header"]:
                current["header"] = record
                current["detail1"] = int(HEADER.match(record).group(2))
            elif SPEECH.match(record):
                current["said"].append(SPEECH.match(record).group(1))
        return found


def without_line_break(text):
    return text.replace("\n", "")


with DesktopSession() as session:
    pyatspi = session.pyatspi
    wait_for = session.wait_for

    # The program's script where Orca looks for a user's scripts: orca-scripts in its settings folder.
    settings_folder = session.env["XDG_DATA_HOME"] + "/orca"
    os.makedirs(settings_folder + "/orca-scripts")
    open(settings_folder + "/orca-scripts/__init__.py", "w").close()
    shutil.copytree(script_folder, settings_folder + "/orca-scripts/pomira",
                    ignore=shutil.ignore_patterns("__pycache__"))

    log = OrcaLog()
    if os.environ.get("POMIRA_ORCA_LOG"):
        atexit.register(log.keep, os.environ["POMIRA_ORCA_LOG"])
    launcher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_launch.py")
    session.start([sys.executable, launcher, log.path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: log.contains("ORCA: ATSPI registry initialized"), "Orca starts")

    pomira = session.start_program(program)
    greeted, editor = session.close_greeting(pomira)
    session.focus_window(editor)
    wait_for(lambda: log.contains("SCRIPT MANAGER: Found orca-scripts.pomira"), "Orca takes the program's script")

    def act(action, what):
        """Does `action` once Orca has caught up with what came before; returns where its log stood."""
        wait_for(log.idle, "Orca has handled the events before " + what)
        since = len(log.records())
        action()
        return since

    text = editor.queryText()
    words = "吾輩は猫である。\n猫の名前は猫。"
    since = act(lambda: editor.queryEditableText().insertText(0, words, len(words)), "the insertion")
    wait_for(lambda: log.handled("object:text-changed:insert", since, lambda header, offset: offset == 0),
             "Orca handles the insertion")
    since = act(lambda: session.keys("ctrl+Home"), "Ctrl+Home")
    wait_for(lambda: log.handled("object:text-caret-moved", since, lambda header, offset: offset == 0),
             "Orca handles Ctrl+Home")

    def said_after_move(keys):
        """Presses `keys` in the editor; returns where the caret went from and to, and what Orca said for the move."""
        before = text.caretOffset
        since = act(lambda: session.keys(keys), keys)
        after = wait_for(lambda: [text.caretOffset] if text.caretOffset != before else None, "%s moves the caret" % keys)[0]
        moves = wait_for(lambda: log.handled("object:text-caret-moved", since, lambda header, offset: offset == after),
                         "Orca handles the caret's move to %d" % after)
        return before, after, [s for move in moves for s in move["said"]]

    def column_at(offset):
        return without_line_break(text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)[0])

    def character_at(offset):
        return text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_CHAR)[0]

    # Down and Up step through a column's characters, Ctrl with them through its words, Left and
    # Right go to the next and previous column: Orca reads the unit that the key moved over.
    steps = [
        ("ctrl+Down", "the word passed over", lambda before, after: text.getText(before, after)),
        ("Down", "the character at the caret", lambda before, after: character_at(after)),
        ("Left", "the next column", lambda before, after: column_at(after)),
        ("Up", "the character at the caret", lambda before, after: character_at(after)),
        ("Right", "the previous column", lambda before, after: column_at(after)),
    ]
    for keys, what, expected in steps:
        before, after, said = said_after_move(keys)
        want = expected(before, after)
        check(said == [want], "%s (%d to %d) reads %s %r: Orca said %r" % (keys, before, after, what, want, said))
    before, after, said = said_after_move("ctrl+Up")
    check(len(said) == 1 and said[0] and text.getText(after, -1).startswith(said[0]),
          "ctrl+Up (%d to %d) reads the word from the caret on: Orca said %r" % (before, after, said))

    # The replace dialog's empty replacement box is announced with its label when Tab reaches it,
    # and so is the find box when Shift+Tab goes back; Left there is one character again.
    menu_item = wait_for(lambda: find(pomira, pyatspi.ROLE_MENU_ITEM, "置換(R)..."), "the Replace menu item")
    menu_item.queryAction().doAction(0)
    dialog = wait_for(lambda: find(pomira, pyatspi.ROLE_DIALOG, states=(pyatspi.STATE_SHOWING,)), "the replace dialog opens")
    fields = wait_for(lambda: [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_TEXT] or None, "its text fields")
    by_name = {f.name: f for f in fields}
    find_field, replace_field = by_name.get("検索する文字列(N):"), by_name.get("置換後の文字列(P):")
    if not check(find_field is not None and replace_field is not None, "the dialog's fields: %r" % list(by_name)):
        raise SystemExit(1)
    session.focus_window(find_field, "置換")

    def said_on_focus(keys, field):
        since = act(lambda: session.keys(keys), keys)
        wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), "%s gives %s the focus" % (keys, field.name))
        focused = wait_for(lambda: log.handled("object:state-changed:focused", since,
                                               lambda header, gained: gained == 1 and "name='%s'" % field.name in header),
                           "Orca handles the focus of %s" % field.name)
        return [s for event in focused for s in event["said"]]

    said = said_on_focus("Tab", replace_field)
    check(any(replace_field.name in s for s in said), "Tab into the empty replacement box reads its label: %r" % said)
    said = said_on_focus("shift+Tab", find_field)
    check(any(find_field.name in s for s in said), "Shift+Tab back to the find box reads its label: %r" % said)

    session.keys("a", "b")
    find_text = find_field.queryText()
    wait_for(lambda: find_text.getText(0, -1) == "ab", "the find box holds the typed text")
    since = act(lambda: session.keys("Left"), "Left in the find box")
    wait_for(lambda: find_text.caretOffset == 1, "Left moves the find box's caret")
    moves = wait_for(lambda: log.handled("object:text-caret-moved", since, lambda header, offset: offset == 1),
                     "Orca handles the find box's caret move")
    said = [s for move in moves for s in move["said"]]
    check(said == ["b"], "Left in the find box reads one character: %r" % said)
finish("Orca")
