"""The extended mode's picture workspace, seen from outside on a real X server.

`tintavo --extended PHOTO`: a photo larger than the window, shown whole; zoomed in with
Ctrl + wheel about a point, which stays under the pointer (also for a landscape photo,
shorter than the window, and for `-` about the keyboard cursor); a sample of 5 × 5 pixels chosen
from the picture's menu and picked, and the readout, the picked colour's numbers and the mix
read through accessibility against the average worked out here; the keyboard cursor moved
and a colour picked with Return, both announced through the picture's accessible name; three
colours added to the mixing sheet with A, saved, and read back by tintavo-mix; "Pick color"
and back to the picture with B, where it was left, with its name line under it.
"""

import math
import os
import re
import subprocess
import tempfile
import time
import unittest

import pyatspi

from accessible import control_at, extents, find_accessible, is_showing, mix_labels, slider_value
from harness import Rect, Session, UI_TIMEOUT, wait_until
from picture_files import write_png
from program import (
    MAIN_FRAME_MOVED_TO,
    MAIN_TITLE,
    PANEL_QUALITY_SLIDER,
    PANEL_TITLE,
    SPLASH_RECT,
    expected_mix_labels,
)

# Every pixel of the photo tells where it lies: red and green are x and y below 256, blue
# counts the 256-pixel blocks.
# Twice the view's size both ways, so that the fitted view fills it and a zoom about a point
# is not held back by an edge.
WIDTH, HEIGHT = 1006, 1050
# The line under the picture: its file's name and size.
NAME_LINE = f"photo.png · {WIDTH} × {HEIGHT}"


