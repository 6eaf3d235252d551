#!/usr/bin/env bash
# lapwire.exe's command line as a Windows user meets it, under Wine: started from a console with
# no standard output of its own (as cmd starts a GUI program), --help, --version and a refused
# argument show their text in that console and end with the same codes as on Linux; started with
# no console at all (as from Explorer) --version still ends with 0; with standard output
# redirected to a file the text lands in the file. Afterwards Windows Error Reporting has
# lapwire.exe among this user's excluded programs. Run under an X server (xvfb-run): Wine draws
# consoles as windows.
#   check_command_line.sh LAPWIRE.EXE CONSOLE-PARENT.EXE VERSION WORK-FOLDER WINE-DIRS
set -euo pipefail
exe=$1
parent=$2
version=$3
work=$4
dirs=$5
prefix=$work/prefix
here=$(dirname "$0")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$exe" ] || fail "no program at $exe"
[ -f "$parent" ] || fail "no console_parent.exe at $parent"
rm -rf "$work"
mkdir -p "$work"
trap 'WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true' EXIT

# Wine names programs by their Windows paths: the build folder is Z:.
windows_exe="Z:$(printf '%s' "$exe" | tr '/' '\\')"
status=0
expect() {  # MODE ARGUMENT EXIT-CODE TEXT-EXPECTED-IN-THE-CONSOLE
  local out=$work/case.out
  "$here/wine_emulator.sh" "$prefix" "$dirs" "$parent" "$1" "$windows_exe" "$2" >"$out" 2>&1 || true
  if ! grep -qx "exit $3" "$out"; then
    echo "FAIL: lapwire.exe $2 ($1): not exit $3"
    cat "$out"
    status=1
  elif [ -n "$4" ] && ! grep -qF -- "$4" "$out"; then
    echo "FAIL: lapwire.exe $2 ($1): the console does not show '$4'"
    cat "$out"
    status=1
  else
    echo "lapwire.exe $2 ($1): exit $3${4:+, shows '$4'}"
  fi
}
expect console --version 0 "Lapwire $version"
expect console --help 0 "Usage: lapwire [options]"
expect console --frobnicate 2 "lapwire: unknown option '--frobnicate'; 'lapwire --help' lists what it accepts."
expect none --version 0 ""

# Redirected: the C runtime's own standard output, which the console code leaves alone.
"$here/wine_emulator.sh" "$prefix" "$dirs" "$exe" --version >"$work/redirected.txt" 2>"$work/redirected.err" ||
  fail "lapwire.exe --version > file ended with $?"
if tr -d '\r' <"$work/redirected.txt" | grep -qx "Lapwire $version"; then
  echo "lapwire.exe --version > file: the file holds 'Lapwire $version'"
else
  echo "FAIL: lapwire.exe --version > file wrote: $(cat "$work/redirected.txt" "$work/redirected.err")"
  status=1
fi

# The registry is written to user.reg when the prefix's server ends.
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
if awk '/^\[/ {section = $0} index(section, "Error Reporting") && index(section, "ExcludedApplications]") &&
  /^"lapwire.exe"=dword:00000001/ {found = 1} END {exit !found}' \
  "$prefix/user.reg"; then
  echo "Windows Error Reporting: lapwire.exe is excluded for this user"
else
  echo "FAIL: lapwire.exe is not among the user's programs excluded from Windows Error Reporting"
  status=1
fi
exit $status
