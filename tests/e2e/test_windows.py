"""The information windows and the website link, seen from outside on a real X server.

The buttons are pressed with the real pointer; each window is checked as the
window manager shows it: its title, where its frame stands, whether it is
mapped, and how it is stacked.
"""

import os
import stat
import subprocess
import tempfile
import time
import unittest

import pyatspi

from harness import QUIET_SECONDS, Session, UI_TIMEOUT, wait_until
from program import (
    CHART,
    CHART_CLOSE_BUTTON,
    CHART_TITLE,
    HELP,
    HELP_CLOSE_BUTTON,
    HELP_TERMS_BUTTON,
    HELP_TITLE,
    INFORMATION_TITLES,
    MAIN_TITLE,
    NOTICE,
    NOTICE_TITLE,
    PANEL_CHART_BUTTON,
    PANEL_HELP_BUTTON,
    PANEL_LINK,
    PANEL_OPEN_PICTURE_BUTTON,
    PANEL_TITLE,
    SPLASH_RECT,
    TERMS,
    TERMS_TITLE,
    WEBSITE,
)

FRAME_TOP_LEFT = {
    CHART_TITLE: CHART.frame_top_left,
    HELP_TITLE: HELP.frame_top_left,
    TERMS_TITLE: TERMS.frame_top_left,
    NOTICE_TITLE: NOTICE.frame_top_left,
}
CLIENT_SIZE = {CHART_TITLE: CHART.client_size, NOTICE_TITLE: NOTICE.client_size}

NOTICE_PERIOD = 5.0  # seconds of the control panel's notice timer


def titles(windows):
    return sorted(info.title for info in windows)


