"""tintavo-mix, run as a user runs it: the worked examples of the mix (the table the
core's mixing test reads too), its locale handling, and the arguments it refuses.

Environment: TINTAVO_MIX (the program), TINTAVO_MIX_EXAMPLES (the table),
TINTAVO_VERSION (the project's version).
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

MIX = os.environ["TINTAVO_MIX"]
EXAMPLES = os.environ["TINTAVO_MIX_EXAMPLES"]
VERSION = os.environ["TINTAVO_VERSION"]

# A locale whose decimal separator is a full stop, present on every Debian system.
DOT_LOCALE = {"LC_ALL": "C.UTF-8"}


def run(*arguments, env=None):
    environment = dict(os.environ, **DOT_LOCALE)
    environment.update(env or {})
    return subprocess.run([MIX, *arguments], capture_output=True, text=True,
                          env=environment, timeout=10)


def read_examples():
    """The rows of tests/data/mix_examples.tsv as dictionaries."""
    names = ("red", "green", "blue", "quality", "primary_paint", "secondary_paint",
             "primary_share", "secondary_share", "black_share", "white_share",
             "primary", "secondary", "black", "white")
    rows = []
    with open(EXAMPLES, encoding="utf-8") as table:
        for line in table:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            assert len(fields) == len(names), line
            rows.append(dict(zip(names, fields)))
    assert rows, EXAMPLES
    return rows


def expected_lines(row, separator="."):
    """What the text form shows for a row: one line per shown label."""
    lines = []
    for label, paint in (("primary", row["primary_paint"]), ("secondary", row["secondary_paint"])):
        if row[label] != "-":
            lines.append(f"{label} {paint}: {parts(row[label])}")
    if row["black"] == "only":
        lines.append(f"black: {parts(row['quality'])} (only black)")
    elif row["black"] != "-":
        lines.append(f"black: {parts(row['black'].replace('.', separator))}")
    if row["white"] != "-":
        lines.append(f"white: {parts(row['white'])}")
    return lines


def parts(count):
    return f"{count} part" if count == "1" else f"{count} parts"


def hex_colour(row):
    return "#%02X%02X%02X" % (int(row["red"]), int(row["green"]), int(row["blue"]))


class WorkedExamples(unittest.TestCase):
    def test_json_gives_the_mix_of_every_example(self):
        for row in read_examples():
            rgb = (row["red"], row["green"], row["blue"])
            with self.subTest(rgb=rgb, quality=row["quality"]):
                result = run("--json", *rgb, "--quality", row["quality"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                recipe = json.loads(result.stdout)

                self.assertEqual(recipe["color"], {"red": int(rgb[0]), "green": int(rgb[1]),
                                                   "blue": int(rgb[2]), "hex": hex_colour(row)})
                self.assertEqual(recipe["quality"], int(row["quality"]))
                self.assertEqual(recipe["shares"], {
                    label: int(row[f"{label}_share"])
                    for label in ("primary", "secondary", "black", "white")})
                for label in ("primary", "secondary"):
                    shown = row[label] != "-"
                    self.assertEqual(recipe[label], {
                        "paint": row[f"{label}_paint"], "shown": shown,
                        "parts": int(row[label]) if shown else None}, label)
                self.assertEqual(recipe["white"], {
                    "shown": row["white"] != "-",
                    "parts": None if row["white"] == "-" else int(row["white"])})
                only_black = row["black"] == "only"
                self.assertEqual(recipe["black"], {
                    "shown": row["black"] != "-",
                    "text": row["quality"] if only_black else
                    (None if row["black"] == "-" else row["black"]),
                    "only_black": only_black})

                # The same colour written in hexadecimal, the quality as the last argument.
                same = run("--json", hex_colour(row).lower(), row["quality"])
                self.assertEqual(same.returncode, 0, same.stderr)
                self.assertEqual(json.loads(same.stdout), recipe)

    def test_text_lists_the_shown_labels_in_order(self):
        for row in read_examples():
            rgb = (row["red"], row["green"], row["blue"])
            with self.subTest(rgb=rgb, quality=row["quality"]):
                result = run("-q", row["quality"], *rgb)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[0], "R %s, G %s, B %s (%s) at quality %s:"
                                 % (*rgb, hex_colour(row), row["quality"]))
                self.assertEqual([line.strip() for line in lines[1:]], expected_lines(row))
                self.assertTrue(all(line.startswith("  ") for line in lines[1:]))

    def test_quality_defaults_to_ten(self):
        self.assertEqual(run("255", "128", "0").stdout, run("255", "128", "0", "10").stdout)
        self.assertIn("at quality 10:", run("#FF8000").stdout)


class DecimalSeparator(unittest.TestCase):
    """The text form takes the locale's separator, as the control panel does; JSON never."""

    @classmethod
    def setUpClass(cls):
        # A German locale compiled into a private directory, so that the test needs no
        # change to the system's locales.
        cls.locales = tempfile.mkdtemp(prefix="tintavo-locale-")
        localedef = shutil.which("localedef")
        made = localedef and subprocess.run(
            [localedef, "-i", "de_DE", "-f", "UTF-8", os.path.join(cls.locales, "de_DE.UTF-8")],
            capture_output=True).returncode in (0, 1)  # 1: made, with warnings
        cls.comma = {"LOCPATH": cls.locales, "LC_ALL": "de_DE.UTF-8"}
        if not made or not os.path.isdir(os.path.join(cls.locales, "de_DE.UTF-8")):
            cls.comma = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def test_comma_locale(self):
        if self.comma is None:
            self.skipTest("localedef could not make de_DE.UTF-8")
        grey = run("128", "128", "128", env=self.comma)
        self.assertEqual(grey.returncode, 0, grey.stderr)
        self.assertIn("  black: 1,66 parts\n", grey.stdout)
        # A whole third has no separator at all; only-black shows the quality.
        self.assertIn("  black: 5 parts\n", run("102", "102", "102", "25", env=self.comma).stdout)
        as_json = json.loads(run("--json", "128", "128", "128", env=self.comma).stdout)
        self.assertEqual(as_json["black"]["text"], "1.66")

    def test_dot_locale(self):
        self.assertIn("  black: 1.66 parts\n", run("128", "128", "128").stdout)


