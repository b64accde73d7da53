"""The installed tree and the Debian package, checked as a desktop and a fresh system see
them: the validators of the menu entry and the AppStream metadata, the icon sizes, the
copyright file, the package's files and dependencies, Debian's package checker (lintian),
and the program started by the menu entry's command.

Environment: TINTAVO_BUILD_DIR (a built tree), TINTAVO_CMAKE, TINTAVO_CPACK,
TINTAVO_APP_ID, TINTAVO_VERSION.
"""

import configparser
import gzip
import os
import shlex
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

from skips import require_tools, skip

BUILD_DIR = os.environ["TINTAVO_BUILD_DIR"]
CMAKE = os.environ["TINTAVO_CMAKE"]
CPACK = os.environ["TINTAVO_CPACK"]
APP_ID = os.environ["TINTAVO_APP_ID"]
VERSION = os.environ["TINTAVO_VERSION"]
WEBSITE = "https://www.tintavo.com"
TERMS = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "texts", "terms.txt"
)

DESKTOP_ENTRY = f"usr/share/applications/{APP_ID}.desktop"
METAINFO = f"usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_48 = "usr/share/icons/hicolor/48x48/apps/tintavo.png"
ICON_SCALABLE = "usr/share/icons/hicolor/scalable/apps/tintavo.svg"
PROGRAM = "usr/bin/tintavo"
MIX_TOOL = "usr/bin/tintavo-mix"
MAN_PAGES = ("usr/share/man/man1/tintavo.1.gz", "usr/share/man/man1/tintavo-mix.1.gz")
COPYRIGHT = "usr/share/doc/tintavo/copyright"
CHANGELOG = "usr/share/doc/tintavo/changelog.gz"
EXPECTED_FILES = (
    PROGRAM,
    MIX_TOOL,
    DESKTOP_ENTRY,
    METAINFO,
    ICON_48,
    ICON_SCALABLE,
    *MAN_PAGES,
    COPYRIGHT,
    CHANGELOG,
)
EXECUTABLES = (PROGRAM, MIX_TOOL)
# The package tools these checks run: CI's own group of packages, not the tests'.
PACKAGE_TOOLS = (
    "desktop-file-validate",
    "appstreamcli",
    "dpkg-deb",
    "dpkg-shlibdeps",
    "file",
    "lintian",
    "groff",
)


def setUpModule():
    require_tools(*PACKAGE_TOOLS)


def run(command, timeout=120, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, **options)


def png_size(path):
    """Width and height from a PNG's header chunk."""
    with open(path, "rb") as picture:
        header = picture.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def desktop_entry(path, group="Desktop Entry"):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    return entry[group]


