"""Writes a CTest file with one test for each end-to-end case.

Run after every build, so that a new test_*.py file or case is a test of
its own without an edit of the CMake files.
Usage: ctest_cases.py OUTPUT PYTHON [--cases=FOLDER] [--name=NAME] VAR=VALUE...
(the cases of FOLDER, this one by default, become tests NAME.<case>, e2e.<case>
by default; VAR=VALUE is the cases' environment)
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


def main(output, python, *arguments):
    folder, prefix, environment = HERE, "e2e", []
    for argument in arguments:
        if argument.startswith("--cases="):
            folder = os.path.abspath(argument[len("--cases="):])
        elif argument.startswith("--name="):
            prefix = argument[len("--name="):]
        else:
            environment.append(argument)
    sys.path.insert(0, folder)
    suite = unittest.defaultTestLoader.discover(folder, pattern="test_*.py", top_level_dir=folder)
    lines = []
    for case in sorted(case_ids(suite)):
        name = prefix + "." + case
        lines.append(f"add_test({bracket(name)} {bracket(python)} -m unittest -v {bracket(case)})")
        lines.append(
            f"set_tests_properties({bracket(name)} PROPERTIES"
            f" WORKING_DIRECTORY {bracket(folder)}"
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
