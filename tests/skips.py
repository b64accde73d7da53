"""Skipping a test that cannot run here for want of a tool, except where every test must run.

On a developer's machine a test whose tool is missing skips with the reason. CI sets
TINTAVO_NO_SKIPS=1: there every tool is installed by the project's own files, so a skip can
only mean a package missing from debian-packages.txt, and it fails instead.
"""

import os
import shutil
import unittest


def every_test_must_run():
    return os.environ.get("TINTAVO_NO_SKIPS") == "1"


def skip(reason):
    """Skips the test (or the class or module, from their set-up) with `reason`, or fails."""
    if every_test_must_run():
        raise AssertionError(f"{reason}: no test may skip here (TINTAVO_NO_SKIPS=1); a package is missing")
    raise unittest.SkipTest(reason)


def require_tools(*names):
    """Skips (or fails, see `skip`) unless every program named is on the PATH."""
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        skip("not installed: " + ", ".join(missing))
