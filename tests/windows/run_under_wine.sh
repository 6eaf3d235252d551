#!/bin/sh
# Runs the Win32 unit tests under Wine, in a prefix of their own with Wine's null display driver.
#   run_under_wine.sh setup PREFIX        create a fresh Wine prefix (once per test run)
#   run_under_wine.sh run PREFIX EXE [FILTER]  run one Windows test executable in it
#   run_under_wine.sh cleanup PREFIX      stop the prefix's wineserver
set -u

# Mono and Gecko are not needed and their install prompts would only slow the prefix down; the menu
# builder would write desktop entries into the user's home.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

first_executable() {
    for candidate in "$@"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

find_wine() {
    first_executable "${LAPWIRE_WINE:-}" /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" \
        "$(command -v wine 2>/dev/null)"
}

find_wineserver() {
    first_executable /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver 2>/dev/null)"
}

stop_server() {
    prefix=$1
    if [ -d "$prefix" ] && server=$(find_wineserver); then
        WINEPREFIX="$prefix" "$server" -k >/dev/null 2>&1
        WINEPREFIX="$prefix" "$server" -w >/dev/null 2>&1
    fi
    return 0
}

command=${1:-}
case "$command" in
setup | run | cleanup)
    # The prefix is deleted and rebuilt, so it must be a real, absolute folder of our own.
    case "${2:-}" in
    /?*) ;;
    *)
        echo "usage: $0 $command ABSOLUTE-PREFIX ..." >&2
        exit 2
        ;;
    esac
    ;;
esac

case "$command" in
setup)
    prefix=$2
    if ! wine=$(find_wine); then
        echo "Wine is not installed (Debian package wine64; scripts/install-deps.sh test installs it)."
        exit 1
    fi
    stop_server "$prefix"
    rm -rf "$prefix" "$prefix.log"
    mkdir -p "$prefix" || exit 1
    # The null display driver lets the tests create real windows without an X display, and never
    # shows them on one. It is chosen before the first start because the desktop process keeps
    # the driver it started with.
    printf '%s\n' 'WINE REGISTRY Version 2' '' '#arch=win64' '' '[Software\\Wine\\Drivers]' \
        '"Graphics"="null"' >"$prefix/user.reg"
    log="$prefix.log"
    # The first start of a prefix takes several seconds, more on a busy machine.
    if ! WINEPREFIX="$prefix" timeout 240 "$wine" wineboot --init >"$log" 2>&1; then
        echo "Wine could not start here ($wine wineboot failed). Wine said:"
        cat "$log"
        exit 1
    fi
    touch "$prefix/lapwire-ready"
    echo "Wine prefix ready: $prefix"
    ;;
run)
    prefix=$2
    exe=$3
    if [ ! -f "$prefix/lapwire-ready" ]; then
        echo "No working Wine prefix (see the output of the windows_wine_prefix test)."
        exit 1
    fi
    if ! wine=$(find_wine); then
        echo "Wine is not installed (Debian package wine64; scripts/install-deps.sh test installs it)."
        exit 1
    fi
    if [ ! -f "$exe" ]; then
        echo "$exe was not built."
        exit 1
    fi
    shift 3
    WINEPREFIX="$prefix" timeout 200 "$wine" "$exe" "$@"
    exit $?
    ;;
cleanup)
    stop_server "$2"
    ;;
*)
    echo "usage: $0 setup PREFIX | run PREFIX EXE | cleanup PREFIX" >&2
    exit 2
    ;;
esac
