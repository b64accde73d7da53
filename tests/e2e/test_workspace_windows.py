"""The extended mode's windows on a laptop's screen (1366 × 768), as Openbox places and stacks
them: the mixing sheet and the Paints window open whole on the screen and clear of the
always-on-top control panel, so that a click on the sheet's title brings all of it into view;
and the panel keeps beside the main window's right edge as that window is widened or
maximised. The plain program's panel stays where it has always been.
"""

import unittest

from harness import Rect, Session, UI_TIMEOUT, wait_until
from program import MAIN_TITLE, PAINTS_TITLE, PANEL_FRAME_TOP_LEFT, PANEL_TITLE, SPLASH_RECT

LAPTOP = Rect(0, 0, 1366, 768)
SHEET_TITLE = "Mixing sheet"


class LaptopSession(Session):
    """A session whose screen is a laptop's."""

    screen_size = (LAPTOP.width, LAPTOP.height)

    def request_resize(self, window_id, width, height):
        """Asks the window manager for a client area of `width` × `height`, as a drag of the
        window's corner would."""
        north_west_gravity, size_given, from_pager = 1, (1 << 10) | (1 << 11), 2 << 12
        self._send_root_message(
            window_id,
            "_NET_MOVERESIZE_WINDOW",
            [north_west_gravity | size_given | from_pager, 0, 0, width, height],
        )

    def request_maximise(self, window_id):
        add = 1
        self._send_root_message(
            window_id,
            "_NET_WM_STATE",
            [add, self._atom("_NET_WM_STATE_MAXIMIZED_VERT"), self._atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2],
        )


def overlaps(a, b):
    return a.x < b.right and b.x < a.right and a.y < b.bottom and b.y < a.bottom


def within(outer, inner):
    return (
        inner.x >= outer.x
        and inner.y >= outer.y
        and inner.right <= outer.right
        and inner.bottom <= outer.bottom
    )


class LaptopScreenTest(unittest.TestCase):
    """One run of `tintavo --extended` on a 1366 × 768 screen; the tests run in the order of
    their names and each starts from where the one before left the program."""

    @classmethod
    def setUpClass(cls):
        cls.session = s = LaptopSession(program_args=["--extended"])
        cls.addClassCleanup(s.close)
        s.start()
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        cls.panel_id = s.wait_for_window(PANEL_TITLE).window_id
        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")

    def open_window(self, key, title):
        """The window that `key` on the main window opens, once it has settled."""
        s = self.session
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window to take the focus")
        s.press_keys(key)
        s.wait_for_stable_windows(lambda windows: any(info.title == title for info in windows))
        return s.window_titled(title)

    def assert_clear_and_whole(self, info):
        panel = self.session.frame_rect(self.panel_id)
        self.assertTrue(within(LAPTOP, info.frame), f"{info.title} {info.frame} is not whole on the screen")
        self.assertFalse(overlaps(info.frame, panel), f"{info.title} {info.frame} is under the panel {panel}")

    def test_1_the_panel_starts_where_it_always_has(self):
        frame = self.session.frame_rect(self.panel_id)
        self.assertEqual((frame.x, frame.y), PANEL_FRAME_TOP_LEFT)

    def test_2_the_sheet_opens_clear_of_the_panel_and_its_title_raises_it(self):
        s = self.session
        sheet = self.open_window("a", SHEET_TITLE)
        self.assert_clear_and_whole(sheet)
        # A click on its title, after the main window has come to the front, raises it whole.
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window to take the focus")
        s.click(sheet.frame.x + sheet.frame.width // 2, sheet.frame.y + (sheet.client.y - sheet.frame.y) // 2)
        wait_until(lambda: s.active_window() == sheet.window_id, UI_TIMEOUT, "the sheet to take the focus")
        order = s.stacking_order()
        self.assertGreater(order.index(sheet.window_id), order.index(self.main_id))

    def test_3_the_paints_window_opens_clear_of_the_panel(self):
        self.assert_clear_and_whole(self.open_window("p", PAINTS_TITLE))

    def test_4_the_panel_keeps_beside_a_wider_main_window(self):
        s = self.session
        start = s.frame_rect(self.panel_id)
        main = s.frame_rect(self.main_id)
        client = s.client_rect(self.main_id)
        s.request_resize(self.main_id, client.width + 200, client.height)
        wait_until(
            lambda: s.frame_rect(self.panel_id).x == start.x + 200,
            UI_TIMEOUT,
            "the panel to follow the main window's right edge",
        )
        self.assertEqual(s.frame_rect(self.panel_id).y, start.y)
        self.assertEqual(s.frame_rect(self.main_id).x, main.x)

    def test_5_a_maximised_main_window_has_the_panel_at_the_screens_edge(self):
        s = self.session
        s.request_maximise(self.main_id)
        wait_until(
            lambda: s.frame_rect(self.panel_id).right == LAPTOP.right,
            UI_TIMEOUT,
            "the panel to stand at the screen's right edge",
        )
        main = s.client_rect(self.main_id)
        panel = s.frame_rect(self.panel_id)
        self.assertGreater(main.width, LAPTOP.width - 20)  # maximised indeed
        self.assertGreater(panel.x, main.x + main.width // 2 + main.width // 4)


class PlainLaptopTest(unittest.TestCase):
    def test_the_plain_panel_stays_put_when_the_main_window_is_resized(self):
        with LaptopSession() as s:
            main_id = s.wait_for_window(MAIN_TITLE).window_id
            panel_id = s.wait_for_window(PANEL_TITLE).window_id
            wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
            client = s.client_rect(main_id)
            s.request_resize(main_id, client.width + 200, client.height)
            wait_until(
                lambda: s.client_rect(main_id).width != client.width, UI_TIMEOUT, "the main window to resize"
            )
            s.wait_for_stable_windows(lambda windows: True)
            frame = s.frame_rect(panel_id)
            self.assertEqual((frame.x, frame.y), PANEL_FRAME_TOP_LEFT)


if __name__ == "__main__":
    unittest.main()
