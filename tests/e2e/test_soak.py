"""Thirty starts and ends of the real program in one X session.

Each run ends one of three ways: the control panel's Exit button, a close
request for the main window (as its close button or a taskbar sends it), or
Alt+F4 on the main window. Before it ends, none, some or all of the chart,
help, terms and notice windows are opened; a few runs end while the splash
window still shows. Every run must come up, end within a few seconds with
status 0, write no sanitizer report, and leave no core file behind: the
program runs with core dumps allowed in a directory of its own.
"""

import collections
import os
import resource
import shutil
import tempfile
import time
import unittest

from harness import EXIT_TIMEOUT, START_TIMEOUT, Session, UI_TIMEOUT, wait_until
from program import (
    CHART_TITLE,
    HELP_TERMS_BUTTON,
    HELP_TITLE,
    MAIN_TITLE,
    NOTICE_TITLE,
    PANEL_CHART_BUTTON,
    PANEL_EXIT_BUTTON,
    PANEL_HELP_BUTTON,
    PANEL_OPEN_PICTURE_BUTTON,
    PANEL_TITLE,
    SPLASH_RECT,
    TERMS_TITLE,
)

# What each window is opened with: the window and the button on it.
OPENERS = {
    CHART_TITLE: (PANEL_TITLE, PANEL_CHART_BUTTON),
    HELP_TITLE: (PANEL_TITLE, PANEL_HELP_BUTTON),
    TERMS_TITLE: (HELP_TITLE, HELP_TERMS_BUTTON),
    NOTICE_TITLE: (PANEL_TITLE, PANEL_OPEN_PICTURE_BUTTON),
}

ENDINGS = ("Exit button", "close request", "Alt+F4")
OPENED = (
    (),
    (HELP_TITLE,),
    (CHART_TITLE,),
    (HELP_TITLE, TERMS_TITLE),
    (CHART_TITLE, HELP_TITLE, TERMS_TITLE, NOTICE_TITLE),
)
RUNS = 30


def plan():
    """(ending, windows opened, wait for the splash) for each run: every ending with
    every set of windows, twice. The splash window stands above the buttons of the
    chart, the notice and the terms, so runs that open one of these wait until it
    has gone; the others end while it shows in the first round, after it in the second."""
    runs = []
    for round_index in range(RUNS // (len(ENDINGS) * len(OPENED))):
        for opened in OPENED:
            covered = bool(set(opened) & {CHART_TITLE, TERMS_TITLE, NOTICE_TITLE})
            for ending in ENDINGS:
                runs.append((ending, opened, covered or round_index > 0))
    return runs


class StartStopSoakTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Core dumps allowed for the program (a child inherits the limit), written into a
        # directory that holds nothing else.
        cls.core_limit = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (cls.core_limit[1], cls.core_limit[1]))
        cls.addClassCleanup(resource.setrlimit, resource.RLIMIT_CORE, cls.core_limit)
        cls.work_dir = tempfile.mkdtemp(prefix="tintavo-soak-")
        cls.addClassCleanup(shutil.rmtree, cls.work_dir, True)
        cls.session = Session(launch_program=False, program_cwd=cls.work_dir)
        cls.addClassCleanup(cls.session.close)
        cls.session.start()

    def run_once(self, ending, opened, after_splash):
        """Starts the program, opens the windows, ends it; returns its exit status
        (None if it did not end in time)."""
        s = self.session
        s.start_program()

        def main_and_panel_shown():
            by_title = {info.title: info for info in s.windows()}
            return by_title if {MAIN_TITLE, PANEL_TITLE} <= by_title.keys() else None

        windows = wait_until(main_and_panel_shown, START_TIMEOUT, "the main window and the control panel")
        main_id, panel_id = windows[MAIN_TITLE].window_id, windows[PANEL_TITLE].window_id
        if after_splash:
            wait_until(lambda: s.window_with_client_rect(SPLASH_RECT) is None, 15, "the splash window to go")
        for title in opened:
            on_title, button = OPENERS[title]
            on_id = panel_id if on_title == PANEL_TITLE else s.wait_for_window(on_title, UI_TIMEOUT).window_id
            s.click_control(on_id, button)
            s.wait_for_window(title, UI_TIMEOUT)

        if ending == "Exit button":
            s.click_control(panel_id, PANEL_EXIT_BUTTON)
        elif ending == "close request":
            s.request_close(main_id)
        else:
            s.request_activate(main_id)
            wait_until(lambda: s.active_window() == main_id, UI_TIMEOUT, "the main window to be active")
            s.press_keys("Alt_L", "F4")
        try:
            return s.wait_for_exit(EXIT_TIMEOUT)
        except TimeoutError:
            s.program.kill()
            s.program.wait()
            return None

    def test_thirty_starts_and_ends(self):
        runs = plan()
        self.assertEqual(len(runs), RUNS)
        outcomes = collections.Counter()
        started = time.monotonic()
        for number, (ending, opened, after_splash) in enumerate(runs, 1):
            with self.subTest(run=number, ending=ending, opened=opened, after_splash=after_splash):
                status = self.run_once(ending, opened, after_splash)
                log = self.session.log_text("program")
                self.assertIsNotNone(
                    status, f"run {number} was still running {EXIT_TIMEOUT} s after {ending}"
                )
                self.assertEqual(status, 0, log)
                self.assertEqual(self.session.program_faults(), [], log)
                self.assertEqual(os.listdir(self.work_dir), [], "files (a core dump?) left by the program")
                self.assertEqual(self.session.windows(), [], "windows left mapped after the end")
                outcomes[ending] += 1
        print(
            f"\n{sum(outcomes.values())} starts and ends in {time.monotonic() - started:.0f} s: "
            f"{dict(outcomes)}",
            flush=True,
        )


if __name__ == "__main__":
    unittest.main()
