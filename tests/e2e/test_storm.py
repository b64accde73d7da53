"""The random-input storm's short run in each mode (storm.py), and its stream's replay.

Each mode runs in a process of its own: a process reads one session's accessibility bus.
"""

import itertools
import os
import subprocess
import sys
import unittest

from storm import ALT_F4, MODES, PRESSING_KEYS, events

HERE = os.path.dirname(os.path.abspath(__file__))

# (mode, seed, events): about a minute each on the 2-core development machine under the
# sanitizers (see docs/reliability.md).
SHORT_RUNS = [("plain", 14, 1200), ("extended", 14, 420)]


class StreamTest(unittest.TestCase):
    def test_a_seed_gives_the_same_stream_and_another_seed_another(self):
        for mode in MODES:
            with self.subTest(mode=mode):
                first = list(itertools.islice(events(5, mode), 3000))
                self.assertEqual(first, list(itertools.islice(events(5, mode), 3000)))
                self.assertNotEqual(first, list(itertools.islice(events(6, mode), 3000)))
                kinds = {event.kind for event in first}
                self.assertIn("end", kinds)
                self.assertEqual("open picture" in kinds, mode == "extended")
                keys = {event.detail for event in first if event.kind == "key"}
                self.assertIn(ALT_F4, keys)
                self.assertTrue(PRESSING_KEYS <= keys)


class ShortRunTest(unittest.TestCase):
    def test_short_runs(self):
        for mode, seed, count in SHORT_RUNS:
            with self.subTest(mode=mode):
                result = subprocess.run(
                    [sys.executable, "storm.py", "--mode", mode, "--seed", str(seed), "--events", str(count)],
                    cwd=HERE,
                    capture_output=True,
                    text=True,
                    timeout=600,
                )
                print(result.stdout, result.stderr, flush=True)
                self.assertEqual(result.returncode, 0, "the storm found something (above)")
                self.assertIn("nothing found", result.stdout)


if __name__ == "__main__":
    unittest.main()
