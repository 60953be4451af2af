#!/usr/bin/env bash
# The layering check on a small tree with one include against the order
# (tests/layering/fixture): it must fail and name exactly that include, by
# file and line; near misses (an include of the library itself or of a lower
# one, spaces inside the directive, a commented-out line, a folder that is no
# library, angle brackets) must not be reported.
# Usage: check_layering_test.sh SCRIPT FIXTURE
set -uo pipefail
script=$1
fixture=$2
out=$("$script" "$fixture")
status=$?
fail() { echo "FAIL: $*"; echo "--- output of $script $fixture (exit $status):"; echo "$out"; exit 1; }
[ $status -eq 1 ] || fail "exit status $status, expected 1"
reported=$(grep -E '^src/' <<<"$out" || true)
expected='src/base/base.h:8: base includes middle, which is built above it: #include "middle/middle.h"'
[ "$reported" = "$expected" ] || fail "reported includes differ from the one bad include: $expected"
echo "ok: $expected"
