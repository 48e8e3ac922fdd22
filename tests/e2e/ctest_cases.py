"""Writes a CTest file with one test for each end-to-end case.

Run after every build, so that a new test_*.py file or case is a test of
its own without an edit of the CMake files.
Usage: ctest_cases.py OUTPUT PYTHON VAR=VALUE...  (the cases' environment)
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def case_ids(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from case_ids(test)
        elif isinstance(test, unittest.loader._FailedTest):
            # A module that does not import: its test runs it and fails
            # with the import error.
            yield test.id().rsplit(".", 1)[-1]
        else:
            yield test.id()


def bracket(text):
    return "[==[" + text + "]==]"


def main(output, python, *environment):
    sys.path.insert(0, HERE)
    suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    lines = []
    for case in sorted(case_ids(suite)):
        name = "e2e." + case
        lines.append(f"add_test({bracket(name)} {bracket(python)} -m unittest -v {bracket(case)})")
        lines.append(
            f"set_tests_properties({bracket(name)} PROPERTIES"
            f" WORKING_DIRECTORY {bracket(HERE)}"
            f" ENVIRONMENT {bracket(';'.join(environment))}"
            # unittest ends a run whose one case was skipped with this line.
            f" SKIP_REGULAR_EXPRESSION {bracket('OK [(]skipped=1[)]')}"
            " TIMEOUT 300)")
    text = "\n".join(lines) + "\n"
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:])
