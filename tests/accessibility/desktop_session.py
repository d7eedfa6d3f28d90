# A desktop of a test's own, as a screen reader finds it: a session bus, the accessibility bus, an X
# server and the program in a scratch home, read and driven through pyatspi and xdotool.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT = 60  # seconds for anything to happen; polled, so a fast machine waits far less
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

failures = []


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)
    return condition


def finish(what):
    if failures:
        print("%d failed: %s" % (len(failures), "; ".join(failures)))
        sys.exit(1)
    print("all %s checks passed" % what)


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


class DesktopSession:
    """Use with `with`: everything it started is stopped and its scratch home removed on leaving."""

    def __init__(self):
        for tool in ("dbus-daemon", "Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                skip(tool + " is not installed (scripts/packages-test.txt)")
        if not os.access(LAUNCHER, os.X_OK):
            skip("at-spi2-core's bus launcher is not installed (scripts/packages-test.txt)")
        self.started = []
        self.scratch = tempfile.mkdtemp(prefix="pomira-atspi-")
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                     "SESSION_MANAGER"):
            env.pop(name, None)
        home = self.scratch
        env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_CACHE_HOME=home + "/.cache",
                   XDG_DATA_HOME=home + "/.local/share", XDG_RUNTIME_DIR=home + "/run", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for sub in ("/.config", "/.cache", "/.local/share", "/run"):
            os.makedirs(home + sub, mode=0o700, exist_ok=True)
        self.env = env
        self.windows = []

    def __enter__(self):
        try:
            self._open()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def _open(self):
        # The session bus, and on it the launcher of the accessibility bus and its registry.
        r, w = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % w], pass_fds=[w])
        os.close(w)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(r, "the session bus")
        r, w = os.pipe()
        # No key repeats: a key press whose release a busy machine delays past the repeat delay would
        # come as several presses (-ardelay is in ms, 65535 the most it takes).
        self.start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
                    "-ardelay", "65535"], pass_fds=[w])
        os.close(w)
        self.env["DISPLAY"] = ":" + read_line(r, "Xvfb")
        self.start([LAUNCHER, "--launch-immediately"])
        os.environ.update(self.env)
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import GLib
            import pyatspi
        except (ImportError, ValueError) as error:
            skip("python3-pyatspi is not installed (scripts/packages-test.txt): %s" % error)
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()

    def stop(self):
        for process in reversed(self.started):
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
        self.started = []
        shutil.rmtree(self.scratch, ignore_errors=True)

    def pump(self, seconds=0.05):
        end = time.time() + seconds
        while time.time() < end:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.01)

    def wait_for(self, predicate, what, timeout=WAIT, describe=None):
        """Polls `predicate` until it gives a true value, which it returns; on a timeout the run fails
        with what `describe` tells of the state then (or the last error the predicate raised)."""
        deadline = time.time() + timeout
        error = None
        while True:
            try:
                value = predicate()
            except Exception as e:  # an object that went while it was read: ask again
                value, error = None, e
            if value:
                return value
            if time.time() > deadline:
                detail = ""
                try:
                    detail = describe() if describe else ("last error: %r" % error if error else "")
                except Exception as e:
                    detail = "the state could not be read: %r" % e
                check(False, what + " (waited %d s%s)" % (timeout, "; " + detail if detail else ""))
                raise SystemExit(1)
            self.pump(0.1)

    def start_program(self, program):
        """Starts the program with accessibility on, as a screen reader switches it on; returns its application."""
        pyatspi = self.pyatspi
        self.env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.start([program], stdout=subprocess.DEVNULL)
        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == "pomira":
                    return child
            return None

        return self.wait_for(application, "the program shows in the accessibility tree")

    def close_greeting(self, app):
        """Closes the first-run greeting's boxes with their OK buttons; returns their texts and the editor."""
        pyatspi = self.pyatspi
        greeted = []
        editor = None
        deadline = time.time() + WAIT
        while time.time() < deadline:
            editor = find(app, pyatspi.ROLE_TEXT, states=(pyatspi.STATE_MULTI_LINE,))
            alert = find(app, pyatspi.ROLE_ALERT)
            if alert is None and editor is not None:
                break
            if alert is not None:
                label = [n.name for n in descendants(alert) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
                button = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
                if label and button is not None and (not greeted or greeted[-1] != label[0]):
                    greeted.append(label[0])
                    button.queryAction().doAction(0)
            self.pump(0.2)
        editor = self.wait_for(lambda: find(app, pyatspi.ROLE_TEXT, states=(pyatspi.STATE_MULTI_LINE,)),
                               "the editor is found by its role")
        return greeted, editor

    def focus_window(self, accessible, name="ﾎﾟﾐﾗ"):
        """Gives the X focus to the window titled `name` and waits until `accessible` has the focus there."""
        # The X server has no window manager: the test hands the window the focus itself.
        windows = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", name], env=self.env,
                                 capture_output=True, text=True, timeout=WAIT).stdout.split()
        if not windows:
            skip("the window %s was not found on the X server" % name)
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], env=self.env, timeout=WAIT)
        self.wait_for(lambda: accessible.getState().contains(self.pyatspi.STATE_FOCUSED), "the focus is in " + name)

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(names), env=self.env, check=True, timeout=WAIT)

    def key_down(self, *names):
        subprocess.run(["xdotool", "keydown"] + list(names), env=self.env, check=True, timeout=WAIT)

    def key_up(self, *names):
        subprocess.run(["xdotool", "keyup"] + list(names), env=self.env, check=True, timeout=WAIT)
