#!/bin/sh
# Runs a test binary on an X display of its own (Xvfb) and a private D-Bus session bus with a
# stand-in tray host, so that Qt sees a tray there and the user's desktop is never touched.
# Where Xvfb or dbus-run-session is missing, the test runs with LAPWIRE_TRAY_SKIP set to the
# reason and skips itself.
#   with_tray_host.sh <test binary> <tray host stand-in> <bus config> [test arguments]
test_binary="$1"
host="$2"
config="$3"
shift 3

for tool in xvfb-run dbus-run-session; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    LAPWIRE_TRAY_SKIP="$tool is not installed (packages xvfb and dbus)" exec "$test_binary" "$@"
  fi
done

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run"
chmod 700 "$scratch/run"

SCRATCH="$scratch" xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session --config-file="$config" -- sh -c '
  export XDG_RUNTIME_DIR="$SCRATCH/run" QT_QPA_PLATFORM=xcb
  host="$1"
  shift
  "$host" &
  host_pid=$!
  "$@"
  status=$?
  kill "$host_pid" 2>/dev/null
  wait "$host_pid" 2>/dev/null
  exit $status
' sh "$host" "$test_binary" "$@"
