#!/usr/bin/python3
"""Takes the screenshots of the picture workspace in docs/workspace.md and of the Paints window
in docs/paints.md: the sample photo fitted, zoomed in with a 5 x 5 sample's ring on the picked
spot, in its values, the Paints window with an earthy palette's tubes and a pick's recipe, the
mixing sheet with three colours and their recipes, the photo with what those tubes cannot
mix hatched, and the photo tools (value groups, main colours, a grid over the mirrored photo,
the sheet's three colours ringed and numbered on the photo), each from the real program on a
private X server.
Usage: tools/workspace_screenshots.py PROGRAM OUTPUT_FOLDER   (run with Debian's Python)"""

import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

from harness import Rect, Session, UI_TIMEOUT, wait_until  # noqa: E402
from make_sample_photo import HEIGHT, WIDTH, landscape  # noqa: E402
from picture_files import png_bytes, write_png  # noqa: E402
from program import (  # noqa: E402
    ACRYLICS,
    EARTHY_TUBES,
    MAIN_FRAME_MOVED_TO,
    MAIN_TITLE,
    PANEL_TITLE,
    SPLASH_RECT,
)

SETTLE = 0.6
# Long enough for what the tubes can mix to be worked out over the view.
REACH_SETTLE = 4.0


def save(session, rect, path):
    shot = session.screenshot(rect)
    shown = shot.rect  # within the screen
    with open(path, "wb") as out:
        out.write(png_bytes(shown.width, shown.height, lambda x, y: shot.pixel(shown.x + x, shown.y + y)))
    print("wrote", path)


def both(session, main_id, panel_id):
    """The main window and the control panel side by side, frames included."""
    main = session.frame_rect(main_id)
    panel = session.frame_rect(panel_id)
    left, top = min(main.x, panel.x), min(main.y, panel.y)
    right = max(main.x + main.width, panel.x + panel.width)
    bottom = max(main.y + main.height, panel.y + panel.height)
    return Rect(max(0, left), max(0, top), right - max(0, left), bottom - max(0, top))


def menu_choice(session, point, downs):
    session.click(*point, button=3)
    wait_until(session.pointer_grabbed, UI_TIMEOUT, "the picture's menu")
    for _ in range(downs):
        session.press_keys("Down")
    session.press_keys("Return")
    wait_until(lambda: not session.pointer_grabbed(), UI_TIMEOUT, "the menu to close")


