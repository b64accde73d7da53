"""scripts/web after a first configure of its WebAssembly build that failed, and the test
wiring of tests/PythonTests.cmake: a module whose tests skip is listed by CTest as skipped,
and fails where no test may skip.

Environment: TINTAVO_SOURCE_DIR (the project), TINTAVO_CMAKE and TINTAVO_CTEST.
"""

import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

SOURCE = os.environ["TINTAVO_SOURCE_DIR"]
CMAKE = os.environ["TINTAVO_CMAKE"]
CTEST = os.environ["TINTAVO_CTEST"]


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=600, **options)


class WebBuild(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tintavo-web-build-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def test_a_failed_first_configure_is_configured_afresh(self):
        wasm = os.path.join(self.work, "wasm")
        site = os.path.join(self.work, "site")
        # A first configure that stops half way, as with a package missing: it leaves a cache
        # (here naming a toolchain that does not exist) but no build file.
        failed = run(
            [
                CMAKE,
                "-S",
                os.path.join(SOURCE, "web/wasm"),
                "-B",
                wasm,
                "-G",
                "Ninja",
                "--toolchain",
                "/nowhere.cmake",
            ]
        )
        self.assertNotEqual(failed.returncode, 0)
        self.assertTrue(os.path.exists(os.path.join(wasm, "CMakeCache.txt")))
        self.assertFalse(os.path.exists(os.path.join(wasm, "build.ninja")))
        built = run([os.path.join(SOURCE, "scripts/web"), "--build", "--out", site, "--wasm-build", wasm])
        self.assertEqual(built.returncode, 0, built.stdout[-2000:] + built.stderr[-2000:])
        for name in ("index.html", "tintavo.js", "tintavo.wasm"):
            self.assertTrue(os.path.isfile(os.path.join(site, name)), name)


class Skips(unittest.TestCase):
    """A small CTest project with a module that skips and one that passes."""

    def setUp(self):
        self.project = tempfile.mkdtemp(prefix="tintavo-skips-")
        self.addCleanup(shutil.rmtree, self.project, ignore_errors=True)
        with open(os.path.join(self.project, "CMakeLists.txt"), "w") as out:
            out.write(
                textwrap.dedent(
                    f"""\
                    cmake_minimum_required(VERSION 3.25)
                    project(Skips NONE)
                    enable_testing()
                    include({os.path.join(SOURCE, "tests/PythonTests.cmake")})
                    tintavo_python_test(some.skip skipping)
                    tintavo_python_test(some.pass passing)
                    """
                )
            )
        with open(os.path.join(self.project, "skipping.py"), "w") as out:
            out.write(
                "import unittest\nfrom skips import skip\n\n\nclass T(unittest.TestCase):\n"
                "    def test_needs_a_tool(self):\n        skip('not installed: a-tool')\n\n"
                "    def test_runs(self):\n        self.assertTrue(True)\n"
            )
        with open(os.path.join(self.project, "passing.py"), "w") as out:
            out.write("import unittest\n\n\nclass T(unittest.TestCase):\n    def test(self):\n        pass\n")
        build = os.path.join(self.project, "build")
        configured = run([CMAKE, "-S", self.project, "-B", build])
        self.assertEqual(configured.returncode, 0, configured.stderr)
        self.build = build

    def ctest(self, no_skips):
        environment = dict(os.environ)
        environment.pop("TINTAVO_NO_SKIPS", None)
        if no_skips:
            environment["TINTAVO_NO_SKIPS"] = "1"
        return run([CTEST, "--test-dir", self.build], env=environment)

    def test_a_skip_is_listed_as_skipped(self):
        result = self.ctest(no_skips=False)
        self.assertEqual(result.returncode, 0, result.stdout)
        lines = result.stdout.splitlines()
        self.assertTrue(any("some.skip" in line and "Skipped" in line for line in lines), result.stdout)
        self.assertTrue(any("some.pass" in line and "Passed" in line for line in lines), result.stdout)
        self.assertFalse(any("some.skip" in line and "Passed" in line for line in lines), result.stdout)

    def test_where_no_test_may_skip_a_skip_fails(self):
        result = self.ctest(no_skips=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertTrue(any("some.skip" in line and "Failed" in line for line in result.stdout.splitlines()))
