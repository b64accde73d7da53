"""The real program in environments that users may have, on a real X server.

- A locale whose decimal separator is a comma, and the C locale: the black
  part's third reads "1,50" and "1.50", read through the accessibility tree.
- Only one font family on the machine, so "MS Sans Serif" is missing: the
  windows keep their places and sizes and draw their captions.
- A scale factor of 2: the palette is exact per logical pixel (each one a 2 x 2
  block of its colour), and the readout shows the logical pixel under the pointer
  whichever of its four screen pixels the pointer is on.
- No window manager at all: the windows still appear at their places, the
  splash window still goes, and Exit still ends the program.

A run with no browser and no xdg-open on the PATH is in test_windows.py.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import pyatspi

from harness import EXIT_TIMEOUT, Rect, START_TIMEOUT, Session, UI_TIMEOUT, wait_until
from program import (
    CURRENT_COLOR_PLAIN_AREA,
    GREY_POINT,
    MAIN_CLIENT_SIZE,
    MAIN_FRAME_TOP_LEFT,
    MAIN_TITLE,
    PALETTE_LEVEL,
    PANEL_CLIENT_SIZE,
    PANEL_CURRENT_COLOR_BOX,
    PANEL_EXIT_BUTTON,
    PANEL_FRAME_TOP_LEFT,
    PANEL_TITLE,
    SPLASH_RECT,
    SPLASH_TITLE,
    expected_palette_pixel,
)

# With no window manager there is no frame: a window's client area stands where its frame
# would.
MAIN_CLIENT = Rect(*MAIN_FRAME_TOP_LEFT, *MAIN_CLIENT_SIZE)
PANEL_CLIENT = Rect(*PANEL_FRAME_TOP_LEFT, *PANEL_CLIENT_SIZE)
# The box's area below its caption, on the panel.
PANEL_CURRENT_COLOR_PLAIN_AREA = Rect(
    PANEL_CURRENT_COLOR_BOX.x + CURRENT_COLOR_PLAIN_AREA.x,
    PANEL_CURRENT_COLOR_BOX.y + CURRENT_COLOR_PLAIN_AREA.y,
    CURRENT_COLOR_PLAIN_AREA.width,
    CURRENT_COLOR_PLAIN_AREA.height,
)


def grey_at_quality_10(separator):
    """The black and white labels that (140, 140, 140) shows at quality 10."""
    return {f"Parts:   1{separator}50  ", " Parts:   5      "}


SPLASH_TIMEOUT = 15


# Locale variables that would override LANG if the caller had them set.
LOCALE_OVERRIDES = {"LC_ALL": None, "LC_NUMERIC": None, "LANGUAGE": None}

DEJAVU = "/usr/share/fonts/truetype/dejavu"
ONE_FAMILY_FILES = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")


def program_windows(session):
    """{title: client rectangle} of the program's mapped top-level windows. With no
    window manager they are found among the root's children by `_NET_WM_PID`."""
    if session.window_manager:
        return {info.title: info.client for info in session.windows()}
    found = {}
    for child in session.root.query_tree().children:
        try:
            if session.window_pid(child.id) == session.pid and session.is_viewable(child.id):
                found[session.title(child.id)] = session.client_rect(child.id)
        except Exception:
            continue  # a window that went away meanwhile
    return found


def wait_for_main_and_panel(session):
    def shown():
        windows = program_windows(session)
        return windows if {MAIN_TITLE, PANEL_TITLE} <= windows.keys() else None

    return wait_until(shown, START_TIMEOUT, "the main window and the control panel")


def wait_for_splash_to_go(session):
    wait_until(
        lambda: SPLASH_TITLE not in program_windows(session), SPLASH_TIMEOUT, "the splash window to go"
    )


class EnvironmentTestCase(unittest.TestCase):
    def assert_ends_cleanly(self, session):
        try:
            status = session.wait_for_exit(EXIT_TIMEOUT)
        except TimeoutError:
            status = None
        log = session.log_text("program")
        self.assertEqual(status, 0, log)
        self.assertEqual(session.program_faults(), [], log)


