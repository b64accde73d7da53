"""The mixing sheet's CSV export against tintavo-mix --csv: the sheet saves a GIMP palette
and exports its recipes (both written by the core through tests/cli/sheet_files), and
tintavo-mix, run on that palette at the same quality, prints the same bytes. The colours are
the mix's worked examples; the names hold what a name can hold.

Environment: TINTAVO_MIX (the program), TINTAVO_SHEET_FILES (the sheet's files),
TINTAVO_MIX_EXAMPLES (the worked examples).
"""

import os
import subprocess
import tempfile
import unittest

MIX = os.environ["TINTAVO_MIX"]
SHEET_FILES = os.environ["TINTAVO_SHEET_FILES"]
EXAMPLES = os.environ["TINTAVO_MIX_EXAMPLES"]

# Names as a painter or a pasted text gives them: the sheet keeps each on one line that
# tintavo-mix reads back as the sheet wrote it.
NAMES = [
    "Burnt orange",
    "",
    "Tab\tin the middle",
    "Line\nbreak\r\nand carriage\rreturn",
    "  spaces   around  ",
    'Olive, "bright"',
    "Café crème, 赤, ☕",
    "\x1b[31mescape\x07",
    "right\u202eto left",
    "#C87828",
    "12 34 56",
    "x" * 300,
]


def example_colours():
    """The colours of tests/data/mix_examples.tsv, without repeats."""
    colours = []
    with open(EXAMPLES, encoding="utf-8") as table:
        for line in table:
            line = line.strip()
            if line and not line.startswith("#"):
                colour = tuple(line.split("\t")[:3])
                if colour not in colours:
                    colours.append(colour)
    assert colours, EXAMPLES
    return colours


class SheetCsvIsTintavoMixCsv(unittest.TestCase):
    def test_same_bytes_at_every_quality(self):
        colours = example_colours()
        arguments = []
        for i, colour in enumerate(colours):
            arguments += [*colour, NAMES[i % len(NAMES)]]
        with tempfile.TemporaryDirectory() as folder:
            palette = os.path.join(folder, "sheet.gpl")
            exported = os.path.join(folder, "sheet.csv")
            for quality in ("10", "37", "100"):
                with self.subTest(quality=quality):
                    subprocess.run(
                        [SHEET_FILES, palette, exported, quality, *arguments],
                        check=True,
                        timeout=30,
                    )
                    mix = subprocess.run(
                        [MIX, "--csv", "--quality", quality, palette],
                        capture_output=True,
                        env=dict(os.environ, LC_ALL="C.UTF-8"),
                        timeout=30,
                    )
                    self.assertEqual(mix.returncode, 0, mix.stderr)
                    self.assertEqual(mix.stderr, b"")
                    with open(exported, "rb") as csv:
                        self.assertEqual(csv.read(), mix.stdout)
                    # One record a colour: every name came back on one line.
                    self.assertEqual(mix.stdout.count(b"\r\n"), len(colours) + 1)


if __name__ == "__main__":
    unittest.main()
