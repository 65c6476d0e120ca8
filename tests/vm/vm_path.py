"""Puts the end-to-end tests' harness on the path: its bounded waits, the
files a test makes, and the program's output read back serve here too."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
