#!/bin/sh
# Runs a test binary inside a private D-Bus session with an unlocked GNOME keyring, so the
# Secret Service path is tested against the real daemon without touching the user's keyring.
# Where the session or the daemon cannot start, the test runs with LAPWIRE_KEYRING_SKIP set to
# the reason and skips itself.
test_binary="$1"
shift

if ! command -v dbus-run-session >/dev/null 2>&1; then
  LAPWIRE_KEYRING_SKIP="dbus-run-session is not installed (package dbus)" exec "$test_binary" "$@"
fi
if ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  LAPWIRE_KEYRING_SKIP="gnome-keyring-daemon is not installed (package gnome-keyring)" exec "$test_binary" "$@"
fi

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run" "$scratch/home"
chmod 700 "$scratch/run"

SCRATCH="$scratch" dbus-run-session -- sh -c '
  export XDG_RUNTIME_DIR="$SCRATCH/run" HOME="$SCRATCH/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
  if started=$(printf lapwire-test | gnome-keyring-daemon --unlock --components=secrets 2>&1); then
    eval "$started"
    keyring_pid="$GNOME_KEYRING_PID"
  else
    export LAPWIRE_KEYRING_SKIP="gnome-keyring-daemon could not start: $started"
  fi
  "$@"
  status=$?
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null
  exit $status
' sh "$test_binary" "$@"
