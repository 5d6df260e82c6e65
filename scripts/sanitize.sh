#!/usr/bin/env bash
# Builds into build-asan (or $BUILD_DIR) with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the tests on a throw-away PostgreSQL server, all but the slow group, those on an X server of their
# own and those of the installed program. A sanitizer's finding fails its test; the leaks of others'
# code it lets pass are in scripts/sanitize_leaks.supp. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
BUILD_DIR=${BUILD_DIR:-build-asan}
scripts/deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DT4RX_SANITIZE=address,undefined >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitize_leaks.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pgdir=$(mktemp -d /tmp/t4rx-pg-XXXXXX)
rmdir "$pgdir"
trap '"$root/scripts/pg.sh" stop "$pgdir"' EXIT
eval "$(scripts/pg.sh start "$pgdir")"
cd "$BUILD_DIR"
ctest -j"$(nproc)" --output-on-failure --timeout 1200 -LE 'slow|X|install' "$@"
