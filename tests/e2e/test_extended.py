"""The extended mode, seen from outside on a real X server.

`tintavo --extended`: the real palette-level slider moved with keys and the pointer,
and the figure on screen compared with the palette for the position the slider
reports through accessibility; a picture opened through the file dialog by typing
its path, its colours hovered and clicked and the mix read through accessibility;
a picture pasted from another program's clipboard (xclip); a corrupt file's
message; the way back to the palette. Then `tintavo PICTURE` and the command
line's mistakes.
"""

import os
import subprocess
import tempfile
import time
import unittest

import pyatspi

from accessible import control_at, find_accessible, is_showing, mix_labels, slider_value
from harness import Rect, Session, UI_TIMEOUT, _clean_environment, wait_until
from picture_files import blocks, png_bytes, write_png
from program import (
    MAIN_FRAME_MOVED_TO,
    MAIN_TITLE,
    OPEN_PICTURE_TITLE,
    PANEL_EXIT_BUTTON,
    PANEL_LEVEL_SLIDER,
    PANEL_OPEN_PICTURE_BUTTON,
    PANEL_PICK_COLOR_BUTTON,
    PANEL_QUALITY_SLIDER,
    PANEL_TITLE,
    PICTURE_VIEW,
    SPLASH_RECT,
    expected_mix_labels,
    expected_palette_pixel,
)

WHITE = (255, 255, 255)
# The level slider's groove and thumb lie left of its tick marks, at this x within it.
SLIDER_GROOVE_X = 16

# The opened picture: four blocks of colours a photo might hold, 60 × 100 pixels each.
PICTURE_COLOURS = [(200, 120, 40), (30, 90, 210), (90, 90, 90), (10, 200, 90)]
BLOCK_WIDTH = 60
PICTURE_HEIGHT = 100
# The pasted picture: two other blocks.
PASTED_COLOURS = [(250, 230, 20), (120, 0, 60)]


