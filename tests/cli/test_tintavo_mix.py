"""tintavo-mix, run as a user runs it: the worked examples of the mix (the table the
core's mixing test reads too) for one colour and for palettes and streams in every output
form, its locale handling, the arguments and lines it refuses, and what it lets reach a
terminal.

Environment: TINTAVO_MIX (the program), TINTAVO_MIX_EXAMPLES (the table),
TINTAVO_VERSION (the project's version).
"""

import csv
import io
import json
import os
import select
import shutil
import subprocess
import tempfile
import struct
import threading
import unittest
import zipfile

from skips import skip

MIX = os.environ["TINTAVO_MIX"]
EXAMPLES = os.environ["TINTAVO_MIX_EXAMPLES"]
VERSION = os.environ["TINTAVO_VERSION"]
# A palette as GIMP writes it, with the colours of some worked examples.
SUNSET = os.path.join(os.path.dirname(EXAMPLES), "sunset.gpl")

# A locale whose decimal separator is a full stop, present on every Debian system.
DOT_LOCALE = {"LC_ALL": "C.UTF-8"}


def run(*arguments, env=None, input=None, text=True):
    environment = dict(os.environ, **DOT_LOCALE)
    environment.update(env or {})
    return subprocess.run(
        [MIX, *arguments], capture_output=True, text=text, input=input, env=environment, timeout=30
    )


def read_examples():
    """The rows of tests/data/mix_examples.tsv as dictionaries."""
    names = (
        "red",
        "green",
        "blue",
        "quality",
        "primary_paint",
        "secondary_paint",
        "primary_share",
        "secondary_share",
        "black_share",
        "white_share",
        "primary",
        "secondary",
        "black",
        "white",
    )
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


def expected_json(row, name=None):
    """The JSON object of a row."""
    rgb = [int(row[channel]) for channel in ("red", "green", "blue")]
    only_black = row["black"] == "only"
    return {
        "name": name,
        "color": {"red": rgb[0], "green": rgb[1], "blue": rgb[2], "hex": hex_colour(row)},
        "quality": int(row["quality"]),
        "shares": {label: int(row[f"{label}_share"]) for label in ("primary", "secondary", "black", "white")},
        **{
            label: {
                "paint": row[f"{label}_paint"],
                "shown": row[label] != "-",
                "parts": None if row[label] == "-" else int(row[label]),
            }
            for label in ("primary", "secondary")
        },
        "black": {
            "shown": row["black"] != "-",
            "text": row["quality"] if only_black else (None if row["black"] == "-" else row["black"]),
            "only_black": only_black,
        },
        "white": {"shown": row["white"] != "-", "parts": None if row["white"] == "-" else int(row["white"])},
    }


CSV_HEADER = [
    "name",
    "hex",
    "red",
    "green",
    "blue",
    "quality",
    "primary_paint",
    "primary_parts",
    "secondary_paint",
    "secondary_parts",
    "black_parts",
    "only_black",
    "white_parts",
]


def expected_csv(row, name=""):
    """The CSV record of a row: a hidden label leaves its cells empty."""

    def shown(label):
        return "" if row[label] == "-" else row[label]

    black = {"-": "", "only": row["quality"]}.get(row["black"], row["black"])
    return [
        name,
        hex_colour(row),
        row["red"],
        row["green"],
        row["blue"],
        row["quality"],
        shown("primary") and row["primary_paint"],
        shown("primary"),
        shown("secondary") and row["secondary_paint"],
        shown("secondary"),
        black,
        "true" if row["black"] == "only" else "false",
        shown("white"),
    ]


def expected_text(rows, names=None):
    """The text of rows: a block each, with the name line first where there is one, and a
    blank line between blocks."""
    blocks = []
    for row, name in zip(rows, names or [None] * len(rows)):
        heading = "R %s, G %s, B %s (%s) at quality %s:" % (
            row["red"],
            row["green"],
            row["blue"],
            hex_colour(row),
            row["quality"],
        )
        lines = ([name] if name else []) + [heading] + ["  " + line for line in expected_lines(row)]
        blocks.append("".join(line + "\n" for line in lines))
    return "\n".join(blocks)


