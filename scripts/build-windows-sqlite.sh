#!/usr/bin/env bash
# Builds the SQLite library that Lapwire for Windows keeps its history of player counts with, once
# per machine: Debian's own source package of sqlite3 (the version of the host's libsqlite3-dev),
# made into its one-file amalgamation with the host's Tcl and compiled with MinGW-w64 into a static
# library, so that nothing new is shipped beside lapwire.exe. Installs into a cache folder outside
# the clone, keyed by the source's version and this script.
#   scripts/build-windows-sqlite.sh           builds when needed; prints the library's folder last
#   scripts/build-windows-sqlite.sh --print   prints the folder, nothing more
# The machine's own apt sources are left as they are: the source package is fetched through a
# private sources list naming the archive the machine already uses.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

cache=${LAPWIRE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lapwire}
host_version=$(dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
  echo "build-windows-sqlite: libsqlite3-dev is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi
sqlite_version=${host_version%%-*}  # 3.40.1-2+deb12u2 -> 3.40.1

# What the library is compiled with: threads (a writer thread and the UI's reader), no loadable
# extensions, double-quoted strings refused.
compile_options=(
  -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0
  -DSQLITE_OMIT_DEPRECATED -DSQLITE_WIN32_MALLOC
)
key=$( { echo "$host_version"; cat "$project/scripts/build-windows-sqlite.sh"; } | sha256sum | cut -c1-12)
prefix=$cache/sqlite-$sqlite_version-mingw-w64-$key

if [ "${1:-}" = "--print" ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/lapwire-sqlite.stamp" ]; then
  echo "$prefix"
  exit 0
fi

for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ar gcc make tclsh dpkg-source apt-get; do
  command -v "$tool" >/dev/null || { echo "build-windows-sqlite: $tool is missing; scripts/install-deps.sh test installs it" >&2; exit 1; }
done

echo "Building SQLite $sqlite_version for Windows into $prefix (a minute, once per machine)." >&2
work=$cache/work-sqlite-$key
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/download"

# A private deb-src list for the archive the machine's own list names.
archive=""
suite=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  archive=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  suite=$(awk '/^Suites:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$archive" ] && [ -f /etc/apt/sources.list ]; then
  read -r archive suite < <(awk '$1 == "deb" && $0 !~ /security/ {print $2, $3; exit}' /etc/apt/sources.list)
fi
if [ -z "$archive" ] || [ -z "$suite" ]; then
  echo "build-windows-sqlite: no Debian archive found in the apt sources of this machine" >&2
  exit 1
fi
# The point releases' updates of the package come through the suite's -updates and -security
# parts too; the host's version is looked for in all of them.
security=${archive%/debian*}/debian-security
cat >"$work/apt/parts/lapwire-src.sources" <<EOF
Types: deb-src
URIs: $archive
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_private=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists" -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" -qq update || true
# The host's own version when the archive still has it, else the suite's.
(cd "$work/download" && { apt-get "${apt_private[@]}" -qq source --download-only "sqlite3=$host_version" 2>/dev/null ||
                          apt-get "${apt_private[@]}" -qq source --download-only sqlite3; })
# dpkg-source checks the files against the checksums of the signed index and applies Debian's patches.
dpkg-source -x "$(ls "$work/download"/sqlite3_*.dsc | head -1)" "$work/src" >"$work/unpack.log" 2>&1 || {
  cat "$work/unpack.log" >&2; echo "build-windows-sqlite: the sqlite3 source did not unpack" >&2; exit 1; }

# The orig tarball holds the sources, not the amalgamation: made here with the host's compiler and Tcl.
mkdir -p "$work/native"
(cd "$work/native" && "$work/src/configure" --disable-tcl >"$work/configure.log" 2>&1 && make sqlite3.c >"$work/make.log" 2>&1) || {
  tail -20 "$work/configure.log" "$work/make.log" >&2; echo "build-windows-sqlite: the amalgamation was not made" >&2; exit 1; }

mkdir -p "$prefix/lib" "$prefix/include"
x86_64-w64-mingw32-gcc-posix "${compile_options[@]}" -c "$work/native/sqlite3.c" -o "$work/sqlite3.o"
rm -f "$prefix/lib/libsqlite3.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$work/native/sqlite3.h" "$prefix/include/sqlite3.h"
# SQLite is in the public domain; its blessing stands where a licence would.
awk '/The author disclaims copyright/ {p = 1} p {print} p && /^\*\*\*\*\*\*/ {exit}' "$work/native/sqlite3.h" >"$prefix/sqlite-LICENSE"
basename "$(ls "$work/download"/sqlite3_*.dsc | head -1)" .dsc >"$prefix/lapwire-sqlite.stamp"
rm -rf "$work"
echo "$prefix"
