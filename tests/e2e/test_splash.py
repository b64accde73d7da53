"""The splash window on a real X server: its outline is the stored lettering, the
space between the letters lets the pointer through to the window beneath, it
cannot be dragged, and it goes about four seconds after start for good.

A probe window of our own, a plain blue managed window that stays on top, lies
under the splash rectangle; the program is started after it, so its stay-on-top
windows, the splash and the control panel, come up above it, while the main
window stays below it. Everything is observed in one run, in the order it
happens, because the splash window is only shown for four seconds.
"""

import os
import struct
import time
import unittest

from Xlib import X, Xatom, Xutil
from Xlib.ext import shape

from harness import Rect, Session, wait_until
from program import PANEL_FRAME_TOP_LEFT, PANEL_TITLE, SPLASH_RECT

HERE = os.path.dirname(os.path.abspath(__file__))
MASK_RESOURCE = os.path.join(HERE, "..", "..", "resources", "splash", "ShapedForm1.Mask2")

# Points are picked left of the control panel, which also covers part of the probe.
PANEL_FRAME_LEFT = PANEL_FRAME_TOP_LEFT[0]
RED = (255, 0, 0)
PROBE_COLOUR = (0, 0, 255)
# The probe's frame position; its client area then covers the splash rectangle.
PROBE_FRAME = Rect(0, 40, 900, 500)


def stored_lettering():
    """The pixels of the stored "Mask2" region, in window coordinates, read
    straight from the resource file (name, tag, count, then the payload)."""
    with open(MASK_RESOURCE, "rb") as resource:
        framed = resource.read()
    name_length = framed[0]
    payload = framed[1 + name_length + 1 + 4 :]
    count = struct.unpack_from("<I", payload, 4 + 8)[0]
    pixels = set()
    for index in range(count):
        left, top, right, bottom = struct.unpack_from("<iiii", payload, 4 + 32 + 16 * index)
        pixels.update((x, y) for x in range(left, right) for y in range(top, bottom))
    return pixels


def shape_pixels(display, window_id):
    """The window's bounding shape as a pixel set; the X server may band it
    differently from the stored rectangles, so only pixel sets are compared."""
    window = display.create_resource_object("window", window_id)
    reply = window.shape_get_rectangles(shape.SK.Bounding)
    pixels = set()
    for rect in reply.rectangles:
        pixels.update(
            (x, y) for x in range(rect.x, rect.x + rect.width) for y in range(rect.y, rect.y + rect.height)
        )
    return pixels


def gap_between_letters(lettering, right):
    """A point on the lettering's middle row, in the middle of the widest run of
    columns that no letter touches, between the first letter and `right`."""
    columns = {x for x, _ in lettering}
    rows = [y for _, y in lettering]
    best = None
    for x in range(min(columns), right):
        if x in columns:
            continue
        start = x
        while x not in columns:
            x += 1
        if best is None or x - start > best[1] - best[0]:
            best = (start, x)
    return (best[0] + best[1]) // 2, (min(rows) + max(rows)) // 2


def point_on_a_letter(lettering, right):
    """A lettering pixel left of `right` whose neighbours are lettering too."""
    for x, y in sorted(p for p in lettering if p[0] < right):
        if all((x + dx, y + dy) in lettering for dx in (-2, 0, 2) for dy in (-2, 0, 2)):
            return x, y
    raise AssertionError("the lettering has no solid point")


class SplashWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lettering = stored_lettering()
        cls.session = Session(launch_program=False)
        cls.addClassCleanup(cls.session.close)
        cls.session.start()
        s = cls.session
        cls.probe = cls._map_probe(s)
        s.start_program()

        splash = wait_until(lambda: s.window_with_client_rect(SPLASH_RECT), 3.5, "the splash window")
        cls.splash_id = splash.window_id
        # Openbox maps the splash before Qt has painted it: wait for the red.
        right = PANEL_FRAME_LEFT - SPLASH_RECT.x - 10
        gap = gap_between_letters(cls.lettering, right)
        letter = point_on_a_letter(cls.lettering, right)
        cls.gap = (SPLASH_RECT.x + gap[0], SPLASH_RECT.y + gap[1])
        cls.letter = (SPLASH_RECT.x + letter[0], SPLASH_RECT.y + letter[1])
        wait_until(lambda: s.screenshot().pixel(*cls.letter) == RED, 2, "red lettering")

        cls.outline = shape_pixels(s.display, cls.splash_id)
        cls.shot = s.screenshot(SPLASH_RECT)
        panel = s.window_titled(PANEL_TITLE)
        cls.panel_frame = panel.frame if panel else None

        # A press on a letter that is dragged, then a click between two letters. In this
        # order: a click on the probe makes Openbox raise it above the splash.
        cls._drain_probe_events()
        s.move_pointer(*cls.letter)
        s.press()
        # Held a moment, as a hand does: a window move that the press started has begun.
        time.sleep(0.2)
        for step in range(1, 11):
            s.move_pointer(cls.letter[0] + 12 * step, cls.letter[1] + 8 * step)
        s.release()
        cls.probe_presses_on_letter = cls._probe_presses_after(0.3)
        cls.splash_after_drag = s.window_with_client_rect(SPLASH_RECT)
        cls.splash_rect_after_drag = s.client_rect(cls.splash_id)
        s.click(*cls.gap)
        cls.probe_presses_at_gap = cls._probe_presses_after(0.3)
        cls.drag_done_at = s.seconds_since_start()

        # Then it goes, and stays away.
        cls.hidden_at = None
        while s.seconds_since_start() < 10:
            if not s.is_viewable(cls.splash_id):
                cls.hidden_at = s.seconds_since_start()
                break
            time.sleep(0.02)
        cls.shown_again = False
        watch_end = time.monotonic() + 2
        while time.monotonic() < watch_end:
            cls.shown_again = cls.shown_again or s.is_viewable(cls.splash_id)
            time.sleep(0.05)

    @classmethod
    def _map_probe(cls, s):
        screen = s.display.screen()
        probe = s.root.create_window(
            PROBE_FRAME.x,
            PROBE_FRAME.y,
            PROBE_FRAME.width,
            PROBE_FRAME.height,
            0,
            screen.root_depth,
            X.InputOutput,
            X.CopyFromParent,
            background_pixel=0x0000FF,
            event_mask=X.ButtonPressMask | X.ExposureMask,
        )
        probe.set_wm_name("probe")
        probe.change_property(
            s.display.intern_atom("_NET_WM_STATE"),
            Xatom.ATOM,
            32,
            [s.display.intern_atom("_NET_WM_STATE_ABOVE")],
        )
        probe.set_wm_normal_hints(
            flags=Xutil.USPosition | Xutil.USSize,
            x=PROBE_FRAME.x,
            y=PROBE_FRAME.y,
            width=PROBE_FRAME.width,
            height=PROBE_FRAME.height,
        )
        # Openbox may drop a map request that comes while it is still starting: ask again.
        for _ in range(10):
            probe.map()
            s.display.sync()
            try:
                wait_until(lambda: s.is_viewable(probe.id), 1, "the probe window")
                break
            except TimeoutError:
                continue
        wait_until(lambda: s.is_viewable(probe.id), 1, "the probe window")
        wait_until(
            lambda: s.screenshot().pixel(SPLASH_RECT.x, SPLASH_RECT.y) == PROBE_COLOUR,
            5,
            "the probe window to cover the splash rectangle",
        )
        return probe

    @classmethod
    def _drain_probe_events(cls):
        display = cls.session.display
        while display.pending_events():
            display.next_event()

    @classmethod
    def _probe_presses_after(cls, seconds):
        """The button presses that reached the probe window within `seconds`."""
        display = cls.session.display
        presses = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while display.pending_events():
                event = display.next_event()
                if event.type == X.ButtonPress and event.window.id == cls.probe.id:
                    presses.append((event.root_x, event.root_y))
            time.sleep(0.02)
        return presses

    def test_outline_is_the_stored_lettering(self):
        self.assertEqual(len(self.outline), len(self.lettering))
        self.assertEqual(self.outline, self.lettering)

    def test_only_red_lettering_shows(self):
        self.assertIsNotNone(self.panel_frame, "no control panel")
        wrong = []
        for y in range(SPLASH_RECT.y, SPLASH_RECT.bottom):
            for x in range(SPLASH_RECT.x, SPLASH_RECT.right):
                if self.panel_frame.contains(x, y):
                    continue
                in_lettering = (x - SPLASH_RECT.x, y - SPLASH_RECT.y) in self.lettering
                expected = RED if in_lettering else PROBE_COLOUR
                if self.shot.pixel(x, y) != expected:
                    wrong.append((x, y, self.shot.pixel(x, y)))
        if wrong:
            self.shot.save_ppm(os.path.join(os.environ.get("TMPDIR", "/tmp"), "splash-shot.ppm"))
        self.assertEqual(wrong[:10], [], f"{len(wrong)} pixels differ")

    def test_click_between_letters_reaches_the_window_below(self):
        self.assertEqual(self.probe_presses_at_gap, [self.gap])

    def test_press_and_drag_on_the_lettering_does_not_move_it(self):
        self.assertEqual(self.probe_presses_on_letter, [], "the press went through the letter")
        self.assertIsNotNone(self.splash_after_drag, "the splash window left its place")
        self.assertEqual(self.splash_rect_after_drag, SPLASH_RECT)

    def test_hidden_about_four_seconds_after_start_for_good(self):
        self.assertLess(self.drag_done_at, 3.5, "the checks took too long to be meaningful")
        self.assertIsNotNone(self.hidden_at, "still shown 10 s after start")
        self.assertGreaterEqual(self.hidden_at, 3.5)
        self.assertLessEqual(self.hidden_at, 6.0)
        self.assertFalse(self.shown_again)


if __name__ == "__main__":
    unittest.main()
