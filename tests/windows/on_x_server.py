#!/usr/bin/python3
# Runs a command with an X server of its own (Xvfb) as DISPLAY, for a Windows program that needs
# real windows under wine (the tests' wine otherwise has no display), and ends the server after.
#   on_x_server.py COMMAND [ARG...]
# Exits with the command's status; 77 (skipped) when Xvfb is not installed, 1 when it does not start.
import os
import shutil
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source folder
from x_server import start_x_server  # noqa: E402

if shutil.which("Xvfb") is None:
    print("SKIPPED: Xvfb is not installed (scripts/packages-test.txt)")
    sys.exit(77)

xvfb, display = start_x_server()
if not display:
    print("FAILED: Xvfb did not start")
    sys.exit(1)

env = dict(os.environ, DISPLAY=display)
try:
    status = subprocess.run(sys.argv[1:], env=env, stdin=subprocess.DEVNULL).returncode
finally:
    if xvfb.poll() is None:
        os.killpg(xvfb.pid, signal.SIGTERM)
        xvfb.wait()
sys.exit(status)
