#!/usr/bin/env python3
"""Links a program, keeping the command it was linked with for its relink kit.

Usage: record_link.py RECORD COMMAND...   (a CMake linker launcher)

Writes RECORD (JSON: the folder the command runs in, and its arguments),
then runs COMMAND as it is and exits with its status.
"""

import json
import os
import sys


def main():
    record, command = sys.argv[1], sys.argv[2:]
    partial = record + ".partial"
    with open(partial, "w", encoding="utf-8") as file:
        json.dump({"directory": os.getcwd(), "arguments": command}, file, indent=1)
    os.replace(partial, record)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main()
