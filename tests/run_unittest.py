#!/usr/bin/env python3
"""Runs one test module as `python3 -m unittest -v MODULE` does, from the working directory, and
tells CTest a skip from a pass: exit status 0 when every test ran and passed, 77 when they
passed but some were skipped (the tests' SKIP_RETURN_CODE, so that CTest lists the module as
skipped), 1 on a failure or an error.

    python3 tests/run_unittest.py MODULE
"""
import os
import sys
import unittest

SKIPPED = 77


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    # The module beside its fellow modules, as `-m unittest` finds it; skips.py beside this file.
    sys.path.insert(0, os.getcwd())
    program = unittest.main(module=None, argv=[sys.argv[0], "-v", sys.argv[1]], exit=False)
    result = program.result
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        print(f"{len(result.skipped)} of {result.testsRun} skipped:", file=sys.stderr)
        for test, reason in result.skipped:
            print(f"  {test}: {reason}", file=sys.stderr)
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