def csv_records(output):
    """The records of CSV output (bytes), after checking that every line ends in CRLF."""
    assert output.endswith(b"\r\n") and b"\n" not in output.replace(b"\r\n", b""), output[:200]
    return list(csv.reader(io.StringIO(output.decode("utf-8"), newline="")))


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
                self.assertEqual(recipe, expected_json(row))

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
                self.assertEqual(
                    lines[0], "R %s, G %s, B %s (%s) at quality %s:" % (*rgb, hex_colour(row), row["quality"])
                )
                self.assertEqual([line.strip() for line in lines[1:]], expected_lines(row))
                self.assertTrue(all(line.startswith("  ") for line in lines[1:]))

    def test_quality_defaults_to_ten(self):
        self.assertEqual(run("255", "128", "0").stdout, run("255", "128", "0", "10").stdout)
        self.assertIn("at quality 10:", run("#FF8000").stdout)

    def test_every_form_of_the_quality(self):
        expected = run("255", "128", "0", "50")
        self.assertEqual(expected.returncode, 0, expected.stderr)
        for arguments in (
            ("-q50",),
            ("-q", "50"),
            ("--quality=50",),
            ("--quality", "50"),
            ("-q", "20", "-q50"),
        ):
            with self.subTest(arguments=arguments):
                self.assertEqual(run(*arguments, "255", "128", "0").stdout, expected.stdout)

    def test_csv_of_one_colour(self):
        row = next(r for r in read_examples() if r["black"] not in ("-", "only"))
        result = run("--csv", row["red"], row["green"], row["blue"], row["quality"], text=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(csv_records(result.stdout), [CSV_HEADER, expected_csv(row)])


class Streams(unittest.TestCase):
    """Palette files and streams of colours: every colour's recipe in every form."""

    FORMS = ("#{:02X}{:02X}{:02X}", "{:02x}{:02x}{:02x}", "{} {} {}", "{},{},{}", "\t{} ,{}, {} ")

    def examples_by_quality(self):
        by_quality = {}
        for row in read_examples():
            by_quality.setdefault(row["quality"], []).append(row)
        return by_quality

    def list_of(self, rows):
        """The colours of the rows as a plain list, in every form, with comments and blanks."""
        lines = ["# worked examples", ""]
        for i, row in enumerate(rows):
            rgb = (int(row["red"]), int(row["green"]), int(row["blue"]))
            lines.append(self.FORMS[i % len(self.FORMS)].format(*rgb))
        return "\r\n".join(lines) + "\r\n"

    def test_worked_examples_as_a_list_in_every_form(self):
        for quality, rows in self.examples_by_quality().items():
            with self.subTest(quality=quality):
                colours = self.list_of(rows)

                text = run("-q", quality, "-", input=colours)
                self.assertEqual((text.returncode, text.stderr), (0, ""))
                self.assertEqual(text.stdout, expected_text(rows))

                as_json = run("--json", "--quality", quality, "-", input=colours)
                self.assertEqual((as_json.returncode, as_json.stderr), (0, ""))
                lines = as_json.stdout.splitlines()
                self.assertEqual([json.loads(line) for line in lines], [expected_json(row) for row in rows])

                as_csv = run("--csv", "-q", quality, "-", input=colours.encode(), text=False)
                self.assertEqual((as_csv.returncode, as_csv.stderr), (0, b""))
                self.assertEqual(
                    csv_records(as_csv.stdout), [CSV_HEADER] + [expected_csv(row) for row in rows]
                )

    def test_gimp_palette_under_its_names(self):
        names = {}
        with open(SUNSET, encoding="utf-8") as palette:
            for line in palette.readlines()[4:]:
                numbers, name = line.rstrip("\n").split("\t")
                names[tuple(numbers.split())] = name
        for quality, rows in self.examples_by_quality().items():
            rows = [row for row in rows if (row["red"], row["green"], row["blue"]) in names]
            if len(rows) < len(names):
                continue  # the palette's colours are worked examples at qualities 10 and 100
            rows.sort(key=lambda row: list(names).index((row["red"], row["green"], row["blue"])))
            with self.subTest(quality=quality):
                name = [names[(row["red"], row["green"], row["blue"])] for row in rows]

                text = run("--quality", quality, SUNSET)
                self.assertEqual((text.returncode, text.stderr), (0, ""))
                self.assertEqual(text.stdout, expected_text(rows, name))

                as_json = run("--json", "-q", quality, SUNSET)
                self.assertEqual(
                    [json.loads(line) for line in as_json.stdout.splitlines()],
                    [expected_json(row, n) for row, n in zip(rows, name)],
                )
                self.assertTrue(as_json.stdout.isascii())  # "Café" is escaped, not raw

                as_csv = run("--csv", "-q", quality, SUNSET, text=False)
                self.assertEqual(
                    csv_records(as_csv.stdout),
                    [CSV_HEADER] + [expected_csv(row, n) for row, n in zip(rows, name)],
                )
                self.assertIn(b'"Olive, ""bright"""', as_csv.stdout)
                break
        else:
            self.fail("no quality at which every colour of the palette is a worked example")

    def test_files_in_turn_say_where_each_colour_came_from(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as listed:
            listed.write("#000000\n")
            listed.flush()
            result = run("--csv", SUNSET, "-", listed.name, input="255 255 255\n")
            as_json = run("--json", SUNSET, "-", listed.name, input="255 255 255\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        records = list(csv.reader(io.StringIO(result.stdout)))
        self.assertEqual(records[0], ["file"] + CSV_HEADER)
        expected = [(SUNSET, "#FF8000"), (SUNSET, "#808080"), (SUNSET, "#000000"), (SUNSET, "#87CEEB")]
        expected += [(SUNSET, "#C8C832"), (SUNSET, "#8C4600"), (SUNSET, "#666666")]
        expected += [("-", "#FFFFFF"), (listed.name, "#000000")]
        self.assertEqual([(record[0], record[2]) for record in records[1:]], expected)
        objects = [json.loads(line) for line in as_json.stdout.splitlines()]
        self.assertEqual([(o["file"], o["color"]["hex"]) for o in objects], expected)
        self.assertEqual(list(objects[0])[:2], ["file", "name"])
        # One file: no file column or field.
        self.assertEqual(next(csv.reader(io.StringIO(run("--csv", SUNSET).stdout))), CSV_HEADER)
        self.assertNotIn("file", json.loads(run("--json", SUNSET).stdout.splitlines()[0]))

    def test_recipes_show_before_the_input_ends(self):
        process = subprocess.Popen(
            [MIX, "--json", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE
        )
        try:
            for colour in ("#FF8000", "0,0,0"):
                process.stdin.write(colour.encode() + b"\n")
                process.stdin.flush()
                ready, _, _ = select.select([process.stdout], [], [], 10)
                self.assertTrue(ready, f"no recipe for {colour} while the input is open")
                recipe = json.loads(process.stdout.readline())
                self.assertEqual(recipe["color"]["hex"], "#FF8000" if colour[0] == "#" else "#000000")
            process.stdin.close()
            self.assertEqual(process.wait(timeout=10), 0)
            self.assertEqual(process.stdout.read(), b"")
        finally:
            process.kill()
            process.wait()
            process.stdout.close()
            process.stderr.close()


class BadInput(unittest.TestCase):
    def test_bad_lines_are_reported_and_skipped(self):
        colours = "#FF8000\n#FF800\n255 128\n256 0 0\nhello\n0 0 0\n"
        result = run("--csv", "-", input=colours)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(
            [record[1] for record in csv.reader(io.StringIO(result.stdout))], ["hex", "#FF8000", "#000000"]
        )
        self.assertEqual(
            result.stderr.splitlines(),
            [
                "tintavo-mix: (standard input):2: '#FF800' is not of the form #RRGGBB: it has 5 "
                "hexadecimal digits",
                "tintavo-mix: (standard input):3: '255 128' is not a colour: #RRGGBB, RRGGBB, "
                "R G B or R,G,B",
                "tintavo-mix: (standard input):4: channel '256' is out of range 0..255",
                "tintavo-mix: (standard input):5: 'hello' is not a colour: #RRGGBB, RRGGBB, "
                "R G B or R,G,B",
            ],
        )

    def test_a_file_that_cannot_be_read_is_reported_by_name(self):
        with tempfile.TemporaryDirectory() as directory:
            missing = os.path.join(directory, "missing.gpl")
            result = run(missing, directory, SUNSET)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(
            result.stderr.splitlines(),
            [
                f"tintavo-mix: {missing}: cannot open: No such file or directory",
                f"tintavo-mix: {directory}: cannot read: Is a directory",
            ],
        )
        self.assertTrue(result.stdout.startswith("Burnt orange\n"), result.stdout)

    def test_long_lines_and_binary_data(self):
        # A line of 64 MiB, binary data with NUL bytes and invalid UTF-8, then a colour.
        data = b"7" * (64 << 20) + b"\n" + bytes(range(256)) * 64 + b"\n\x00\xff\xfe\n" + b"#FF8000\n"
        result = run("--json", "-", input=data, text=False)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(
            [json.loads(line)["color"]["hex"] for line in result.stdout.splitlines()], ["#FF8000"]
        )
        errors = result.stderr.decode("utf-8").splitlines()
        self.assertEqual(
            errors[0], "tintavo-mix: (standard input):1: line longer than 4096 " "bytes; skipped"
        )
        self.assertTrue(all(line.startswith("tintavo-mix: (standard input):") for line in errors))

    def test_exit_statuses(self):
        ok = run("-", input="#FF8000\n")
        bad = run("-", input="#FF8000\nnot a colour\n")
        self.assertEqual((ok.returncode, bad.returncode), (0, 2))
        self.assertEqual(bad.stdout, ok.stdout)
        # An output that cannot be written is 1, bad lines or not.
        for colours in ("#FF8000\n", "#FF8000\nnot a colour\n" * 10000):
            with open("/dev/full", "w") as full:
                result = subprocess.run(
                    [MIX, "--csv", "-"],
                    input=colours,
                    stdout=full,
                    stderr=subprocess.PIPE,
                    text=True,
                    timeout=30,
                )
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("cannot write the output: No space left on device", result.stderr)

    def test_a_closed_pipe_ends_the_run(self):
        process = subprocess.Popen(
            [MIX, "--csv", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE
        )

        def feed():  # until the program has gone
            try:
                for _ in range(10000):
                    process.stdin.write(b"#FF8000\n" * 1000)
                process.stdin.close()
            except (BrokenPipeError, ValueError):
                pass

        feeder = threading.Thread(target=feed)
        feeder.start()
        try:
            self.assertEqual(
                process.stdout.readline(),
                b"name,hex,red,green,blue,quality,"
                b"primary_paint,primary_parts,secondary_paint,secondary_parts,"
                b"black_parts,only_black,white_parts\r\n",
            )
            process.stdout.close()
            # The reader wanted no more: the run ends at once and says nothing.
            self.assertEqual(process.wait(timeout=20), 0)
            self.assertEqual(process.stderr.read(), b"")
        finally:
            process.kill()
            process.wait()
            feeder.join()
            for stream in (process.stdin, process.stderr):
                try:
                    stream.close()
                except BrokenPipeError:
                    pass


class NotPalettes(unittest.TestCase):
    """Input that is no palette at all gets one line, and the run goes on with the next file."""

    def test_one_line_for_a_file_that_is_not_a_palette(self):
        with tempfile.TemporaryDirectory() as directory:
            cases = [
                ("/dev/zero", "it looks like binary data, not text"),
                ("/dev/urandom", "it looks like binary data, not text"),
                (os.path.join(directory, "colours.json"), "it looks like JSON"),
                (os.path.join(directory, "list.json"), "it looks like JSON"),
                (os.path.join(directory, "Breeze.colors"), "it looks like an INI-style file with [sections]"),
            ]
            contents = {
                "colours.json": '{"colors": ["#FF8000"]}\n',
                "list.json": '[\n  "#FF8000"\n]\n',
                "Breeze.colors": "[ColorEffects:Disabled]\nColor=56,56,56\n[Colors:View]\nForeground=1,2,3\n",
            }
            for name, content in contents.items():
                with open(os.path.join(directory, name), "w") as written:
                    written.write(content)
            for path, looks in cases:
                with self.subTest(path=path):
                    result = run(path, SUNSET, "--csv")
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stderr, f"tintavo-mix: {path}: not a palette file ({looks})\n")
                    self.assertEqual(len(result.stdout.splitlines()), 8)  # the header and the palette

    def test_bad_lines_beyond_twenty_are_counted(self):
        result = run("-", input="#FF8000\n" + "nope\n" * 500)
        self.assertEqual(result.returncode, 2)
        errors = result.stderr.splitlines()
        self.assertEqual(len(errors), 21)
        self.assertTrue(errors[19].startswith("tintavo-mix: (standard input):21: 'nope' is not"))
        self.assertEqual(
            errors[20],
            "tintavo-mix: (standard input): 480 more lines that are not colours, not shown (500 in all)",
        )
        # With no colour in its first hundred, the file is given up.
        given_up = run("-", input="nope\n" * 500 + "#FF8000\n")
        self.assertEqual(given_up.stdout, "")
        self.assertEqual(
            given_up.stderr.splitlines()[20:],
            [
                "tintavo-mix: (standard input): not a palette file "
                "(its first 100 lines are not colours; given up)"
            ],
        )

    def test_named_lists(self):
        rgb_txt = "! $Xorg: rgb.txt,v 1.3\n255 250 250\t\tsnow\n248 248 255\t\tghost white\n"
        result = run("--csv", "-", input=rgb_txt.encode(), text=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            [(r[0], r[1]) for r in csv_records(result.stdout)[1:]],
            [("snow", "#FFFAFA"), ("ghost white", "#F8F8FF")],
        )


def zipped(name, text):
    """A ZIP archive (bytes) holding one member."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("mimetype", "application/x-krita-palette")
        archive.writestr(name, text)
    return buffer.getvalue()


def krita(entries):
    return zipped(
        "colorset.xml",
        '<?xml version="1.0" encoding="UTF-8"?>\n<ColorSet version="1.0" name="T" columns="8">\n'
        + entries
        + "</ColorSet>\n",
    )


def procreate(swatches):
    return zipped("Swatches.json", json.dumps([{"name": "P", "swatches": swatches}]))


def libreoffice(colours):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<office:color-table '
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">\n'
        + colours
        + "</office:color-table>\n"
    ).encode()


def ase(*blocks):
    def colour(name, model, values):
        data = struct.pack(">H", len(name) + 1) + (name + "\0").encode("utf-16-be") + model.encode()
        data += struct.pack(f">{len(values)}fH", *values, 2)
        return struct.pack(">HI", 1, len(data)) + data

    return b"ASEF" + struct.pack(">HHI", 1, 0, len(blocks)) + b"".join(colour(*block) for block in blocks)


CUT_SHORT_ZIP = "it is a ZIP archive that is cut short or damaged: the directory at its end is missing"


class OtherProgramsPalettes(unittest.TestCase):
    """The palettes of other painting programs, told by their content, as they write them."""

    CASES = [
        # name, bytes, the colours read (name, hex), the reasons of the swatches skipped
        (
            "Krita, RGB in sRGB, Lab and grey, in and out of groups",
            krita(
                '<ColorSetEntry name="Orange" id="1" spot="false" bitdepth="U8">'
                '<RGB r="1" g="0.50196" b="0" space="sRGB-elle-V2-srgbtrc.icc"/>'
                '<Position column="0" row="0"/></ColorSetEntry>\n<Group name="G" rows="1">'
                '<ColorSetEntry name="Grey" id="2"><Lab L="50" a="0" b="0"/></ColorSetEntry>\n'
                '<ColorSetEntry name="Half" id="3"><Gray g="0.5"/></ColorSetEntry>\n</Group>'
            ),
            [("Orange", "#FF8000"), ("Grey", "#777777"), ("Half", "#808080")],
            [],
        ),
        (
            "Krita, CMYK, another RGB space and a missing channel",
            krita(
                '<ColorSetEntry name="Cyan ink"><CMYK c="1" m="0" y="0" k="0"/></ColorSetEntry>\n'
                '<ColorSetEntry name="Wide"><RGB r="1" g="0" b="0" space="Rec2020-elle-V4-g10.icc"/>'
                '</ColorSetEntry>\n<ColorSetEntry name="Half"><RGB r="1" g="0"/></ColorSetEntry>\n'
            ),
            [],
            [
                "swatch 'Cyan ink' is CMYK (converting it needs the printer's colour profile): skipped",
                "swatch 'Wide' is in the colour space 'Rec2020-elle-V4-g10.icc': skipped",
                "swatch 'Half' lacks a number of r, g and b: skipped",
            ],
        ),
        (
            "Procreate, HSB with empty places, and Display P3",
            procreate(
                [
                    {"hue": 0, "saturation": 1, "brightness": 1, "alpha": 1, "colorSpace": 0},
                    None,
                    {"hue": 0.5, "saturation": 0.5, "brightness": 0.5, "alpha": 1},
                    {"hue": 0.1, "saturation": 1, "brightness": 1, "alpha": 1, "colorSpace": 1},
                ]
            ),
            [("", "#FF0000"), ("", "#408080")],
            ["swatch 4 is in a colour space other than sRGB: skipped"],
        ),
        (
            "LibreOffice, with a colour that is not #RRGGBB",
            libreoffice(
                '<draw:color draw:name="Black" draw:color="#000000"/>\n'
                '<draw:color draw:name="Dark Red 2" draw:color="#c9211e"/>\n'
                '<draw:color draw:name="Bad" draw:color="red"/>\n'
            ),
            [("Black", "#000000"), ("Dark Red 2", "#C9211E")],
            ["colour 'red' of swatch 'Bad' is not of the form #RRGGBB: skipped"],
        ),
        (
            "Adobe swatch exchange",
            ase(("Orange", "RGB ", (1.0, 0.5, 0.0)), ("Ink", "CMYK", (1, 0, 0, 0))),
            [("Orange", "#FF8000")],
            ["swatch 'Ink' is CMYK: skipped (converting it needs the printer's colour profile)"],
        ),
        (
            "Photoshop swatches, versions 1 and 2",
            struct.pack(">HHHHHHH", 1, 1, 0, 0xFFFF, 0x8080, 0, 0)
            + struct.pack(">HHHHHHHI", 2, 1, 0, 0xFFFF, 0x8080, 0, 0, 5)
            + "Fire\0".encode("utf-16-be"),
            [("Fire", "#FF8000")],
            [],
        ),
        ("Adobe colour table", bytes([255, 128, 0, 1, 2, 3]) + struct.pack(">HH", 2, 0xFFFF), None, []),
        (
            "Aseprite, a GIMP palette of RGBA channels",
            b"GIMP Palette\nChannels: RGBA\n#\n  0   0   0 255\tBlack\n255 128   0 128\tHalf orange\n",
            [("Black", "#000000"), ("Half orange", "#FF8000")],
            [],
        ),
        (
            "a list of CMYK colours",
            b"0 100 100 0\n100,0,0,0\n#FF8000\n",
            [("", "#FF8000")],
            [
                "'0 100 100 0' is not a colour: 4 numbers are not R G B (CMYK and RGBA colours are not read)",
                "'100,0,0,0' is not a colour: 4 numbers are not R G B (CMYK and RGBA colours are not read)",
            ],
        ),
        (
            "Paint.NET",
            b"; paint.net Palette File\r\n; Palette Name: T\r\nFFFF8000\r\nFF000000\r\n",
            [("", "#FF8000"), ("", "#000000")],
            [],
        ),
    ]

    def test_each_format(self):
        for title, data, colours, skipped in self.CASES:
            with self.subTest(title):
                if colours is None:  # an Adobe colour table: 256 colours, or as many as its end says
                    data = data[:6] + bytes(762) + data[6:]
                    colours = [("", "#FF8000"), ("", "#010203")]
                with tempfile.NamedTemporaryFile(suffix=".palette") as palette:
                    palette.write(data)
                    palette.flush()
                    result = run("--csv", palette.name, text=False)
                    errors = result.stderr.decode().splitlines()
                self.assertEqual([(r[0], r[1]) for r in csv_records(result.stdout)[1:]], colours, errors)
                # FILE:LINE: reason for a line; FILE: reason for a swatch, which the reason names.
                reasons = [
                    line.split(": ", 1)[1]
                    if line.split(": ", 1)[1].startswith("swatch ")
                    else line.split(": ", 2)[2]
                    for line in errors
                ]
                self.assertEqual(reasons, skipped)
                self.assertEqual(result.returncode, 2 if skipped else 0)

    def test_skipped_swatches_are_counted_as_swatches(self):
        # A binary format has swatches, not lines: its messages name them and count them so.
        inks = [(f"Ink {i}", "CMYK", (1, 0, 0, 0)) for i in range(25)]
        with tempfile.NamedTemporaryFile(suffix=".ase") as palette:
            palette.write(ase(("Orange", "RGB ", (1.0, 0.5, 0.0)), *inks))
            palette.flush()
            result = run(palette.name)
        errors = result.stderr.splitlines()
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(errors), 21, errors)
        self.assertEqual(
            errors[0], f"tintavo-mix: {palette.name}: swatch 'Ink 0' is CMYK: " + errors[0].split("CMYK: ")[1]
        )
        self.assertEqual(
            errors[-1], f"tintavo-mix: {palette.name}: 5 more swatches skipped, not shown (25 in all)"
        )
        self.assertNotIn("line", "\n".join(errors))

    def test_containers_that_hold_no_palette(self):
        cases = [
            (zipped("readme.txt", "hello"), "it is a ZIP archive without a Krita or Procreate palette in it"),
            (b"PK\x03\x04" + bytes(100), CUT_SHORT_ZIP),
            (krita("")[:-30], CUT_SHORT_ZIP),
            (
                krita("<ColorSetEntry>"),
                "its colorset.xml is XML that cannot be read: "
                "Opening and ending tag mismatch: ColorSetEntry line 3 and ColorSet",
            ),
            (zipped("Swatches.json", "[1, 2"), "its Swatches.json is not JSON"),
            (b"<html><body/></html>", "it is XML, but not a LibreOffice palette: its root is 'html'"),
            (b"<a><b>", "it is XML that cannot be read: Premature end of data"),
        ]
        for data, reason in cases:
            with self.subTest(reason):
                result = run("-", input=data, text=False)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(
                    result.stderr.decode(), f"tintavo-mix: (standard input): not a palette file ({reason})\n"
                )

    def test_a_zip_bomb_is_refused_within_the_bound(self):
        # 64 MiB of one byte, deflated to a few dozen KiB.
        bomb = zipped("colorset.xml", b"<" + b" " * (64 << 20))
        self.assertLess(len(bomb), 1 << 20)
        result = run("-", input=bomb, text=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"its colorset.xml is larger than 16 MiB", result.stderr)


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
            capture_output=True,
        ).returncode in (
            0,
            1,
        )  # 1: made, with warnings
        cls.comma = {"LOCPATH": cls.locales, "LC_ALL": "de_DE.UTF-8"}
        if not made or not os.path.isdir(os.path.join(cls.locales, "de_DE.UTF-8")):
            cls.comma = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def test_comma_locale(self):
        if self.comma is None:
            skip("localedef could not make de_DE.UTF-8 (the locales package)")
        grey = run("128", "128", "128", env=self.comma)
        self.assertEqual(grey.returncode, 0, grey.stderr)
        self.assertIn("  black: 1,66 parts\n", grey.stdout)
        # A whole third has no separator at all; only-black shows the quality.
        self.assertIn("  black: 5 parts\n", run("102", "102", "102", "25", env=self.comma).stdout)
        as_json = json.loads(run("--json", "128", "128", "128", env=self.comma).stdout)
        self.assertEqual(as_json["black"]["text"], "1.66")
        # The fractions of a Krita palette are read whatever separator the locale has.
        with tempfile.NamedTemporaryFile(suffix=".kpl") as palette:
            palette.write(
                krita('<ColorSetEntry name="Orange"><RGB r="1" g="0.50196" b="0"/></ColorSetEntry>\n')
            )
            palette.flush()
            orange = run(palette.name, env=self.comma)
        self.assertEqual(orange.returncode, 0, orange.stderr)
        self.assertIn("R 255, G 128, B 0 (#FF8000)", orange.stdout)

    def test_dot_locale(self):
        self.assertIn("  black: 1.66 parts\n", run("128", "128", "128").stdout)

    def test_paints_in_a_comma_locale(self):
        if self.comma is None:
            skip("localedef could not make de_DE.UTF-8 (the locales package)")
        text = run("--paints", "acrylics", "-q", "100", "200", "180", "150", env=self.comma).stdout
        self.assertRegex(text, r"\u0394E \d+,\d \(")
        recipe = json.loads(run("--json", "--paints", "acrylics", "200", "180", "150", env=self.comma).stdout)
        self.assertIsInstance(recipe["delta_e2000"], float)


class OtherEncodings(unittest.TestCase):
    """Text that is not UTF-8 is refused as what it looks like, wherever in the file it shows;
    XML is read in the encoding it declares."""

    GIMP = "GIMP Palette\n255 128 0 Caf\u00e9 cr\u00e8me\n"
    LATIN1 = "not UTF-8 text (it looks like Latin-1)"
    UTF16 = "not UTF-8 text (it looks like UTF-16)"

    def test_a_file_in_another_encoding_is_refused_as_a_whole(self):
        cases = [
            ("Latin-1", self.GIMP.encode("latin-1"), self.LATIN1),
            ("Latin-1 beyond the first 4 KiB", ("\n" * 5000 + self.GIMP).encode("latin-1"), self.LATIN1),
            ("UTF-16 with a byte-order mark", self.GIMP.encode("utf-16"), self.UTF16),
            ("UTF-16 without one", self.GIMP.encode("utf-16-be"), self.UTF16),
        ]
        for title, data, reason in cases:
            with self.subTest(title):
                result = run("-", input=data, text=False)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(
                    result.stderr.decode().splitlines()[-1],
                    f"tintavo-mix: (standard input): not a palette file ({reason})",
                )

    def test_latin1_after_colours_ends_the_file(self):
        # The first 4 KiB are ASCII: the colours read before the first Latin-1 line are kept.
        lines = "GIMP Palette\n" + "255 128 0 Orange\n" * 300 + "0 0 0 Noir \u00e9b\u00e8ne\n1 2 3 After\n"
        result = run("--csv", "-", input=lines.encode("latin-1"), text=False)
        self.assertEqual(result.returncode, 2)
        self.assertEqual([r[0] for r in csv_records(result.stdout)[1:]], ["Orange"] * 300)
        self.assertEqual(
            result.stderr.decode(),
            f"tintavo-mix: (standard input):302: {self.LATIN1}; nothing after this is read\n",
        )

    def test_xml_in_the_encoding_it_declares(self):
        name = "Caf\u00e9 \u2014 cr\u00e8me"
        soc = (
            '<?xml version="1.0" encoding="%s"?>\n<office:color-table '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">\n'
            '<draw:color draw:name="%s" draw:color="#c9211e"/>\n</office:color-table>\n'
        )
        kpl = (
            '<?xml version="1.0" encoding="%s"?>\n<ColorSet version="1.0" name="T" columns="8">\n'
            '<ColorSetEntry name="%s"><RGB r="1" g="0.50196" b="0"/></ColorSetEntry>\n</ColorSet>\n'
        )
        cases = [
            (
                "LibreOffice, ISO-8859-1",
                (soc % ("ISO-8859-1", "Caf\u00e9")).encode("latin-1"),
                "Caf\u00e9",
                "#C9211E",
            ),
            ("LibreOffice, windows-1252", (soc % ("windows-1252", name)).encode("cp1252"), name, "#C9211E"),
            ("LibreOffice, UTF-16", (soc % ("UTF-16", name)).encode("utf-16"), name, "#C9211E"),
            (
                "Krita, ISO-8859-1",
                zipped("colorset.xml", (kpl % ("ISO-8859-1", "Cr\u00e8me")).encode("latin-1")),
                "Cr\u00e8me",
                "#FF8000",
            ),
        ]
        for title, data, colour_name, hex_value in cases:
            with self.subTest(title):
                result = run("--csv", "-", input=data, text=False)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(
                    [(r[0], r[1]) for r in csv_records(result.stdout)[1:]], [(colour_name, hex_value)]
                )


class TerminalSafety(unittest.TestCase):
    """What a name or a quoted input could send to a terminal is replaced by '?'."""

    HOSTILE = [
        # bytes in the input, what the terminal is shown
        (b"Red\x1b[2J", "Red?[2J"),  # ESC, a C0 control
        (b"Csi\xc2\x9b31m", "Csi?31m"),  # U+009B, the one-character CSI
        (b"Evil\xe2\x80\xaeexe.txt", "Evil?exe.txt"),  # U+202E, right-to-left override
        (b"Isolate\xe2\x81\xa6x\xe2\x81\xa9", "Isolate?x?"),  # U+2066, U+2069
        (b"Del\x7f\xc2\x85", "Del??"),  # DEL and U+0085, NEL
        (b"Caf\xc3\xa9 \xe2\x80\x94 ok", "Caf\u00e9 \u2014 ok"),  # ordinary text is kept
        # characters that break a line or show nothing: U+2028, U+2029, U+200B, U+2060,
        # U+2064, U+FEFF, U+FFFE, U+00AD, and the tag characters U+E0041 and U+E007F
        (b"Line\xe2\x80\xa8Para\xe2\x80\xa9", "Line?Para?"),
        (b"Zero\xe2\x80\x8bjoin\xe2\x81\xa0\xe2\x81\xa4", "Zero?join??"),
        (b"Bom\xef\xbb\xbf\xef\xbf\xbe\xc2\xad", "Bom???"),
        (b"Tag\xf3\xa0\x81\x81\xf3\xa0\x81\xbf", "Tag??"),
    ]

    def test_names(self):
        palette = b"GIMP Palette\n" + b"".join(b"1 2 3 " + name + b"\n" for name, _ in self.HOSTILE)
        text = run("-", input=palette, text=False)
        self.assertEqual(text.returncode, 0, text.stderr)
        shown = [block.split(b"\n")[0].decode("utf-8") for block in text.stdout.split(b"\n\n")]
        self.assertEqual(shown, [safe for _, safe in self.HOSTILE])

        as_csv = run("--csv", "-", input=palette, text=False)
        self.assertEqual(
            [record[0] for record in csv_records(as_csv.stdout)[1:]], [safe for _, safe in self.HOSTILE]
        )

        # JSON keeps every character of a name, escaped.
        as_json = run("--json", "-", input=palette, text=False)
        self.assertTrue(as_json.stdout.isascii())
        self.assertEqual(
            [json.loads(line)["name"] for line in as_json.stdout.splitlines()],
            [name.decode("utf-8") for name, _ in self.HOSTILE],
        )

    def test_a_file_name_that_is_not_utf8(self):
        # A palette's text is UTF-8 (other text is refused), but a file may be named by any bytes:
        # CSV shows them as '?', and JSON as U+FFFD.
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory.encode(), b"sun\x9bset\xff\xfe\xc3.gpl")
            shutil.copy(SUNSET, path)
            as_csv = subprocess.run([MIX, "--csv", path, SUNSET], capture_output=True, timeout=30)
            as_json = subprocess.run([MIX, "--json", path, SUNSET], capture_output=True, timeout=30)
        self.assertEqual(
            {record[0] for record in csv_records(as_csv.stdout)[1:]},
            {os.path.join(directory, "sun?set???.gpl"), SUNSET},
        )
        self.assertEqual(
            {json.loads(line)["file"] for line in as_json.stdout.splitlines()},
            {path.decode("utf-8", errors="replace"), SUNSET},
        )

    def test_a_tab_in_a_name(self):
        palette = "GIMP Palette\n1 2 3 Leaf\tgreen\n"
        self.assertTrue(run("-", input=palette).stdout.startswith("Leaf green\n"))
        self.assertEqual(
            csv_records(run("--csv", "-", input=palette.encode(), text=False).stdout)[1][0], "Leaf\tgreen"
        )
        self.assertEqual(json.loads(run("--json", "-", input=palette).stdout)["name"], "Leaf\tgreen")
        # A message stays one plain line.
        self.assertIn("'x?y' is not a colour", run("-", input="x\ty\n").stderr)

    def test_error_messages(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory.encode(), b"pal\x1b]0;title\x07\xc2\x9b.gpl")
            with open(path, "wb") as hostile:
                hostile.write(b"".join(name + b"\n" for name, _ in self.HOSTILE))
            missing = os.path.join(directory.encode(), b"no\xe2\x80\xaelpg.txt")
            result = subprocess.run([MIX, path, missing, b"--\x9bx"], capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 2)
            result = subprocess.run([MIX, path, missing], capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 2)
        errors = result.stderr.decode("utf-8").splitlines()
        self.assertEqual(len(errors), len(self.HOSTILE) + 1)
        self.assertIn("pal?]0;title??.gpl:1: 'Red?[2J' is not a colour", errors[0])
        self.assertTrue(errors[-1].endswith("no?lpg.txt: cannot open: No such file or directory"))
        for line in errors:
            self.assertFalse(
                any(ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c in "\u202e\u2066" for c in line), line
            )

    def test_arguments(self):
        for arguments in ((b"--x\x1b[31m",), (b"0", b"\xc2\x9b1", b"0"), (b"#\x9b", b"10")):
            with self.subTest(arguments=arguments):
                result = subprocess.run([MIX, *arguments], capture_output=True, timeout=30)
                self.assertEqual(result.returncode, 2)
                message = result.stderr.decode("utf-8")
                self.assertEqual(message.count("\n"), 1)
                self.assertFalse(
                    any(ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F for c in message.rstrip("\n")), message
                )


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
        # A number where a colour's quality would go, after a file.
        ((SUNSET, "20"), "'20' is not a file: to set the quality for files, use -q 20"),
        # Control characters of an argument never reach the terminal or break the line.
        (("1\n2\x1b[31m", "0", "0"), "red channel '1?2?[31m' is not a whole number"),
        # Real paints: the set, the tubes and the mixture are named in the message.
        (("--paints", "gouache", "1", "2", "3"), "unknown paint set 'gouache' (the sets: "),
        (("--paints", "acrylics:white,cerulean", "1", "2", "3"), "acrylics has no tube 'cerulean'"),
        (("--paints", "acrylics:", "1", "2", "3"), "an empty tube name"),
        (("--paints", "acrylics", "--predict", "white:0"), "the amount '0' of 'white' is not a positive"),
        (("--paints", "acrylics", "--predict", "white:-2"), "the amount '-2' of 'white' is not a positive"),
        (("--paints", "acrylics", "--predict", "white:lots"), "the amount 'lots' of 'white'"),
        (("--paints", "acrylics", "--predict", "white:nan"), "the amount 'nan' of 'white'"),
        (("--paints", "acrylics", "--predict", "white:1,tempera:1"), "acrylics has no tube 'tempera'"),
        (("--paints", "acrylics", "--predict", ""), "no mixture given"),
        (("--paints", "acrylics", "--predict", "white"), "'white' is not TUBE:AMOUNT"),
        (("--predict", "white:1"), "--predict needs the set its tubes are from"),
        (
            ("--paints", "acrylics", "--predict", "white:1", "1", "2", "3"),
            "--predict takes its mixture alone",
        ),
        (("--paints", "acrylics", "--max-tubes", "5", "1", "2", "3"), "'5' is out of range 1..4"),
        (("--max-tubes", "2", "1", "2", "3"), "--max-tubes is for real paints"),
        (("--list-paints", "1", "2", "3"), "--list-paints takes no colour"),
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


class RealPaints(unittest.TestCase):
    """Recipes from the measured paint sets, in the three forms, for colours and streams."""

    def json_of(self, *arguments):
        result = run("--json", *arguments)
        self.assertEqual(result.returncode, 0, result.stderr)
        return (
            [json.loads(line) for line in result.stdout.splitlines()]
            if "-" in arguments
            else json.loads(result.stdout)
        )

    def check_recipe(self, recipe, quality, tubes=None):
        self.assertEqual(sum(tube["parts"] for tube in recipe["tubes"]), quality)
        self.assertLessEqual(len(recipe["tubes"]), 3)
        if tubes is not None:
            self.assertLessEqual({tube["name"] for tube in recipe["tubes"]}, tubes)
        self.assertRegex(recipe["predicted"], r"^#[0-9A-F]{6}$")
        delta = recipe["delta_e2000"]
        self.assertEqual(
            recipe["match"],
            "a match" if delta <= 2 else "close" if delta <= 5 else "the nearest these paints reach",
        )

    def test_one_colour_in_every_form(self):
        colour = ("200", "180", "150")
        recipe = self.json_of("--paints", "acrylics", "-q", "100", *colour)
        # The Parts' fields stay as they are, the paints' follow them.
        self.assertEqual(recipe["color"]["hex"], "#C8B496")
        self.assertEqual(recipe["primary"]["paint"], "red")
        self.assertEqual(recipe["paint_set"], "acrylics")
        self.check_recipe(recipe, 100)
        self.assertLess(recipe["delta_e2000"], 2)
        for alternative in recipe["alternatives"]:
            self.check_recipe(alternative, 100)
            self.assertLess(len(alternative["tubes"]), len(recipe["tubes"]))

        text = run("--paints", "acrylics", "-q", "100", *colour)
        self.assertEqual(text.returncode, 0, text.stderr)
        lines = text.stdout.splitlines()
        self.assertEqual(lines[0], "R 200, G 180, B 150 (#C8B496) from acrylics at quality 100:")
        tubes = ", ".join(
            f"{tube['parts']} part{'s' if tube['parts'] != 1 else ''} {tube['name']}"
            for tube in recipe["tubes"]
        )
        self.assertTrue(lines[1].startswith(f"  {tubes} \u2192 {recipe['predicted']}, \u0394E "), lines[1])
        self.assertTrue(lines[1].endswith(f" ({recipe['match']})"), lines[1])
        shown = float(lines[1].split("\u0394E ")[1].split(" ")[0])  # one decimal of the same figure
        self.assertAlmostEqual(shown, recipe["delta_e2000"], delta=0.051)
        self.assertEqual(len(lines), 2 + len(recipe["alternatives"]))

        table = csv_records(run("--csv", "--paints", "acrylics", "-q", "100", *colour, text=False).stdout)
        self.assertEqual(
            table[0][len(CSV_HEADER) :],
            ["paint_set"]
            + [f"{field}_{i}" for i in range(1, 5) for field in ("tube", "parts")]
            + ["predicted", "in_gamut", "delta_e2000", "match"],
        )
        row = dict(zip(table[0], table[1]))
        self.assertEqual(row["hex"], "#C8B496")
        for i, tube in enumerate(recipe["tubes"], start=1):
            self.assertEqual((row[f"tube_{i}"], row[f"parts_{i}"]), (tube["name"], str(tube["parts"])))
        self.assertEqual(row["predicted"], recipe["predicted"])
        self.assertEqual(float(row["delta_e2000"]), recipe["delta_e2000"])

    def test_the_tubes_chosen_and_how_many(self):
        chosen = {"white", "red oxide", "yellow oxide", "black"}
        recipe = self.json_of(
            "--paints", "Acrylics:White,red-oxide,yellow_oxide,BLACK", "-q", "20", "#8C6428"
        )
        self.check_recipe(recipe, 20, chosen)
        alone = self.json_of("--paints", "acrylics", "--max-tubes", "1", "#8C6428")
        self.assertEqual(len(alone["tubes"]), 1)
        self.assertEqual(alone["alternatives"], [])
        four = self.json_of("--paints", "historical-oils", "--max-tubes", "4", "-q", "20", "90", "110", "140")
        self.assertLessEqual(len(four["tubes"]), 4)
        # A tube's own colour is that tube alone.
        prediction = json.loads(
            run("--json", "--paints", "historical-oils", "--predict", "CobaltBlue:1").stdout
        )
        cobalt = self.json_of("--paints", "historical-oils", "-q", "40", prediction["hex"])
        self.assertEqual(cobalt["tubes"], [{"name": "cobalt blue", "parts": 40}])

    def test_a_stream_gives_what_each_colour_gives_alone(self):
        colours = ["#FF8000", "#87CEEB", "#2F4F4F", "#F5DEB3", "#8B008B", "#FFFFFF"]
        streamed = run(
            "--json", "--paints", "historical-oils", "-q", "30", "-", input="\n".join(colours) + "\n"
        )
        self.assertEqual(streamed.returncode, 0, streamed.stderr)
        records = [json.loads(line) for line in streamed.stdout.splitlines()]
        self.assertEqual(len(records), len(colours))
        for colour, record in zip(colours, records):
            alone = self.json_of("--paints", "historical-oils", "-q", "30", colour)
            for field in ("tubes", "predicted", "delta_e2000", "alternatives"):
                self.assertEqual(record[field], alone[field], colour)
        # A GIMP palette in CSV: a row a colour, the paints' columns filled.
        table = csv_records(run("--csv", "--paints", "acrylics", SUNSET, text=False).stdout)
        self.assertGreater(len(table), 2)
        for row in table[1:]:
            fields = dict(zip(table[0], row))
            self.assertEqual(fields["paint_set"], "acrylics")
            self.assertEqual(sum(int(fields[f"parts_{i}"] or 0) for i in range(1, 5)), 10)

    def test_predict_a_mixture(self):
        green = json.loads(
            run(
                "--json", "--paints", "historical-oils", "--predict", "UltramarineBlue:1,ChromeYellow:2"
            ).stdout
        )
        self.assertRegex(green["hex"], r"^#[0-9A-F]{6}$")
        lightness, a, b = green["lab"]
        self.assertLess(a, -5)  # a blue and a yellow make a green
        self.assertGreater(b, 0)
        # Amounts are proportions, and tube names are taken loosely.
        same = json.loads(
            run(
                "--json", "--paints", "historical-oils", "--predict", "ultramarine blue:2, chrome-yellow:4"
            ).stdout
        )
        self.assertEqual(same, green)
        text = run("--paints", "historical-oils", "--predict", "UltramarineBlue:1,ChromeYellow:2")
        self.assertEqual(text.stdout, f"{green['hex']} (CIELAB {lightness:.2f}, {a:.2f}, {b:.2f})\n")
        # Amounts of any size are proportions too.
        huge = json.loads(
            run(
                "--json",
                "--paints",
                "historical-oils",
                "--predict",
                "UltramarineBlue:1e300,ChromeYellow:2e300",
            ).stdout
        )
        tiny = json.loads(
            run(
                "--json",
                "--paints",
                "historical-oils",
                "--predict",
                "UltramarineBlue:1e-300,ChromeYellow:2e-300",
            ).stdout
        )
        self.assertEqual(huge, green)
        self.assertEqual(tiny, green)
        # More white, lighter.
        lighter = json.loads(
            run(
                "--json",
                "--paints",
                "historical-oils",
                "--predict",
                "UltramarineBlue:1,ChromeYellow:2,ZincWhite:3",
            ).stdout
        )
        self.assertGreater(lighter["lab"][0], lightness)

    def test_list_of_sets(self):
        sets = json.loads(run("--list-paints", "--json").stdout)
        by_name = {paint_set["name"]: paint_set for paint_set in sets}
        self.assertEqual(set(by_name), {"acrylics", "historical-oils"})
        acrylics = by_name["acrylics"]["tubes"]
        self.assertEqual(len(acrylics), 13)
        self.assertTrue(
            all(
                tube["source"] == "Paint measurements from miciwan's PaintMixing, CC BY 4.0"
                for tube in acrylics
            )
        )
        self.assertTrue(all(tube["pigment"] is None for tube in acrylics))
        oils = {tube["name"]: tube for tube in by_name["historical-oils"]["tubes"]}
        self.assertEqual(oils["ultramarine blue"]["pigment"], "PB29")
        self.assertIn("bone black", oils)
        self.assertIn("lead white", oils)
        text = run("--list-paints").stdout
        self.assertIn("  - vermilion (PR106; also Vermillion)\n", text)
        self.assertIn("CC BY 4.0", text)


class HelpVersionAndOutput(unittest.TestCase):
    def test_help(self):
        for option in ("--help", "-h"):
            result = run("256", option)  # help wins over anything else on the line
            self.assertEqual(result.returncode, 0)
            self.assertTrue(result.stdout.startswith("Usage: tintavo-mix"), result.stdout)
            # An example of each input and each output.
            for example in (
                "tintavo-mix 255 128 0",
                "'#87CEEB'",
                "sunset.gpl",
                "--csv sunset.gpl",
                "| tintavo-mix - --json",
            ):
                self.assertIn(example, result.stdout)
            self.assertEqual(result.stderr, "")

    def test_help_and_manual_name_every_format(self):
        manual_path = os.path.join(os.path.dirname(EXAMPLES), "..", "..", "cli", "tintavo-mix.1")
        with open(manual_path, encoding="utf-8") as manual:
            manual_text = manual.read()
        help_text = run("--help").stdout
        for name in (
            "GIMP",
            "rgb.txt",
            "#RGB",
            "AARRGGBB",
            ".ase",
            ".aco",
            ".act",
            ".kpl",
            ".swatches",
            ".soc",
        ):
            with self.subTest(name=name):
                self.assertIn(name, help_text)
                self.assertTrue(name.lstrip("#.") in manual_text, f"{name} is not in the manual")

    def test_version(self):
        for option in ("--version", "-V"):
            result = run(option)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stdout, f"tintavo-mix {VERSION}\n")

    def test_output_that_cannot_be_written_is_a_failure(self):
        with open("/dev/full", "w") as full:
            result = subprocess.run(
                [MIX, "255", "128", "0"], stdout=full, stderr=subprocess.PIPE, text=True, timeout=10
            )
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write", result.stderr)


if __name__ == "__main__":
    unittest.main()
