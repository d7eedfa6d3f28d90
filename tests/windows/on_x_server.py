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

if shutil.which("Xvfb") is None:
    print("SKIPPED: Xvfb is not installed (scripts/packages-test.txt)")
    sys.exit(77)

read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                         "-noreset"],
                        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, start_new_session=True)
os.close(write_end)
# The number and the line's end come in two writes; a pipe closed between them kills the server.
display = b""
while not display.endswith(b"\n"):
    chunk = os.read(read_end, 64)
    if not chunk:
        break
    display += chunk
os.close(read_end)
display = display.decode().strip()
if not display:
    print("FAILED: Xvfb did not start")
    sys.exit(1)

env = dict(os.environ, DISPLAY=":" + display)
try:
    status = subprocess.run(sys.argv[1:], env=env, stdin=subprocess.DEVNULL).returncode
finally:
    if xvfb.poll() is None:
        os.killpg(xvfb.pid, signal.SIGTERM)
        xvfb.wait()
sys.exit(status)
