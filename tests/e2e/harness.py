"""End-to-end harness: runs the real Tintavo binary on a private X server.

A `Session` starts Xvfb on a free display, Openbox with the settings in
`openbox-rc.xml`, a private D-Bus session bus, and then the program. It looks at
the screen from outside, as a user would: which windows of the program are
mapped, their titles, frames and stacking, and the pixels on the screen. It
drives the pointer through XTEST and ends every process it started, by PID,
whatever happens in the test.

Use it as a context manager, or call `start()` and `close()` yourself (for
example from `setUpClass` with `addClassCleanup`).

With `accessibility=True` the session turns on the accessibility bus before the
program starts, and `accessible_application()` gives the program's node in the
accessibility tree, read through pyatspi as a screen reader reads it.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.ext import xtest

HERE = os.path.dirname(os.path.abspath(__file__))
OPENBOX_RC = os.path.join(HERE, "openbox-rc.xml")

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024

POLL_INTERVAL = 0.02
# How long the tests wait, in seconds: for the program's first windows, for it to show what
# an input did, and for it to end once told to (longer is a hang); and how long they watch
# something that must not change.
START_TIMEOUT = 15
UI_TIMEOUT = 10
EXIT_TIMEOUT = 10
QUIET_SECONDS = 1.0
# How long a click holds its button down: a hand's click takes tens of milliseconds.
CLICK_HOLD_SECONDS = 0.05


# What a sanitizer, the C++ run time or Qt write when something has gone badly wrong.
FAULT_MARKERS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "terminate called",
    "QFATAL",
    "Segmentation fault",
)


class HarnessError(RuntimeError):
    """The test environment could not be set up or did not respond in time."""


def wait_until(predicate, timeout, message="condition", interval=POLL_INTERVAL):
    """Calls `predicate` until it returns a true value, and returns that value.

    Raises TimeoutError naming `message` when `timeout` seconds pass first.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:.1f} s waiting for {message}")
        time.sleep(interval)


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def right(self):
        return self.x + self.width

    @property
    def bottom(self):
        return self.y + self.height

    def intersected(self, other):
        left, top = max(self.x, other.x), max(self.y, other.y)
        right, bottom = min(self.right, other.right), min(self.bottom, other.bottom)
        return Rect(left, top, max(0, right - left), max(0, bottom - top))

    def contains(self, x, y):
        return self.x <= x < self.right and self.y <= y < self.bottom


@dataclass(frozen=True)
class WindowInfo:
    """What the screen shows of one top-level window at one moment."""

    window_id: int
    title: str
    client: Rect
    frame: Rect
    managed: bool


class Screenshot:
    """A rectangle of screen pixels, read as (r, g, b) tuples in screen coordinates."""

    def __init__(self, rect, data, bytes_per_pixel, shifts):
        self.rect = rect
        self._data = data
        self._bpp = bytes_per_pixel
        self._shifts = shifts

    @property
    def data(self):
        """The raw pixel bytes, for comparing two screenshots of one rectangle."""
        return self._data

    def pixel(self, x, y):
        if not self.rect.contains(x, y):
            raise IndexError(f"({x}, {y}) is outside the screenshot {self.rect}")
        offset = ((y - self.rect.y) * self.rect.width + (x - self.rect.x)) * self._bpp
        value = int.from_bytes(self._data[offset : offset + self._bpp], "little")
        return tuple((value >> shift) & 0xFF for shift in self._shifts)

    def save_ppm(self, path):
        """Writes the pixels as a binary PPM file, for looking at a failure."""
        with open(path, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (self.rect.width, self.rect.height))
            for y in range(self.rect.y, self.rect.bottom):
                row = bytearray()
                for x in range(self.rect.x, self.rect.right):
                    row.extend(self.pixel(x, y))
                out.write(row)


# The accessibility bus that libatspi reads in this process, once a session has asked for it.
_atspi_session_address = None


def _die_with_parent():
    """Run in each child before exec: the kernel ends it if the test process dies."""
    PR_SET_PDEATHSIG = 1
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def _read_line_from_fd(fd, timeout, what):
    deadline = time.monotonic() + timeout
    buffer = b""
    while b"\n" not in buffer:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise HarnessError(f"{what} did not report in {timeout:.0f} s")
        ready, _, _ = select.select([fd], [], [], remaining)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise HarnessError(f"{what} closed its report pipe: {buffer!r}")
            buffer += chunk
    return buffer.split(b"\n", 1)[0].decode().strip()


