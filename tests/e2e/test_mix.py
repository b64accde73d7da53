"""The colour readout and the mix, seen from outside on a real X server.

The real pointer moves over the palette and the "CURRENT COLOR" box is read
from the screen; clicks on palette colours are read back through the
accessibility tree, as a screen reader reads the control panel: the captions
of the mix labels that are showing, the swatch's description, and the main
window's title as the window manager shows it.
"""

import collections
import time
import unittest

import pyatspi

from accessible import control_at, extents, find_accessible, is_showing, mix_labels, slider_value
from harness import QUIET_SECONDS, Rect, Session, UI_TIMEOUT, wait_until
from program import (
    CURRENT_COLOR_PLAIN_AREA,
    GREY_POINT,
    INVITATION_TITLE,
    MAIN_FRAME_MOVED_TO,
    MAIN_TITLE,
    MIX_LABEL_PLACES,
    PANEL_CURRENT_COLOR_BOX,
    PANEL_QUALITY_SLIDER,
    PANEL_TITLE,
    SPLASH_RECT,
)

# Inside the "CURRENT COLOR" box: its caption's strip.
BOX_CAPTION_STRIP = Rect(0, 0, PANEL_CURRENT_COLOR_BOX.width, 15)
# A caption drawn in a colour leaves at least this many pixels of exactly that colour.
MIN_CAPTION_PIXELS = 40

ALWAYS_SHOWN_AFTER_CLICK = {"Label7": " MIX  : ", "Label5": "COLOR", "Label8": "="}
QUALITY_SCALE_CAPTION = "    Low" + " " * 43 + "High   "

RED, YELLOW, BLACK, WHITE = (255, 0, 0), (255, 255, 0), (0, 0, 0), (255, 255, 255)

# Palette points at level 140: picture (x, y) -> colour.
PURE_RED_POINT = (0, 0)  # (140, 0, 0)
ORANGE_POINT = (70, 0)  # (140, 70, 0)
BLACK_POINT = (400, 400)  # beside the figure

# What a click shows, per quality: picture point, button, colour, the captions
# of the showing parts labels, and the paint each of those labels is filled with.
CLICKS = {
    10: [
        (PURE_RED_POINT, 1, (140, 0, 0), {"Label1": " Parts:   5      ", "Label3": "Parts:   1.50  "}),
        (
            ORANGE_POINT,
            3,
            (140, 70, 0),
            {"Label1": " Parts:   3      ", "Label2": " Parts:   3      ", "Label3": "Parts:   1.50  "},
        ),
        (GREY_POINT, 2, (140, 140, 140), {"Label3": "Parts:   1.50  ", "Label4": " Parts:   5      "}),
        (BLACK_POINT, 1, (0, 0, 0), {"Label3": "Parts:   10    "}),
    ],
    100: [
        (PURE_RED_POINT, 1, (140, 0, 0), {"Label1": " Parts:   55      ", "Label3": "Parts:   15.0  "}),
        (
            ORANGE_POINT,
            1,
            (140, 70, 0),
            {"Label1": " Parts:   27      ", "Label2": " Parts:   27      ", "Label3": "Parts:   15.0  "},
        ),
        (GREY_POINT, 3, (140, 140, 140), {"Label3": "Parts:   15.0  ", "Label4": " Parts:   55      "}),
        (BLACK_POINT, 2, (0, 0, 0), {"Label3": "Parts:   100    "}),
    ],
}
LABEL_PAINTS = {
    (140, 0, 0): {"Label1": RED, "Label3": BLACK},
    (140, 70, 0): {"Label1": RED, "Label2": YELLOW, "Label3": BLACK},
    (140, 140, 140): {"Label3": BLACK, "Label4": WHITE},
    (0, 0, 0): {"Label3": BLACK},
}

# Hover: picture point -> colour under it, across the figure's faces and the black around it.
HOVERS = [
    (PURE_RED_POINT, (140, 0, 0)),  # red face, corner
    (ORANGE_POINT, (140, 70, 0)),  # red face
    (GREY_POINT, (140, 140, 140)),  # where the faces meet
    ((200, 50), (79, 140, 50)),  # green face
    ((200, 200), (79, 80, 140)),  # blue face, right triangle
    ((40, 200), (80, 40, 140)),  # blue face, left triangle
    ((100, 250), BLACK),  # the notch between the triangles
    (BLACK_POINT, BLACK),  # beside the figure
]


def colour_description(rgb):
    return "red %d, green %d, blue %d" % rgb


def complement(rgb):
    return tuple(255 - channel for channel in rgb)


def colour_counts(shot, rect):
    return collections.Counter(
        shot.pixel(x, y) for y in range(rect.y, rect.bottom) for x in range(rect.x, rect.right)
    )


