#!/bin/sh
# Starts one cross-built Windows program under Wine, for ctest and for the smoke test.
#   wine_emulator.sh PREFIX UNIX-DIRS-COLON-SEPARATED PROGRAM.exe [ARGS...]
# The DIRS (Qt's DLLs, the MinGW runtime) go on Wine's search path. Wine hands no QT_* variable to
# a Windows program, but passes WINEQT_* as QT_*: the test's own QT_* settings travel that way.
set -eu
prefix=$1
dirs=$2
shift 2

export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winepath=""
old_ifs=$IFS
IFS=:
for dir in $dirs; do
  winepath="${winepath:+$winepath;}Z:$(printf '%s' "$dir" | tr '/' '\\')"
done
IFS=$old_ifs
export WINEPATH="$winepath"
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  eval "export WINE$name=\"\$$name\""
done

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
# The first program of a run makes the prefix; programs started at the same moment wait for it.
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    # Without the lock's descriptor: the wineserver that wineboot leaves running would hold the
    # lock for as long as it runs, and every later program of the prefix would wait for it.
    "$wine" wineboot --init >/dev/null 2>&1 9>&- || true
    # A new prefix has no fonts that Qt can draw text with: Wine's own (package fonts-wine).
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
) 9>"$prefix.lock"
# Qt's test programs under Wine print nothing to a pipe: with LAPWIRE_QTEST_LOG set, their log
# goes to a file that is shown afterwards.
if [ -n "${LAPWIRE_QTEST_LOG:-}" ]; then
  log=$(mktemp)
  status=0
  "$wine" "$@" -o "$log,txt" || status=$?
  cat "$log"
  rm -f "$log"
  exit $status
fi
exec "$wine" "$@"