class TreeChecks:
    """Checks that hold for any tree the project installs into; `root` is its top."""

    root = None

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_expected_files(self):
        for relative in EXPECTED_FILES:
            self.assertTrue(os.path.isfile(self.path(relative)), relative)
        for relative in EXECUTABLES:
            self.assertTrue(os.access(self.path(relative), os.X_OK), relative)

    def test_executables_carry_no_library_search_path(self):
        # The project installs no library, so there is nothing for one to find.
        for relative in EXECUTABLES:
            dynamic = run(["readelf", "--dynamic", self.path(relative)])
            self.assertEqual(dynamic.returncode, 0, dynamic.stderr)
            self.assertNotRegex(dynamic.stdout, r"\((RPATH|RUNPATH)\)", relative)

    def test_desktop_entry_is_valid_and_names_what_is_installed(self):
        result = run(["desktop-file-validate", self.path(DESKTOP_ENTRY)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Not even a hint: each one is something a desktop shows the user wrongly.
        self.assertEqual(result.stdout + result.stderr, "")

        entry = desktop_entry(self.path(DESKTOP_ENTRY))
        self.assertEqual(entry["Type"], "Application")
        command = shlex.split(entry["Exec"])[0]
        self.assertTrue(os.path.isfile(self.path(os.path.join("usr/bin", command))), command)
        self.assertEqual(entry["Icon"], "tintavo")
        # Started from the menu without a file it is the plain program; a file manager's
        # "Open with" hands it a picture, and the second action starts the extended mode.
        self.assertEqual(shlex.split(entry["Exec"])[1:], ["%f"])
        self.assertIn("image/jpeg", entry["MimeType"].split(";"))
        self.assertEqual(entry["Actions"], "extended;")
        action = desktop_entry(self.path(DESKTOP_ENTRY), "Desktop Action extended")
        self.assertEqual(shlex.split(action["Exec"])[1:], ["--extended"])
        self.assertEqual(png_size(self.path(ICON_48)), (48, 48))
        svg = ElementTree.parse(self.path(ICON_SCALABLE)).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_metainfo_is_valid_and_matches_the_entry(self):
        result = run(["appstreamcli", "validate", "--no-net", self.path(METAINFO)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        component = ElementTree.parse(self.path(METAINFO)).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.find("launchable").text, os.path.basename(DESKTOP_ENTRY))
        self.assertTrue(component.findall("description/p"))
        images = [image.text for image in component.findall("screenshots/screenshot/image")]
        self.assertTrue(images)
        for image in images:
            self.assertTrue(image.startswith(WEBSITE + "/"), image)
        self.assertEqual([release.get("version") for release in component.iter("release")], [VERSION])

    def test_command_line_tool_and_man_pages(self):
        result = run([self.path(MIX_TOOL), "255", "128", "0"], env={"LC_ALL": "C.UTF-8"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("primary red: 5 parts", result.stdout)
        for man_page in MAN_PAGES:
            with gzip.open(self.path(man_page), "rt", encoding="utf-8") as page:
                formatted = run(["groff", "-man", "-ww", "-z"], input=page.read())
            self.assertEqual((formatted.returncode, formatted.stderr), (0, ""), man_page)

    def test_changelog_names_this_version(self):
        with gzip.open(self.path(CHANGELOG), "rt", encoding="utf-8") as changelog:
            self.assertTrue(changelog.readline().startswith(f"tintavo ({VERSION}) "))

    def test_copyright_file_holds_the_terms(self):
        with open(self.path(COPYRIGHT), encoding="utf-8") as f:
            paragraphs = f.read().split("\n\n")
        self.assertTrue(
            paragraphs[0].startswith(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            )
        )
        files = dict(line.split(": ", 1) for line in paragraphs[1].splitlines())
        self.assertEqual((files["Files"], files["License"]), ("*", "LicenseRef-proprietary"))
        # The measured paints, each under its licence, with a licence paragraph of its own.
        for folder, licence in (("acrylics", "CC-BY-4.0"), ("historical-oils", "CC0-1.0")):
            self.assertTrue(
                any(
                    f"Files: resources/paints/{folder}/*\n" in p and f"License: {licence}\n" in p
                    for p in paragraphs
                ),
                folder,
            )
            self.assertTrue(any(p.startswith(f"License: {licence}\n") for p in paragraphs), licence)
        self.assertIn("Paint measurements from miciwan's PaintMixing, CC BY 4.0", "\n".join(paragraphs))
        # The stand-alone licence paragraph: an introduction, then the terms the program
        # shows, each line indented by one space and an empty line written " .".
        licence = next(p for p in paragraphs if p.startswith("License: LicenseRef-proprietary\n"))
        licence = licence.rstrip("\n").splitlines()
        self.assertEqual(licence[0], "License: LicenseRef-proprietary")
        text = "\n".join("" if line == " ." else line.removeprefix(" ") for line in licence[1:])
        with open(TERMS, encoding="utf-8") as f:
            terms = f.read().strip()
        self.assertTrue(text.endswith("\n\n" + terms), text)


class InstalledTree(TreeChecks, unittest.TestCase):
    """`cmake --install` with a staging directory, as a distribution's build does it."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tintavo-install-")
        cls.root = os.path.join(cls.work, "root")
        result = run(
            [CMAKE, "--install", BUILD_DIR, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=cls.root)
        )
        if result.returncode != 0:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)


class DebianPackage(TreeChecks, unittest.TestCase):
    """The .deb from cpack, unpacked into a fresh directory."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tintavo-deb-")
        result = run(
            [CPACK, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-G", "DEB", "-B", cls.work]
        )
        packages = [name for name in os.listdir(cls.work) if name.endswith(".deb")]
        if result.returncode != 0 or len(packages) != 1:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        cls.package = os.path.join(cls.work, packages[0])
        cls.root = os.path.join(cls.work, "root")
        subprocess.run(["dpkg-deb", "-x", cls.package, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.package, name]).stdout.strip()

    def test_control_fields(self):
        architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.package), f"tintavo_{VERSION}_{architecture}.deb")
        self.assertEqual(self.field("Package"), "tintavo")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "graphics")
        self.assertRegex(self.field("Maintainer"), r"^.+ <[^@>]+@[^>]+>$")
        self.assertTrue(self.field("Description"))

        depends = {part.split()[0] for part in self.field("Depends").split(",")}
        for library in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libc6", "libstdc++6"):
            self.assertIn(library, depends)
        self.assertIn("fonts-liberation2", depends)
        self.assertIn("qt6-image-formats-plugins", depends)

    def test_contents_owned_by_root(self):
        listing = run(["dpkg-deb", "-c", self.package]).stdout.splitlines()
        paths = {}
        for line in listing:
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            paths[path.removeprefix("./").rstrip("/")] = (mode, owner)
        for relative in EXPECTED_FILES:
            self.assertIn(relative, paths)
        for mode, owner in paths.values():
            self.assertEqual(owner, "root/root")
        for relative in EXECUTABLES:
            self.assertEqual(paths[relative][0], "-rwxr-xr-x", relative)
        # Nothing outside /usr, and no build or test files.
        self.assertTrue(all(path == "usr" or path.startswith("usr/") for path in paths), paths)
        self.assertFalse([path for path in paths if "tst_" in path or "bench" in path])

    def test_installs_with_its_dependencies_on_an_empty_system(self):
        # apt resolves the package against the archive as if nothing were installed yet: a
        # simulation, so it needs no root and changes nothing.
        with tempfile.NamedTemporaryFile(prefix="tintavo-dpkg-status-") as empty_status:
            result = run(
                ["apt-get", "-s", "-o", f"Dir::State::status={empty_status.name}", "install", self.package]
            )
        if "Unable to locate package" in result.stdout + result.stderr or (
            result.returncode != 0 and not os.listdir("/var/lib/apt/lists")
        ):
            skip("no package lists: run apt-get update")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        installed = {line.split()[1] for line in result.stdout.splitlines() if line.startswith("Inst ")}
        for package in ("tintavo", "libqt6widgets6", "libqt6gui6", "fonts-liberation2"):
            self.assertIn(package, installed)

    def test_lintian_finds_no_error_or_warning(self):
        # Informational and pedantic tags are not failures; errors and warnings are.
        result = run(["lintian", "--fail-on", "error,warning", self.package], timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_menu_command_starts_the_program(self):
        entry = desktop_entry(self.path(DESKTOP_ENTRY))
        program = self.path(os.path.join("usr/bin", shlex.split(entry["Exec"])[0]))
        libraries = run(["ldd", program])
        self.assertEqual(libraries.returncode, 0, libraries.stderr)
        self.assertNotIn("not found", libraries.stdout)

        # Offscreen: no display needed. The program runs until it is told to end, so it is
        # alive after a few seconds unless it failed to start.
        process = subprocess.Popen(
            [program],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
        )
        try:
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline and process.poll() is None:
                time.sleep(0.1)
            if process.poll() is not None:
                self.fail(f"ended with status {process.returncode}: {process.communicate()[1]}")
        finally:
            if process.poll() is None:
                process.terminate()
            process.communicate(timeout=10)


if __name__ == "__main__":
    unittest.main()
