"""Runs one suite of this folder, as ctest does: with status 77 (skipped)
where this machine cannot boot the guest at all, which in CI is a
failure, since CI installs everything the suites need.

usage: run_suite.py MODULE
"""
import os
import sys
import unittest

import vm_path  # noqa: F401
from machine import missing  # noqa: E402

reason = missing()
if reason:
    print("the virtual machine tests cannot run here: %s" % reason)
    sys.exit(1 if os.environ.get("CI") else 77)
program = unittest.main(module=sys.argv[1], argv=[sys.argv[0], "-v"], exit=False)
sys.exit(0 if program.result.wasSuccessful() else 1)
