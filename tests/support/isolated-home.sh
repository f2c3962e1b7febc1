#!/bin/sh
# Runs one test with per-user folders of its own, so tests running side by side never see each
# other's settings, profiles, demo files or instance locks.
base="${ORVO_TEST_HOME_BASE:-${TMPDIR:-/tmp}}"
mkdir -p "$base" || exit 1
dir=$(mktemp -d "$base/t.XXXXXX") || exit 1
mkdir -p "$dir/data" "$dir/run" && chmod 700 "$dir/run" || exit 1
XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" "$@"
rc=$?
rm -rf "$dir"
exit $rc