def numbered(x, y):
    return (x % 256, y % 256, 16 * (x // 256) + y // 256)


def position(colour):
    red, green, blue = colour
    return 256 * (blue // 16) + red, 256 * (blue % 16) + green


def linear(level):
    value = level / 255
    return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4


def encoded(light):
    value = 12.92 * light if light <= 0.0031308 else 1.055 * light ** (1 / 2.4) - 0.055
    return int(math.floor(255 * value + 0.5))


def sample_average(x, y, side):
    """The side × side square around picture pixel (x, y), averaged in linear light."""
    reach = side // 2
    pixels = [
        numbered(px, py)
        for px in range(max(0, x - reach), min(WIDTH, x + reach + 1))
        for py in range(max(0, y - reach), min(HEIGHT, y + reach + 1))
    ]
    return tuple(encoded(sum(linear(p[c]) for p in pixels) / len(pixels)) for c in range(3))


class WorkspaceTest(unittest.TestCase):
    """One run of `tintavo --extended PHOTO`; the tests run in the order of their names."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tintavo-workspace-")
        cls.addClassCleanup(cls.folder.cleanup)
        photo = write_png(os.path.join(cls.folder.name, "photo.png"), WIDTH, HEIGHT, numbered)
        cls.session = s = Session(accessibility=True, program_args=["--extended", photo])
        cls.addClassCleanup(s.close)
        s.start()
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        panel_id = s.wait_for_window(PANEL_TITLE).window_id
        panel = find_accessible(s.accessible_application(), pyatspi.ROLE_FILLER, PANEL_TITLE)
        cls.panel = panel
        cls.mix_box = find_accessible(panel, pyatspi.ROLE_PANEL, "MIX")
        cls.current_box = find_accessible(panel, pyatspi.ROLE_PANEL, "CURRENT COLOR")
        cls.quality_slider = control_at(
            panel, pyatspi.ROLE_SLIDER, s.client_rect(panel_id), PANEL_QUALITY_SLIDER
        )
        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        s.move_frame(cls.main_id, MAIN_FRAME_MOVED_TO)
        # The control panel starts over the main window's right edge: moved clear of it.
        s.move_frame(panel_id, (700, 0))

    def screen_point(self, x, y):
        client = self.session.client_rect(self.main_id)
        return client.x + x, client.y + y

    def name_line(self):
        """The line under the picture that names it, as assistive technology reads it."""
        return find_accessible(self.session.accessible_application(), pyatspi.ROLE_LABEL, NAME_LINE)

    def readout(self):
        found = re.fullmatch(r"red (\d+), green (\d+), blue (\d+)", self.current_box.description)
        return tuple(map(int, found.groups())) if found else None

    def read_at(self, point):
        """The readout once the pointer is at `point` (moved there from beside it, within the
        window, so that the program sees a move)."""
        s = self.session
        s.move_pointer(point[0] - 3, point[1] - 3)
        s.move_pointer(*point)
        seen = []

        def settled():
            # The same colour twice in a row: the program has come round to the moves.
            seen.append(self.readout())
            return len(seen) > 1 and seen[-1] is not None and seen[-1] == seen[-2]

        wait_until(settled, UI_TIMEOUT, "the readout")
        return seen[-1]

    def test_1_the_photo_shows_whole(self):
        # Reduced to fit the view, the main window's client area above the name line: its
        # bottom-right corner on screen, no scroll bar over it.
        client = self.session.client_rect(self.main_id)
        line = extents(self.name_line())
        self.assertEqual(line.y + line.height, client.y + client.height)
        view_height = line.y - client.y
        scale = min(client.width / WIDTH, view_height / HEIGHT)
        shown = (math.ceil(WIDTH * scale - 0.5), math.ceil(HEIGHT * scale - 0.5))
        last = self.read_at(self.screen_point(shown[0] - 1, shown[1] - 1))
        x, y = position(last)
        self.assertGreaterEqual(x, WIDTH - 1 - 1 / scale)
        self.assertGreaterEqual(y, HEIGHT - 1 - 1 / scale)

    def test_2_ctrl_wheel_zooms_about_the_pointer(self):
        s = self.session
        point = self.screen_point(180, 150)
        before = position(self.read_at(point))
        s.key_down("Control_L")
        try:
            for _ in range(10):
                s.press(4)
                s.release(4)
        finally:
            s.key_up("Control_L")
        # Zoomed about 9 times: the picture pixel under the pointer is the one before (within
        # the one screen pixel it then covered), and each picture pixel covers several screen
        # pixels.
        after = position(self.read_at(point))
        self.assertLessEqual(abs(after[0] - before[0]), 3, (before, after))
        self.assertLessEqual(abs(after[1] - before[1]), 3, (before, after))
        shot = s.screenshot(Rect(point[0] - 12, point[1], 24, 1))
        row = [shot.pixel(point[0] - 12 + i, point[1]) for i in range(24)]
        self.assertLessEqual(len(set(row)), 8, row)
        self.assertTrue(
            all(position(colour)[1] == after[1] or colour in ((0, 0, 0), (255, 255, 255)) for colour in row)
        )

    def test_3_a_five_by_five_sample_picked(self):
        s = self.session
        point = self.screen_point(260, 300)
        centre = position(self.read_at(point))
        # The picture's menu, by keys: "1 pixel", "3 × 3", "5 × 5".
        s.click(*point, button=3)
        wait_until(s.pointer_grabbed, UI_TIMEOUT, "the picture's menu")
        for _ in range(3):
            s.press_keys("Down")
        s.press_keys("Return")
        wait_until(lambda: not s.pointer_grabbed(), UI_TIMEOUT, "the menu to close")
        # At about 4.7 view pixels a picture pixel, 5 x 5 view pixels cover about the picture
        # pixel at the pointer and the edges of its neighbours; on this picture's gradients,
        # within a level of the average of the 5 x 5 picture pixels about it.
        average = sample_average(*centre, 5)
        expected = wait_until(
            lambda: (lambda read: read if all(abs(a - b) <= 1 for a, b in zip(read, average)) else None)(
                self.read_at(point)
            ),
            UI_TIMEOUT,
            f"a 5 x 5 readout about {average}",
        )
        s.click_here()
        quality = slider_value(self.quality_slider)
        labels = expected_mix_labels(expected, quality)
        wait_until(lambda: mix_labels(self.mix_box) == labels, UI_TIMEOUT, f"the mix of {expected}")
        numbers = pyatspi.findAllDescendants(
            self.panel, lambda node: node.getRole() == pyatspi.ROLE_LABEL and node.name.startswith("R ")
        )
        self.assertEqual(len(numbers), 1)
        self.assertEqual(
            numbers[0].name.split(),
            ["R", str(expected[0]), "G", str(expected[1]), "B", str(expected[2]), "#%02X%02X%02X" % expected],
        )

    def test_4_keyboard_cursor_announced(self):
        s = self.session
        point = self.screen_point(300, 200)
        # Back to one-pixel samples ("1 pixel" is the menu's first item), so that the readout
        # tells the pixel.
        s.click(*point, button=3)
        wait_until(s.pointer_grabbed, UI_TIMEOUT, "the picture's menu")
        s.press_keys("Down")
        s.press_keys("Return")
        wait_until(lambda: not s.pointer_grabbed(), UI_TIMEOUT, "the menu to close")
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window active")
        before = position(self.read_at(point))
        s.press_keys("Shift_L", "Right")
        application = s.accessible_application()

        def announced(prefix):
            found = pyatspi.findAllDescendants(application, lambda node: node.name.startswith(prefix))
            return found[0].name if len(found) == 1 else None

        text = wait_until(lambda: announced("Colour at the cursor: "), UI_TIMEOUT, "the cursor's readout")
        # Zoomed in past one to one: ten steps of one picture pixel.
        moved = (before[0] + 10, before[1])
        self.assertEqual(position(self.readout()), moved)
        self.assertIn("#%02X%02X%02X" % numbered(*moved), text)
        s.press_keys("Return")
        picked = wait_until(lambda: announced("Picked "), UI_TIMEOUT, "the picked mix")
        self.assertIn("(#%02X%02X%02X)" % numbered(*moved), picked)
        self.assertIn("parts", picked)

    def test_5_three_colours_kept_on_the_sheet(self):
        s = self.session
        picked = []
        for x in (120, 240, 360):
            point = self.screen_point(x, 260)
            picked.append(self.read_at(point))
            s.click_here()
            s.request_activate(self.main_id)
            wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window active")
            s.press_keys("a")
        sheet = s.wait_for_window("Mixing sheet").window_id
        s.request_activate(sheet)
        wait_until(lambda: s.active_window() == sheet, UI_TIMEOUT, "the sheet active")
        s.press_keys("Control_L", "s")
        dialog = s.wait_for_window("Save Mixing Sheet").window_id
        wait_until(lambda: s.active_window() == dialog, UI_TIMEOUT, "the dialog to take the focus")
        path = os.path.join(self.folder.name, "kept.gpl")
        s.type_text(path)
        s.press_keys("Return")
        wait_until(lambda: os.path.exists(path), UI_TIMEOUT, "the sheet saved")
        # tintavo-mix reads the sheet back: the three colours, named by their hex form.
        result = subprocess.run(
            [os.environ["TINTAVO_MIX"], "--csv", path], capture_output=True, text=True, check=True
        )
        rows = result.stdout.splitlines()[1:]
        self.assertEqual(len(rows), 3, result.stdout)
        for row, colour in zip(rows, picked):
            hex_form = "#%02X%02X%02X" % colour
            self.assertIn(f'"{hex_form}"', row)
            self.assertIn(f"{colour[0]},{colour[1]},{colour[2]}", row)

    def test_6_back_to_the_picture_with_b(self):
        # A pick, then "Pick color" shows the palette without the name line; B on the main window
        # brings the picture back as it was left (zoomed in by the tests before), its name line
        # under it.
        s = self.session
        point = self.screen_point(200, 200)
        before = self.read_at(point)
        s.click_here()
        button = extents(find_accessible(self.panel, pyatspi.ROLE_PUSH_BUTTON, "Pick color"))
        s.click(button.x + button.width // 2, button.y + button.height // 2)
        wait_until(lambda: not is_showing(self.name_line()), UI_TIMEOUT, "the palette without the name line")
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window active")
        s.press_keys("b")
        wait_until(lambda: is_showing(self.name_line()), UI_TIMEOUT, "the name line again")
        self.assertEqual(self.read_at(point), before)


class ShorterPictureZoomTest(unittest.TestCase):
    """`tintavo --extended LANDSCAPE`: a photo wider than tall, which fitted leaves white below
    it; twelve Ctrl + wheel steps in and three `-` steps out keep the point under the pointer.
    The picture is read from the screen (this session needs no accessibility, which one
    process reads for one session only)."""

    WIDTH, HEIGHT = 1030, 618

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tintavo-landscape-")
        cls.addClassCleanup(cls.folder.cleanup)
        photo = write_png(os.path.join(cls.folder.name, "landscape.png"), cls.WIDTH, cls.HEIGHT, numbered)
        cls.session = s = Session(program_args=["--extended", photo])
        cls.addClassCleanup(s.close)
        s.start()
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        panel_id = s.wait_for_window(PANEL_TITLE).window_id
        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        s.move_frame(cls.main_id, MAIN_FRAME_MOVED_TO)
        s.move_frame(panel_id, (700, 0))

    screen_point = WorkspaceTest.screen_point

    def row_at(self, point):
        """The screen pixels from three left of `point` to three right of it."""
        shot = self.session.screenshot(Rect(point[0] - 3, point[1], 7, 1))
        return tuple(shot.pixel(point[0] - 3 + i, point[1]) for i in range(7))

    def changed_from(self, point, row):
        """The row at `point` once it is no longer `row` and has stopped changing."""

        def settled():
            first = self.row_at(point)
            time.sleep(0.1)
            return first if first != row and self.row_at(point) == first else None

        return wait_until(settled, UI_TIMEOUT, "the view to change")

    @staticmethod
    def picture_at(row):
        """Where in the picture the middle of `row` lies, by its colour: the pixel nearest the
        middle that the sample's ring (black and white) does not cover."""
        for offset in (0, 1, -1, 2, -2, 3, -3):
            colour = row[3 + offset]
            if colour not in ((0, 0, 0), (255, 255, 255)):
                return position(colour)
        raise AssertionError(f"only the ring at the pointer: {row}")

    def test_zoom_keeps_the_point_under_the_pointer(self):
        s = self.session
        client = s.client_rect(self.main_id)
        scale = min(client.width / self.WIDTH, client.height / self.HEIGHT)
        # Fitted, the picture fills the width and leaves white below it.
        self.assertLess(self.HEIGHT * scale, client.height - 100)
        point = self.screen_point(300, int(self.HEIGHT * scale) - 40)
        before = self.picture_at(self.row_at(point))
        # The pointer over the picture, once the program has put the one-pixel sample's ring
        # there (black two pixels left of it, then white).
        s.move_pointer(point[0] - 3, point[1] - 3)
        s.move_pointer(*point)
        fitted = wait_until(
            lambda: (lambda row: row if row[1:3] == ((0, 0, 0), (255, 255, 255)) else None)(
                self.row_at(point)
            ),
            UI_TIMEOUT,
            "the ring at the pointer",
        )
        s.key_down("Control_L")
        try:
            for _ in range(12):
                s.press(4)
                s.release(4)
        finally:
            s.key_up("Control_L")
        zoomed = self.changed_from(point, fitted)
        # About 7 screen pixels a picture pixel now; the picture pixel at the pointer is the one
        # before, within the one screen pixel (about two picture pixels) it covered fitted.
        after = self.picture_at(zoomed)
        self.assertLessEqual(abs(after[0] - before[0]), 3, (before, after))
        self.assertLessEqual(abs(after[1] - before[1]), 3, (before, after))
        # `-` steps out about the keyboard cursor, which is where the pointer reads.
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window active")
        for _ in range(3):
            s.press_keys("minus")
        out = self.picture_at(self.changed_from(point, zoomed))
        self.assertLessEqual(abs(out[0] - after[0]), 1, (after, out))
        self.assertLessEqual(abs(out[1] - after[1]), 1, (after, out))


if __name__ == "__main__":
    unittest.main()
