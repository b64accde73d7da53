"""The extended mode's windows on a laptop's screen (1366 × 768), as Openbox places and stacks
them: the mixing sheet and the Paints window open whole on the screen and clear of the
always-on-top control panel, so that a click on the sheet's title brings all of it into view;
the panel keeps beside the main window's right edge as that window is widened or maximised;
a maximised main window shows its fitted picture whole, clear of the panel at the screen's
edge, and the windows opened then (the sheet, Paints, Value groups, Main colours, Grid) open
clear of the panel too. The plain program's panel stays where it has always been.
"""

import os
import tempfile
import unittest

from harness import Rect, Session, UI_TIMEOUT, wait_until
from picture_files import write_png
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


# A picture twice as wide as high, red with a blue border: fitted to a maximised main window's
# whole view it would reach under the panel; its border tells whether its edges show.
PICTURE_WIDTH, PICTURE_HEIGHT, BORDER = 2000, 1000, 40


def bordered(x, y):
    inside = BORDER <= x < PICTURE_WIDTH - BORDER and BORDER <= y < PICTURE_HEIGHT - BORDER
    return (220, 30, 30) if inside else (30, 30, 220)


def kind(pixel):
    """What a screen pixel shows of the picture: "red", "blue", or None (anything else)."""
    red, green, blue = pixel
    if red > 150 and blue < 100 and green < 100:
        return "red"
    if blue > 150 and red < 100 and green < 100:
        return "blue"
    return None


