#!/usr/bin/env bash
# Starts the demo, then starts it again while the first one runs. The second start must only bring
# the running window to the front: every file the demo writes stays as it was, and the first
# demo's simulator keeps answering.
#   check_second_demo.sh <source folder> <folder with lapwire and lapwire-simulator>
set -euo pipefail
src=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)

work=$(mktemp -d)
build=$work/build
demo=$build/demo
first=
lapwire_pid=
cleanup() {
  if [ -n "$lapwire_pid" ]; then
    kill "$lapwire_pid" 2>/dev/null || true
  fi
  if [ -n "$first" ]; then
    wait "$first" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log "$demo/simulator.log"; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; } >&2
  done
  exit 1
}

mkdir -p "$build/bin"
for name in lapwire lapwire-simulator lapwire-seed-history images fonts; do
  ln -s "$bin/$name" "$build/bin/$name"
done

bash "$src/tools/demo.sh" "$build" >"$work/first.log" 2>&1 &
first=$!

# Running: Lapwire holds its lock and listens beside it.
for _ in $(seq 300); do
  [ -S "$demo/config/lapwire/lapwire.socket" ] && break
  kill -0 "$first" 2>/dev/null || fail "the first demo ended early"
  sleep 0.1
done
[ -S "$demo/config/lapwire/lapwire.socket" ] || fail "the first demo's Lapwire did not start"
lapwire_pid=$(head -n 1 "$demo/config/lapwire/lapwire.lock")
[[ $lapwire_pid =~ ^[0-9]+$ ]] || fail "no process id in the lock file"

# The charts have weeks of made-up counts to show from the start.
[ -s "$demo/data/lapwire/history.sqlite" ] || fail "the demo's history of player counts was not seeded"

# What the demo writes, with each file's time of change.
snapshot() {
  (cd "$demo" && for file in config.json simulator-url simulator-servers favorite-port lapwire \
                              config/lapwire/favorites.json config/lapwire/friends.json config/lapwire/settings.json; do
    [ -e "$file" ] || { echo "$file missing"; continue; }
    echo "$(sha256sum <"$file" | cut -d ' ' -f 1) $(stat -c %Y.%y "$file") $file"
  done)
}
before=$(snapshot)
sleep 1.1  # a file rewritten by the second start would show a later time of change

rc=0
timeout 60 bash "$src/tools/demo.sh" "$build" >"$work/second.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the second start ended with $rc"
grep -q "already running" "$work/second.log" || fail "the second start did not say that a demo runs"
grep -q "brought to the front" "$work/second.log" || fail "the running window was not asked to come to the front"

after=$(snapshot)
[ "$before" = "$after" ] || fail "the second start changed the demo's files:
$(diff <(echo "$before") <(echo "$after") || true)"

kill -0 "$first" 2>/dev/null || fail "the first demo ended"
url=$(cat "$demo/simulator-url")
port=${url##*:}
port=${port%%/*}
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || fail "the first demo's simulator at $url no longer answers"

echo "ok: the second start brought the running demo to the front and left its files alone"
