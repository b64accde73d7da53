"""What the program shows, as the end-to-end tests look for it: window titles, places and
sizes, where its controls sit in their windows, and the palette figure. Places and sizes are
read from the window definitions (the `.ui` files the program is built with)."""

import json
import os
import subprocess
import xml.etree.ElementTree as ElementTree

from harness import Rect

MAIN_TITLE = "Tintavo software - Version1"
PANEL_TITLE = "Control panel"
# The splash window's caption is empty, but Qt on X11 never leaves a window's title empty:
# it names such a window after the application. The window has no frame to show it.
SPLASH_TITLE = "Tintavo software"
CHART_TITLE = "All necessary colors"
HELP_TITLE = "Help"
TERMS_TITLE = "Terms and Conditions"
NOTICE_TITLE = "MESSAGE"
INFORMATION_TITLES = (CHART_TITLE, HELP_TITLE, TERMS_TITLE, NOTICE_TITLE)
INVITATION_TITLE = "Please visit WWW.TINTAVO.COM"
OPEN_PICTURE_TITLE = "Open Picture"  # the file dialog's and its messages' title
WEBSITE = "https://www.tintavo.com"
PAINTS_TITLE = "Paints"  # the extended mode's window of the painter's tubes
# The acrylics in the Paints window's order, and the tubes of an earthy palette.
ACRYLICS = [
    "white",
    "cold yellow",
    "warm yellow",
    "yellow oxide",
    "orange",
    "red",
    "red oxide",
    "magenta",
    "violet",
    "blue red shade",
    "blue green shade",
    "green",
    "black",
]
EARTHY_TUBES = ["white", "yellow oxide", "red oxide", "blue green shade", "black"]

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class StoredForm:
    """A window definition as the program loads it from its `.ui` file: where the window's
    frame stands, the size of its client area, and its controls' rectangles."""

    def __init__(self, relative_path):
        self.path = os.path.join(SOURCE_ROOT, relative_path)
        self._form = ElementTree.parse(self.path).getroot().find("widget")

    def _number(self, name):
        value = self._form.find(f"property[@name='{name}']/number")
        if value is None:
            raise KeyError(f"{self.path}: no {name}")
        return int(value.text)

    @property
    def frame_top_left(self):
        return (self._number("Left"), self._number("Top"))

    @property
    def client_size(self):
        geometry = _geometry(self._form)
        return (geometry.width, geometry.height)

    def control(self, name):
        """The named control's rectangle in client coordinates of the window (its own
        geometry is relative to the control that holds it)."""
        found = _find_control(self._form, name, 0, 0)
        if found is None:
            raise KeyError(f"{self.path}: no control {name}")
        return found

    def children(self, name):
        """{name: rectangle relative to the named control} of the controls it holds."""
        holder = self._form.find(f".//widget[@name='{name}']")
        if holder is None:
            raise KeyError(f"{self.path}: no control {name}")
        return {child.get("name"): _geometry(child) for child in holder.findall("widget")}


def _geometry(widget):
    rect = widget.find("property[@name='geometry']/rect")
    return Rect(*(int(rect.findtext(field)) for field in ("x", "y", "width", "height")))


def _find_control(holder, name, x, y):
    for child in holder.findall("widget"):
        own = _geometry(child)
        place = Rect(x + own.x, y + own.y, own.width, own.height)
        if child.get("name") == name:
            return place
        found = _find_control(child, name, place.x, place.y)
        if found is not None:
            return found
    return None


MAIN = StoredForm("app/Unit1.ui")
PANEL = StoredForm("app/Unit2.ui")
CHART = StoredForm("windows/Unit3.ui")
HELP = StoredForm("windows/Unit4.ui")
TERMS = StoredForm("windows/Unit5.ui")
SPLASH = StoredForm("splash/Unit6.ui")
NOTICE = StoredForm("windows/Unit7.ui")

MAIN_FRAME_TOP_LEFT = MAIN.frame_top_left
MAIN_CLIENT_SIZE = MAIN.client_size
PANEL_FRAME_TOP_LEFT = PANEL.frame_top_left
PANEL_CLIENT_SIZE = PANEL.client_size
# The splash window is borderless: its client area is all of it.
SPLASH_RECT = Rect(*SPLASH.frame_top_left, *SPLASH.client_size)

