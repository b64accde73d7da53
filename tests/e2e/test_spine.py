"""Start-up and shutdown of Tintavo, seen from outside on a real X server.

Each class starts the real program under Xvfb and Openbox (see harness.py) and
checks what a user would see: which windows come up, where, in what order, what
the palette looks like, when the splash window goes, and how the program ends.
"""

import os
import tempfile
import time
import unittest

from harness import Rect, Session, wait_until
from program import (
    CHART_TITLE,
    INFORMATION_TITLES,
    MAIN_CLIENT_SIZE,
    MAIN_FRAME_TOP_LEFT,
    MAIN_TITLE,
    PANEL_CHART_BUTTON,
    PANEL_CLIENT_SIZE,
    PANEL_EXIT_BUTTON,
    PANEL_FRAME_TOP_LEFT,
    PANEL_TITLE,
    PALETTE_LEVEL,
    SPLASH_RECT,
    SPLASH_TITLE,
    expected_palette_pixel,
)

# Picture pixels compared with the expected palette: the 280 x 280 figure and a
# black band right of and below it, well inside the scroll area's viewport
# whatever the width of the scroll bars.
COMPARED_PICTURE_SIZE = 440


def artifacts_dir():
    path = os.environ.get("TINTAVO_E2E_ARTIFACTS") or tempfile.gettempdir()
    os.makedirs(path, exist_ok=True)
    return path


def by_title(windows, title):
    matches = [info for info in windows if info.title == title]
    return matches[0] if len(matches) == 1 else None


def start_up_settled(windows):
    titles = [info.title for info in windows]
    return (
        MAIN_TITLE in titles and PANEL_TITLE in titles and any(info.client == SPLASH_RECT for info in windows)
    )


class StartUpTest(unittest.TestCase):
    """One run of the program from start until a few seconds after the splash
    window has gone. The observations are made in setUpClass in the order in
    which they happen; each test then checks one aspect of them."""

    SPLASH_WATCH_TIMEOUT = 10.0  # seconds after start
    WATCH_AFTER_SPLASH = 3.0  # seconds

    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.addClassCleanup(cls.session.close)
        cls.session.start()
        s = cls.session

        # Right after start: wait until the three windows have come up and settled.
        cls.at_start = s.wait_for_stable_windows(start_up_settled, quiet=0.3, timeout=3.5)
        ids = [info.window_id for info in cls.at_start]
        cls.stacking_at_start = [w for w in s.stacking_order() if w in ids]
        cls.x_stacking_at_start = s.x_stacking_order(ids)
        cls.main_id = by_title(cls.at_start, MAIN_TITLE).window_id
        cls.panel_id = by_title(cls.at_start, PANEL_TITLE).window_id
        splash = s.window_with_client_rect(SPLASH_RECT)
        cls.splash_id = splash.window_id if splash else None
        cls.splash_title = splash.title if splash else None

        # When does the splash window go?
        cls.splash_hidden_seconds = None
        while s.seconds_since_start() < cls.SPLASH_WATCH_TIMEOUT:
            if not s.is_viewable(cls.splash_id):
                cls.splash_hidden_seconds = s.seconds_since_start()
                break
            time.sleep(0.02)

        # Watch a few seconds more: the splash must stay away, the others stay put.
        cls.after_splash = []
        watch_end = time.monotonic() + cls.WATCH_AFTER_SPLASH
        while time.monotonic() < watch_end:
            cls.after_splash.append(s.windows())
            time.sleep(0.05)

        main_client = s.client_rect(cls.main_id)
        cls.main_client = main_client
        cls.palette_shot = s.screenshot(main_client)

        # A taskbar activates the main window: the panel must still stay above it.
        s.request_activate(cls.main_id)
        try:
            wait_until(lambda: s.active_window() == cls.main_id, 5, "the main window to be active")
        except TimeoutError:
            pass  # the stacking check below reports what the window manager did
        s.display.sync()
        ids = [cls.main_id, cls.panel_id]
        cls.stacking_after_raise = [w for w in s.stacking_order() if w in ids]
        cls.x_stacking_after_raise = s.x_stacking_order(ids)
        cls.active_after_raise = s.active_window()

    def test_exactly_three_windows_with_their_titles_right_after_start(self):
        self.assertEqual(len(self.at_start), 3, self.at_start)
        self.assertTrue(all(info.managed for info in self.at_start), self.at_start)
        titles = [info.title for info in self.at_start]
        for title in INFORMATION_TITLES:
            self.assertNotIn(title, titles)
        self.assertIn(MAIN_TITLE, titles)
        self.assertIn(PANEL_TITLE, titles)
        self.assertIsNotNone(self.splash_id, f"no window at {SPLASH_RECT}: {self.at_start}")
        self.assertEqual(self.splash_title, SPLASH_TITLE, "the splash window's title (_NET_WM_NAME)")

    def test_window_places_right_after_start(self):
        main = by_title(self.at_start, MAIN_TITLE)
        panel = by_title(self.at_start, PANEL_TITLE)
        self.assertEqual((main.frame.x, main.frame.y), MAIN_FRAME_TOP_LEFT, main)
        self.assertEqual((main.client.width, main.client.height), MAIN_CLIENT_SIZE, main)
        self.assertEqual((panel.frame.x, panel.frame.y), PANEL_FRAME_TOP_LEFT, panel)
        self.assertEqual((panel.client.width, panel.client.height), PANEL_CLIENT_SIZE, panel)
        self.assertIsNotNone(self.splash_id, f"no window at {SPLASH_RECT}: {self.at_start}")
        splash = [info for info in self.at_start if info.window_id == self.splash_id][0]
        self.assertEqual(splash.frame, SPLASH_RECT, "the splash window has no frame")

    def test_panel_and_splash_stay_above_main_window(self):
        for name, order in (("EWMH", self.stacking_at_start), ("X", self.x_stacking_at_start)):
            with self.subTest(stacking=name, moment="right after start"):
                self.assertEqual(len(order), 3, order)
                self.assertLess(order.index(self.main_id), order.index(self.panel_id), order)
                self.assertLess(order.index(self.main_id), order.index(self.splash_id), order)
        for name, order in (("EWMH", self.stacking_after_raise), ("X", self.x_stacking_after_raise)):
            with self.subTest(stacking=name, moment="after activating the main window"):
                self.assertEqual(self.active_after_raise, self.main_id, "the main window was not activated")
                self.assertLess(order.index(self.main_id), order.index(self.panel_id), order)

    def test_splash_hides_after_about_four_seconds_and_stays_hidden(self):
        self.assertIsNotNone(
            self.splash_hidden_seconds,
            f"the splash window was still shown {self.SPLASH_WATCH_TIMEOUT} s after start",
        )
        # The program's 4 s timer starts a little after the process; Qt's coarse
        # timers may fire up to 5 % early.
        self.assertGreaterEqual(self.splash_hidden_seconds, 3.7)
        self.assertLessEqual(self.splash_hidden_seconds, 6.0)

        main_before = by_title(self.at_start, MAIN_TITLE)
        panel_before = by_title(self.at_start, PANEL_TITLE)
        self.assertGreater(len(self.after_splash), 10)
        for windows in self.after_splash:
            self.assertEqual(
                sorted(info.title for info in windows), sorted([MAIN_TITLE, PANEL_TITLE]), windows
            )
            self.assertNotIn(self.splash_id, [info.window_id for info in windows])
            self.assertEqual(by_title(windows, MAIN_TITLE), main_before)
            self.assertEqual(by_title(windows, PANEL_TITLE), panel_before)

    def test_palette_on_screen_is_the_level_140_figure(self):
        shot = self.palette_shot
        client = self.main_client
        size = COMPARED_PICTURE_SIZE
        # Only the part of the client area that lies on the screen can be seen.
        compared = Rect(client.x, client.y, size, size).intersected(shot.rect)
        self.assertGreater(compared.width, 2 * PALETTE_LEVEL)
        self.assertGreater(compared.height, 2 * PALETTE_LEVEL)

        wrong = []
        for sy in range(compared.y, compared.bottom):
            for sx in range(compared.x, compared.right):
                x, y = sx - client.x, sy - client.y
                expected = expected_palette_pixel(PALETTE_LEVEL, x, y)
                actual = shot.pixel(sx, sy)
                if actual != expected:
                    wrong.append(((x, y), expected, actual))
        if wrong:
            path = os.path.join(artifacts_dir(), "tintavo-e2e-palette.ppm")
            shot.save_ppm(path)
            self.fail(
                f"{len(wrong)} of {compared.width * compared.height} picture pixels differ "
                f"(picture (x, y), expected, on screen): {wrong[:10]}; screenshot: {path}"
            )


