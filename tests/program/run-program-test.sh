#!/usr/bin/env bash
# scripts/run-program, which scripts/run starts the program with, ends only once the instance that the
# program started again has ended ("Reset Views" restarts the program as a detached process with the
# same name and environment), passes on the first instance's exit code, and does not wait for other
# programs that inherited its environment.
#   run-program-test.sh RUN-PROGRAM
set -eu
runner=$1
work=$(mktemp -d)
trap 'kill "$(cat "$work/other.pid" 2>/dev/null)" 2>/dev/null; rm -rf "$work"' EXIT

# The stand-in for the program: started plainly it starts itself again detached, under its own name,
# and another program beside it, and ends with code 7 once the new instance runs (as the program's
# restart returns once the new process is there). Started again, it lives a moment and leaves a file
# behind.
cat >"$work/program" <<'PROGRAM'
#!/usr/bin/env bash
here=$(dirname "$0")
if [ "${1:-}" = again ]; then
  touch "$here/restarted-started"
  sleep 1
  touch "$here/restarted-ended"
  exit 0
fi
setsid bash -c 'exec -a "$0" bash "$0" again' "$0" </dev/null >/dev/null 2>&1 &
setsid sleep 3600 </dev/null >/dev/null 2>&1 &
echo $! >"$here/other.pid"
for _ in $(seq 200); do
  [ -e "$here/restarted-started" ] && break
  sleep 0.05
done
exit 7
PROGRAM
chmod +x "$work/program"

start=$(date +%s)
status=0
# The other program lives far longer than the runner may take on a loaded machine.
timeout 50 "$runner" "$work/program" || status=$?
elapsed=$(($(date +%s) - start))
[ "$status" -eq 7 ] || { echo "exit code $status, not the program's 7"; exit 1; }
[ -e "$work/restarted-ended" ] || { echo "ended before the restarted instance"; exit 1; }
[ "$elapsed" -lt 40 ] || { echo "waited $elapsed s: for the other program too"; exit 1; }
kill -0 "$(cat "$work/other.pid")" || { echo "the other program is gone"; exit 1; }
echo "1 passed, 0 failed"