class MixTest(unittest.TestCase):
    """One run of the program: the readout, the mix at quality 10 and 100, and drags
    that end outside the picture. The first drag is made before any click."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.session = s = Session(accessibility=True)
        cls.addClassCleanup(s.close)
        s.start()
        cls.main_id = s.wait_for_window(MAIN_TITLE).window_id
        cls.panel_id = s.wait_for_window(PANEL_TITLE).window_id

        application = s.accessible_application()
        panel = find_accessible(application, pyatspi.ROLE_FILLER, PANEL_TITLE)
        cls.mix_box = find_accessible(panel, pyatspi.ROLE_PANEL, "MIX")
        cls.current_box = find_accessible(panel, pyatspi.ROLE_PANEL, "CURRENT COLOR")
        cls.swatch = find_accessible(cls.mix_box, pyatspi.ROLE_LABEL, "COLOR")
        cls.scale_caption = find_accessible(panel, pyatspi.ROLE_LABEL, QUALITY_SCALE_CAPTION)
        cls.quality_slider = control_at(
            panel, pyatspi.ROLE_SLIDER, s.client_rect(cls.panel_id), PANEL_QUALITY_SLIDER
        )

        wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        s.move_frame(cls.main_id, MAIN_FRAME_MOVED_TO)

        # Before any click: a drag from the picture that ends below it.
        cls.before_click = cls.drag_out_and_back(start=ORANGE_POINT, outside=(100, 700))

    # ---- reading the program ---------------------------------------------------------

    @classmethod
    def mix_labels(cls):
        return mix_labels(cls.mix_box)

    @classmethod
    def screen_point(cls, picture_point):
        client = cls.session.client_rect(cls.main_id)
        return client.x + picture_point[0], client.y + picture_point[1]

    @classmethod
    def hover(cls, picture_point, colour):
        """Moves the pointer over the picture point and waits until the
        "CURRENT COLOR" box describes its colour."""
        cls.session.move_pointer(*cls.screen_point(picture_point))
        wait_until(
            lambda: cls.current_box.description == colour_description(colour),
            UI_TIMEOUT,
            f"the CURRENT COLOR box to take {colour}",
        )

    @classmethod
    def drag_out_and_back(cls, start, outside):
        """Presses on the picture at `start`, drags to the screen point `outside`,
        releases there, and returns what the control panel and the main window
        showed afterwards. A pointer move over another colour afterwards is
        the sign that the program has handled the release."""
        s = cls.session
        start_colour = dict(HOVERS)[start]
        cls.hover(start, start_colour)
        s.press(1)
        s.move_pointer(*outside)
        s.release(1)
        s.display.sync()
        box_during = set()
        quiet_end = time.monotonic() + QUIET_SECONDS
        while time.monotonic() < quiet_end:
            box_during.add(cls.current_box.description)
            time.sleep(0.05)
        sync_point, sync_colour = HOVERS[3]
        cls.hover(sync_point, sync_colour)
        return {
            "start colour": start_colour,
            "box while outside": box_during,
            "labels": cls.mix_labels(),
            "title": s.title(cls.main_id),
            "swatch": cls.swatch.description,
            "mix box": cls.mix_box.description,
        }

    def click_and_read(self, picture_point, button, expected_labels):
        """Clicks the picture point with the button and returns the showing labels
        once they are the expected ones, or after the time-out."""
        s = self.session
        s.move_pointer(*self.screen_point(picture_point))
        s.click_here(button)
        try:
            wait_until(lambda: self.mix_labels() == expected_labels, UI_TIMEOUT, "the mix labels")
        except TimeoutError:
            pass  # the comparison in the test shows what was there instead
        return self.mix_labels()

    def set_quality(self, key):
        s = self.session
        client = s.client_rect(self.panel_id)
        s.click(
            client.x + PANEL_QUALITY_SLIDER.x + PANEL_QUALITY_SLIDER.width // 2,
            client.y + PANEL_QUALITY_SLIDER.y + PANEL_QUALITY_SLIDER.height // 2,
        )
        # The key goes to the window that has the input focus: wait until the
        # window manager has given it to the panel and the slider has taken it.
        wait_until(lambda: s.active_window() == self.panel_id, UI_TIMEOUT, "the control panel to be active")
        wait_until(
            lambda: self.quality_slider.getState().contains(pyatspi.STATE_FOCUSED),
            UI_TIMEOUT,
            "the quality slider to have the focus",
        )
        s.press_keys(key)

    # ---- tests ------------------------------------------------------------------------

    def test_hover_paints_the_current_color_box_and_its_caption_in_the_complement(self):
        s = self.session
        panel = s.client_rect(self.panel_id)
        box = Rect(
            panel.x + PANEL_CURRENT_COLOR_BOX.x,
            panel.y + PANEL_CURRENT_COLOR_BOX.y,
            PANEL_CURRENT_COLOR_BOX.width,
            PANEL_CURRENT_COLOR_BOX.height,
        )
        plain = Rect(
            box.x + CURRENT_COLOR_PLAIN_AREA.x,
            box.y + CURRENT_COLOR_PLAIN_AREA.y,
            CURRENT_COLOR_PLAIN_AREA.width,
            CURRENT_COLOR_PLAIN_AREA.height,
        )
        strip = Rect(
            box.x + BOX_CAPTION_STRIP.x,
            box.y + BOX_CAPTION_STRIP.y,
            BOX_CAPTION_STRIP.width,
            BOX_CAPTION_STRIP.height,
        )
        labels_before = self.mix_labels()
        for point, colour in HOVERS:
            with self.subTest(point=point, colour=colour):
                s.move_pointer(*self.screen_point(point))

                def painted():
                    shot = s.screenshot(box)
                    return (
                        shot if colour_counts(shot, plain) == {colour: plain.width * plain.height} else None
                    )

                try:
                    shot = wait_until(painted, UI_TIMEOUT, f"the box painted {colour}")
                except TimeoutError:
                    shot = s.screenshot(box)
                    self.fail(f"the box's plain area shows {colour_counts(shot, plain).most_common(3)}")
                caption = colour_counts(shot, strip)
                self.assertGreaterEqual(
                    caption[complement(colour)],
                    MIN_CAPTION_PIXELS,
                    f"caption strip colours: {caption.most_common(4)}",
                )
                self.assertEqual(self.current_box.description, colour_description(colour))
        self.assertEqual(self.mix_labels(), labels_before, "moving the pointer changed the mix labels")

    def test_clicks_show_the_parts_at_quality_10_and_100(self):
        s = self.session
        self.assertEqual(slider_value(self.quality_slider), 10, "the quality at start")
        for quality, key in ((10, None), (100, "End")):
            if key is not None:
                self.set_quality(key)
                try:
                    wait_until(
                        lambda: slider_value(self.quality_slider) == quality,
                        UI_TIMEOUT,
                        f"the quality slider at {quality}",
                    )
                except TimeoutError:
                    pass
                self.assertEqual(slider_value(self.quality_slider), quality)
            for point, button, colour, parts in CLICKS[quality]:
                with self.subTest(quality=quality, point=point, button=button, colour=colour):
                    expected = dict(ALWAYS_SHOWN_AFTER_CLICK, **parts)
                    self.assertEqual(self.click_and_read(point, button, expected), expected)
                    self.assertEqual(self.swatch.description, colour_description(colour))
                    self.assertEqual(self.mix_box.description, colour_description(colour))
                    self.assertTrue(is_showing(self.scale_caption), "the quality scale caption is hidden")
                    self.assertEqual(s.title(self.main_id), INVITATION_TITLE)
                    self.assert_label_paints(LABEL_PAINTS[colour])

    def assert_label_paints(self, paints):
        """Each parts label is filled with its paint: the colour most of its pixels show."""
        labels = {}
        box = extents(self.mix_box)
        for index in range(self.mix_box.childCount):
            label = self.mix_box.getChildAtIndex(index)
            place = extents(label)
            name = MIX_LABEL_PLACES.get((place.x - box.x, place.y - box.y))
            if name in paints and is_showing(label):
                labels[name] = place
        self.assertEqual(sorted(labels), sorted(paints))
        shot = self.session.screenshot(box)
        for name, place in labels.items():
            most_common = colour_counts(shot, place.intersected(shot.rect)).most_common(1)[0][0]
            self.assertEqual(most_common, paints[name], f"{name}'s fill")

    def test_drag_released_outside_the_picture_changes_nothing(self):
        with self.subTest("before the first click"):
            seen = self.before_click
            self.assertEqual(seen["box while outside"], {colour_description(seen["start colour"])})
            self.assertEqual(seen["labels"], {}, "the mix labels are hidden until a click")
            self.assertEqual(seen["title"], MAIN_TITLE)

        s = self.session
        point, button, colour, parts = CLICKS[self.quality()][1]
        expected = dict(ALWAYS_SHOWN_AFTER_CLICK, **parts)
        self.assertEqual(self.click_and_read(point, button, expected), expected)
        client = s.client_rect(self.main_id)
        outside = {
            "left": (client.x - 5, client.y + 100),
            "above": (client.x + 100, client.y - 8),
            "right": (client.x + 600, client.y + 100),
            "below": (client.x + 100, client.y + 600),
        }
        for side, screen_point in outside.items():
            with self.subTest("after a click", released=side):
                seen = self.drag_out_and_back(start=PURE_RED_POINT, outside=screen_point)
                self.assertEqual(seen["box while outside"], {colour_description(seen["start colour"])})
                self.assertEqual(seen["labels"], expected)
                self.assertEqual(seen["title"], INVITATION_TITLE)
                self.assertEqual(seen["swatch"], colour_description(colour))
                self.assertEqual(seen["mix box"], colour_description(colour))

    def quality(self):
        return slider_value(self.quality_slider)


if __name__ == "__main__":
    unittest.main()