def wait_for_session_ready(session):
    """Waits until the main window and the control panel are up and the splash
    window, which stands above the panel's buttons, has gone."""
    wait_until(
        lambda: {MAIN_TITLE, PANEL_TITLE} <= {info.title for info in session.windows()},
        UI_TIMEOUT,
        "the main window and the control panel",
    )
    wait_until(lambda: session.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
    return session.wait_for_stable_windows(lambda windows: titles(windows) == [PANEL_TITLE, MAIN_TITLE])


class InformationWindowsTest(unittest.TestCase):
    """One run of the program. Each test starts with only the main window and the
    control panel shown, and hides what it opened."""

    @classmethod
    def setUpClass(cls):
        cls.session = s = Session()
        cls.addClassCleanup(s.close)
        s.start()
        windows = wait_for_session_ready(s)
        cls.main_id = [info for info in windows if info.title == MAIN_TITLE][0].window_id
        cls.panel_id = [info for info in windows if info.title == PANEL_TITLE][0].window_id

    def setUp(self):
        self.hide_information_windows()

    def tearDown(self):
        self.hide_information_windows()

    def hide_information_windows(self):
        s = self.session
        for title in INFORMATION_TITLES:
            info = s.window_titled(title)
            if info is not None:
                s.request_close(info.window_id)
                self.wait_hidden(title)
        self.assertEqual(titles(s.windows()), [PANEL_TITLE, MAIN_TITLE])

    # ---- helpers -----------------------------------------------------------------------

    def press_on_panel(self, button):
        self.session.click_control(self.panel_id, button)

    def wait_shown(self, title):
        """Waits until the window is mapped and settled, and checks its title, place
        and stacking layer."""
        s = self.session
        try:
            s.wait_for_stable_windows(lambda windows: title in titles(windows), quiet=0.3, timeout=UI_TIMEOUT)
        except TimeoutError:
            self.fail(f"{title!r} did not show; shown: {titles(s.windows())}")
        info = s.window_titled(title)
        self.assertEqual((info.frame.x, info.frame.y), FRAME_TOP_LEFT[title], info)
        if title in CLIENT_SIZE:
            self.assertEqual((info.client.width, info.client.height), CLIENT_SIZE[title], info)
        self.assertNotIn("_NET_WM_STATE_ABOVE", s.net_wm_states(info.window_id), f"{title} stays on top")
        return info

    def wait_hidden(self, title):
        try:
            wait_until(lambda: self.session.window_titled(title) is None, UI_TIMEOUT, f"{title!r} to hide")
        except TimeoutError:
            self.fail(f"{title!r} is still shown")

    def assert_shown_exactly(self, *shown):
        self.assertEqual(titles(self.session.windows()), sorted((PANEL_TITLE, MAIN_TITLE) + shown))

    def assert_program_running(self):
        self.assertIsNone(self.session.program.poll(), self.session.log_text("program"))

    # ---- tests ---------------------------------------------------------------------------

    def test_chart_window_opens_closes_and_comes_back(self):
        s = self.session
        self.press_on_panel(PANEL_CHART_BUTTON)
        chart = self.wait_shown(CHART_TITLE)
        self.assert_shown_exactly(CHART_TITLE)

        s.click_control(chart.window_id, CHART_CLOSE_BUTTON)
        self.wait_hidden(CHART_TITLE)
        self.assert_shown_exactly()

        # The title bar's close button only hides it; the panel's button brings it back.
        self.press_on_panel(PANEL_CHART_BUTTON)
        chart = self.wait_shown(CHART_TITLE)
        s.request_close(chart.window_id)
        self.wait_hidden(CHART_TITLE)
        self.assert_program_running()
        self.press_on_panel(PANEL_CHART_BUTTON)
        self.wait_shown(CHART_TITLE)
        self.assert_shown_exactly(CHART_TITLE)

    def test_showing_the_chart_again_leaves_it_covered(self):
        s = self.session
        self.press_on_panel(PANEL_CHART_BUTTON)
        chart = self.wait_shown(CHART_TITLE)
        s.request_activate(self.main_id)
        ids = [self.main_id, chart.window_id]

        def main_above_chart():
            return s.stacking_order().index(self.main_id) > s.stacking_order().index(chart.window_id)

        wait_until(main_above_chart, UI_TIMEOUT, "the main window to cover the chart window")
        before = ([w for w in s.stacking_order() if w in ids], s.x_stacking_order(ids))
        self.assertEqual(before, ([chart.window_id, self.main_id], [chart.window_id, self.main_id]))

        self.press_on_panel(PANEL_CHART_BUTTON)
        # The click has reached the panel once the window manager has focused it.
        wait_until(lambda: s.active_window() == self.panel_id, UI_TIMEOUT, "the control panel to be active")
        windows = s.wait_for_stable_windows(lambda w: CHART_TITLE in titles(w), quiet=QUIET_SECONDS)
        after = ([w for w in s.stacking_order() if w in ids], s.x_stacking_order(ids))
        self.assertEqual(after, before, "pressing the button again raised the chart window")
        self.assertIn(chart, windows, "the chart window changed")

    def test_help_and_terms_windows_open_and_close_each_on_its_own(self):
        s = self.session
        self.press_on_panel(PANEL_HELP_BUTTON)
        help_window = self.wait_shown(HELP_TITLE)
        self.assert_shown_exactly(HELP_TITLE)

        s.click_control(help_window.window_id, HELP_TERMS_BUTTON)
        self.wait_shown(TERMS_TITLE)
        self.assert_shown_exactly(HELP_TITLE, TERMS_TITLE)

        # The terms window covers the help window's buttons: bring help to the front first.
        s.request_activate(help_window.window_id)
        wait_until(
            lambda: s.active_window() == help_window.window_id, UI_TIMEOUT, "the help window to be active"
        )
        s.click_control(help_window.window_id, HELP_CLOSE_BUTTON)
        self.wait_hidden(HELP_TITLE)
        self.assert_shown_exactly(TERMS_TITLE)

        # And the other way round: closing the terms window leaves help open.
        self.press_on_panel(PANEL_HELP_BUTTON)
        help_window = self.wait_shown(HELP_TITLE)
        self.assert_shown_exactly(HELP_TITLE, TERMS_TITLE)
        s.request_close(s.window_titled(TERMS_TITLE).window_id)
        self.wait_hidden(TERMS_TITLE)
        self.assert_shown_exactly(HELP_TITLE)

        s.click_control(help_window.window_id, HELP_CLOSE_BUTTON)
        self.wait_hidden(HELP_TITLE)
        self.assert_shown_exactly()

    def test_notice_from_open_picture_hides_with_the_timer(self):
        # This is the run's first notice: the timer starts with it, so the notice
        # stays one whole period.
        s = self.session
        clicked_at = time.monotonic()
        self.press_on_panel(PANEL_OPEN_PICTURE_BUTTON)
        self.wait_shown(NOTICE_TITLE)
        self.assert_shown_exactly(NOTICE_TITLE)
        wait_until(
            lambda: s.window_titled(NOTICE_TITLE) is None,
            2 * NOTICE_PERIOD + UI_TIMEOUT,
            "the notice to hide",
        )
        shown_for = time.monotonic() - clicked_at
        # Qt's coarse timers may fire up to 5 % early; a busy machine makes it late.
        self.assertGreaterEqual(shown_for, 0.95 * NOTICE_PERIOD - 0.1)
        self.assertLessEqual(shown_for, NOTICE_PERIOD + 3.0)
        self.assert_shown_exactly()

        # Closed by its title bar before the timer hides it, it comes back at the next
        # click, and the running timer hides it within one period.
        self.press_on_panel(PANEL_OPEN_PICTURE_BUTTON)
        notice = self.wait_shown(NOTICE_TITLE)
        s.request_close(notice.window_id)
        self.wait_hidden(NOTICE_TITLE)
        clicked_at = time.monotonic()
        self.press_on_panel(PANEL_OPEN_PICTURE_BUTTON)
        self.wait_shown(NOTICE_TITLE)
        wait_until(
            lambda: s.window_titled(NOTICE_TITLE) is None, NOTICE_PERIOD + UI_TIMEOUT, "the notice to hide"
        )
        self.assertLessEqual(time.monotonic() - clicked_at, NOTICE_PERIOD + 3.0)
        self.assert_program_running()


class TextBoxesTest(unittest.TestCase):
    """The help and terms texts, where Qt's own text box failed on X11. They take what is
    pasted, and nothing when the clipboard or the selection is empty: no program has copied
    anything, as after a start of the desktop or once the program that copied has ended (Qt's
    box crashed). Selected text dragged out with the pointer's first move already outside the
    box (it jumped there, as a tablet's or a remote desktop's pointer does) leaves no drag going
    on (Qt's box kept the pointer grabbed for good)."""

    PASTED = "words from another program"

    @classmethod
    def setUpClass(cls):
        cls.session = s = Session(accessibility=True)
        cls.addClassCleanup(s.close)
        s.start()
        windows = wait_for_session_ready(s)
        cls.panel_id = [info for info in windows if info.title == PANEL_TITLE][0].window_id
        cls.application = s.accessible_application()

    def text_box(self, title):
        windows = [child for child in self.application if child is not None and child.name == title]
        self.assertEqual(len(windows), 1, f"windows named {title!r}")
        texts = pyatspi.findAllDescendants(windows[0], lambda node: node.getRole() == pyatspi.ROLE_TEXT)
        self.assertEqual(len(texts), 1, f"text boxes of {title!r}")
        return texts[0]

    def text_of(self, title):
        text = self.text_box(title).queryText()
        return text.getText(0, text.characterCount)

    def test_empty_clipboard_and_selection_paste_nothing_and_text_pastes(self):
        s = self.session
        windows = {}
        for title, opener_title, button in (
            (HELP_TITLE, PANEL_TITLE, PANEL_HELP_BUTTON),
            (TERMS_TITLE, HELP_TITLE, HELP_TERMS_BUTTON),
        ):
            with self.subTest(title, clipboard="empty"):
                opener = windows.get(opener_title, self.panel_id)
                s.click_control(opener, button)
                window_id = windows[title] = s.wait_for_window(title, UI_TIMEOUT).window_id
                wait_until(lambda: s.active_window() == window_id, UI_TIMEOUT, f"{title!r} to take the focus")
                s.wait_for_stable_windows(
                    lambda infos: any(i.window_id == window_id for i in infos), timeout=UI_TIMEOUT
                )
                # The text is the window's first control and takes the keys without a click. A
                # left press there would leave an anchor that any later move with the button
                # seen as held extends into a selection, which the middle click then rightly
                # pastes: it happened in two of four full test runs.
                text = self.text_box(title)
                wait_until(
                    lambda: text.getState().contains(pyatspi.STATE_FOCUSED),
                    UI_TIMEOUT,
                    f"the text of {title!r} to take the keys",
                )
                before = self.text_of(title)
                s.press_keys("Control_L", "v")
                s.click_client(window_id, 60, 80, button=2)
                time.sleep(QUIET_SECONDS)
                self.assertIsNone(s.program.poll(), s.log_text("program"))
                self.assertEqual(s.program_faults(), [])
                self.assertEqual(self.text_of(title), before)

        xclip = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING"],
            env=s.env,
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.addCleanup(xclip.wait, 10)
        self.addCleanup(xclip.terminate)
        xclip.stdin.write(self.PASTED.encode())
        xclip.stdin.close()
        wait_until(lambda: "UTF8_STRING" in s.clipboard_targets(), UI_TIMEOUT, "xclip's clipboard")
        # Text still pastes: into the terms text, which stands over the help window.
        s.click_client(windows[TERMS_TITLE], 60, 60)
        s.press_keys("Control_L", "v")
        wait_until(lambda: self.PASTED in self.text_of(TERMS_TITLE), UI_TIMEOUT, "the pasted words")

    def test_selected_text_dragged_out_in_one_jump_leaves_no_drag(self):
        s = self.session
        if s.window_titled(HELP_TITLE) is None:
            s.click_control(self.panel_id, PANEL_HELP_BUTTON)
        help_id = s.wait_for_window(HELP_TITLE, UI_TIMEOUT).window_id
        s.click_control(help_id, HELP_TERMS_BUTTON)
        terms_id = s.wait_for_window(TERMS_TITLE, UI_TIMEOUT).window_id
        s.move_frame(help_id, (700, 450))
        terms, help_ = s.client_rect(terms_id), s.client_rect(help_id)
        for jump_to in ((help_.x + 100, help_.y + 100), (1250, 1000)):  # the help text, the desktop
            with self.subTest(jump_to=jump_to):
                s.click(terms.x + 100, terms.y + 100)
                s.press_keys("Control_L", "a")
                time.sleep(QUIET_SECONDS)
                s.move_pointer(terms.x + 40, terms.y + 200)
                s.press(1)
                s.move_pointer(*jump_to)
                s.release(1)
                time.sleep(QUIET_SECONDS)
                self.assertFalse(s.pointer_grabbed(), "the pointer is still grabbed")
                self.assertEqual([info for info in s.windows() if not info.managed], [], "a drag icon shows")
                # The program still takes clicks.
                chart = s.window_titled(CHART_TITLE)
                if chart is not None:
                    s.request_close(chart.window_id)
                    wait_until(lambda: s.window_titled(CHART_TITLE) is None, UI_TIMEOUT, "the chart to hide")
                s.click_control(self.panel_id, PANEL_CHART_BUTTON)
                s.wait_for_window(CHART_TITLE, UI_TIMEOUT)


class WebsiteLinkTest(unittest.TestCase):
    """The control panel's link label, in a run with a stand-in browser opener and
    in a run with no browser at all."""

    def start_session(self, path):
        session = Session(program_env={"PATH": path, "BROWSER": None})
        self.addCleanup(session.close)
        session.start()
        windows = wait_for_session_ready(session)
        panel_id = [info for info in windows if info.title == PANEL_TITLE][0].window_id
        return session, panel_id, windows

    def temporary_directory(self):
        directory = tempfile.TemporaryDirectory(prefix="tintavo-e2e-path-")
        self.addCleanup(directory.cleanup)
        return directory.name

    def assert_nothing_else_changed(self, session, windows_before):
        """Watches the windows until they have been still for a while: the same
        windows, in the same places, and the program still running."""
        windows_after = session.wait_for_stable_windows(lambda w: True, quiet=QUIET_SECONDS)
        self.assertEqual(
            sorted(windows_after, key=lambda i: i.window_id),
            sorted(windows_before, key=lambda i: i.window_id),
        )
        self.assertIsNone(session.program.poll(), session.log_text("program"))

    def test_link_hands_the_address_to_xdg_open(self):
        bin_dir = self.temporary_directory()
        record = os.path.join(bin_dir, "calls")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as script:
            # One line per call: the number of arguments, then each in brackets.
            script.write(
                "#!/bin/sh\n"
                f"{{ printf '%d' \"$#\"; printf ' [%s]' \"$@\"; printf '\\n'; }} >> '{record}'\n"
            )
        os.chmod(opener, os.stat(opener).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)

        session, panel_id, windows_before = self.start_session(
            bin_dir + os.pathsep + os.environ.get("PATH", "")
        )
        session.click_control(panel_id, PANEL_LINK)

        def calls():
            try:
                with open(record) as f:
                    return f.read()
            except FileNotFoundError:
                return None

        wait_until(calls, UI_TIMEOUT, "the stand-in xdg-open to be called")
        self.assert_nothing_else_changed(session, windows_before)
        self.assertEqual(calls(), f"1 [{WEBSITE}]\n")

    def test_link_without_a_browser_changes_nothing(self):
        session, panel_id, windows_before = self.start_session(self.temporary_directory())
        session.click_control(panel_id, PANEL_LINK)
        # The click has reached the panel once the window manager has focused it.
        wait_until(lambda: session.active_window() == panel_id, UI_TIMEOUT, "the control panel to be active")
        self.assert_nothing_else_changed(session, windows_before)

        # The program still answers: its chart button still works.
        session.click_control(panel_id, PANEL_CHART_BUTTON)
        wait_until(lambda: session.window_titled(CHART_TITLE), UI_TIMEOUT, "the chart window")


if __name__ == "__main__":
    unittest.main()
