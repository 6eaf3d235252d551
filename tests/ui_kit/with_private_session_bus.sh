#!/bin/sh
# Runs a test binary on a private D-Bus session bus of its own, which starts no services on
# demand, so that the desktop's notification service is the test's stand-in and the user's
# desktop is never touched. Where dbus-run-session is missing, the test runs with
# LAPWIRE_DBUS_SKIP set to the reason and skips itself.
test_binary="$1"
shift
config="$(dirname "$0")/private_session_bus.conf"

if ! command -v dbus-run-session >/dev/null 2>&1; then
  LAPWIRE_DBUS_SKIP="dbus-run-session is not installed (package dbus)" exec "$test_binary" "$@"
fi
exec dbus-run-session --config-file="$config" -- "$test_binary" "$@"