class MaximisedPictureTest(unittest.TestCase):
    """`tintavo --extended PICTURE` on a 1366 × 768 screen, its main window maximised; the tests
    run in the order of their names."""

    @classmethod
    def setUpClass(cls):
        folder = tempfile.TemporaryDirectory(prefix="tintavo-places-")
        cls.addClassCleanup(folder.cleanup)
        picture = write_png(os.path.join(folder.name, "wide.png"), PICTURE_WIDTH, PICTURE_HEIGHT, bordered)
        cls.session = s = LaptopSession(program_args=["--extended", picture])
        cls.addClassCleanup(s.close)
        s.start()
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        cls.panel_id = s.wait_for_window(PANEL_TITLE).window_id
        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        s.request_maximise(cls.main_id)
        wait_until(
            lambda: s.frame_rect(cls.panel_id).right == LAPTOP.right,
            UI_TIMEOUT,
            "the panel to stand at the screen's right edge",
        )

    def row_left_of_panel(self, y):
        """What the screen shows of the picture along row `y`, from the main window's left edge
        to the panel's, as (x, kind) runs."""
        s = self.session
        client = s.client_rect(self.main_id)
        panel = s.frame_rect(self.panel_id)
        shot = s.screenshot(Rect(client.x, y, panel.x - client.x, 1))
        runs = []
        for x in range(client.x, panel.x):
            seen = kind(shot.pixel(x, y))
            if not runs or runs[-1][1] != seen:
                runs.append([x, seen])
        # The pixel or two where the reduction blends red and blue are none of the two.
        kept = []
        for at, (x, seen) in enumerate(runs):
            end = runs[at + 1][0] if at + 1 < len(runs) else panel.x
            if seen is None and end - x <= 2 and 0 < at < len(runs) - 1:
                continue
            if kept and kept[-1][1] == seen:
                continue
            kept.append((x, seen))
        return kept

    def test_1_the_fitted_picture_shows_whole_clear_of_the_panel(self):
        s = self.session
        client = s.client_rect(self.main_id)
        panel = s.frame_rect(self.panel_id)
        self.assertGreater(client.width, LAPTOP.width - 20)  # maximised indeed
        # A row through the picture's middle, beside the panel: left border, red, right border,
        # then the white beside the picture (or the panel's edge right after the border).
        y = client.y + 100
        self.assertLess(y, panel.bottom)

        def whole():
            kinds = [seen for _, seen in self.row_left_of_panel(y)]
            return kinds in (["blue", "red", "blue", None], ["blue", "red", "blue"])

        try:
            wait_until(whole, UI_TIMEOUT, "the picture fitted clear of the panel")
        except TimeoutError:
            self.fail(f"the row at y {y} left of the panel at x {panel.x} shows {self.row_left_of_panel(y)}")
        runs = self.row_left_of_panel(y)
        # Fitted into the width left of the panel: the picture reaches to within a few pixels of it.
        right_border_ends = runs[3][0] if len(runs) > 3 else panel.x
        self.assertGreater(right_border_ends, panel.x - 4)
        # Its foot shows too, above the name line: down a column, the last of it is the border.
        column = client.x + client.width // 4
        shot = s.screenshot(Rect(column, client.y, 1, client.height))
        kinds = [kind(shot.pixel(column, row)) for row in range(client.y, client.bottom)]
        shown = [seen for seen in kinds if seen]
        self.assertEqual(shown[-1], "blue")
        self.assertEqual(shown[0], "blue")

    def open_from_picture_menu(self, ups, title):
        """The window that the entry `ups` from the foot of the picture's menu opens."""
        s = self.session
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window to take the focus")
        # A right click on the picture where no window opened before stands over it.
        client = s.client_rect(self.main_id)
        others = [info.frame for info in s.windows() if info.window_id != self.main_id]
        spots = [(client.x + x, client.y + y) for y in range(20, 500, 40) for x in range(20, 1000, 40)]
        spot = next(spot for spot in spots if not any(frame.contains(*spot) for frame in others))
        s.click(*spot, button=3)
        wait_until(s.pointer_grabbed, UI_TIMEOUT, "the picture's menu")
        s.wait_for_stable_windows(lambda windows: any(not info.managed for info in windows))
        for _ in range(ups):
            s.press_keys("Up")
        s.press_keys("Return")
        wait_until(lambda: not s.pointer_grabbed(), UI_TIMEOUT, "the menu to close")
        s.wait_for_stable_windows(lambda windows: any(info.title == title for info in windows))
        return s.window_titled(title)

    def test_2_windows_opened_now_open_clear_of_the_panel(self):
        s = self.session
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window to take the focus")
        opened = []
        for key, title in (("a", SHEET_TITLE), ("p", PAINTS_TITLE)):
            s.request_activate(self.main_id)
            wait_until(
                lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window to take the focus"
            )
            s.press_keys(key)
            s.wait_for_stable_windows(lambda windows: any(info.title == title for info in windows))
            opened.append(s.window_titled(title))
        # From the foot of the picture's menu: Paints…, the marks, Mirrored, Grid…, Main
        # colours…, Value groups….
        for ups, title in ((4, "Grid"), (5, "Main colours"), (6, "Value groups")):
            opened.append(self.open_from_picture_menu(ups, title))
        panel = s.frame_rect(self.panel_id)
        for info in opened:
            with self.subTest(info.title):
                self.assertTrue(
                    within(LAPTOP, info.frame), f"{info.title} {info.frame} is not whole on the screen"
                )
                self.assertFalse(
                    overlaps(info.frame, panel), f"{info.title} {info.frame} is under the panel {panel}"
                )

    def test_3_the_name_shows_beside_a_panel_over_the_name_line(self):
        s = self.session
        # The panel moved over the main window's bottom-left corner, the name line's start.
        panel_height = s.frame_rect(self.panel_id).height
        s.move_frame(self.panel_id, (0, LAPTOP.bottom - panel_height))
        panel = s.frame_rect(self.panel_id)
        client = s.client_rect(self.main_id)
        self.assertGreater(panel.bottom, client.bottom - 5)

        # The name line's few rows right of the panel, where no other window stands over them.
        line = Rect(panel.right, client.bottom - 16, 400, 14)
        others = [info.frame for info in s.windows() if info.window_id not in (self.main_id, self.panel_id)]
        spots = [
            (x, y)
            for x in range(line.x, line.right)
            for y in range(line.y, line.bottom)
            if not any(frame.contains(x, y) for frame in others)
        ]
        self.assertGreater(len(spots), 100 * line.height)

        def text_beside_panel():
            shot = s.screenshot(line)
            return any(max(shot.pixel(x, y)) < 90 for x, y in spots)

        try:
            wait_until(text_beside_panel, UI_TIMEOUT, "the picture's name beside the panel")
        except TimeoutError:
            self.fail(f"no text of the name line shows right of the panel {panel}")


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