class ExtendedTest(unittest.TestCase):
    """One run of `tintavo --extended`; the tests run in the order of their names and
    each starts from where the one before left the program."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tintavo-pictures-")
        cls.addClassCleanup(cls.folder.cleanup)
        width, height, pixel = blocks(PICTURE_COLOURS, BLOCK_WIDTH, PICTURE_HEIGHT)
        cls.picture = write_png(os.path.join(cls.folder.name, "blocks.png"), width, height, pixel)
        cls.picture_size = (width, height)
        with open(os.path.join(cls.folder.name, "corrupt.png"), "wb") as corrupt:
            corrupt.write(png_bytes(width, height, pixel)[:200])
        cls.corrupt = corrupt.name

        cls.session = s = Session(accessibility=True, program_args=["--extended"])
        cls.addClassCleanup(s.close)
        s.start()
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        cls.panel_id = s.wait_for_window(PANEL_TITLE).window_id
        application = s.accessible_application()
        cls.application = application
        panel = find_accessible(application, pyatspi.ROLE_FILLER, PANEL_TITLE)
        cls.mix_box = find_accessible(panel, pyatspi.ROLE_PANEL, "MIX")
        cls.current_box = find_accessible(panel, pyatspi.ROLE_PANEL, "CURRENT COLOR")
        cls.pick_color = find_accessible(panel, pyatspi.ROLE_PUSH_BUTTON, "Pick color")
        panel_client = s.client_rect(cls.panel_id)
        cls.level_slider = control_at(panel, pyatspi.ROLE_SLIDER, panel_client, PANEL_LEVEL_SLIDER)
        cls.quality_slider = control_at(panel, pyatspi.ROLE_SLIDER, panel_client, PANEL_QUALITY_SLIDER)

        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        s.move_frame(cls.main_id, MAIN_FRAME_MOVED_TO)

    # ---- what the screen shows ------------------------------------------------------

    @classmethod
    def picture_shot(cls):
        """The picture's pixels on screen, as far as the scroll area shows them."""
        client = cls.session.client_rect(cls.main_id)
        return cls.session.screenshot(
            Rect(
                client.x + PICTURE_VIEW.x, client.y + PICTURE_VIEW.y, PICTURE_VIEW.width, PICTURE_VIEW.height
            )
        )

    @classmethod
    def figure_mismatches(cls, expected, step=3):
        """Picture pixels on screen (every `step`-th row and column, and the last ones)
        that differ from `expected(x, y)`: a few of them, and how many."""
        shot = cls.picture_shot()
        wrong = []
        for y in sorted(set(range(0, shot.rect.height, step)) | {shot.rect.height - 1}):
            for x in sorted(set(range(0, shot.rect.width, step)) | {shot.rect.width - 1}):
                seen = shot.pixel(shot.rect.x + x, shot.rect.y + y)
                if seen != expected(x, y):
                    wrong.append(((x, y), seen, expected(x, y)))
        return wrong

    def assert_shows(self, expected, what):
        try:
            wait_until(lambda: not self.figure_mismatches(expected, step=9), UI_TIMEOUT, what)
        except TimeoutError:
            pass  # the full comparison below says what is wrong
        wrong = self.figure_mismatches(expected)
        self.assertEqual(wrong[:5], [], f"{what}: {len(wrong)} pixels differ")

    def assert_palette_at_slider(self):
        level = slider_value(self.level_slider)
        self.assert_shows(lambda x, y: expected_palette_pixel(level, x, y), f"the palette at level {level}")
        return level

    def picture_pixel(self, colours, size):
        width, height = size

        def pixel(x, y):
            if x >= width or y >= height:
                return WHITE
            return colours[min(x // BLOCK_WIDTH, len(colours) - 1)]

        return pixel

    def assert_notice_never_shown(self):
        self.assertNotIn("MESSAGE", [info.title for info in self.session.windows()])

    def screen_point(self, x, y):
        client = self.session.client_rect(self.main_id)
        return client.x + x, client.y + y

    def slider_screen_point(self, x, y):
        client = self.session.client_rect(self.panel_id)
        return client.x + PANEL_LEVEL_SLIDER.x + x, client.y + PANEL_LEVEL_SLIDER.y + y

    def open_through_dialog(self, path):
        s = self.session
        s.click_control(self.panel_id, PANEL_OPEN_PICTURE_BUTTON)
        dialog = s.wait_for_window(OPEN_PICTURE_TITLE).window_id
        wait_until(lambda: s.active_window() == dialog, UI_TIMEOUT, "the dialog to take the focus")
        s.type_text(path)
        s.press_keys("Return")
        wait_until(
            lambda: dialog not in [info.window_id for info in s.windows()], UI_TIMEOUT, "the dialog to close"
        )

    # ---- the tests ------------------------------------------------------------------------

    def test_1_level_slider_with_the_pointer_and_keys(self):
        s = self.session
        self.assertEqual(slider_value(self.level_slider), 140)
        self.assert_palette_at_slider()

        # A click beside the thumb, below it: a page step towards the click.
        s.click(*self.slider_screen_point(SLIDER_GROOVE_X, PANEL_LEVEL_SLIDER.height - 6))
        wait_until(lambda: slider_value(self.level_slider) != 140, UI_TIMEOUT, "the slider to move")
        self.assertEqual(self.assert_palette_at_slider(), 142)

        # Keys on the focused slider.
        for key, level in (("Home", 0), ("End", 255), ("Up", 254), ("Page_Up", 252), ("Down", 253)):
            before = slider_value(self.level_slider)
            s.press_keys(key)
            wait_until(
                lambda: slider_value(self.level_slider) != before, UI_TIMEOUT, f"{key} to move the slider"
            )
            self.assertEqual(self.assert_palette_at_slider(), level, key)

        # A drag of the thumb from the top (level 0): the figure follows before the release.
        s.press_keys("Home")
        wait_until(lambda: slider_value(self.level_slider) == 0, UI_TIMEOUT, "the slider at 0")
        top = self.slider_screen_point(SLIDER_GROOVE_X, 12)
        s.move_pointer(*top)
        s.press(1)
        s.move_pointer(top[0], top[1] + 120)
        wait_until(
            lambda: slider_value(self.level_slider) > 50, UI_TIMEOUT, "the thumb to follow the pointer"
        )
        dragged = self.assert_palette_at_slider()
        s.release(1)
        self.assertGreater(dragged, 50)
        self.assert_notice_never_shown()

    def test_2_open_a_picture_through_the_dialog(self):
        self.open_through_dialog(self.picture)
        self.assert_shows(self.picture_pixel(PICTURE_COLOURS, self.picture_size), "the opened picture")
        wait_until(lambda: is_showing(self.pick_color), UI_TIMEOUT, '"Pick color" to show')
        self.assertFalse(is_showing(self.level_slider))
        self.assert_notice_never_shown()

    def test_3_hover_and_click_on_the_picture(self):
        s = self.session
        quality = slider_value(self.quality_slider)
        for index, colour in enumerate(PICTURE_COLOURS):
            point = self.screen_point(index * BLOCK_WIDTH + 20, 40 + index)
            s.move_pointer(*point)
            description = "red %d, green %d, blue %d" % colour
            wait_until(
                lambda: self.current_box.description == description, UI_TIMEOUT, f"hover over {colour}"
            )
            s.click_here()
            expected = expected_mix_labels(colour, quality)
            try:
                wait_until(lambda: mix_labels(self.mix_box) == expected, UI_TIMEOUT, f"the mix of {colour}")
            except TimeoutError:
                pass
            self.assertEqual(mix_labels(self.mix_box), expected, colour)

    def test_4_paste_a_picture_from_another_program(self):
        s = self.session
        width, height, pixel = blocks(PASTED_COLOURS, BLOCK_WIDTH, 50)
        pasted = write_png(os.path.join(self.folder.name, "pasted.png"), width, height, pixel)
        xclip = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", pasted],
            env=s.env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        try:
            wait_until(
                lambda: "image/png" in s.clipboard_targets(), UI_TIMEOUT, "xclip to hold the clipboard"
            )
            s.request_activate(self.main_id)
            wait_until(
                lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window to take the focus"
            )
            s.press_keys("Control_L", "v")
            self.assert_shows(self.picture_pixel(PASTED_COLOURS, (width, height)), "the pasted picture")
        finally:
            xclip.terminate()
            xclip.wait(timeout=10)

    def test_5_a_corrupt_file_says_why_and_changes_nothing(self):
        s = self.session
        before = self.picture_shot()
        self.open_through_dialog(self.corrupt)
        message = s.wait_for_window(OPEN_PICTURE_TITLE).window_id
        texts = wait_until(
            lambda: [
                node.name
                for node in pyatspi.findAllDescendants(
                    self.application,
                    lambda node: node.getRole() == pyatspi.ROLE_LABEL and "corrupt.png" in node.name,
                )
            ],
            UI_TIMEOUT,
            "the message naming the file",
        )
        self.assertIn(self.corrupt, texts[0])
        self.assertGreater(len(texts[0].splitlines()), 1, "the message says why")
        s.press_keys("Return")
        wait_until(
            lambda: message not in [info.window_id for info in s.windows()],
            UI_TIMEOUT,
            "the message to close",
        )
        # The main window repaints where the box stood once the box has gone.
        try:
            wait_until(lambda: self.picture_shot().data == before.data, UI_TIMEOUT, "the picture as it was")
        except TimeoutError:
            pass
        self.assertEqual(self.picture_shot().data, before.data)

    def test_6_pick_color_goes_back_to_the_palette(self):
        s = self.session
        s.click_control(self.panel_id, PANEL_PICK_COLOR_BUTTON)
        wait_until(lambda: is_showing(self.level_slider), UI_TIMEOUT, "the level slider to come back")
        self.assertFalse(is_showing(self.pick_color))
        self.assert_palette_at_slider()
        self.assert_notice_never_shown()

    def test_7_exit_ends_cleanly(self):
        # After pictures, pastes and a refused file: status 0 and nothing reported (under the
        # sanitizers, no leak either).
        s = self.session
        s.click_control(self.panel_id, PANEL_EXIT_BUTTON)
        self.assertEqual(s.wait_for_exit(UI_TIMEOUT), 0, s.log_text("program"))
        self.assertEqual(s.program_faults(), [], s.log_text("program"))


class PictureOnTheCommandLineTest(unittest.TestCase):
    def test_the_picture_shows_from_the_start(self):
        with tempfile.TemporaryDirectory(prefix="tintavo-pictures-") as folder:
            width, height, pixel = blocks(PICTURE_COLOURS, BLOCK_WIDTH, PICTURE_HEIGHT)
            picture = write_png(os.path.join(folder, "start.png"), width, height, pixel)
            with Session(program_args=[picture]) as s:
                main_id = s.wait_for_window(MAIN_TITLE).window_id
                client = s.client_rect(main_id)
                # The window starts partly off the screen; the block pixels that show.
                points = [(x, y) for x in range(5, width, 7) for y in range(5, height, 7)]

                def shows_picture():
                    shot = s.screenshot(client)
                    return all(
                        shot.pixel(client.x + x, client.y + y) == pixel(x, y)
                        for x, y in points
                        if client.x + x >= 0 and client.y + y >= 0
                    )

                wait_until(shows_picture, UI_TIMEOUT, "the picture on screen")


class UnreadablePictureAtStartTest(unittest.TestCase):
    def test_the_message_shows_above_the_splash(self):
        with tempfile.TemporaryDirectory(prefix="tintavo-pictures-") as folder:
            missing = os.path.join(folder, "unreadable.jpg")
            with Session(program_args=[missing]) as s:
                box = s.wait_for_window(OPEN_PICTURE_TITLE, timeout=UI_TIMEOUT).window_id
                splash = s.window_with_client_rect(SPLASH_RECT)
                self.assertIsNotNone(splash, "the splash window still shows with the message")
                # Both stay on top of other windows; the message, the newer, above the splash.
                order = s.x_stacking_order([splash.window_id, box])
                self.assertEqual(order, [splash.window_id, box])


class CommandLineTest(unittest.TestCase):
    """The command line's answers, with a display at hand: no window shows for them."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(launch_program=False, with_dbus=False)
        cls.addClassCleanup(cls.session.close)
        cls.session.start()

    def run_program(self, *args, env=None):
        environment = dict(self.session.env, QT_QPA_PLATFORM="xcb") if env is None else env
        return subprocess.run(
            [os.environ["TINTAVO_BINARY"], *args],
            env=environment,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            timeout=30,
        )

    def test_help_and_version(self):
        result = self.run_program("--help")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("--extended", result.stdout)
        self.assertIn("PICTURE", result.stdout)
        result = self.run_program("--version")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"^tintavo \d+\.\d+\n$")

    def test_mistakes_end_with_one_line_and_status_2(self):
        for args in (["--bogus"], ["one.png", "two.png"], ["--extended", "-x"]):
            result = self.run_program(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, "", args)
            self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
            self.assertIn("--help", result.stderr)
        time.sleep(0.5)
        self.assertEqual(self.session.client_list(), [], "a window showed")

    def test_no_display_says_so_in_one_line(self):
        base = _clean_environment()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            base.pop(name, None)
        cases = {
            "no display": base,
            "a display that is not there": dict(base, DISPLAY=":4242"),
        }
        for case, env in cases.items():
            for args in ([], ["--extended"]):
                result = self.run_program(*args, env=env)
                self.assertEqual(result.returncode, 1, (case, args, result.stderr))
                self.assertEqual(len(result.stderr.splitlines()), 1, (case, result.stderr))
                self.assertIn("DISPLAY", result.stderr)
                self.assertNotIn("einstall", result.stderr)


if __name__ == "__main__":
    unittest.main()
