#!/usr/bin/env bash
# Builds the Windows Qt (and libbz2) that Lapwire for Windows is cross-built against, once per
# machine: Debian's
# own source package of qt6-base (the version of the host's Qt tools), cross-compiled with Debian's
# MinGW-w64 against the host's Qt 6.4.2 tools, with Schannel for TLS and Qt's bundled PCRE2,
# libpng, FreeType, HarfBuzz and zlib. Installs into a cache folder outside the clone, keyed by the
# source's version, the configure line and the toolchain file, so that a changed line rebuilds and
# an unchanged one costs a second.
#   scripts/build-windows-qt.sh           builds when needed; prints the Qt's folder last
#   scripts/build-windows-qt.sh --print   prints the folder the current line builds into, nothing more
# The machine's own apt sources are left as they are: the source package is fetched through a
# private sources list naming the archive the machine already uses.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

cache=${LAPWIRE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lapwire}
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
if [ -z "$host_version" ]; then
  echo "build-windows-qt: the host's Qt tools (qt6-base-dev-tools) are missing; scripts/install-deps.sh test installs them" >&2
  exit 1
fi
qt_version=${host_version%%+*}  # 6.4.2+dfsg-10 -> 6.4.2

# Only what Lapwire and its tests use: Core, Gui, Widgets, Network, Test, the windows and offscreen
# platform plugins, the Schannel TLS backend and the Windows styles.
configure_options=(
  -release -shared -opensource -confirm-license
  -nomake examples -nomake tests
  -schannel -no-openssl
  -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -qt-zlib -no-zstd -no-icu
  -no-dbus -no-opengl -no-pkg-config
  -no-feature-sql -no-feature-printsupport -no-feature-concurrent -no-feature-xml
  -no-feature-tabletevent -no-feature-jpeg -no-feature-gif
)
toolchain_source=$project/cmake/mingw-w64-qt-toolchain.cmake
key=$( { echo "$host_version"; printf '%s\n' "${configure_options[@]}"; cat "$toolchain_source"; } | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-mingw-w64-$key

if [ "${1:-}" = "--print" ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/lapwire-qt.stamp" ] && [ -f "$prefix/lapwire-bzip2.stamp" ]; then
  echo "$prefix"
  exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix cmake ninja dpkg-source apt-get; do
  command -v "$tool" >/dev/null || { echo "build-windows-qt: $tool is missing; scripts/install-deps.sh test installs it" >&2; exit 1; }
done

# Kept until the Qt is installed, so that an interrupted build goes on where it stopped.
work=$cache/work-$key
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
  echo "build-windows-qt: no Debian archive found in the apt sources of this machine" >&2
  exit 1
fi
cat >"$work/apt/parts/lapwire-src.sources" <<EOF
Types: deb-src
URIs: $archive
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_private=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists" -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" -qq update

# ---- bzip2, for the compressed split answers of game servers: its library's few files ----
if [ ! -f "$prefix/lapwire-bzip2.stamp" ]; then
  mkdir -p "$work/bzip2-download" "$prefix/lib" "$prefix/include"
  (cd "$work/bzip2-download" && apt-get "${apt_private[@]}" -qq source --download-only bzip2)
  dpkg-source -x "$(ls "$work/bzip2-download"/bzip2_*.dsc)" "$work/bzip2" >"$work/bzip2-unpack.log" 2>&1 || {
    cat "$work/bzip2-unpack.log" >&2; echo "build-windows-qt: the bzip2 source did not unpack" >&2; exit 1; }
  objects=()
  for unit in blocksort huffman crctable randtable compress decompress bzlib; do
    x86_64-w64-mingw32-gcc-posix -O2 -D_FILE_OFFSET_BITS=64 -c "$work/bzip2/$unit.c" -o "$work/bzip2/$unit.o"
    objects+=("$work/bzip2/$unit.o")
  done
  rm -f "$prefix/lib/libbz2.a"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libbz2.a" "${objects[@]}"
  cp "$work/bzip2/bzlib.h" "$prefix/include/bzlib.h"
  cp "$work/bzip2/LICENSE" "$prefix/bzip2-LICENSE"
  echo "bzip2" >"$prefix/lapwire-bzip2.stamp"
fi
if [ -f "$prefix/lapwire-qt.stamp" ]; then
  rm -rf "$work"
  echo "$prefix"
  exit 0
fi

# ---- Qt ----
echo "Building the Windows Qt $qt_version into $prefix."
echo "This happens once per machine and takes about half an hour on two cores."
if [ ! -f "$work/src.unpacked" ]; then
  rm -rf "$work/src" "$work/build" "$work/download"/*
  (cd "$work/download" && apt-get "${apt_private[@]}" -qq source --download-only "qt6-base=$host_version")
  # dpkg-source checks every file against the checksums of the .dsc, whose own checksums apt
  # checked against the archive's signed index.
  dsc=$(ls "$work/download"/qt6-base_*.dsc)
  dpkg-source -x "$dsc" "$work/src" >"$work/unpack.log" 2>&1 || {
    cat "$work/unpack.log" >&2; echo "build-windows-qt: the source package did not unpack" >&2; exit 1; }
  touch "$work/src.unpacked"
fi

# The installed Qt remembers the toolchain file's path: it lives beside the Qt it built.
mkdir -p "$prefix"
cp "$toolchain_source" "$prefix/mingw-w64-qt-toolchain.cmake"

if [ ! -f "$work/build/build.ninja" ]; then
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" -prefix "$prefix" -qt-host-path /usr -xplatform win32-g++ \
   "${configure_options[@]}" -- -G Ninja \
   -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-qt-toolchain.cmake" \
   -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$work/configure.log" 2>&1 || {
  tail -40 "$work/configure.log" >&2; echo "build-windows-qt: configure failed; the whole log is $work/configure.log" >&2
  rm -f "$work/build/build.ninja"; exit 1; }
fi
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
  tail -40 "$work/build.log" >&2; echo "build-windows-qt: the build failed; the whole log is $work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
  tail -20 "$work/install.log" >&2; exit 1; }

echo "$host_version" >"$prefix/lapwire-qt.stamp"
rm -rf "$work"
echo "$prefix"
