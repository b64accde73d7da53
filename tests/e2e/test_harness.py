"""The end-to-end harness leaves nothing running behind, even when a test fails."""

import os
import unittest

from harness import Session


def socket_of(display_name):
    return "/tmp/.X11-unix/X" + display_name.lstrip(":")


class HarnessCleanupTest(unittest.TestCase):
    def assert_all_ended(self, session):
        for name in ("program", "openbox", "dbus", "xvfb"):
            process = getattr(session, name)
            if process is None:
                continue
            with self.subTest(process=name):
                # Waited for: the exit status is known and no zombie is left.
                self.assertIsNotNone(process.returncode)
                self.assertFalse(os.path.exists(f"/proc/{process.pid}"))

    def test_failing_test_body_still_ends_every_process(self):
        with self.assertRaises(ZeroDivisionError):
            with Session() as session:
                display_name = session.display_name
                self.assertTrue(os.path.exists(socket_of(display_name)))
                self.assertIsNone(session.program.poll())
                1 / 0
        self.assert_all_ended(session)
        self.assertFalse(os.path.exists(socket_of(display_name)), "the X server is still listening")

    def test_failed_program_start_still_ends_every_process(self):
        session = Session(binary="/nonexistent/tintavo")
        with self.assertRaises(OSError):
            session.start()
        self.assertIsNotNone(session.xvfb)
        self.assert_all_ended(session)


if __name__ == "__main__":
    unittest.main()