class RefusedArguments(unittest.TestCase):
    CASES = [
        # arguments, what the one line says
        ((), "no colour given"),
        (("--json",), "no colour given"),
        (("255", "128"), "three channels"),
        (("256", "0", "0"), "red channel '256' is out of range 0..255"),
        (("0", "-1", "0"), "green channel '-1' is out of range 0..255"),
        (("0", "0", "9" * 40), "blue channel '%s...' is out of range 0..255" % ("9" * 32)),
        (("1.5", "0", "0"), "red channel '1.5' is not a whole number"),
        (("0x10", "0", "0"), "red channel '0x10' is not a whole number"),
        (("", "0", "0"), "red channel '' is not a whole number"),
        (("+5", "0", "0"), "red channel '+5' is not a whole number"),
        (("#FF800",), "'#FF800' is not of the form #RRGGBB"),
        (("#FF80000",), "'#FF80000' is not of the form #RRGGBB"),
        (("#GG8000",), "'#GG8000' is not of the form #RRGGBB"),
        # A first argument that does not start as a colour names a file.
        (("FF8000",), "FF8000: cannot open: No such file or directory"),
        (("255", "0", "0", "9"), "quality '9' is out of range 10..100"),
        (("#FF8000", "101"), "quality '101' is out of range 10..100"),
        (("--quality=abc", "1", "2", "3"), "quality 'abc' is not a whole number 10..100"),
        (("1", "2", "3", "--quality"), "--quality: 1 required Q missing"),
        (("-q", "20", "1", "2", "3", "30"), "the quality is given twice"),
        (("1", "2", "3", "40", "5"), "unexpected argument '5'"),
        (("#FF8000", "40", "5"), "unexpected argument '5'"),
        (("--colour", "1", "2", "3"), "argument was not expected: --colour"),
        (("--json", "--csv", "1", "2", "3"), "--json excludes --csv"),
        (("-q", "20", "-q", "30", "1", "2", "3"), "--quality: At Most 1 required but received 2"),
        # Control characters of an argument never reach the terminal or break the line.
        (("1\n2\x1b[31m", "0", "0"), "red channel '1?2?[31m' is not a whole number"),
    ]

    def test_one_line_and_status_two(self):
        for arguments, message in self.CASES:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith("tintavo-mix: "), result.stderr)
                self.assertTrue(result.stderr.endswith("\n"), result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn(message, result.stderr)

    def test_arguments_after_double_dash_are_not_options(self):
        result = run("--", "-1", "0", "0")
        self.assertEqual(result.returncode, 2)
        self.assertIn("red channel '-1' is out of range", result.stderr)


class HelpVersionAndOutput(unittest.TestCase):
    def test_help(self):
        for option in ("--help", "-h"):
            result = run("256", option)  # help wins over anything else on the line
            self.assertEqual(result.returncode, 0)
            self.assertTrue(result.stdout.startswith("Usage: tintavo-mix"), result.stdout)
            self.assertIn("--json", result.stdout)
            self.assertEqual(result.stderr, "")

    def test_version(self):
        for option in ("--version", "-V"):
            result = run(option)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stdout, f"tintavo-mix {VERSION}\n")

    def test_output_that_cannot_be_written_is_a_failure(self):
        with open("/dev/full", "w") as full:
            result = subprocess.run([MIX, "255", "128", "0"], stdout=full,
                                    stderr=subprocess.PIPE, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write", result.stderr)


if __name__ == "__main__":
    unittest.main()
