"""What the program shows, as the end-to-end tests look for it: window titles, places and
sizes, where its controls sit in their windows, and the palette figure."""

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

MAIN_FRAME_TOP_LEFT = (-2, -3)
MAIN_CLIENT_SIZE = (503, 525)
PANEL_FRAME_TOP_LEFT = (503, 1)
PANEL_CLIENT_SIZE = (290, 525)
# The splash window is borderless: its client area is all of it.
SPLASH_RECT = Rect(39, 114, 756, 341)

# Controls, in client coordinates of their windows. Some reach beyond the client area; a
# click goes to the part that shows (Session.click_control).
PANEL_EXIT_BUTTON = Rect(216, 496, 65, 33)
PANEL_HELP_BUTTON = Rect(160, 496, 57, 33)
PANEL_CHART_BUTTON = Rect(0, 208, 209, 25)
PANEL_OPEN_PICTURE_BUTTON = Rect(0, 424, 145, 41)
PANEL_PICK_COLOR_BUTTON = Rect(152, 424, 137, 41)
PANEL_LEVEL_SLIDER = Rect(224, 24, 41, 273)
PANEL_LINK = Rect(24, 472, 200, 12)  # the caption's text, which sizes the label
PANEL_CURRENT_COLOR_BOX = Rect(0, 240, 209, 89)
PANEL_QUALITY_SLIDER = Rect(8, 376, 273, 33)
CHART_CLOSE_BUTTON = Rect(8, 456, 345, 33)
HELP_TERMS_BUTTON = Rect(16, 424, 233, 33)
HELP_CLOSE_BUTTON = Rect(296, 424, 153, 33)

# The labels of the "MIX" box, by their top-left corner within it: labels that
# are hidden report no place, so a showing label is told by where it stands.
MIX_LABEL_PLACES = {
    (64, 8): "Label7",
    (16, 41): "Label1",
    (16, 73): "Label2",
    (16, 105): "Label3",
    (16, 137): "Label4",
    (35, 163): "Label5",
    (16, 176): "Label8",
}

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
