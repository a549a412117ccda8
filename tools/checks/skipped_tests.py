#!/usr/bin/env python3
"""The suite's summary of what did not run: every test ctest counted as skipped (its return code
77, or GoogleTest's own skip), each with the reason it gave, from the results ctest wrote with
--output-junit. ctest counts a skip among the passed tests and names it without a reason; a test
that could not run where it should is then easily taken for a pass.

  skipped_tests.py RESULTS.xml
prints nothing when every test ran; exits 0 either way (a skip is told, not failed)."""
import re
import sys
import xml.etree.ElementTree as ET

SKIP_LINE = re.compile(r"^SKIP:\s*(.*\S)")
GTEST_SKIP = re.compile(r": Skipped$")


def reason(output, fallback):
    """The reason a skipped test gave: its last "SKIP: ..." line, or the message after GoogleTest's
    "file:line: Skipped", or else its last line of output; fallback when it said nothing."""
    lines = [line.rstrip() for line in output.splitlines()]
    said = [m.group(1) for m in (SKIP_LINE.match(line) for line in lines) if m]
    if said:
        return said[-1]
    for i, line in enumerate(lines):
        if GTEST_SKIP.search(line) and i + 1 < len(lines) and lines[i + 1].strip():
            return lines[i + 1].strip()
    spoken = [line.strip() for line in lines if line.strip()]
    return spoken[-1] if spoken else fallback


def skipped(results):
    """(name, reason) of every skipped test in a ctest JUnit file, in its order."""
    found = []
    for case in ET.parse(results).getroot().iter("testcase"):
        skip = case.find("skipped")
        if skip is None:
            continue
        out = case.find("system-out")
        text = (out.text or "") if out is not None else ""
        found.append((case.get("name"), reason(text, skip.get("message") or "no reason given")))
    return found


def main():
    try:
        found = skipped(sys.argv[1])
    except (OSError, ET.ParseError) as e:
        print("The skipped tests cannot be listed: %s" % e)
        return 0
    if found:
        print("%d test%s skipped, not passed:" % (len(found), "" if len(found) == 1 else "s"))
        for name, why in found:
            print("  %s: %s" % (name, why))
    return 0


if __name__ == "__main__":
    sys.exit(main())