# Controls, in client coordinates of their windows. Some reach beyond the client area; a
# click goes to the part that shows (Session.click_control).
PANEL_EXIT_BUTTON = PANEL.control("Button2")
PANEL_HELP_BUTTON = PANEL.control("Button1")
PANEL_CHART_BUTTON = PANEL.control("Button3")
PANEL_OPEN_PICTURE_BUTTON = PANEL.control("Button4")
PANEL_PICK_COLOR_BUTTON = PANEL.control("BitBtn1")
PANEL_LEVEL_SLIDER = PANEL.control("TrackBar1")
# The link label shrinks to its caption from its stored top-left corner (to 200 x 12 with
# the layouts' font): the centre of the stored rectangle lies on the caption.
PANEL_LINK = PANEL.control("Label13")
PANEL_CURRENT_COLOR_BOX = PANEL.control("GroupBox2")
# Inside the "CURRENT COLOR" box, as the group box draws it: the plain area below its
# caption, clear of the 1-pixel frame.
CURRENT_COLOR_PLAIN_AREA = Rect(3, 18, PANEL_CURRENT_COLOR_BOX.width - 6, PANEL_CURRENT_COLOR_BOX.height - 23)
PANEL_QUALITY_SLIDER = PANEL.control("TrackBar2")
CHART_CLOSE_BUTTON = CHART.control("Button1")
CHART_LINK = CHART.control("Label13")
HELP_TERMS_BUTTON = HELP.control("Button1")
HELP_CLOSE_BUTTON = HELP.control("Button2")
HELP_LINK = HELP.control("Label13")
# The part of the main window's picture that its scroll area shows beside its scroll bars.
PICTURE_VIEW = Rect(0, 0, 485, 505)

# The labels of the "MIX" box, by their top-left corner within it: labels that
# are hidden report no place, so a showing label is told by where it stands.
MIX_LABEL_PLACES = {(place.x, place.y): name for name, place in PANEL.children("GroupBox1").items()}

PALETTE_LEVEL = 140
# Where tests move the main window's frame, so that the picture's left column (which lies at
# screen x = -1 where the window starts) shows.
MAIN_FRAME_MOVED_TO = (8, 0)
# The picture point of the grey (140, 140, 140) where the palette's faces meet.
GREY_POINT = (139, 140)
BLACK = (0, 0, 0)


def expected_palette_pixel(p, x, y):
    """The colour of picture pixel (x, y) in the palette figure for level p: the
    red, green and blue faces of the colour cube laid flat, on black."""
    if x >= 2 * p or y >= 2 * p:
        return BLACK
    if y <= p - 1:
        if x <= p - 1:
            return (p, x, y)  # red face
        return (2 * p - 1 - x, p, y)  # green face
    if y - 1 <= x:
        return (2 * p - 1 - x, 2 * p - y, p)  # blue face, right triangle
    if x <= 2 * p - y and x <= y - 2:
        return (2 * p - y, x, p)  # blue face, left triangle
    return BLACK  # the notch between the two triangles


def expected_mix_labels(rgb, quality):
    """The captions of the "MIX" box's labels after a click on `rgb`, from the mix rules
    as tintavo-mix (named by TINTAVO_MIX) gives them: the same rules the control panel uses."""
    output = subprocess.run(
        [os.environ["TINTAVO_MIX"], *map(str, rgb), "--quality", str(quality), "--json"],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    mix = json.loads(output)
    labels = {"Label7": " MIX  : ", "Label5": "COLOR", "Label8": "="}
    for name, part in (("Label1", "primary"), ("Label2", "secondary"), ("Label4", "white")):
        if mix[part]["shown"]:
            labels[name] = " Parts:   %d      " % mix[part]["parts"]
    black = mix["black"]
    if black["shown"]:
        labels["Label3"] = ("Parts:   %s    " if black["only_black"] else "Parts:   %s  ") % black["text"]
    return labels
