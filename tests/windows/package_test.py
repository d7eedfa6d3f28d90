#!/usr/bin/python3
# The Windows packages of scripts/windows/package.sh, each in a fresh wine prefix:
#   the zip unpacked and its program used as exe_test.py uses it, with no other DLLs or Qt plugins
#   within reach, so that one the package lacks fails the test;
#   the installer run silently for the user (no administrator rights), the Start-menu entry and the
#   uninstall entry there, then the uninstaller: everything it installed gone, the settings kept.
#   package_test.py ZIP SETUP TYPE_TEXT [--fontconfig FILE]
# Exits 0 when every check passed, 1 on a failure, 77 (skipped) when the machine lacks what it needs.
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

SKIP = 77
WAIT = 120
SETTINGS_KEY = "HKCU\\Software\\Tarvix\\Pomira\\Settings"
UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pomira"

parser = argparse.ArgumentParser()
parser.add_argument("zip")
parser.add_argument("setup")
parser.add_argument("type_text")
parser.add_argument("--fontconfig")
args = parser.parse_args()

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)
    return condition


for tool in ("wine", "wineserver"):
    if shutil.which(tool) is None:
        print("SKIPPED: %s is not installed (scripts/packages-windows.txt)" % tool)
        sys.exit(SKIP)
here = os.path.dirname(os.path.abspath(__file__))
scratch = tempfile.mkdtemp(prefix="pomira-package-")

# The portable folder, run from where it was unpacked.
with zipfile.ZipFile(args.zip) as package:
    package.extractall(scratch + "/unpacked")
folders = os.listdir(scratch + "/unpacked")
check(len(folders) == 1, "the zip holds one folder (%s)" % ", ".join(folders))
program = os.path.join(scratch, "unpacked", folders[0], "pomira.exe")
exe_test = [sys.executable, here + "/exe_test.py", program, args.type_text]
if args.fontconfig:
    exe_test += ["--fontconfig", args.fontconfig]
check(subprocess.run(exe_test, stdin=subprocess.DEVNULL).returncode == 0, "the unpacked program runs as a user uses it")

# The installer, in a prefix of its own.
env = {name: value for name, value in os.environ.items()
       if not name.startswith(("QT_", "WINEQT_", "DISPLAY", "WAYLAND", "WINEPATH"))}
env.update(WINEPREFIX=scratch + "/prefix", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
           LANG="ja_JP.UTF-8", LC_ALL="")


def run(command):
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)


def output(command):
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True).stdout


def unix_path(windows_path):
    return output(["winepath", "-u", windows_path]).decode().strip()


def until(condition):
    deadline = time.time() + WAIT
    while time.time() < deadline and not condition():
        time.sleep(0.5)
    return condition()


run(["wineboot", "--init"])
run(["wineserver", "-w"])
run(["wineserver", "-p"])
run(["wine", "cmd", "/c", "exit"])
local = output(["wine", "cmd", "/c", "echo", "%LOCALAPPDATA%"]).decode("cp932").strip()
programs = output(["wine", "cmd", "/c", "echo", "%APPDATA%"]).decode("cp932").strip()
installed = unix_path(local + "\\Programs\\Pomira")
shortcut = unix_path(programs + "\\Microsoft\\Windows\\Start Menu\\Programs") + "/ﾎﾟﾐﾗ.lnk"

run(["wine", os.path.abspath(args.setup), "/S"])
expected = set()
with zipfile.ZipFile(args.zip) as package:
    for name in package.namelist():
        expected.add(name.split("/", 1)[1])
found = set()
for root, _, files in os.walk(installed):
    for name in files:
        found.add(os.path.relpath(os.path.join(root, name), installed))
check(expected <= found, "the installer puts the program's folder in %LOCALAPPDATA%\\Programs\\Pomira")
check(found - expected == {"uninstall.exe"}, "and only that, with its uninstaller (%s)" % ", ".join(sorted(found - expected)))
check(os.path.exists(shortcut), "a Start-menu entry starts it")
listing = output(["wine", "reg", "query", UNINSTALL_KEY]).decode("cp932", "replace")
check("DisplayName" in listing and "2.00" in listing, "the system lists it among the user's programs")

# The user's settings are the user's: the uninstaller leaves them.
run(["wine", "reg", "add", SETTINGS_KEY, "/v", "FontName", "/t", "REG_SZ", "/d", "ＭＳ 明朝", "/f"])
run(["wine", installed + "/uninstall.exe", "/S"])
check(until(lambda: not os.path.exists(installed)), "the uninstaller removes the program's folder")
check(not os.path.exists(shortcut), "and the Start-menu entry")
check(b"DisplayName" not in output(["wine", "reg", "query", UNINSTALL_KEY]), "and the uninstall entry")
check("ＭＳ 明朝" in output(["wine", "reg", "query", SETTINGS_KEY]).decode("cp932", "replace"),
      "the settings stay in the registry")

run(["wineserver", "-k"])
shutil.rmtree(scratch, ignore_errors=True)
print("FAILED: " + ", ".join(failures) if failures else "PASSED")
sys.exit(1 if failures else 0)
