#!/usr/bin/python3
# The program itself on Japanese Windows (wine under LANG=ja_JP.UTF-8) on an X server of the test's
# own, used as a user uses it: the first-run greeting, typing, Save As of a new file with a
# Japanese name, closing the window. Then the file must hold the text in CP932 with CR LF, and the
# registry the seven settings as REG_SZ.
#   exe_test.py PROGRAM TYPE_TEXT [--dll-folder DIR] [--fontconfig FILE]
#   PROGRAM        pomira.exe; without --dll-folder its own folder must hold every DLL and plugin
#                  it needs (an unpacked package)
#   TYPE_TEXT      type_text.exe, which types Unicode text as key events of Windows (X key events
#                  carry no Japanese text without an input method)
#   --dll-folder   where wine finds the DLLs (the build's libraries)
#   --fontconfig   the fonts wine shows the program (the tests' own)
# Exits 0 when every check passed, 1 on a failure, 77 (skipped) when the machine lacks what it needs.
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source folder
from x_server import start_x_server  # noqa: E402

SKIP = 77
WAIT = 90  # seconds for anything to happen; polled, so a fast machine waits far less
TITLE = "ﾎﾟﾐﾗ"
TEXT = ["日本語のメモ", "二行目 abc"]
FILE_NAME = "縦書きのメモ.txt"
SETTINGS = ["First?", "Return", "FontName", "FontCharset", "FontSize", "FontColor", "FontStyle"]

parser = argparse.ArgumentParser()
parser.add_argument("program")
parser.add_argument("type_text")
parser.add_argument("--dll-folder")
parser.add_argument("--fontconfig")
args = parser.parse_args()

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


for tool in ("wine", "wineserver", "Xvfb", "xdotool"):
    if shutil.which(tool) is None:
        skip(tool + " is not installed (scripts/packages-windows.txt, scripts/packages-test.txt)")

scratch = tempfile.mkdtemp(prefix="pomira-exe-")
env = {name: value for name, value in os.environ.items()
       if not name.startswith(("QT_", "WINEQT_", "DISPLAY", "WAYLAND", "WINEPATH", "DBUS"))}
env.update(WINEPREFIX=scratch + "/prefix", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
           LANG="ja_JP.UTF-8", LC_ALL="", HOME=scratch)
if args.dll_folder:
    env["WINEPATH"] = "Z:" + os.path.abspath(args.dll_folder).replace("/", "\\")
if args.fontconfig:
    env["FONTCONFIG_FILE"] = os.path.abspath(args.fontconfig)
documents = scratch + "/documents"
os.makedirs(documents)


def run(command, **kwargs):
    # Wine's helper processes outlive the command: none of them may hold the test's output open.
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, **kwargs)


def output(command):
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True).stdout


def start(command):
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True, cwd=documents)
    started.append(process)
    return process


def wait_for(what, condition):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        found = condition()
        if found:
            return found
        # Without its X server (or once the program has ended) nothing more can show.
        if xvfb.poll() is not None or program.poll() is not None:
            break
        time.sleep(0.2)
    check(False, what)
    if xvfb.poll() is not None:
        print("      the X server ended (%s)" % xvfb.returncode)
    if program.poll() is not None:
        print("      the program ended (%s)" % program.returncode)
    # What was on the screen instead.
    for window, width, height in windows("."):
        name = output(["xdotool", "getwindowname", window]).decode("utf-8", "replace").strip()
        print("      window %s %dx%d: %s" % (window, width, height, name))
    finish()


def windows(title):
    # The program's top-level windows with this title, as (id, width, height).
    found = []
    listed = output(["xdotool", "search", "--onlyvisible", "--name", title]).decode().split()
    for window in listed:
        geometry = output(["xdotool", "getwindowgeometry", "--shell", window]).decode()
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        # One that went between the two questions has no geometry, and would pass for a box.
        if "WIDTH" in values and "HEIGHT" in values:
            found.append((window, int(values["WIDTH"]), int(values["HEIGHT"])))
    return found


