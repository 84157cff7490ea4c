"""What the install and package tests share: how they run tools and report."""

import subprocess

SKIP = 77  # CTest's skip code: a tool the test needs is not installed
problems = []


def problem(text):
    problems.append(text)
    print("FAIL:", text)


def verdict(passed):
    """The test's exit status, and its last line: how many problems there
    were, or PASSED, what was found whole."""
    if problems:
        print(f"{len(problems)} problems")
        return 1
    print(passed)
    return 0


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)
