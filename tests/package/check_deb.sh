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
# Made under the strictest umask a packager may have: the modes in the package must not follow it.
if ! (umask 077 && cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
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
            ./usr/share/doc/lapwire/copyright \
            ./usr/share/doc/lapwire/changelog.gz \
            ./usr/share/man/man1/lapwire.1.gz; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing of the build tree or the tests travels along.
if grep -E 'simulator|bench_|/tests?/|config\.json' <<<"$contents"; then
  fail "the package holds files that are not the program's"
fi

# Every folder drwxr-xr-x, every file -rw-r--r--, the program -rwxr-xr-x, all owned by root.
while read -r mode owner _ _ _ path; do
  case $path in
    ./usr/bin/lapwire) want=-rwxr-xr-x ;;
    */) want=drwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
  [ "$owner" = root/root ] || fail "$path belongs to $owner, not root/root"
done < <(dpkg-deb -c "$deb")

# Debian's own checker: no errors (warnings and notes are shown, not counted).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 || true
cat "$work/lintian.out"
if grep -q '^E:' "$work/lintian.out"; then
  fail "lintian reports errors"
fi

[ "$(dpkg-deb -f "$deb" Package)" = lapwire ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for runtime in libqt6widgets6 libqt6network6 libsodium23 libsecret-1-0 libsqlite3-0 fonts-dejavu-core; do
  grep -q "\b$runtime\b" <<<"$depends" || fail "Depends lacks $runtime: $depends"
done

# ---- Its files ----
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/lapwire.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=/usr/bin/lapwire' "$desktop" || fail "the desktop entry does not start /usr/bin/lapwire"
# One main category, so that menus file it in one place.
grep -qx 'Categories=Game;' "$desktop" || fail "the desktop entry's categories: $(grep '^Categories=' "$desktop")"
# What a Debian user types first: both answer without a window, even without a display.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/lapwire" --version)" = "Lapwire $version" ] \
  || fail "lapwire --version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/lapwire" --help | grep -q '^Usage: lapwire' \
  || fail "lapwire --help"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.orvanti.lapwire.metainfo.xml" \
  || fail "appstreamcli validate"
[ "$(file -b --mime-type "$root/usr/share/icons/hicolor/256x256/apps/lapwire.png")" = image/png ] || fail "icon"
copyright=$root/usr/share/doc/lapwire/copyright
for line in 'License: MIT' 'License: OFL-1.1' 'Files: fonts/RussoOne-Regular.ttf'; do
  grep -qx "$line" "$copyright" || fail "copyright lacks '$line'"
done
grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$copyright" || fail "copyright lacks the OFL text"

# ---- An unpacked copy, started ----
# By a user who is not the package's owner, as every player is: as root, the unprivileged user
# nobody runs it, so folders only root may enter would show as missing images and font.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  echo "note: not root, so the unpacked copy runs as $(id -un) and not as another user"
fi
# A private settings folder whose config.json keeps the first load on this computer.
start_copy() {  # <root> <name>: starts the copy offscreen; its output goes to $work/<name>.out
  local home=$work/$2-home
  mkdir -p "$home/config/lapwire"
  printf '{"steam_api_url": "http://127.0.0.1:9/x/"}' >"$home/config/lapwire/config.json"
  if [ ${#run_as[@]} -gt 0 ]; then
    chown -R nobody:nogroup "$home"
  fi
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=disabled: \
    QT_QPA_PLATFORM=offscreen "${run_as[@]}" "$1/usr/bin/lapwire" >"$work/$2.out" 2>&1 &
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
