"""A careless user, seeded and replayable: random input to the real program on a real X server.

From a seed, `events(seed, mode)` gives an endless stream of input: pointer moves, clicks, lone
presses and releases, drags and wheel turns at random places of the program's windows, key
presses, clicks on the windows' buttons, window moves and title-bar closes of the information
windows, restarts of the program, and in the extended mode pictures opened through the file
dialog and pasted from the clipboard, good and bad ones. The stream depends on the seed alone:
an event names its window as a fraction of the list of windows showing when it runs, and its
place as fractions of that window, so the same seed always sends the same stream.

`Storm` runs the stream on a `Session` and checks, after each event, that the program still
runs with nothing in its output from a sanitizer, that the main window and the control panel
show, that a click on the picture shows the mix of the pixel under the pointer at the quality
the slider reports, that the information windows show and hide as their buttons and close
requests say, and that memory after warm-up stays within `RSS_GROWTH_BOUND`. Each life of the
program ends with the Exit button, with status 0 and (under LeakSanitizer) no leak.

What is kept out of the stream, because it ends the run: the Exit button (the driver presses it
itself to end a life), Alt+F4 and the title bar's close request on the main window. Kept from
the file dialog, because the program runs as the test's user: right-button and middle-button
clicks and drags (its context menu and drags delete, rename and move files), and its tool bar
(which makes folders). The link labels open the website through a stand-in `xdg-open` that only
counts the calls.

On a failure `StormFailure` says the seed, the event's number and the last events, and the
same seed with `--events` one past that number replays the run up to it:

    python3 storm.py --mode extended --seed 1234 --minutes 15
    python3 storm.py --mode plain --seed 1234 --events 250
"""

import argparse
import collections
import functools
import os
import random
import re
import stat
import subprocess
import sys
import tempfile
import time
import traceback
from dataclasses import dataclass

import pyatspi
from Xlib import X, Xatom, error as xerror
from Xlib.protocol import event as xevent

from accessible import control_at, find_accessible, is_showing, mix_labels, slider_value
from harness import (
    EXIT_TIMEOUT,
    SCREEN_HEIGHT,
    SCREEN_WIDTH,
    START_TIMEOUT,
    UI_TIMEOUT,
    Rect,
    Session,
    wait_until,
)
from picture_files import blocks, png_bytes, write_png
from program import (
    CHART,
    HELP,
    PANEL,
    CHART_CLOSE_BUTTON,
    CHART_LINK,
    CHART_TITLE,
    HELP_CLOSE_BUTTON,
    HELP_LINK,
    HELP_TERMS_BUTTON,
    HELP_TITLE,
    INFORMATION_TITLES,
    INVITATION_TITLE,
    MAIN_CLIENT_SIZE,
    MAIN_TITLE,
    NOTICE_TITLE,
    OPEN_PICTURE_TITLE,
    PANEL_CHART_BUTTON,
    PANEL_EXIT_BUTTON,
    PANEL_HELP_BUTTON,
    PANEL_LEVEL_SLIDER,
    PANEL_LINK,
    PANEL_OPEN_PICTURE_BUTTON,
    PANEL_PICK_COLOR_BUTTON,
    PANEL_QUALITY_SLIDER,
    PANEL_TITLE,
    PICTURE_VIEW,
    SPLASH_RECT,
    SPLASH_TITLE,
    TERMS_TITLE,
    expected_mix_labels,
)

MODES = {"plain": [], "extended": ["--extended"]}

# How much the program's resident memory may grow in one life after its warm-up (the first
# WARM_UP_EVENTS events of the life). Under AddressSanitizer freed memory waits in a
# quarantine before it is reused (256 MiB by default), which would hide any growth below
# that; the storm gives the program a smaller one, still far more than one event frees. The
# bound is chosen from measured runs (see docs/reliability.md).
ASAN_QUARANTINE_MIB = 64
RSS_GROWTH_BOUND_KIB = 200 * 1024
WARM_UP_EVENTS = 60
RSS_EVERY = 20  # events between two readings of the memory
LAST_EVENTS = 30  # events shown with a failure

# The keys a careless user presses; Alt+F4 only on windows whose closing does not end the run.
KEYS = [
    ("Left",),
    ("Right",),
    ("Up",),
    ("Down",),
    ("Page_Up",),
    ("Page_Down",),
    ("Home",),
    ("End",),
    ("Tab",),
    ("Return",),
    ("space",),
    ("Escape",),
    ("Control_L", "v"),
    ("Alt_L", "F4"),
] + [(letter,) for letter in "aeksvxz"]
ALT_F4 = ("Alt_L", "F4")
# Keys that press the focused button: never while the Exit button has the focus.
PRESSING_KEYS = {("Return",), ("space",)}

# The level slider's groove and thumb: a strip of it left of its tick marks (a click on the tick
# marks moves nothing).
LEVEL_SLIDER_GROOVE = Rect(PANEL_LEVEL_SLIDER.x + 12, PANEL_LEVEL_SLIDER.y, 8, PANEL_LEVEL_SLIDER.height)
# Where the windows with buttons start, by title.
# The extended mode's mixing sheet: its window, the dialogs of its files, and its question
# about unsaved changes (a box with the window's own title). The sheet's window is kept below
# the main window and the control panel, so that it never covers their buttons.
SHEET_TITLE = "Mixing sheet"
SHEET_DIALOG_TITLES = {
    "Save Mixing Sheet",
    "Open Mixing Sheet",
    "Export Recipes as CSV",
    "Export Mixing Sheet as PDF",
}
SHEET_HOME = (0, 590)
HOMES = {
    PANEL_TITLE: PANEL.frame_top_left,
    HELP_TITLE: HELP.frame_top_left,
    CHART_TITLE: CHART.frame_top_left,
}
# The buttons and links of each window, by the window's title.
BUTTONS = {
    PANEL_TITLE: {
        "Help": PANEL_HELP_BUTTON,
        "Chart": PANEL_CHART_BUTTON,
        "Open Picture": PANEL_OPEN_PICTURE_BUTTON,
        "Pick color": PANEL_PICK_COLOR_BUTTON,
        "level slider": LEVEL_SLIDER_GROOVE,
        "quality slider": PANEL_QUALITY_SLIDER,
        "link": PANEL_LINK,
    },
    HELP_TITLE: {"Terms": HELP_TERMS_BUTTON, "Close": HELP_CLOSE_BUTTON, "link": HELP_LINK},
    CHART_TITLE: {"Close": CHART_CLOSE_BUTTON, "link": CHART_LINK},
}
BUTTON_CHOICES = [(title, name) for title, names in BUTTONS.items() for name in names]
# (window, button) -> (window that then shows or hides, shows) when the click reaches it.
BUTTON_EFFECTS = {
    (PANEL_TITLE, "Help"): (HELP_TITLE, True),
    (PANEL_TITLE, "Chart"): (CHART_TITLE, True),
    (HELP_TITLE, "Terms"): (TERMS_TITLE, True),
    (HELP_TITLE, "Close"): (HELP_TITLE, False),
    (CHART_TITLE, "Close"): (CHART_TITLE, False),
}
# In the plain mode the level slider and "Open Picture" show the notice; in the extended
# mode "Open Picture" opens the file dialog.
PLAIN_BUTTON_EFFECTS = {
    (PANEL_TITLE, "Open Picture"): (NOTICE_TITLE, True),
    (PANEL_TITLE, "level slider"): (NOTICE_TITLE, True),
}
EXTENDED_BUTTON_EFFECTS = {(PANEL_TITLE, "Open Picture"): (OPEN_PICTURE_TITLE, True)}