class ShutdownTest(unittest.TestCase):
    """Each way of ending the program, each in a fresh run."""

    @staticmethod
    def settled_windows(session, with_splash=True):
        """The main window and the control panel once the start-up windows stand still; with
        the splash still up, or, for a case that waits for it to go anyway, with or without it
        (on a busy machine the windows may settle only after it has gone)."""

        def settled(windows):
            titles = [info.title for info in windows]
            return start_up_settled(windows) or (
                not with_splash and MAIN_TITLE in titles and PANEL_TITLE in titles
            )

        windows = session.wait_for_stable_windows(settled, quiet=0.2, timeout=10)
        return by_title(windows, MAIN_TITLE), by_title(windows, PANEL_TITLE)

    EXIT_TIMEOUT = 5.0  # seconds; the program ends at once, without a prompt

    def assert_ends_with_status_0(self, session):
        try:
            status = session.wait_for_exit(timeout=self.EXIT_TIMEOUT)
        except TimeoutError:
            status = None
        self.assertIsNotNone(
            status,
            f"the program was still running {self.EXIT_TIMEOUT} s later, "
            f"showing {[info.title for info in session.windows()]}",
        )
        self.assertEqual(status, 0, session.log_text("program"))

    def test_exit_button_ends_program(self):
        for case in ("nothing else open", "chart window open"):
            with self.subTest(case), Session() as session:
                _, panel = self.settled_windows(session)
                if case == "chart window open":
                    session.click_control(panel.window_id, PANEL_CHART_BUTTON)
                    session.wait_for_window(CHART_TITLE, timeout=5)
                session.click_control(panel.window_id, PANEL_EXIT_BUTTON)
                self.assert_ends_with_status_0(session)

    def test_closing_main_window_ends_program(self):
        for case in ("close request while the splash shows", "close key after the splash has gone"):
            with self.subTest(case), Session() as session:
                main, _ = self.settled_windows(session, with_splash=case.startswith("close request"))
                if case.startswith("close request"):
                    session.request_close(main.window_id)
                else:
                    wait_until(
                        lambda: session.window_with_client_rect(SPLASH_RECT) is None,
                        8,
                        "the splash window to go",
                    )
                    session.request_activate(main.window_id)
                    wait_until(
                        lambda: session.active_window() == main.window_id, 5, "the main window to be active"
                    )
                    session.press_keys("Alt_L", "F4")
                self.assert_ends_with_status_0(session)


if __name__ == "__main__":
    unittest.main()