def main():
    program, folder = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        photo = write_png(os.path.join(work, "landscape.png"), WIDTH, HEIGHT, landscape())
        with Session(binary=os.path.abspath(program), program_args=["--extended", photo]) as s:
            main_id = s.wait_for_window(MAIN_TITLE).window_id
            panel_id = s.wait_for_window(PANEL_TITLE).window_id
            wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
            s.move_frame(main_id, MAIN_FRAME_MOVED_TO)
            s.move_frame(panel_id, (530, 0))
            time.sleep(SETTLE)
            save(s, both(s, main_id, panel_id), os.path.join(folder, "workspace-fitted.png"))

            client = s.client_rect(main_id)
            sun = (client.x + 640 * client.width // WIDTH, client.y + 190 * client.width // WIDTH)
            menu_choice(s, sun, 3)  # 5 x 5 pixels
            s.key_down("Control_L")
            for _ in range(8):
                s.press(4)
                s.release(4)
            s.key_up("Control_L")
            spot = (sun[0] - 60, sun[1] + 40)
            s.click(*spot)
            s.move_pointer(spot[0] + 80, spot[1] + 60)
            time.sleep(SETTLE)
            save(s, both(s, main_id, panel_id), os.path.join(folder, "workspace-zoomed.png"))

            s.request_activate(main_id)
            s.press_keys("0")
            menu_choice(s, (client.x + 200, client.y + 200), 7)  # "Values in greys (L*)"
            time.sleep(SETTLE)
            save(s, s.frame_rect(main_id), os.path.join(folder, "workspace-values.png"))
            menu_choice(s, (client.x + 200, client.y + 200), 7)

            # The Paints window (P): the earthy palette's tubes ticked with the keyboard, and the
            # recipe of a colour of the photo.
            s.request_activate(main_id)
            wait_until(lambda: s.active_window() == main_id, UI_TIMEOUT, "the main window active")
            s.press_keys("p")
            paints = s.wait_for_window("Paints").window_id
            s.request_activate(paints)
            wait_until(lambda: s.active_window() == paints, UI_TIMEOUT, "the Paints window active")
            s.press_keys("Alt_L", "t")
            s.press_keys("Home")
            for name in ACRYLICS:
                if name not in EARTHY_TUBES:
                    s.press_keys("space")
                s.press_keys("Down")
            s.click(client.x + 300, client.y + 330)
            time.sleep(SETTLE)
            save(s, s.frame_rect(paints), os.path.join(folder, "paints-window.png"))

            for x, y in ((100, 100), (300, 330), (420, 150)):
                s.click(client.x + x, client.y + y)
                s.request_activate(main_id)
                wait_until(lambda: s.active_window() == main_id, UI_TIMEOUT, "the main window active")
                s.press_keys("a")
            sheet = s.wait_for_window("Mixing sheet").window_id
            s.move_frame(sheet, (0, 560))
            time.sleep(SETTLE)
            save(s, s.frame_rect(sheet), os.path.join(folder, "workspace-sheet.png"))

            # "Show what these tubes can mix" (Alt+H): the photo with what they cannot hatched.
            s.request_activate(paints)
            wait_until(lambda: s.active_window() == paints, UI_TIMEOUT, "the Paints window active")
            s.press_keys("Alt_L", "h")
            time.sleep(REACH_SETTLE)
            save(s, s.frame_rect(main_id), os.path.join(folder, "paints-reach.png"))
            s.press_keys("Alt_L", "h")
            s.request_close(paints)

            # The photo tools, from the picture's menu: the value groups in three values beside
            # their window, the main colours, and a 4 x 3 grid over the mirrored photo.
            menu_choice(s, (client.x + 200, client.y + 200), 8)  # "Value groups…"
            groups = s.wait_for_window("Value groups").window_id
            time.sleep(SETTLE)
            save(s, both(s, main_id, groups), os.path.join(folder, "workspace-groups.png"))
            s.request_close(groups)
            menu_choice(s, (client.x + 200, client.y + 200), 9)  # "Main colours…"
            colours = s.wait_for_window("Main colours").window_id
            time.sleep(SETTLE)
            save(s, s.frame_rect(colours), os.path.join(folder, "workspace-colours.png"))
            s.request_close(colours)
            menu_choice(s, (client.x + 200, client.y + 200), 10)  # "Grid…"
            grid = s.wait_for_window("Grid").window_id
            s.request_activate(grid)
            wait_until(lambda: s.active_window() == grid, UI_TIMEOUT, "the Grid window active")
            s.press_keys("Alt_L", "o")
            s.press_keys("Control_L", "a")
            s.press_keys("4")
            s.press_keys("Alt_L", "s")
            s.request_activate(main_id)
            wait_until(lambda: s.active_window() == main_id, UI_TIMEOUT, "the main window active")
            s.press_keys("m")
            time.sleep(SETTLE)
            save(s, s.frame_rect(main_id), os.path.join(folder, "workspace-grid.png"))

            # The grid off and the photo as it is, with the sheet's three colours ringed (R) and
            # numbered by their rows on the sheet.
            s.request_activate(grid)
            wait_until(lambda: s.active_window() == grid, UI_TIMEOUT, "the Grid window active")
            s.press_keys("Alt_L", "s")
            s.request_close(grid)
            s.request_activate(main_id)
            wait_until(lambda: s.active_window() == main_id, UI_TIMEOUT, "the main window active")
            s.press_keys("m")
            s.press_keys("r")
            s.move_pointer(client.x + client.width - 5, client.y + 5)
            time.sleep(SETTLE)
            save(s, s.frame_rect(main_id), os.path.join(folder, "workspace-rings.png"))


if __name__ == "__main__":
    main()
