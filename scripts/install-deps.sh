#!/usr/bin/env bash
# Installs the Debian packages Lapwire needs to build, run and test. Idempotent: installs only what
# is missing. Uses apt-get as root or through sudo; otherwise prints what to install and stops.
#   scripts/install-deps.sh run    packages to build and start Lapwire
#   scripts/install-deps.sh test   also the test, benchmark and Windows cross-test tools
set -euo pipefail

purpose=${1:-run}

build_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  nlohmann-json3-dev libsodium-dev libsecret-1-dev libbz2-dev libsqlite3-dev
  fonts-dejavu-core fonts-noto-color-emoji
)
# Tests: a private Secret Service and a private session bus for the notification stand-in, the qstat
# peer for benchmarks, ImageMagick for reference images, clang with its sanitizer and libFuzzer
# runtimes (libclang-rt-14-dev, which clang does not pull in) for the fuzzers, MinGW-w64 and Wine for
# the Windows build and its tests, wixl for the Windows installer and python3-pefile for reading
# lapwire.exe's resources, and what builds and checks the Debian package (dpkg-shlibdeps and file for
# its dependencies, the validators of its desktop entry and AppStream data, and lintian); Xvfb and
# x11-utils (xwininfo) for the tray test's X display; and Tcl, which makes SQLite's one-file
# amalgamation for the Windows build.
test_packages=(
  dbus dbus-x11 gnome-keyring libsecret-tools
  qstat imagemagick clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64 fonts-wine wixl python3-pefile tcl
  xauth xvfb x11-utils
  dpkg-dev file desktop-file-utils appstream lintian
)

wanted=("${build_packages[@]}")
if [ "$purpose" = "test" ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Lapwire builds on Debian 12; this system has no apt-get. Install the equivalents of: ${missing[*]}" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "Lapwire needs these Debian packages, and installing them needs root:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  echo "Run that line (or run this script as root), then start again." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "Packages installed."