# The file dialog's tool bar (back, up, new folder, views) lies in this top strip of it.
FILE_DIALOG_TOOL_BAR_HEIGHT = 45
MENU = "menu"
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
# The windows that events are aimed at, in a fixed order so that a fraction picks the same one
# whenever the same windows show; windows without a known title come last, by place.
WINDOW_ORDER = [
    MAIN_TITLE,
    PANEL_TITLE,
    CHART_TITLE,
    HELP_TITLE,
    TERMS_TITLE,
    NOTICE_TITLE,
    OPEN_PICTURE_TITLE,
    SPLASH_TITLE,
    MENU,
]

# Kinds of event and how often each comes, per mode.
WEIGHTS = {
    "move": 14,
    "click": 24,
    "press": 3,
    "release": 3,
    "drag": 8,
    "wheel": 6,
    "key": 22,
    "button": 10,
    "window move": 4,
    "title-bar drag": 2,
    "close request": 3,
}
EXTENDED_WEIGHTS = {"open picture": 3, "paste": 3, "zoom": 3, "view key": 4, "pan drag": 2}
# The keys of the picture view, pressed on the main window: zoom, fit, the mirror, and the
# keyboard cursor, whose Return picks.
VIEW_KEYS = [
    ("m",),
    ("plus",),
    ("minus",),
    ("0",),
    ("Left",),
    ("Right",),
    ("Up",),
    ("Down",),
    ("Shift_L", "Right"),
    ("Shift_L", "Down"),
    ("Return",),
]
# A life of the program lasts this many events (one of them, from the seed), then it ends with
# the Exit button and starts again: every life begins with the splash window showing.
LIFE_EVENTS = (300, 1500)


@dataclass(frozen=True)
class Event:
    """One input. `pick` and `pick2` choose windows as fractions of the list of windows that
    show; `x`, `y`, `x2`, `y2` places as fractions of a window's client area (or the screen)."""

    kind: str
    pick: float = 0.0
    x: float = 0.0
    y: float = 0.0
    pick2: float = 0.0
    x2: float = 0.0
    y2: float = 0.0
    button: int = 1
    detail: tuple = ()

    def __str__(self):
        parts = [self.kind]
        if self.kind in ("move", "click", "press", "release", "drag", "wheel", "zoom"):
            parts.append(f"window {self.pick:.3f} at ({self.x:.3f}, {self.y:.3f})")
        if self.kind == "drag":
            parts.append(f"to window {self.pick2:.3f} at ({self.x2:.3f}, {self.y2:.3f})")
        if self.kind in ("click", "press", "release", "drag", "wheel", "zoom"):
            parts.append(f"button {self.button}")
        if self.kind in ("key", "window move", "title-bar drag", "close request"):
            parts.append(f"window {self.pick:.3f}")
        if self.detail:
            parts.append(" ".join(map(str, self.detail)))
        return " ".join(parts)


def events(seed, mode):
    """The endless stream of events for a seed and a mode. It reads nothing but the seed."""
    rng = random.Random(f"{seed}:{mode}")
    weights = dict(WEIGHTS, **(EXTENDED_WEIGHTS if mode == "extended" else {}))
    kinds, kind_weights = list(weights), list(weights.values())
    while True:
        arguments = list(MODES[mode])
        if mode == "extended":
            # A picture on the command line (good, or one that cannot be opened) or none.
            start_with = rng.choices(["none", "good", "bad"], [6, 2, 1])[0]
            if start_with != "none":
                arguments = [start_with + ":" + rng.choice(PICTURES[start_with])]
        yield Event("start", detail=tuple(arguments))
        for _ in range(rng.randint(*LIFE_EVENTS)):
            yield _random_event(rng, rng.choices(kinds, kind_weights)[0])
        yield Event("end")


def _random_event(rng, kind):
    r = rng.random
    if kind in ("move", "press", "release"):
        return Event(kind, r(), r(), r())
    if kind == "click":
        return Event(kind, r(), r(), r(), button=rng.choices([1, 2, 3], [16, 1, 3])[0])
    if kind == "drag":
        return Event(kind, r(), r(), r(), r(), r(), r(), button=rng.choices([1, 3], [9, 1])[0])
    if kind == "wheel":
        return Event(kind, r(), r(), r(), button=rng.choice([4, 5]), detail=(rng.randint(1, 6),))
    if kind == "zoom":
        return Event(kind, r(), r(), r(), button=rng.choice([4, 5]), detail=(rng.randint(1, 4),))
    if kind == "view key":
        return Event(kind, detail=rng.choice(VIEW_KEYS))
    if kind == "pan drag":
        return Event("drag", r(), r(), r(), r(), r(), r(), button=2)
    if kind == "key":
        return Event(kind, r(), detail=rng.choice(KEYS))
    if kind == "button":
        return Event(kind, detail=rng.choice(BUTTON_CHOICES))
    if kind in ("window move", "title-bar drag"):
        return Event(kind, r(), r(), r())
    if kind == "close request":
        return Event(kind, detail=(rng.choice(INFORMATION_TITLES),))
    if kind == "open picture":
        quality = rng.choices(["good", "bad"], [2, 1])[0]
        return Event(kind, detail=(quality, rng.choice(PICTURES[quality])))
    if kind == "paste":
        quality = rng.choices(["good", "bad"], [2, 1])[0]
        return Event(kind, r(), detail=(quality, rng.choice(PASTES[quality])))
    raise ValueError(kind)


# The pictures, by name: files the storm writes into the program's Pictures folder.
PICTURES = {
    "good": ["blocks.png", "wide.png", "tiny.png"],
    "bad": ["corrupt.png", "empty.png", "text.png"],
}
# What is put on the clipboard: a picture file's bytes as image/png, or plain text.
PASTES = {"good": ["blocks.png", "wide.png"], "bad": ["corrupt.png", "text"]}


