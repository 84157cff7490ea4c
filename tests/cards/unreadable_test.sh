#!/bin/sh
# A program whose window description cannot be read says which setting is
# wrong and ends with 1.
#
# Usage: unreadable_test.sh PROGRAM
out=$("$1" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq 1 ] && printf %s "$out" | grep -q 'ClientWidth'