def window_ink(window):
    """The dark pixels of a window as a set of (x, y), and its size, from ImageMagick's import."""
    ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=env, capture_output=True,
                         timeout=WAIT).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
    if not header:
        return set(), 0, 0
    width, height = int(header.group(1)), int(header.group(2))
    data = ppm[header.end():]
    ink = set()
    for y in range(height):
        row = data[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            r, g, b = row[3 * x:3 * x + 3]
            if r + g + b < 3 * 128:
                ink.add((x, y))
    return ink, width, height


def text_columns(ink, width, height):
    """The runs of ink across the right half of the window (the menus are at the left; the scroll
    bar's arrows at the bottom are left out), right to left, each as (left, right, top, bottom):
    one for each column of vertical text."""
    area = [(x, y) for x, y in ink if x >= width // 2 and y < height - 30]
    across = sorted({x for x, _ in area})
    runs = []
    for x in across:
        if runs and x - runs[-1][1] <= 3:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    columns = []
    for left, right in reversed(runs):
        ys = [y for x, y in area if left <= x <= right]
        columns.append((left, right, min(ys), max(ys)))
    return columns


def is_box(window):
    # A message box is small; the main window takes a share of the screen.
    return window[1] < 600 and window[2] < 300


def finish():
    run(["wineserver", "-k"])
    for process in reversed(started):
        # A process already waited for may have handed its id on to another's group.
        if process.poll() is not None:
            continue
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    shutil.rmtree(scratch, ignore_errors=True)
    print("FAILED: " + ", ".join(failures) if failures else "PASSED")
    sys.exit(1 if failures else 0)


# The X server, on the first free display it finds.
xvfb, display = start_x_server()
started.append(xvfb)
if not display:
    check(False, "Xvfb started")
    finish()
env["DISPLAY"] = display

# A prefix of its own that reports Windows 10, with the server and wine's helpers started first.
run(["wineboot", "--init"])
run(["wineserver", "-w"])
run(["wine", "reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/t", "REG_SZ", "/d", "win10", "/f"])
run(["wineserver", "-w"])
run(["wineserver", "-p"])
run(["wine", "cmd", "/c", "exit"])

program = start(["wine", os.path.abspath(args.program)])

# The first run greets with three boxes; Enter answers each.
greetings = 0
for _ in range(3):
    box = wait_for("greeting box %d shows" % (greetings + 1),
                   lambda: next((w for w in windows(TITLE) if is_box(w)), None))
    greetings += 1
    run(["xdotool", "windowactivate", "--sync", box[0]])
    run(["xdotool", "key", "--window", box[0], "Return"])
    wait_for("greeting box %d closes" % greetings, lambda: box[0] not in [w[0] for w in windows(TITLE)])
check(greetings == 3, "the greeting shows three boxes")

main = wait_for("the main window shows", lambda: next((w for w in windows("無題 - " + TITLE) if not is_box(w)), None))
run(["xdotool", "windowactivate", "--sync", main[0]])
time.sleep(1)
run(["wine", os.path.abspath(args.type_text)] + TEXT)
time.sleep(1)

# The two lines stand as two columns from the right edge leftwards, each top to bottom.
ink, width, height = window_ink(main[0])
columns = text_columns(ink, width, height)
shown = ", ".join("%d-%d across, %d-%d down" % c for c in columns)
check(len(columns) >= 2 and columns[0][0] > columns[1][1] and columns[0][1] > width * 0.8,
      "the two lines show as columns from the right (%s)" % shown)
check(len(columns) >= 2 and all(bottom - top > 3 * (right - left) for left, right, top, bottom in columns[:2]),
      "each column runs down, taller than it is wide (%s)" % shown)

# Ctrl+S on an untitled document is Save As. Its dialog is the one new window (its title is Qt's
# translation, which a build folder's Qt may lack).
before = {w[0] for w in windows(".")}
run(["xdotool", "key", "ctrl+s"])
dialog = wait_for("the Save As dialog opens", lambda: next((w for w in windows(".") if w[0] not in before), None))
run(["xdotool", "windowactivate", "--sync", dialog[0]])
time.sleep(1)  # the dialog gives its name field the focus once it has laid itself out
run(["xdotool", "key", "ctrl+a"])
target = documents + "/" + FILE_NAME
run(["wine", os.path.abspath(args.type_text), "Z:" + target.replace("/", "\\")])
run(["xdotool", "key", "Return"])
saved = wait_for("the caption names the saved file", lambda: next(iter(windows(FILE_NAME + " - " + TITLE)), None))

# The Exit item of the File menu: Alt+F, X.
run(["xdotool", "windowactivate", "--sync", saved[0]])
run(["xdotool", "key", "alt+f"])
time.sleep(0.5)
run(["xdotool", "key", "x"])
try:
    program.wait(timeout=WAIT)
    check(True, "the window closes and the program ends")
except subprocess.TimeoutExpired:
    check(False, "the window closes and the program ends")

expected = "\r\n".join(TEXT).encode("cp932")
written = open(target, "rb").read() if os.path.exists(target) else None
check(written == expected, "the file holds the text in CP932 with CR LF (%r)" % (written,))

listing = output(["wine", "reg", "query", "HKCU\\Software\\Tarvix\\Pomira\\Settings"]).decode("cp932", "replace")
values = {}
for line in listing.splitlines():
    parts = line.split(None, 2)
    if len(parts) >= 2 and parts[1].startswith("REG_"):
        values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
check(sorted(values) == sorted(SETTINGS), "the registry holds the seven settings (%s)" % ", ".join(sorted(values)))
check(all(kind == "REG_SZ" for kind, _ in values.values()), "every setting is REG_SZ")
check(values.get("First?", ("", ""))[1] == "0", "the next start greets no more")
finish()