class LocaleTest(EnvironmentTestCase):
    """The program in two locales, one after the other in one X session with the
    accessibility bus (this process can read only one such bus). Qt takes the
    separator from LANG itself, so the comma locale need not be generated."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(launch_program=False, accessibility=True)
        cls.addClassCleanup(cls.session.close)
        cls.session.start()

    def mix_of_grey(self, env):
        """Clicks the grey at quality 10 and returns the names of the mix labels shown."""
        s = self.session
        s.program_env = dict(LOCALE_OVERRIDES, **env)
        s.start_program()
        windows = wait_for_main_and_panel(s)
        application = s.accessible_application()
        boxes = pyatspi.findAllDescendants(
            application, lambda node: node.getRole() == pyatspi.ROLE_PANEL and node.name == "MIX"
        )
        self.assertEqual(len(boxes), 1)
        mix_box = boxes[0]

        def shown_labels():
            names = set()
            for index in range(mix_box.childCount):
                label = mix_box.getChildAtIndex(index)
                if label.getState().contains(pyatspi.STATE_SHOWING):
                    names.add(label.name)
            return names

        wait_for_splash_to_go(s)  # it stands above the grey
        main = windows[MAIN_TITLE]
        s.click(main.x + GREY_POINT[0], main.y + GREY_POINT[1])
        try:
            wait_until(
                lambda: any(name.startswith("Parts:") for name in shown_labels()), UI_TIMEOUT, "the mix"
            )
        except TimeoutError:
            pass  # the comparison shows what was there
        labels = shown_labels()
        s.click_control_in(windows[PANEL_TITLE], PANEL_EXIT_BUTTON)
        self.assert_ends_cleanly(s)
        return labels

    def test_comma_locale_shows_a_comma(self):
        labels = self.mix_of_grey({"LANG": "de_DE.UTF-8"})
        self.assertLessEqual(grey_at_quality_10(","), labels)

    def test_c_locale_shows_a_full_stop(self):
        labels = self.mix_of_grey({"LANG": "C", "LC_ALL": "C"})
        self.assertLessEqual(grey_at_quality_10("."), labels)


class OneFontFamilyTest(EnvironmentTestCase):
    """fontconfig with one directory holding DejaVu Sans and nothing else."""

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="tintavo-fonts-")
        self.addCleanup(shutil.rmtree, self.directory, True)
        fonts = os.path.join(self.directory, "fonts")
        os.mkdir(fonts)
        for name in ONE_FAMILY_FILES:
            os.symlink(os.path.join(DEJAVU, name), os.path.join(fonts, name))
        self.config = os.path.join(self.directory, "fonts.conf")
        with open(self.config, "w") as out:
            out.write(
                '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f"<fontconfig><dir>{fonts}</dir><cachedir>{self.directory}/cache</cachedir></fontconfig>\n"
            )

    def fontconfig(self, *args):
        env = dict(os.environ, FONTCONFIG_FILE=self.config)
        return subprocess.run(args, env=env, capture_output=True, text=True, check=True, timeout=60).stdout

    def test_windows_keep_their_layout_and_draw_their_captions(self):
        families = set(self.fontconfig("fc-list", ":", "family").split())
        self.assertEqual(families, {"DejaVu", "Sans"}, "the machine as fontconfig sees it has one family")
        self.assertNotIn("MS Sans Serif", self.fontconfig("fc-list"))
        self.assertIn("DejaVu Sans", self.fontconfig("fc-match", "MS Sans Serif:pixelsize=11"))

        with Session(program_env={"FONTCONFIG_FILE": self.config}) as s:
            windows = wait_for_main_and_panel(s)
            self.assertEqual((windows[MAIN_TITLE].width, windows[MAIN_TITLE].height), MAIN_CLIENT_SIZE)
            panel = windows[PANEL_TITLE]
            self.assertEqual((panel.width, panel.height), PANEL_CLIENT_SIZE)
            wait_for_splash_to_go(s)
            # "Exit" is drawn in the window-text colour on the button.
            button = Rect(
                panel.x + PANEL_EXIT_BUTTON.x, panel.y + PANEL_EXIT_BUTTON.y, PANEL_EXIT_BUTTON.width, 20
            )
            shot = s.screenshot(button)
            dark = sum(
                1
                for y in range(shot.rect.y, shot.rect.bottom)
                for x in range(shot.rect.x, shot.rect.right)
                if max(shot.pixel(x, y)) < 96
            )
            self.assertGreater(dark, 15, "no caption drawn on the Exit button")
            s.click_control_in(panel, PANEL_EXIT_BUTTON)
            self.assert_ends_cleanly(s)


class ScaleFactorTwoTest(EnvironmentTestCase):
    """QT_SCALE_FACTOR=2: every length doubles on the screen."""

    SCALE = 2
    # Logical picture points and their colours: one on each face, where the neighbours differ.
    HOVERS = [((70, 10), (140, 70, 10)), ((200, 50), (79, 140, 50)), ((40, 200), (80, 40, 140))]

    @classmethod
    def setUpClass(cls):
        cls.session = Session(program_env={"QT_SCALE_FACTOR": "2"})
        cls.addClassCleanup(cls.session.close)
        cls.session.start()
        windows = wait_for_main_and_panel(cls.session)
        cls.main, cls.panel = windows[MAIN_TITLE], windows[PANEL_TITLE]
        wait_for_splash_to_go(cls.session)

    def test_palette_is_exact_per_logical_pixel(self):
        k = self.SCALE
        self.assertEqual(
            (self.main.width, self.main.height), (k * MAIN_CLIENT_SIZE[0], k * MAIN_CLIENT_SIZE[1])
        )
        shot = self.session.screenshot(self.main)
        compared, wrong = 0, []
        # The figure and a band of black around it, where the whole block lies on the screen.
        for y in range(2 * PALETTE_LEVEL + 20):
            for x in range(2 * PALETTE_LEVEL + 20):
                block = [
                    (self.main.x + k * x + dx, self.main.y + k * y + dy) for dy in range(k) for dx in range(k)
                ]
                if not all(shot.rect.contains(*point) for point in block):
                    continue
                compared += 1
                expected = expected_palette_pixel(PALETTE_LEVEL, x, y)
                seen = [shot.pixel(*point) for point in block]
                if seen != [expected] * len(block):
                    wrong.append(((x, y), expected, seen))
        self.assertGreater(compared, (2 * PALETTE_LEVEL) ** 2)
        self.assertEqual(wrong[:5], [], f"{len(wrong)} of {compared} logical pixels differ")

    def hover_and_read_box(self, point, screen_offset):
        """Moves the pointer onto the screen pixel `screen_offset` of the logical picture
        pixel `point` and returns the colours of the "CURRENT COLOR" box's plain area
        (its part on the screen) once it has settled."""
        s, k = self.session, self.SCALE
        plain = Rect(
            self.panel.x + k * PANEL_CURRENT_COLOR_PLAIN_AREA.x,
            self.panel.y + k * PANEL_CURRENT_COLOR_PLAIN_AREA.y,
            k * PANEL_CURRENT_COLOR_PLAIN_AREA.width,
            k * PANEL_CURRENT_COLOR_PLAIN_AREA.height,
        )
        # Over a neighbour first, so that a box that does not change is seen as such.
        s.move_pointer(self.main.x + k * (point[0] - 1), self.main.y + k * (point[1] - 1))
        s.move_pointer(
            self.main.x + k * point[0] + screen_offset[0], self.main.y + k * point[1] + screen_offset[1]
        )

        def box_colours():
            shot = s.screenshot(plain)
            return {
                shot.pixel(px, py)
                for py in range(shot.rect.y, shot.rect.bottom, 3)
                for px in range(shot.rect.x, shot.rect.right, 3)
            }

        previous = None

        def settled():
            nonlocal previous
            current = box_colours()
            done = current == previous and len(current) == 1
            previous = current
            return current if done else None

        try:
            return wait_until(settled, UI_TIMEOUT, "the box to settle", interval=0.1)
        except TimeoutError:
            return box_colours()

    def test_readout_samples_the_logical_pixel_under_the_pointer(self):
        for point, colour in self.HOVERS:
            with self.subTest(pixel=point):
                self.assertEqual(self.hover_and_read_box(point, (0, 0)), {colour})

    def test_readout_on_the_right_and_lower_screen_pixels_of_a_logical_pixel(self):
        """Every screen pixel of a logical pixel reads that logical pixel. Qt 6.4 on X11
        rounds pointer positions to whole logical pixels (screen x 101 at scale 2 arrives
        as 51, not 50.5), so the picture asks the X server where the pointer is."""
        k = self.SCALE
        for point, colour in self.HOVERS:
            for offset in ((k - 1, 0), (0, k - 1), (k - 1, k - 1)):
                with self.subTest(pixel=point, screen_offset=offset):
                    self.assertEqual(self.hover_and_read_box(point, offset), {colour})


class NoWindowManagerTest(EnvironmentTestCase):
    """Xvfb with nobody managing the windows: no frames, no focus handling, no stacking rules."""

    def test_windows_appear_at_their_places_and_exit_ends_the_program(self):
        with Session(window_manager=False) as s:

            def all_three():
                windows = program_windows(s)
                return windows if {MAIN_TITLE, PANEL_TITLE, SPLASH_TITLE} <= windows.keys() else None

            windows = wait_until(all_three, START_TIMEOUT, "the three windows")
            self.assertEqual(windows[MAIN_TITLE], MAIN_CLIENT)
            self.assertEqual(windows[PANEL_TITLE], PANEL_CLIENT)
            self.assertEqual(windows[SPLASH_TITLE], SPLASH_RECT)
            self.assertEqual(len(windows), 3, windows)
            self.assertEqual(s.client_list(), [], "a window manager is running")

            wait_for_splash_to_go(s)
            self.assertEqual(program_windows(s), {MAIN_TITLE: MAIN_CLIENT, PANEL_TITLE: PANEL_CLIENT})
            # The palette is drawn: the picture's pixel (10, 10) is (140, 10, 10).
            shot = s.screenshot(Rect(0, 0, 40, 40))
            self.assertEqual(shot.pixel(MAIN_CLIENT.x + 10, MAIN_CLIENT.y + 10), (140, 10, 10))
            s.click_control_in(PANEL_CLIENT, PANEL_EXIT_BUTTON)
            self.assert_ends_cleanly(s)


if __name__ == "__main__":
    unittest.main()
