#!/usr/bin/env python3
"""The suite's summary names every skipped test with its reason, and no test that ran: a small
ctest project of its own, run as scripts/test runs the suite (--output-junit), and
skipped_tests.py on what ctest wrote."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SUMMARY = os.path.join(HERE, "skipped_tests.py")

# (name, shell line, properties, the summary's line for it; None: not listed)
CASES = [
    ("tool_missing", "echo starting; echo 'SKIP: orca is not installed (package orca)'; exit 77",
     "SKIP_RETURN_CODE 77", "  tool_missing: orca is not installed (package orca)"),
    ("last_of_two", "echo 'SKIP: first'; echo 'SKIP: the accessibility bus did not answer'; exit 77",
     "SKIP_RETURN_CODE 77", "  last_of_two: the accessibility bus did not answer"),
    ("gtest_skip", "printf '[ RUN      ] A.B\\nx.cpp:3: Skipped\\nno display here\\n\\n[  SKIPPED ] A.B (0 ms)\\n'",
     "SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\"", "  gtest_skip: no display here"),
    ("says_other", "echo 'nothing to read here'; exit 77", "SKIP_RETURN_CODE 77",
     "  says_other: nothing to read here"),
    ("silent", "exit 77", "SKIP_RETURN_CODE 77", "  silent: SKIP_RETURN_CODE=77"),
    ("passes", "echo 'SKIP: a word in a passing test'; exit 0", "SKIP_RETURN_CODE 77", None),
    ("fails", "echo 'SKIP: not really'; exit 1", "SKIP_RETURN_CODE 77", None),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as top:
        lines = ["cmake_minimum_required(VERSION 3.21)", "project(summary NONE)", "enable_testing()"]
        for name, shell, props, _ in CASES:
            quoted = shell.replace("\\", "\\\\").replace('"', '\\"')
            lines.append('add_test(NAME %s COMMAND sh -c "%s")' % (name, quoted))
            lines.append("set_tests_properties(%s PROPERTIES %s)" % (name, props))
        with open(os.path.join(top, "CMakeLists.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        build = os.path.join(top, "build")
        subprocess.run(["cmake", "-S", top, "-B", build], check=True, stdout=subprocess.DEVNULL)
        results = os.path.join(build, "results.xml")
        subprocess.run(["ctest", "--output-junit", results], cwd=build, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        said = subprocess.run([sys.executable, SUMMARY, results], capture_output=True, text=True, check=True).stdout
    listed = said.splitlines()
    wanted = [line for _, _, _, line in CASES if line]
    if not listed or listed[0] != "%d tests skipped, not passed:" % len(wanted):
        failures.append("the summary's head is %r" % (listed[:1],))
    for name, _, _, line in CASES:
        mine = [entry for entry in listed[1:] if entry.startswith("  %s:" % name)]
        if line is None and mine:
            failures.append("%s ran, yet is listed: %r" % (name, mine))
        if line is not None and mine != [line]:
            failures.append("%s is listed as %r, not %r" % (name, mine, line))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(said, end="")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