def write_pictures(folder):
    """Writes the storm's pictures into `folder`: coloured blocks, a picture larger than the
    main window's (scaled down when shown), a tiny one, and three that cannot be opened."""
    width, height, pixel = blocks(BLOCK_COLOURS, 60, 100)
    write_png(os.path.join(folder, "blocks.png"), width, height, pixel)
    write_png(os.path.join(folder, "wide.png"), 900, 300, lambda x, y: (x % 256, y % 256, (x + y) % 256))
    write_png(os.path.join(folder, "tiny.png"), 3, 2, lambda x, y: (255 * x // 2, 40, 255 * y))
    with open(os.path.join(folder, "corrupt.png"), "wb") as corrupt:
        corrupt.write(png_bytes(width, height, pixel)[:200])
    open(os.path.join(folder, "empty.png"), "wb").close()
    with open(os.path.join(folder, "text.png"), "w") as text:
        text.write("not a picture\n")


class StormFailure(AssertionError):
    """An invariant did not hold; the message says how to replay the run."""


class Storm:
    """Runs a mode's stream on its own X session and checks the program after each event."""

    def __init__(self, mode, seed, binary=None, trace=None):
        """`trace`, a text file, gets every event with what it did, one a line."""
        self.mode = mode
        self.seed = seed
        self.binary = binary
        self.trace = trace
        self.kinds = collections.Counter()
        self.windows_touched = collections.Counter()
        self.checks = collections.Counter()
        self.skipped = collections.Counter()
        self.lives = []  # per life: events, RSS after warm-up and at the end (KiB)
        self.recent = collections.deque(maxlen=LAST_EVENTS)
        self.number = 0
        self.held = set()
        self.xclip = None
        self.session = None
        self.website_opened = 0
        self.ping_serial = 0
        self.pongs = set()

    # ---- running --------------------------------------------------------------------

    def run(self, max_events=None, seconds=None):
        """Runs the stream until `max_events` events or `seconds` have passed (whichever comes
        first; the life then in progress ends with the Exit button), and returns the summary."""
        self.started = time.monotonic()
        with tempfile.TemporaryDirectory(prefix="tintavo-storm-") as home:
            self._prepare_home(home)
            self.session = Session(
                binary=self.binary,
                launch_program=False,
                accessibility=True,
                program_cwd=home,
                program_env={
                    "HOME": home,
                    "PATH": self.stand_ins + os.pathsep + os.environ.get("PATH", ""),
                    "BROWSER": None,
                    "ASAN_OPTIONS": _with_quarantine(os.environ.get("ASAN_OPTIONS", "")),
                },
            )
            try:
                self.session.start()
                # Answers to pings come to the root window (see _sync_with_program), and new windows are
                # told of (see _read_x_events).
                self.session.root.change_attributes(
                    event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask
                )
                self.wm_protocols = self.session._atom("WM_PROTOCOLS")
                self.net_wm_ping = self.session._atom("_NET_WM_PING")
                for event in events(self.seed, self.mode):
                    done = (max_events is not None and self.number >= max_events) or (
                        seconds is not None and time.monotonic() - self.started >= seconds
                    )
                    if done and event.kind == "start":
                        break
                    if done and event.kind != "end":
                        # The life in progress ends as every life does.
                        self._step(Event("end"))
                        break
                    self._step(event)
            finally:
                self._stop_xclip()
                self.session.close()
                if os.path.exists(self.link_calls):
                    with open(self.link_calls) as calls:
                        self.website_opened = len(calls.readlines())
        return self.summary()

    def _prepare_home(self, home):
        self.pictures = os.path.join(home, "Pictures")
        os.mkdir(self.pictures)
        write_pictures(self.pictures)
        self.stand_ins = os.path.join(home, "bin")
        os.mkdir(self.stand_ins)
        self.link_calls = os.path.join(home, "link-calls")
        opener = os.path.join(self.stand_ins, "xdg-open")
        with open(opener, "w") as script:
            script.write(f"#!/bin/sh\necho \"$@\" >> '{self.link_calls}'\n")
        os.chmod(opener, os.stat(opener).st_mode | stat.S_IXUSR)

    def _step(self, event):
        self.number += 1
        self.kinds[event.kind] += 1
        self.recent.append(f"{self.number:6d} {event}")
        try:
            outcome = getattr(self, "_do_" + event.kind.replace(" ", "_").replace("-", "_"))(event)
            if outcome:
                self.recent[-1] += f"  [{outcome}]"
            if self.trace is not None:
                self.trace.write(self.recent[-1] + "\n")
            if event.kind not in ("start", "end"):
                self._check_always()
        except StormFailure as failure:
            self.fail(str(failure))
        except Exception:
            # A time-out, or the driver itself: said with the seed and the events all the same.
            self.fail(traceback.format_exc())

    def fail(self, what):
        s = self.session
        log = ""
        if s is not None and s.program is not None:
            try:
                s.program.wait(timeout=10)  # a sanitizer writes its whole report, then ends it
            except subprocess.TimeoutExpired:
                pass
            log = s.log_text("program")
        raise StormFailure(
            f"storm failed: {what}\n"
            f"mode {self.mode}, seed {self.seed}, at event {self.number} "
            f"(replay: python3 storm.py --mode {self.mode} --seed {self.seed} --events {self.number})\n"
            f"last {len(self.recent)} events:\n  " + "\n  ".join(self.recent) + "\n"
            "end of the program's output:\n" + log[-20000:]
        )

    # ---- the program's state ------------------------------------------------------------

    def _windows(self):
        """The program's showing windows in WINDOW_ORDER, each as (name, WindowInfo): the
        title, MAIN_TITLE for the main window whatever its title, MENU for a menu (which
        takes the application's name as its title, as the splash window does)."""
        named = []
        for info in self.session.windows():
            if info.title == INVITATION_TITLE:
                name = MAIN_TITLE
            elif not info.managed and info.client != SPLASH_RECT:
                name = MENU
            else:
                name = info.title or "?"
            rank = WINDOW_ORDER.index(name) if name in WINDOW_ORDER else len(WINDOW_ORDER)
            named.append(
                ((rank, info.frame.x, info.frame.y, info.frame.width, info.frame.height), name, info)
            )
        named.sort(key=lambda entry: entry[0])
        return [(name, info) for _, name, info in named]

    def _managed_windows(self):
        """The showing windows that the window manager frames: those a user can move, close
        and give keys to."""
        return [(name, info) for name, info in self._windows() if info.managed]

    def _pick(self, fraction, windows):
        if not windows:
            return None, None
        title, info = windows[min(int(fraction * len(windows)), len(windows) - 1)]
        self.windows_touched[title] += 1
        return title, info

    def _window(self, title):
        for found, info in self._windows():
            if found == title:
                return info
        return None

    def _modal_showing(self, windows=None):
        return bool(self._modals(windows or self._windows()))

    def _modals(self, windows):
        """The file dialogs and message boxes that show: the picture's, and the mixing sheet's
        (its question about unsaved changes is a second window with the sheet's title)."""
        modals = [
            info for title, info in windows if title == OPEN_PICTURE_TITLE or title in SHEET_DIALOG_TITLES
        ]
        sheets = [info for title, info in windows if title == SHEET_TITLE]
        if len(sheets) > 1:
            # The question is the smaller of the two.
            modals.append(min(sheets, key=lambda info: info.client.width * info.client.height))
        return modals

    def _popup_showing(self, windows):
        return any(title == MENU for title, _ in windows)

    def _topmost_at(self, x, y):
        """The title and window of the program's window that shows at screen point (x, y)."""
        windows = self._windows()
        by_id = {info.window_id: (title, info) for title, info in windows}
        try:
            order = self.session.x_stacking_order(list(by_id))
        except Exception:
            return None, None
        for window_id in reversed(order):
            title, info = by_id[window_id]
            if info.frame.contains(x, y):
                return title, info
        return None, None

    def _accessible(self):
        """The control panel's accessible nodes of this life, found once."""
        if self.nodes is None:
            s = self.session
            application = s.accessible_application()
            panel = find_accessible(application, pyatspi.ROLE_FILLER, PANEL_TITLE)
            client = s.client_rect(s.window_titled(PANEL_TITLE).window_id)
            self.nodes = {
                "mix box": find_accessible(panel, pyatspi.ROLE_PANEL, "MIX"),
                "current colour": find_accessible(panel, pyatspi.ROLE_PANEL, "CURRENT COLOR"),
                "exit": find_accessible(panel, pyatspi.ROLE_PUSH_BUTTON, "Exit"),
                "pick color": find_accessible(panel, pyatspi.ROLE_PUSH_BUTTON, "Pick color"),
                "quality": control_at(panel, pyatspi.ROLE_SLIDER, client, PANEL_QUALITY_SLIDER),
            }
        return self.nodes

    def _rss_kib(self):
        with open(f"/proc/{self.session.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise StormFailure("no VmRSS for the program")

    # ---- the checks made after every event -------------------------------------------

    def _check_always(self):
        s = self.session
        if s.program.poll() is not None:
            raise StormFailure(f"the program ended with status {s.program.returncode}")
        faults = s.program_faults()
        if faults:
            raise StormFailure(f"the program reported {faults}")

        def main_and_panel():
            titles = {title for title, _ in self._windows()}
            return {MAIN_TITLE, PANEL_TITLE} <= titles

        try:
            wait_until(main_and_panel, 3, "the main window and the control panel")
        except TimeoutError:
            raise StormFailure(f"the main window or the control panel is gone: {self._windows()}") from None
        self.checks["main window and control panel"] += 1
        if not self.held:
            try:
                wait_until(lambda: not self._drag_goes_on(), 3, "the drag to end")
            except TimeoutError:
                raise StormFailure(
                    "a drag goes on after its button was released: the program keeps the pointer "
                    "grabbed, its drag icon under the pointer"
                ) from None
            self.checks["no drag left going on"] += 1
        # A question through the accessibility bus is answered by the program's event loop:
        # once it is, the program has come round to the input sent before it. The next event
        # waits for that, and a program that hangs fails here.
        try:
            slider_value(self._accessible()["quality"])
        except Exception as error:
            raise StormFailure(f"the program does not answer through accessibility: {error}") from None
        self._sync_with_program()
        self.checks["answers"] += 1

        life = self.lives[-1]
        life["events"] += 1
        if life["events"] % RSS_EVERY == 0 or life["events"] == WARM_UP_EVENTS:
            rss = self._rss_kib()
            life["end"] = rss
            if life["events"] == WARM_UP_EVENTS:
                life["warm"] = rss
            elif life["warm"] is not None:
                life["max growth"] = max(life["max growth"], rss - life["warm"])
                self.checks["memory"] += 1
                if rss - life["warm"] > RSS_GROWTH_BOUND_KIB:
                    raise StormFailure(
                        f"resident memory grew by {(rss - life['warm']) // 1024} MiB after warm-up "
                        f"({life['warm'] // 1024} MiB), more than {RSS_GROWTH_BOUND_KIB // 1024} MiB"
                    )

    def _check_mix_after_click(self, colour_now, where, check):
        """After a click that reached the picture: the mix labels are the mix of the colour
        `colour_now()` gives (the pixel the screen shows on the palette, the readout on a
        picture), at the quality the slider reports. `where` says which, in a failure."""
        nodes = self._accessible()
        seen = {}

        def mix_matches():
            rgb = colour_now()
            quality = slider_value(nodes["quality"])
            seen.update(rgb=rgb, quality=quality, labels=mix_labels(nodes["mix box"]))
            seen["expected"] = _expected_mix_labels(rgb, quality)
            return seen["labels"] == seen["expected"]

        try:
            wait_until(mix_matches, UI_TIMEOUT, "the mix labels")
        except TimeoutError:
            raise StormFailure(
                f"after a click {where} {seen.get('rgb')} at quality {seen.get('quality')} the mix shows "
                f"{seen.get('labels')}, expected {seen.get('expected')}"
            ) from None
        self.checks[check] += 1

    def _check_window(self, title, shows, why):
        """The window shows (or not) within the time-out. The notice's timer runs on from its
        first showing and hides it at its next tick, which may come a moment after it shows:
        its showing is told by the X server's MapNotify (see `_read_x_events`), which a
        moment's showing sends too."""
        if title == NOTICE_TITLE and shows:
            condition = self._notice_mapped
        else:
            condition = lambda: (self._window(title) is not None) == shows  # noqa: E731
        try:
            wait_until(condition, UI_TIMEOUT, title)
        except TimeoutError:
            raise StormFailure(
                f"{title!r} {'does not show' if shows else 'still shows'} after {why}; "
                f"the program's windows: {self._window_states()}"
            ) from None
        self.checks["window shows or hides"] += 1

    def _minimised(self, title):
        s = self.session
        return any(
            s.title(w) == title and s.wm_state_hidden(w) for w in s.client_list() if s.window_pid(w) == s.pid
        )

    def _window_states(self):
        """Every window of the program that the window manager manages, with its state,
        mapped or not: for a failure's message."""
        s = self.session
        return [
            (s.title(w), s.is_viewable(w), sorted(s.net_wm_states(w)), s.frame_rect(w))
            for w in s.client_list()
            if s.window_pid(w) == s.pid
        ]

    # ---- the events -----------------------------------------------------------------

    def _point_in(self, info, fx, fy):
        # A window may reach beyond the screen's edges; the pointer cannot.
        rect = info.client.intersected(Rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT))
        if rect.width == 0 or rect.height == 0:
            rect = Rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
        return rect.x + int(fx * rect.width), rect.y + int(fy * rect.height)

    def _target(self, event, second=False):
        """The screen point an event aims at, or None with the reason it is left out."""
        pick, fx, fy = (event.pick2, event.x2, event.y2) if second else (event.pick, event.x, event.y)
        windows = self._windows()
        # One pick in eight lands anywhere on the screen (the desktop, beside the windows).
        if pick >= 7 / 8 or not windows:
            return (int(fx * SCREEN_WIDTH), int(fy * SCREEN_HEIGHT)), None, None
        title, info = self._pick(pick * 8 / 7, windows)
        return self._point_in(info, fx, fy), title, info

    def _left_out(self, point, button, drag=False, on_title=False):
        """Why a press of `button` at the screen point is left out of the run, or None: it is
        judged by the window that shows there, whichever window the event aimed at.
        `on_title`: the press is on the middle of a title, away from the title bar's buttons."""
        title, info = self._topmost_at(*point)
        if title in (MAIN_TITLE, PANEL_TITLE) and not info.client.contains(*point) and not on_title:
            return "the title bar of the main window or the control panel (its buttons end or hide it)"
        if title == PANEL_TITLE and _inside(info.client, PANEL_EXIT_BUTTON, point):
            return "on the Exit button"
        if title == OPEN_PICTURE_TITLE and (button != 1 or drag):
            return "right, middle or drag in the file dialog"
        if title == OPEN_PICTURE_TITLE and point[1] - info.client.y < FILE_DIALOG_TOOL_BAR_HEIGHT:
            return "the file dialog's tool bar"
        return None

    def _leave_out(self, why):
        self.skipped[why] += 1
        return "left out: " + why

    def _do_start(self, event):
        s = self.session
        arguments = []
        for argument in event.detail:
            quality, _, name = argument.partition(":")
            arguments.append(os.path.join(self.pictures, name) if name else argument)
        s.program_args = arguments
        s.start_program()
        self.nodes = None
        # Until a sample size is chosen from the picture's menu, a hover reads one pixel.
        self.one_pixel_samples = True
        self.reduced_picture = False
        self.mapped = set()
        self.held = set()
        self.lives.append({"events": 0, "warm": None, "end": None, "max growth": 0})
        wait_until(
            lambda: {MAIN_TITLE, PANEL_TITLE} <= {title for title, _ in self._windows()},
            START_TIMEOUT,
            "the main window and the control panel",
        )
        return " ".join(arguments)

    def _do_end(self, event):
        """Ends the life with the Exit button: status 0 and no report from a sanitizer."""
        s = self.session
        self._release_held()
        self._clear_modals()
        s.click_control_in(self._at_home(PANEL_TITLE).client, PANEL_EXIT_BUTTON)
        try:
            # A mixing sheet with unsaved changes is asked about first: its changes discarded.
            if self.mode == "extended":
                self._discard_sheet_if_asked()
            status = s.wait_for_exit(EXIT_TIMEOUT)
        except TimeoutError:
            raise StormFailure(f"the program was still running {EXIT_TIMEOUT} s after Exit") from None
        if status != 0 or s.program_faults():
            raise StormFailure(f"the program ended with status {status}: {s.program_faults()}")
        self.checks["clean exit"] += 1
        life = self.lives[-1]
        memory = ""
        if life["warm"] is not None:
            memory = (
                f"; resident memory {life['warm'] // 1024} MiB after warm-up, {life['end'] // 1024} MiB "
                f"at the end, at most {life['max growth'] // 1024} MiB more"
            )
        return f"life of {life['events']} events ended{memory}"

    def _discard_sheet_if_asked(self):
        """Answers the mixing sheet's question "Discard", if it comes before the program ends."""
        s = self.session
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and s.program.poll() is None:
            if len([title for title, _ in self._windows() if title == SHEET_TITLE]) > 1:
                found = pyatspi.findAllDescendants(
                    s.accessible_application(),
                    lambda node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "Discard",
                )
                if found:
                    found[0].queryAction().doAction(0)
                    self.checks["unsaved sheet discarded at the end"] += 1
                    return
            time.sleep(0.1)

    def _do_move(self, event):
        point, title, _ = self._target(event)
        self.session.move_pointer(*point)
        return title

    def _do_click(self, event):
        s = self.session
        point, title, _ = self._target(event)
        why = self._left_out(point, event.button)
        if why:
            return self._leave_out(why)
        self._release_held()
        windows_before = self._windows()
        s.move_pointer(*point)
        shows, shown = self._topmost_at(*point)
        reaches_picture = (
            shows == MAIN_TITLE
            and shown.client.width >= MAIN_CLIENT_SIZE[0]
            and shown.client.height >= MAIN_CLIENT_SIZE[1]
            and _inside(shown.client, PICTURE_VIEW, point)
            and not self._modal_showing(windows_before)
            and not self._popup_showing(windows_before)
        )
        # A picture (not the palette) shows while "Pick color" does.
        on_picture = (
            reaches_picture and self.mode == "extended" and is_showing(self._accessible()["pick color"])
        )
        before = self._screen_pixel(point) if on_picture else None
        # On a picture the screen shows the picture scaled, in greys or under the ring: what a
        # click picks is what the "CURRENT COLOR" box reads at the pointer.
        readout = self._readout() if on_picture else None
        s.click_here(event.button)
        if on_picture and event.button == 3:
            # On a picture the right button opens the picture's menu (sample size, value
            # view, photo tools, paints) and picks nothing; the storm closes it, now and then
            # after choosing an item with the keys.
            self._sync_with_program()
            if self._popup_showing(self._windows()):
                steps = int(event.pick * 1000) % 8
                if steps < 6:
                    s.press_keys("Escape")
                else:
                    # Any item of the menu: the sample sizes, the sheet, the values, the photo
                    # tools' windows and the mirror, the Paints window.
                    for _ in range(int(event.x * 1000) % 12 + 1):
                        s.press_keys("Down")
                    s.press_keys("Return")
                    self.one_pixel_samples = False
                    self.checks["picture menu item chosen"] += 1
                wait_until(lambda: not self._popup_showing(self._windows()), UI_TIMEOUT, "the menu to close")
                self.checks["picture menu on a right click"] += 1
                return title
        if on_picture and event.button == 2:
            # The middle button pans a picture (a drag of it moves the view) and picks nothing.
            self.checks["middle click on a picture, no pick"] += 1
            return title
        if on_picture and before in (BLACK, WHITE):
            # The white margin beyond a picture picks nothing, and the sample ring's lines
            # (black and white) lie over it: no pick to check.
            return self._leave_out("a black or white pixel on the picture")
        if on_picture:
            self._check_pick_on_picture(readout)
        elif reaches_picture:
            self._check_mix_after_click(lambda: self._screen_pixel(point), "on", "mix after a click")
        return title

    def _readout(self):
        """The colour the "CURRENT COLOR" box reads, once the program has seen the pointer
        where it is: its accessible description, "red R, green G, blue B"."""
        self._sync_with_program()
        found = re.fullmatch(
            r"red (\d+), green (\d+), blue (\d+)", self._accessible()["current colour"].description
        )
        return tuple(int(channel) for channel in found.groups()) if found else None

    def _check_pick_on_picture(self, readout):
        """After a click on a picture: the mix is that of the colour the readout gave there,
        and, while samples are single pixels of a picture that is not reduced to fit, that colour is
        one of the picture's own."""
        if readout is None:
            raise StormFailure('the "CURRENT COLOR" box tells no colour over a picture')
        if self.one_pixel_samples and not self.reduced_picture and not picture_colour(readout):
            raise StormFailure(f"a pixel of a picture read as {readout}, which no picture holds")
        self._check_mix_after_click(
            lambda: readout, "on a picture where the readout was", "mix after a click on a picture"
        )

    def _do_zoom(self, event):
        """Ctrl + wheel: zooms a picture about the pointer (and does nothing elsewhere)."""
        s = self.session
        point, title, _ = self._target(event)
        s.move_pointer(*point)
        s.key_down("Control_L")
        try:
            for _ in range(event.detail[0]):
                s.press(event.button)
                s.release(event.button)
        finally:
            s.key_up("Control_L")
        return title

    def _do_view_key(self, event):
        """A key of the picture view, on the main window."""
        s = self.session
        info = self._window(MAIN_TITLE)
        if info is None:
            return self._leave_out("no main window")
        self._release_held()
        s.request_activate(info.window_id)
        try:
            wait_until(lambda: s.active_window() == info.window_id, 2, "the main window to be active")
        except TimeoutError:
            return self._leave_out("the main window did not take the focus")
        s.press_keys(*event.detail)
        return MAIN_TITLE

    def _screen_pixel(self, point):
        return self.session.screenshot(Rect(point[0], point[1], 1, 1)).pixel(*point)

    def _do_press(self, event):
        point, title, _ = self._target(event)
        why = self._left_out(point, 1, drag=True)
        if why:
            return self._leave_out(why)
        if 1 in self.held:
            return "already held"
        self.session.move_pointer(*point)
        self.session.press(1)
        self.held.add(1)
        return title

    def _do_release(self, event):
        point, title, _ = self._target(event)
        self.session.move_pointer(*point)
        if 1 not in self.held:
            return "not held"
        self._release_held()
        return title

    def _do_drag(self, event):
        s = self.session
        start, title, _ = self._target(event)
        end, end_title, _ = self._target(event, second=True)
        why = self._left_out(start, event.button, drag=True)
        if why is None and self._topmost_at(*end)[0] == OPEN_PICTURE_TITLE:
            why = "drag into the file dialog"
        if why is None and event.button == 3 and self.mode == "extended":
            shows, shown = self._topmost_at(*start)
            if (
                shows == MAIN_TITLE
                and _inside(shown.client, PICTURE_VIEW, start)
                and is_showing(self._accessible()["pick color"])
            ):
                # The press opens the picture's menu, whose items the release would choose.
                why = "a right-button drag on the picture (its menu takes the release)"
        if why:
            return self._leave_out(why)
        self._release_held()
        s.move_pointer(*start)
        s.press(event.button)
        for step in (1, 2, 3):
            s.move_pointer(
                start[0] + (end[0] - start[0]) * step // 3, start[1] + (end[1] - start[1]) * step // 3
            )
        s.release(event.button)
        return f"{title} -> {end_title}"

    def _do_wheel(self, event):
        s = self.session
        point, title, _ = self._target(event)
        s.move_pointer(*point)
        for _ in range(event.detail[0]):
            s.press(event.button)
            s.release(event.button)
        return title

    def _do_key(self, event):
        s = self.session
        keys = event.detail
        windows = self._managed_windows()
        if keys == ALT_F4:
            # Closing the main window ends the program: Alt+F4 goes to another window only.
            windows = [(t, i) for t, i in windows if t != MAIN_TITLE]
        title, info = self._pick(event.pick, windows)
        if info is None:
            return self._leave_out("no window for the key")
        self._release_held()
        s.request_activate(info.window_id)
        try:
            wait_until(lambda: s.active_window() == info.window_id, 2, "the window to be active")
        except TimeoutError:
            pass  # the key goes to the window that has the focus
        active = s.active_window()
        if keys == ALT_F4 and active != info.window_id:
            return self._leave_out("Alt+F4: the window did not take the focus")
        if keys in PRESSING_KEYS and active == self._window_id(PANEL_TITLE):
            if self._accessible()["exit"].getState().contains(pyatspi.STATE_FOCUSED):
                return self._leave_out("the Exit button has the focus")
        s.press_keys(*keys)
        return title

    def _window_id(self, title):
        info = self._window(title)
        return info.window_id if info else None

    def _do_button(self, event):
        s = self.session
        title, name = event.detail
        info = self._window(title)
        if info is None:
            return self._leave_out("a button of a window that does not show")
        self.windows_touched[title] += 1
        self._release_held()
        control = BUTTONS[title][name]
        x, y = s.visible_centre(info.window_id, control)
        point = (info.client.x + x, info.client.y + y)
        if not Rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT).contains(*point):
            # As a user would, the window is first moved back to where it starts.
            info = self._at_home(title)
            x, y = s.visible_centre(info.window_id, control)
            point = (info.client.x + x, info.client.y + y)
        # Another window may stand over the button: the control panel stays on top of all.
        why = self._left_out(point, 1)
        if why:
            return self._leave_out(why)
        windows = self._windows()
        shows, _ = self._topmost_at(*point)
        effects = {
            **BUTTON_EFFECTS,
            **(PLAIN_BUTTON_EFFECTS if self.mode == "plain" else EXTENDED_BUTTON_EFFECTS),
        }
        checked = (
            (title, name) in effects
            and shows == title
            and not self._modal_showing(windows)
            and not self._popup_showing(windows)
            # A notice that shows already may be hidden by its timer at any moment.
            and not (effects[(title, name)][0] == NOTICE_TITLE and self._window(NOTICE_TITLE) is not None)
            # A minimised window stays minimised: the buttons show a window without raising it.
            and not self._minimised(effects[(title, name)][0])
        )
        if checked:
            self._drain_x_events()
        s.click(*point)
        if checked:
            effect_title, effect_shows = effects[(title, name)]
            self._check_window(effect_title, effect_shows, f"a click on {name} of {title!r}")
        return "checked" if checked else "unchecked"

    def _do_window_move(self, event):
        s = self.session
        title, info = self._pick(event.pick, self._managed_windows())
        if info is None:
            return "no window"
        place = (int(event.x * 1000) - 100, int(event.y * 900))
        s.request_move(info.window_id, *place)
        return f"{title} to {place}"

    def _do_title_bar_drag(self, event):
        s = self.session
        title, info = self._pick(event.pick, self._managed_windows())
        if info is None:
            return "no window"
        self._release_held()
        left, right, top, bottom = s.frame_extents(info.window_id)
        if top < 4:
            return "no title bar"
        # The middle of the title, away from the icon and the buttons at the ends.
        start = (info.frame.x + info.frame.width // 2, info.frame.y + top // 2)
        if not Rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT).contains(*start):
            return self._leave_out("a title bar off the screen")
        why = self._left_out(start, 1, drag=True, on_title=True)  # another window may stand over it
        if why:
            return self._leave_out(why)
        end = (int(event.x * 1200) + 20, int(event.y * 950) + 5)
        s.move_pointer(*start)
        s.press(1)
        s.move_pointer((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        s.move_pointer(*end)
        s.release(1)
        return f"{title} to {end}"

    def _do_close_request(self, event):
        s = self.session
        title = event.detail[0]
        info = self._window(title)
        if info is None:
            return "not showing"
        self.windows_touched[title] += 1
        windows = self._windows()
        modal = self._modal_showing(windows)
        s.request_close(info.window_id)
        if not modal:
            self._check_window(title, False, "a close request")
            return "checked"
        return "unchecked: a modal window shows"

    def _do_open_picture(self, event):
        """Opens a picture through the file dialog by typing its path, as a user would."""
        s = self.session
        quality, name = event.detail
        self._prepare_picture()
        s.click_control_in(self._at_home(PANEL_TITLE).client, PANEL_OPEN_PICTURE_BUTTON)
        try:
            dialog = wait_until(lambda: self._window(OPEN_PICTURE_TITLE), UI_TIMEOUT, "the file dialog")
            wait_until(lambda: s.active_window() == dialog.window_id, UI_TIMEOUT, "the dialog's focus")
        except TimeoutError:
            raise StormFailure("Open Picture did not open the file dialog") from None
        s.type_text(os.path.join(self.pictures, name))
        s.press_keys("Return")
        wait_until(lambda: dialog.window_id not in self._window_ids(), UI_TIMEOUT, "the dialog to close")
        return self._check_picture_outcome(quality, name)

    def _prepare_picture(self):
        """Before a picture is opened or pasted: no splash window, dialog or menu in the way,
        and the palette showing, so that "Pick color" showing afterwards says the picture
        came. "Pick color" must bring the palette back."""
        s = self.session
        self._release_held()
        wait_until(lambda: self._window(SPLASH_TITLE) is None, START_TIMEOUT, "the splash window to go")
        self._clear_modals()
        pick_color = self._accessible()["pick color"]
        if is_showing(pick_color):
            s.click_control_in(self._at_home(PANEL_TITLE).client, PANEL_PICK_COLOR_BUTTON)
            try:
                wait_until(lambda: not is_showing(pick_color), UI_TIMEOUT, '"Pick color" to go')
            except TimeoutError:
                raise StormFailure('"Pick color" did not bring the palette back') from None
            self.checks["Pick color brings the palette back"] += 1

    def _window_ids(self):
        return [info.window_id for _, info in self._windows()]

    def _check_picture_outcome(self, quality, name):
        """A good picture shows ("Pick color" stands in place of the level slider); a bad one
        gets a message box, which is then closed."""
        if quality == "good":
            wait_until(lambda: is_showing(self._accessible()["pick color"]), UI_TIMEOUT, '"Pick color"')
            if self._modal_showing():
                raise StormFailure(f"a message box after the good picture {name}")
            self.checks["good picture shows"] += 1
            # A picture larger than the main window is reduced to fit: a view pixel then reads
            # the average of the picture's pixels under it, which the picture need not hold.
            self.reduced_picture = name == "wide.png"
            return "shown"
        try:
            message = wait_until(lambda: self._window(OPEN_PICTURE_TITLE), UI_TIMEOUT, "the message box")
        except TimeoutError:
            s = self.session
            raise StormFailure(
                f"no message box for the bad picture {name}; the active window is "
                f"{s.title(s.active_window() or 0)!r}, the clipboard offers {s.clipboard_targets().split()}"
            ) from None
        self.checks["bad picture refused"] += 1
        self.session.request_close(message.window_id)
        wait_until(lambda: message.window_id not in self._window_ids(), UI_TIMEOUT, "the message to close")
        return "refused"

    def _do_paste(self, event):
        """Puts a picture (or text) on the clipboard with xclip and presses Ctrl+V on the main
        window or the control panel."""
        s = self.session
        quality, name = event.detail
        self._prepare_picture()
        self._stop_xclip()
        # In the foreground (-quiet), so that it ends when told to and the clipboard is empty
        # again until the next paste.
        command = ["xclip", "-quiet", "-selection", "clipboard"]
        if name == "text":
            command += ["-t", "UTF8_STRING"]
            source, target = subprocess.PIPE, "UTF8_STRING"
        else:
            command += ["-t", "image/png", "-i", os.path.join(self.pictures, name)]
            source, target = subprocess.DEVNULL, "image/png"
        self.xclip = subprocess.Popen(
            command, env=s.env, stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
        )
        if source == subprocess.PIPE:
            self.xclip.stdin.write(b"not a picture")
            self.xclip.stdin.close()
        wait_until(lambda: target in s.clipboard_targets(), UI_TIMEOUT, "xclip to hold the clipboard")
        title = MAIN_TITLE if event.pick < 0.5 else PANEL_TITLE
        window_id = self._window_id(title)
        s.request_activate(window_id)
        wait_until(lambda: s.active_window() == window_id, UI_TIMEOUT, f"{title} to take the focus")
        s.press_keys("Control_L", "v")
        return self._check_picture_outcome(quality, name)

    # ---- helpers --------------------------------------------------------------------

    def _at_home(self, title):
        """The window, moved back to where it starts (if it was moved) so that its buttons
        show on the screen."""
        info = self._window(title)
        home = HOMES[title]
        if (info.frame.x, info.frame.y) != home:
            self.session.move_frame(info.window_id, home)
            self.checks["moved back to show a button"] += 1
            info = self._window(title)
        sheet = self._window(SHEET_TITLE)
        if sheet is not None and (sheet.frame.x, sheet.frame.y) != SHEET_HOME:
            self.session.move_frame(sheet.window_id, SHEET_HOME)
            self.checks["mixing sheet moved clear of the buttons"] += 1
        return info

    def _read_x_events(self):
        """Keeps the windows mapped since the last drain, and answers to pings. Every window
        made on the screen is asked for its own map events as it is made (CreateNotify)."""
        display = self.session.display
        while display.pending_events():
            event = display.next_event()
            if event.type == X.CreateNotify:
                # A window gone already is no error.
                event.window.change_attributes(
                    event_mask=X.StructureNotifyMask, onerror=xerror.CatchError(xerror.BadWindow)
                )
            elif event.type == X.MapNotify:
                self.mapped.add(event.window.id)
            elif event.type == X.ClientMessage and event.client_type == self.wm_protocols:
                self.pongs.add(tuple(event.data[1][:2]))

    def _drain_x_events(self):
        self._read_x_events()
        self.mapped = set()

    def _notice_mapped(self):
        """Whether the notice was mapped since the events were last drained, or shows."""
        self._read_x_events()
        s = self.session
        return any(s.title(window) == NOTICE_TITLE for window in self.mapped) or (
            self._window(NOTICE_TITLE) is not None
        )

    def _sync_with_program(self):
        """Waits until the program has handled the input sent so far: it answers a ping
        (_NET_WM_PING) to its main window once its event loop has come to the ping, which
        the X server queues behind that input. A menu that a click opens has been mapped by
        then, and the drawing the input caused has been asked for."""
        s = self.session
        main = self._window(MAIN_TITLE)
        if main is None:
            return
        self.ping_serial += 1
        ping = (self.net_wm_ping, self.ping_serial)
        message = xevent.ClientMessage(
            window=s._window(main.window_id),
            client_type=self.wm_protocols,
            data=(32, [*ping, main.window_id, 0, 0]),
        )
        s._window(main.window_id).send_event(message, event_mask=X.NoEventMask)
        s.display.flush()

        def answered():
            self._read_x_events()
            return ping in self.pongs

        try:
            wait_until(answered, UI_TIMEOUT, "the program to answer a ping", interval=0.002)
        except TimeoutError:
            raise StormFailure(f"the program did not answer a ping in {UI_TIMEOUT} s") from None
        self.pongs.discard(ping)

    def _drag_goes_on(self):
        """Whether a drag of the program goes on: its drag icon (a window of the tool-tip
        type) shows and it holds the pointer grabbed."""
        s = self.session
        icons = [
            info
            for name, info in self._windows()
            if name == MENU
            and "_NET_WM_WINDOW_TYPE_TOOLTIP"
            in {
                s.display.get_atom_name(atom)
                for atom in s._property(s._window(info.window_id), "_NET_WM_WINDOW_TYPE", Xatom.ATOM) or []
            }
        ]
        return bool(icons) and s.pointer_grabbed()

    def _release_held(self):
        """Releases the buttons held since a lone press, and waits until the program has
        handled the release (it may show the notice, which a check that follows must see)."""
        for button in sorted(self.held):
            self.session.release(button)
        if self.held:
            self.held = set()
            self._sync_with_program()

    def _clear_modals(self):
        """Closes the file dialog, message boxes and menus, so that a macro starts from the
        main window and the control panel."""
        s = self.session
        for _ in range(5):
            windows = self._windows()
            popups = [info for title, info in windows if title == MENU]
            modals = self._modals(windows)
            if not popups and not modals:
                return
            if popups:
                s.press_keys("Escape")
            for info in modals:
                s.request_close(info.window_id)
            time.sleep(0.3)
        raise StormFailure(f"the dialogs and menus would not close: {self._windows()}")

    def _stop_xclip(self):
        if self.xclip is not None:
            self.xclip.terminate()
            self.xclip.wait(timeout=10)
            self.xclip = None

    # ---- the summary ----------------------------------------------------------------

    def summary(self):
        warm = [life["warm"] for life in self.lives if life["warm"] is not None]
        growth = [life["max growth"] for life in self.lives if life["warm"] is not None]
        ends = [life["end"] for life in self.lives if life["end"] is not None]
        lines = [
            f"storm, {self.mode} mode, seed {self.seed}: {self.number} events in "
            f"{time.monotonic() - self.started:.0f} s, {len(self.lives)} lives of the program; nothing found",
            "events: " + _counts(self.kinds),
            "windows touched: " + _counts(self.windows_touched),
            "checks: " + _counts(self.checks),
            "left out: " + (_counts(self.skipped) or "none"),
            f"website opened through the stand-in xdg-open: {self.website_opened} times",
        ]
        if warm:
            lines.append(
                f"resident memory after warm-up: {min(warm) // 1024}-{max(warm) // 1024} MiB; "
                f"at the end of a life: {min(ends) // 1024}-{max(ends) // 1024} MiB; "
                f"largest growth after warm-up: {max(growth) // 1024} MiB "
                f"(bound {RSS_GROWTH_BOUND_KIB // 1024} MiB)"
            )
        return "\n".join(lines)


def _with_quarantine(options):
    """AddressSanitizer's options with its quarantine of freed memory at
    ASAN_QUARANTINE_MIB (see RSS_GROWTH_BOUND_KIB)."""
    kept = [
        option for option in options.split(":") if option and not option.startswith("quarantine_size_mb=")
    ]
    return ":".join(kept + [f"quarantine_size_mb={ASAN_QUARANTINE_MIB}"])


# The colours the storm's good pictures hold: the blocks, the tiny picture's six pixels, and
# the wide picture's (x % 256, y % 256, (x + y) % 256).
BLOCK_COLOURS = [(200, 120, 40), (30, 90, 210), (90, 90, 90), (10, 200, 90)]
TINY_COLOURS = {(255 * x // 2, 40, 255 * y) for x in range(3) for y in range(2)}


def picture_colour(rgb):
    red, green, blue = rgb
    return rgb in BLOCK_COLOURS or rgb in TINY_COLOURS or blue == (red + green) % 256


@functools.lru_cache(maxsize=4096)
def _expected_mix_labels(rgb, quality):
    return expected_mix_labels(rgb, quality)


def _inside(client, control, point):
    """Whether the screen point lies on the part of `control` (client coordinates) that shows."""
    visible = control.intersected(Rect(0, 0, client.width, client.height))
    return Rect(client.x + visible.x, client.y + visible.y, visible.width, visible.height).contains(*point)


def _counts(counter):
    return ", ".join(f"{name} {count}" for name, count in sorted(counter.items(), key=lambda kv: -kv[1]))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--mode", choices=sorted(MODES), required=True)
    parser.add_argument("--seed", type=int, default=None, help="a random one when not given")
    parser.add_argument("--events", type=int, default=None, help="stop after this many events")
    parser.add_argument("--minutes", type=float, default=None, help="stop after this many minutes")
    parser.add_argument("--trace", type=argparse.FileType("w"), help="write every event to this file")
    args = parser.parse_args(argv)
    if args.events is None and args.minutes is None:
        parser.error("give --events or --minutes")
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    print(f"storm: {args.mode} mode, seed {seed}", flush=True)
    storm = Storm(args.mode, seed, trace=args.trace)
    try:
        summary = storm.run(
            max_events=args.events, seconds=None if args.minutes is None else args.minutes * 60
        )
    except StormFailure as failure:
        print(failure, flush=True)
        return 1
    print(summary, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