def _clean_environment():
    """The caller's environment without anything that points at another display,
    session bus or Qt setting, so the user's desktop cannot leak into a test."""
    env = dict(os.environ)
    for name in list(env):
        if name.startswith(("QT_", "XDG_SESSION_")) or name in (
            "DISPLAY",
            "WAYLAND_DISPLAY",
            "XAUTHORITY",
            "DBUS_SESSION_BUS_ADDRESS",
            "SESSION_MANAGER",
            "DESKTOP_SESSION",
            "GTK_MODULES",
        ):
            del env[name]
    return env


class Session:
    """One private X session: Xvfb, Openbox, D-Bus and (optionally) the program."""

    # The virtual screen's width and height; a session of another screen sets its own.
    screen_size = (SCREEN_WIDTH, SCREEN_HEIGHT)

    def __init__(
        self,
        binary=None,
        launch_program=True,
        with_dbus=True,
        program_env=None,
        accessibility=False,
        window_manager=True,
        program_cwd=None,
        program_args=(),
    ):
        """`program_env` adds to (or, with a value of None, removes from) the
        program's environment. `accessibility` needs `with_dbus`. With
        `window_manager` false the screen has no window manager at all.
        `program_cwd` is the program's working directory (by default the
        caller's), where the kernel writes a core file of a crash. `program_args`
        follow the program's name on its command line."""
        self.binary = binary or os.environ.get("TINTAVO_BINARY")
        if launch_program and not self.binary:
            raise HarnessError("set TINTAVO_BINARY to the program to test")
        if accessibility and not with_dbus:
            raise HarnessError("accessibility needs the session bus")
        self.launch_program = launch_program
        self.with_dbus = with_dbus
        self.accessibility = accessibility
        self.window_manager = window_manager
        self.program_cwd = program_cwd
        self.program_args = list(program_args)
        self.program_env = dict(program_env or {})
        self.display_name = None
        self.display = None
        self.env = None
        self.program = None
        self.program_started_at = None
        self.xvfb = self.openbox = self.dbus = None
        self._tempdir = None
        self._log_files = []

    # ---- lifetime ------------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc_info):
        self.close()
        return False

    def start(self):
        try:
            self._tempdir = tempfile.mkdtemp(prefix="tintavo-e2e-")
            self._start_xvfb()
            self.env = self._session_environment()
            self.display = xdisplay.Display(self.display_name)
            self.root = self.display.screen().root
            if self.window_manager:
                self._start_openbox()
            if self.with_dbus:
                self._start_dbus()
            if self.accessibility:
                self._enable_accessibility()
            if self.launch_program:
                self.start_program()
        except BaseException:
            self.close()
            raise
        return self

    def close(self):
        """Ends every process this session started, newest first, and waits for
        each, so that nothing is left running and no zombie stays behind."""
        if self.program is not None:
            self._stop(self.program, signal.SIGTERM)
        if self.display is not None:
            try:
                self.display.close()
            except Exception:
                pass
            self.display = None
        for attr in ("openbox", "dbus", "xvfb"):
            process = getattr(self, attr)
            if process is not None:
                self._stop(process, signal.SIGTERM)
        for log in self._log_files:
            log.close()
        self._log_files = []
        if self._tempdir is not None:
            shutil.rmtree(self._tempdir, ignore_errors=True)
            self._tempdir = None

    @staticmethod
    def _stop(process, sig, grace=5.0):
        if process.poll() is None:
            try:
                process.send_signal(sig)
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            except ProcessLookupError:
                process.wait()

    def _spawn(self, args, env, name, **kwargs):
        log = open(os.path.join(self._tempdir, name + ".log"), "w+b")
        self._log_files.append(log)
        return subprocess.Popen(
            args,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=subprocess.STDOUT,
            preexec_fn=_die_with_parent,
            **kwargs,
        )

    def program_faults(self):
        """The fault markers found in what the program wrote so far."""
        log = self.log_text("program")
        return [marker for marker in FAULT_MARKERS if marker in log]

    def log_text(self, name):
        """What a helper ("xvfb", "openbox", "dbus", "program") wrote so far."""
        path = os.path.join(self._tempdir or "", name + ".log")
        try:
            with open(path, "rb") as log:
                return log.read().decode(errors="replace")
        except OSError:
            return ""

    def _spawn_and_read_line(self, args_for_fd, env, name):
        """Starts a process that writes one line (its display number, its bus address) to
        the file descriptor whose number `args_for_fd(fd)` puts on its command line, and
        returns the process and that line."""
        read_fd, write_fd = os.pipe()
        try:
            process = self._spawn(args_for_fd(write_fd), env, name, pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            return process, _read_line_from_fd(read_fd, 15, name)
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)

    def _start_xvfb(self):
        self.xvfb, number = self._spawn_and_read_line(
            lambda fd: [
                "Xvfb",
                "-displayfd",
                str(fd),
                "-screen",
                "0",
                f"{self.screen_size[0]}x{self.screen_size[1]}x24",
                "-nolisten",
                "tcp",
            ],
            _clean_environment(),
            "xvfb",
        )
        self.display_name = ":" + number

    def _session_environment(self):
        env = _clean_environment()
        runtime_dir = os.path.join(self._tempdir, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env.update(
            DISPLAY=self.display_name,
            XDG_RUNTIME_DIR=runtime_dir,
            XDG_CONFIG_HOME=os.path.join(self._tempdir, "config"),
            XDG_CACHE_HOME=os.path.join(self._tempdir, "cache"),
        )
        return env

    def _start_openbox(self):
        self.openbox = self._spawn(
            ["openbox", "--sm-disable", "--config-file", OPENBOX_RC], self.env, "openbox"
        )
        selection = self.display.intern_atom("WM_S%d" % self.display.get_default_screen())

        def running():
            if self.openbox.poll() is not None:
                raise HarnessError("Openbox ended: " + self.log_text("openbox"))
            if self.display.get_selection_owner(selection) == X.NONE:
                return False
            check = self._property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
            return bool(check)

        wait_until(running, 15, "Openbox to manage the screen")

    def _start_dbus(self):
        self.dbus, address = self._spawn_and_read_line(
            lambda fd: [
                "dbus-daemon",
                "--session",
                "--nofork",
                "--nopidfile",
                f"--print-address={fd}",
            ],
            self.env,
            "dbus",
        )
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_program(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        for name, value in self.program_env.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.program_started_at = time.monotonic()
        self.program = self._spawn([self.binary, *self.program_args], env, "program", cwd=self.program_cwd)
        return self.program

    # ---- accessibility ---------------------------------------------------------

    def _bus_call(self, *args):
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", *args],
            env=self.env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=30,
        )
        if result.returncode != 0:
            raise HarnessError(f"dbus-send {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def _enable_accessibility(self):
        """Sets org.a11y.Status IsEnabled, as a desktop does when a screen reader
        runs. The session bus starts the accessibility bus launcher on demand;
        it ends by itself when the session bus goes away."""
        self._bus_call(
            "org.freedesktop.DBus.Properties.Set",
            "string:org.a11y.Status",
            "string:IsEnabled",
            "variant:boolean:true",
        )

    def accessible_application(self, timeout=15):
        """The program's application node in the accessibility tree (a pyatspi
        Accessible), found by the program's PID. Reads are not cached, so each
        one asks the program for its current state.

        libatspi connects to one accessibility bus per process and cannot be
        pointed at another one later, so only one session per test process can
        use this."""
        global _atspi_session_address
        if not self.accessibility:
            raise HarnessError("start the session with accessibility=True")
        output = self._bus_call("org.a11y.Bus.GetAddress")
        address = output.split('"')[1] if output.count('"') >= 2 else ""
        if not address:
            raise HarnessError(f"no accessibility bus address in {output!r}")
        # Imported here, so that a session without accessibility needs neither; importing
        # pyatspi also adds its methods to the Accessible class.
        import pyatspi
        from gi.repository import Atspi

        if _atspi_session_address is None:
            os.environ["AT_SPI_BUS_ADDRESS"] = address
            Atspi.init()
            # A busy machine can take longer than libatspi's default of 0.8 s to answer.
            Atspi.set_timeout(10000, 15000)
            _atspi_session_address = address
        elif _atspi_session_address != address:
            raise HarnessError(
                "this process already reads another session's accessibility bus: "
                "run each session that uses accessibility in a process of its own"
            )

        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                try:
                    if application is not None and application.get_process_id() == self.pid:
                        return application
                except Exception:
                    continue  # an application that went away meanwhile
            return None

        application = wait_until(find, timeout, "the program in the accessibility tree")
        application.set_cache_mask(Atspi.Cache.NONE)
        return application

    # ---- the program's process -----------------------------------------------

    @property
    def pid(self):
        return self.program.pid

    def seconds_since_start(self):
        return time.monotonic() - self.program_started_at

    def wait_for_exit(self, timeout):
        """Returns the program's exit status; raises TimeoutError if it keeps running."""
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the program was still running after {timeout:.1f} s") from None

    # ---- X properties ----------------------------------------------------------

    def _atom(self, name):
        return self.display.intern_atom(name)

    def _property(self, window, name, type_atom):
        """The values of a window property, or None when it is not set (or the
        window is gone)."""
        try:
            prop = window.get_full_property(self._atom(name), type_atom)
        except (xerror.BadWindow, xerror.BadDrawable):
            return None
        return None if prop is None else prop.value

    def _window(self, window_id):
        return self.display.create_resource_object("window", window_id)

    def window_pid(self, window_id):
        value = self._property(self._window(window_id), "_NET_WM_PID", Xatom.CARDINAL)
        return int(value[0]) if value is not None and len(value) else None

    def title(self, window_id):
        """The window's title as the window manager shows it (`_NET_WM_NAME`)."""
        window = self._window(window_id)
        value = self._property(window, "_NET_WM_NAME", self._atom("UTF8_STRING"))
        if value is None:
            value = self._property(window, "WM_NAME", X.AnyPropertyType)
        if value is None:
            return None
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def client_list(self):
        """Windows that the window manager manages (`_NET_CLIENT_LIST`)."""
        return [int(w) for w in self._property(self.root, "_NET_CLIENT_LIST", Xatom.WINDOW) or []]

    def stacking_order(self):
        """Managed windows from bottom to top, as the window manager reports them."""
        value = self._property(self.root, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW)
        return [int(w) for w in value or []]

    def x_stacking_order(self, window_ids):
        """The given windows from bottom to top as the X server stacks them: by
        the order of their frames (or themselves, if unmanaged) among the root's
        children."""
        top_levels = {}
        for window_id in window_ids:
            top_levels[self._root_child_of(window_id)] = window_id
        children = [child.id for child in self.root.query_tree().children]
        return [top_levels[child] for child in children if child in top_levels]

    def _root_child_of(self, window_id):
        window = self._window(window_id)
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window.id
            window = parent

    def is_viewable(self, window_id):
        try:
            return self._window(window_id).get_attributes().map_state == X.IsViewable
        except (xerror.BadWindow, xerror.BadDrawable):
            return False

    def wm_state_hidden(self, window_id):
        """True when the window manager has the window minimised."""
        states = self._property(self._window(window_id), "_NET_WM_STATE", Xatom.ATOM) or []
        return self._atom("_NET_WM_STATE_HIDDEN") in states

    def net_wm_states(self, window_id):
        """The names of the window's `_NET_WM_STATE` atoms."""
        states = self._property(self._window(window_id), "_NET_WM_STATE", Xatom.ATOM) or []
        return {self.display.get_atom_name(atom) for atom in states}

    def client_rect(self, window_id):
        """The client area in screen coordinates."""
        window = self._window(window_id)
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return Rect(origin.x, origin.y, geometry.width, geometry.height)

    def frame_extents(self, window_id):
        """(left, right, top, bottom) of the window manager's frame."""
        value = self._property(self._window(window_id), "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(int(v) for v in value) if value is not None and len(value) == 4 else (0, 0, 0, 0)

    def frame_rect(self, window_id):
        """The outer rectangle of the window including the window manager's frame."""
        client = self.client_rect(window_id)
        left, right, top, bottom = self.frame_extents(window_id)
        return Rect(
            client.x - left, client.y - top, client.width + left + right, client.height + top + bottom
        )

    # ---- the program's windows -----------------------------------------------

    def managed_windows(self):
        """Mapped windows of the program that the window manager manages, from
        `_NET_CLIENT_LIST` and `_NET_WM_PID`."""
        return [
            w
            for w in self.client_list()
            if self.window_pid(w) == self.pid and self.is_viewable(w) and not self.wm_state_hidden(w)
        ]

    def unmanaged_windows(self):
        """Mapped override-redirect windows of the program (they bypass the window
        manager, so `_NET_CLIENT_LIST` does not list them)."""
        found = []
        for child in self.root.query_tree().children:
            try:
                attributes = child.get_attributes()
            except (xerror.BadWindow, xerror.BadDrawable):
                continue
            if (
                attributes.override_redirect
                and attributes.map_state == X.IsViewable
                and self.window_pid(child.id) == self.pid
            ):
                found.append(child.id)
        return found

    def window_info(self, window_id):
        return WindowInfo(
            window_id=window_id,
            title=self.title(window_id),
            client=self.client_rect(window_id),
            frame=self.frame_rect(window_id),
            managed=window_id in self.client_list(),
        )

    def windows(self):
        """Every mapped top-level window of the program, managed or not."""
        infos = []
        for window_id in self.managed_windows() + self.unmanaged_windows():
            try:
                infos.append(self.window_info(window_id))
            except (xerror.BadWindow, xerror.BadDrawable):
                pass  # destroyed between listing and reading
        return infos

    def window_titled(self, title):
        """The program's mapped window with this title, or None."""
        matches = [info for info in self.windows() if info.title == title]
        return matches[0] if len(matches) == 1 else None

    def window_with_client_rect(self, rect):
        """The program's mapped window whose client area is exactly `rect`, or None.
        Finds windows that have no title, such as the splash window."""
        matches = [info for info in self.windows() if info.client == rect]
        return matches[0] if len(matches) == 1 else None

    def wait_for_window(self, title, timeout=10):
        return wait_until(lambda: self.window_titled(title), timeout, f"a window titled {title!r}")

    def wait_for_stable_windows(self, predicate, quiet=0.3, timeout=10):
        """Waits until `predicate(windows)` holds and the program's windows (titles,
        places, sizes) have not changed for `quiet` seconds; returns those windows."""
        deadline = time.monotonic() + timeout
        last, since = None, None
        while True:
            current = sorted(self.windows(), key=lambda info: info.window_id)
            now = time.monotonic()
            if current != last:
                last, since = current, now
            if predicate(current) and now - since >= quiet:
                return current
            if now >= deadline:
                raise TimeoutError(
                    f"timed out after {timeout:.1f} s waiting for settled windows; last seen: {current}"
                )
            time.sleep(POLL_INTERVAL)

    # ---- window manager requests -----------------------------------------------

    def _send_root_message(self, window_id, type_name, data):
        from Xlib.protocol import event

        message = event.ClientMessage(
            window=self._window(window_id),
            client_type=self._atom(type_name),
            # The values are signed on the wire (a window may be moved partly off the screen).
            data=(32, [value & 0xFFFFFFFF for value in (list(data) + [0] * 5)[:5]]),
        )
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.flush()

    def request_close(self, window_id):
        """Asks the window manager to close the window, as a taskbar would."""
        self._send_root_message(window_id, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])

    def request_move(self, window_id, x, y):
        """Asks the window manager to move the window's frame to (x, y), as a
        user dragging its title bar would (`_NET_MOVERESIZE_WINDOW`)."""
        north_west_gravity, x_and_y_given, from_pager = 1, (1 << 8) | (1 << 9), 2 << 12
        self._send_root_message(
            window_id, "_NET_MOVERESIZE_WINDOW", [north_west_gravity | x_and_y_given | from_pager, x, y]
        )

    def move_frame(self, window_id, place):
        """Moves the window's frame to `place` (x, y) through the window manager and waits
        until it is there."""
        self.request_move(window_id, *place)
        wait_until(
            lambda: (self.frame_rect(window_id).x, self.frame_rect(window_id).y) == tuple(place),
            UI_TIMEOUT,
            f"the window to move to {place}",
        )

    def request_activate(self, window_id):
        """Asks the window manager to activate (focus and raise) the window, as a taskbar would."""
        self._send_root_message(window_id, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])

    def active_window(self):
        value = self._property(self.root, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return int(value[0]) if value is not None and len(value) else None

    # ---- screen and pointer ----------------------------------------------------

    def screenshot(self, rect=None):
        """Screen pixels of `rect` (the whole screen by default), clipped to the screen."""
        screen_rect = Rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
        rect = screen_rect if rect is None else rect.intersected(screen_rect)
        if rect.width == 0 or rect.height == 0:
            raise ValueError(f"{rect} lies outside the screen")
        image = self.root.get_image(rect.x, rect.y, rect.width, rect.height, X.ZPixmap, 0xFFFFFFFF)
        visual = self._root_visual()
        shifts = tuple(
            (mask & -mask).bit_length() - 1 for mask in (visual.red_mask, visual.green_mask, visual.blue_mask)
        )
        bytes_per_pixel = len(image.data) // (rect.width * rect.height)
        if self.display.display.info.image_byte_order != X.LSBFirst or bytes_per_pixel not in (3, 4):
            raise HarnessError("unexpected screen pixel format")
        return Screenshot(rect, image.data, bytes_per_pixel, shifts)

    def _root_visual(self):
        screen = self.display.screen()
        for depth in screen.allowed_depths:
            for visual in depth.visuals:
                if visual.visual_id == screen.root_visual:
                    return visual
        raise HarnessError("root visual not found")

    def pointer_position(self):
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def move_pointer(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()
        wait_until(lambda: self.pointer_position() == (x, y), 5, f"the pointer at ({x}, {y})")

    def press(self, button=1):
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()

    def release(self, button=1):
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.click_here(button)

    def click_here(self, button=1):
        """Presses and releases the button where the pointer is, holding it down a moment as
        a hand does. A press and a release sent in the same instant sometimes reach the program
        as a press alone when the window manager takes the press first (its click to focus):
        the program then sees the button held, and a move selects or a button never clicks."""
        self.press(button)
        time.sleep(CLICK_HOLD_SECONDS)
        self.release(button)

    def press_keys(self, *keysym_names):
        """Presses the keys in order and releases them in reverse, like a key
        combination ("Alt_L", "F4")."""
        from Xlib import XK

        keycodes = []
        for name in keysym_names:
            keycode = self.display.keysym_to_keycode(XK.string_to_keysym(name))
            if not keycode:
                raise HarnessError(f"no key for {name!r}")
            keycodes.append(keycode)
        for keycode in keycodes:
            xtest.fake_input(self.display, X.KeyPress, keycode)
        for keycode in reversed(keycodes):
            xtest.fake_input(self.display, X.KeyRelease, keycode)
        self.display.sync()

    def key_down(self, keysym_name):
        """Presses a key and keeps it down (a modifier held over other input)."""
        self._fake_key(X.KeyPress, keysym_name)

    def key_up(self, keysym_name):
        self._fake_key(X.KeyRelease, keysym_name)

    def _fake_key(self, kind, keysym_name):
        from Xlib import XK

        keycode = self.display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        if not keycode:
            raise HarnessError(f"no key for {keysym_name!r}")
        xtest.fake_input(self.display, kind, keycode)
        self.display.sync()

    def pointer_grabbed(self):
        """Whether a client holds the pointer grabbed (as a menu or a drag does): found by
        trying to grab it, and letting go at once."""
        status = self.root.grab_pointer(
            False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE, X.CurrentTime
        )
        if status == X.GrabSuccess:
            self.display.ungrab_pointer(X.CurrentTime)
            self.display.sync()
            return False
        return True

    def type_text(self, text):
        """Types the text into the window that has the focus, key by key (xdotool)."""
        subprocess.run(["xdotool", "type", "--delay", "20", text], env=self.env, check=True, timeout=60)

    def clipboard_targets(self):
        """The formats the clipboard's owner offers, one a line (xclip)."""
        return subprocess.run(
            ["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"],
            env=self.env,
            capture_output=True,
            text=True,
            timeout=10,
        ).stdout

    def click_client(self, window_id, x, y, button=1):
        """Clicks at (x, y) of the window's client area."""
        client = self.client_rect(window_id)
        self.click(client.x + x, client.y + y, button)

    def visible_centre(self, window_id, control):
        """Client coordinates of the centre of the part of `control` (a Rect in client
        coordinates) that lies inside the window's client area."""
        return visible_centre(self.client_rect(window_id), control)

    def click_control(self, window_id, control, button=1):
        """Clicks the centre of the part of `control` that shows in the window."""
        self.click_control_in(self.client_rect(window_id), control, button)

    def click_control_in(self, client, control, button=1):
        """Clicks the centre of the part of `control` that shows in the client area
        `client` (a Rect on the screen), for a window known by its place."""
        x, y = visible_centre(client, control)
        self.click(client.x + x, client.y + y, button)


def visible_centre(client, control):
    """Client coordinates of the centre of the part of `control` (a Rect in client
    coordinates) that lies inside the client area `client`."""
    visible = control.intersected(Rect(0, 0, client.width, client.height))
    return visible.x + visible.width // 2, visible.y + visible.height // 2
