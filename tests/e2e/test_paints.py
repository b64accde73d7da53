"""The Paints window of the extended mode, seen from outside on a real X server.

`tintavo --extended`: P on the main window opens "Paints"; tubes are ticked with the keyboard
in its list; a colour picked on the palette gets its real-paint recipe, read through
accessibility (the recipe box's description, as a screen reader reads it) and held to
`tintavo-mix --paints SET:TUBES --json` for the same colour; the choice is in the settings
file, and after the program is ended and started again the window shows the same tubes and
the same recipe.
"""

import json
import os
import re
import subprocess
import unittest

import pyatspi

from accessible import find_accessible, is_showing
from harness import Session, UI_TIMEOUT, wait_until
from program import (
    ACRYLICS,
    EARTHY_TUBES,
    MAIN_FRAME_MOVED_TO,
    MAIN_TITLE,
    PAINTS_TITLE,
    PANEL_EXIT_BUTTON,
    PANEL_TITLE,
    PALETTE_LEVEL,
    SPLASH_RECT,
    expected_palette_pixel,
)

RECIPE_BOX = "Recipe from these tubes"
# A point of the palette at level 140, on its green face.
PICKED_POINT = (190, 70)


def mix_json(colour):
    """tintavo-mix's real-paint recipe of `colour` from the owned tubes, at quality 10."""
    output = subprocess.run(
        [
            os.environ["TINTAVO_MIX"],
            "--paints",
            "acrylics:" + ",".join(EARTHY_TUBES),
            "--json",
            "#%02X%02X%02X" % colour,
        ],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    return json.loads(output)


def spoken_from_json(recipe):
    """A recipe as the window reads it out, from tintavo-mix's JSON, but for its ΔE2000 (one
    decimal there, two in the JSON): "17 parts yellow oxide, 2 parts white; mixes #B37A43"."""
    tubes = ", ".join(
        "%d %s %s" % (tube["parts"], "part" if tube["parts"] == 1 else "parts", tube["name"])
        for tube in recipe["tubes"]
    )
    return tubes + "; mixes " + recipe["predicted"] + ("" if recipe["in_gamut"] else " (outside sRGB)")


class PaintsTest(unittest.TestCase):
    """Two runs of `tintavo --extended` in one session (one configuration folder); the tests run
    in the order of their names."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.session = s = Session(accessibility=True, program_args=["--extended"])
        cls.addClassCleanup(s.close)
        s.start()
        cls.settings = os.path.join(s.env["XDG_CONFIG_HOME"], "Tintavo", "paints.txt")
        cls.started()

    @classmethod
    def started(cls):
        s = cls.session
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        cls.panel_id = s.wait_for_window(PANEL_TITLE).window_id
        cls.application = s.accessible_application()
        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        s.move_frame(cls.main_id, MAIN_FRAME_MOVED_TO)

    def open_paints(self):
        """P on the main window: the Paints window, active, and its recipe box."""
        s = self.session
        s.request_activate(self.main_id)
        wait_until(lambda: s.active_window() == self.main_id, UI_TIMEOUT, "the main window active")
        s.press_keys("p")
        paints_id = s.wait_for_window(PAINTS_TITLE).window_id
        s.request_activate(paints_id)
        wait_until(lambda: s.active_window() == paints_id, UI_TIMEOUT, "the Paints window active")
        window = find_accessible(self.application, pyatspi.ROLE_FILLER, PAINTS_TITLE)
        return paints_id, find_accessible(window, pyatspi.ROLE_PANEL, RECIPE_BOX)

    def pick(self):
        """Clicks the palette at PICKED_POINT; the colour there."""
        s = self.session
        client = s.client_rect(self.main_id)
        s.click(client.x + PICKED_POINT[0], client.y + PICKED_POINT[1])
        return expected_palette_pixel(PALETTE_LEVEL, *PICKED_POINT)

    def assert_recipe_is_tintavo_mix(self, recipe_box, colour):
        expected = mix_json(colour)
        heading = "Recipe for R %d, G %d, B %d (#%02X%02X%02X) from acrylics at quality 10: " % (
            colour + colour
        )
        said = wait_until(
            lambda: recipe_box.description if recipe_box.description.startswith(heading) else None,
            UI_TIMEOUT,
            "the recipe of %s" % (colour,),
        )
        recipes = said[len(heading) :].split(" With fewer tubes: ")
        wanted = [expected] + expected["alternatives"]
        self.assertEqual(len(recipes), len(wanted), said)
        for text, recipe in zip(recipes, wanted):
            found = re.fullmatch(r"(.*), \u0394E2000 (\d+[.,]\d), (.*)\.", text)
            self.assertIsNotNone(found, text)
            self.assertEqual(found.group(1), spoken_from_json(recipe))
            self.assertLessEqual(
                abs(float(found.group(2).replace(",", ".")) - recipe["delta_e2000"]), 0.0501, text
            )
            self.assertEqual(found.group(3), recipe["match"])
        return said

    def test_1_tubes_ticked_and_a_pick_mixed_from_them(self):
        s = self.session
        paints_id, recipe_box = self.open_paints()
        # Alt+T goes to the list of tubes; Space unticks each tube not owned.
        s.press_keys("Alt_L", "t")
        s.press_keys("Home")
        for name in ACRYLICS:
            if name not in EARTHY_TUBES:
                s.press_keys("space")
            s.press_keys("Down")
        wait_until(
            lambda: os.path.exists(self.settings)
            and open(self.settings, encoding="utf-8").read().count("\ntube ") == len(EARTHY_TUBES),
            UI_TIMEOUT,
            "the choice in the settings file",
        )
        with open(self.settings, encoding="utf-8") as settings:
            lines = settings.read().splitlines()
        self.assertEqual(lines[:2], ["Tintavo paints 1", "set acrylics"])
        self.assertEqual([line[5:] for line in lines if line.startswith("tube ")], EARTHY_TUBES)

        colour = self.pick()
        PaintsTest.said = self.assert_recipe_is_tintavo_mix(recipe_box, colour)
        self.assertTrue(is_showing(recipe_box))

    def test_2_the_choice_survives_a_restart(self):
        s = self.session
        s.click_control(self.panel_id, PANEL_EXIT_BUTTON)
        self.assertEqual(s.wait_for_exit(UI_TIMEOUT), 0, s.log_text("program"))
        with open(self.settings, encoding="utf-8") as settings:
            kept = settings.read()
        s.start_program()
        PaintsTest.started()
        paints_id, recipe_box = self.open_paints()
        # The same tubes ticked in the list.
        tube_list = find_accessible(
            find_accessible(self.application, pyatspi.ROLE_FILLER, PAINTS_TITLE), pyatspi.ROLE_LIST, "Tubes"
        )
        ticked = [
            tube_list.getChildAtIndex(index).name
            for index in range(tube_list.childCount)
            if tube_list.getChildAtIndex(index).getState().contains(pyatspi.STATE_CHECKED)
        ]
        self.assertEqual(ticked, EARTHY_TUBES)
        # The same recipe for the same colour, and the file as it was.
        colour = self.pick()
        self.assertEqual(self.assert_recipe_is_tintavo_mix(recipe_box, colour), self.said)
        with open(self.settings, encoding="utf-8") as settings:
            self.assertEqual(settings.read(), kept)
        s.click_control(self.panel_id, PANEL_EXIT_BUTTON)
        self.assertEqual(s.wait_for_exit(UI_TIMEOUT), 0, s.log_text("program"))
        self.assertEqual(s.program_faults(), [], s.log_text("program"))


if __name__ == "__main__":
    unittest.main()
