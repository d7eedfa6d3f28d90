# An X server of a test's own (Xvfb) on the first free display, for the Windows programs under wine.
import os
import subprocess


def start_x_server():
    """Starts Xvfb; returns the process and its display (":N"), or None for the display when it did
    not start. It repeats no keys: a press whose release a busy machine delays would count twice."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset", "-ardelay", "65535"],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    # Xvfb writes the number and the line's end in two writes, and dies of a pipe closed between
    # them ("Cannot write display number"): read up to the end of the line, then close.
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(read_end, 64)
        if not chunk:
            break
        display += chunk
    os.close(read_end)
    display = display.decode().strip()
    return xvfb, (":" + display if display else None)
