#!/usr/bin/env bash
# Builds the Debian package from the release build and checks it as a user would receive it: its
# files, its dependencies, its desktop entry and AppStream data, and an unpacked copy that starts
# and finds its images and font under its own share folder.
#   check_deb.sh <source folder> <release build folder>
set -euo pipefail
src=$(cd "$1" && pwd)
build=$2

if [ ! -x "$build/bin/lapwire" ] || [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "No release build in $build. Build it first:" >&2
  echo "  cmake --preset release && cmake --build --preset release --target lapwire" >&2
  exit 1
fi
build=$(cd "$build" && pwd)
version=$(sed -n 's/^project(Lapwire VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ---- The package ----
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
deb=$work/out/lapwire_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/lapwire \
            ./usr/share/lapwire/images/Header.png \
            ./usr/share/lapwire/images/icons/icon.png \
            ./usr/share/lapwire/fonts/RussoOne-Regular.ttf \
            ./usr/share/applications/lapwire.desktop \
            ./usr/share/icons/hicolor/256x256/apps/lapwire.png \
            ./usr/share/metainfo/io.github.orvanti.lapwire.metainfo.xml \
            ./usr/share/doc/lapwire/copyright; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing of the build tree or the tests travels along.
if grep -E 'simulator|bench_|/tests?/|config\.json' <<<"$contents"; then
  fail "the package holds files that are not the program's"
fi

[ "$(dpkg-deb -f "$deb" Package)" = lapwire ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for runtime in libqt6widgets6 libqt6network6 libsodium23 libsecret-1-0 fonts-dejavu-core; do
  grep -q "\b$runtime\b" <<<"$depends" || fail "Depends lacks $runtime: $depends"
done

# ---- Its files ----
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/lapwire.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=/usr/bin/lapwire' "$desktop" || fail "the desktop entry does not start /usr/bin/lapwire"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.orvanti.lapwire.metainfo.xml" \
  || fail "appstreamcli validate"
[ "$(file -b --mime-type "$root/usr/share/icons/hicolor/256x256/apps/lapwire.png")" = image/png ] || fail "icon"
copyright=$root/usr/share/doc/lapwire/copyright
for line in 'License: MIT' 'License: OFL-1.1' 'Files: fonts/RussoOne-Regular.ttf'; do
  grep -qx "$line" "$copyright" || fail "copyright lacks '$line'"
done
grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$copyright" || fail "copyright lacks the OFL text"

# ---- An unpacked copy, started ----
# A private settings folder whose config.json keeps the first load on this computer.
start_copy() {  # <root> <name>: starts the copy offscreen; its output goes to $work/<name>.out
  local home=$work/$2-home
  mkdir -p "$home/config/lapwire"
  printf '{"steam_api_url": "http://127.0.0.1:9/x/"}' >"$home/config/lapwire/config.json"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=disabled: \
    QT_QPA_PLATFORM=offscreen "$1/usr/bin/lapwire" >"$work/$2.out" 2>&1 &
  pids+=($!)
}

# As shipped: it stays up and has nothing to say about its images or font.
start_copy "$root" intact
intact=${pids[-1]}
sleep 2
kill -0 "$intact" 2>/dev/null || { cat "$work/intact.out" >&2; fail "the unpacked program did not stay up"; }
if grep -E 'Could not load|image missing' "$work/intact.out"; then
  fail "the unpacked program could not use its shipped files"
fi

# With its header image and font spoilt, the lines name the files it used: those of its own
# share folder, not of the build tree or another installation.
spoilt=$work/spoilt
cp -a "$root" "$spoilt"
printf 'not an image' >"$spoilt/usr/share/lapwire/images/Header.png"
printf 'not a font' >"$spoilt/usr/share/lapwire/fonts/RussoOne-Regular.ttf"
start_copy "$spoilt" spoilt
for expected in "Could not load header image: $spoilt/usr/share/lapwire/images/Header.png" \
                "Could not load font: $spoilt/usr/share/lapwire/fonts/RussoOne-Regular.ttf"; do
  for _ in $(seq 1 100); do
    grep -qF "$expected" "$work/spoilt.out" && break
    sleep 0.2
  done
  grep -qF "$expected" "$work/spoilt.out" || { cat "$work/spoilt.out" >&2; fail "no line: $expected"; }
done

echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, Depends: $depends"
