#!/usr/bin/env bash
# Runs the program as a user starts it, on the virtual X server that xvfb-run gives this script, until
# the test creates the file CLOSE; then asks the program's main window (title TITLE) to close, as a
# window manager's close button does, and ends with the program's exit code. A program that is still
# there LIMIT seconds after its start or 20 seconds after the close is killed (exit 124 or 125), so
# that no run outlives its test.
#   run-under-xvfb.sh PROGRAM XCLOSE TITLE CLOSE LIMIT
set -u
program=$1 xclose=$2 title=$3 close=$4 limit=$5
"$program" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null; exit 124' TERM INT HUP

# Waits up to $1 tenths of a second for the program to end.
ended_within() {
  for _ in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

waited=0
while [ ! -e "$close" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the program ended before its window was closed (exit $?)"
    exit 3
  fi
  waited=$((waited + 1))
  if [ "$waited" -gt $((limit * 10)) ]; then
    kill -9 "$pid"
    echo "the program was still there after ${limit}s; killed"
    exit 124
  fi
  sleep 0.1
done
"$xclose" "$pid" "$title" || { echo "no window \"$title\" of the program to close"; kill -9 "$pid"; exit 4; }
if ! ended_within 200; then
  kill -9 "$pid"
  echo "the program did not end within 20s of its window's close; killed"
  exit 125
fi
wait "$pid"
code=$?
if [ "$code" -gt 128 ]; then
  echo "the program was ended by signal $((code - 128)) (exit $code)"
else
  echo "the program ended with $code"
fi
exit "$code"
