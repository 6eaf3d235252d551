#!/usr/bin/env bash
# The Windows zip as a player gets it: unpacked into a fresh folder, lapwire.exe started under Wine
# (the Windows platform, on a private X server) in a fresh Wine prefix, with only the DLLs of the
# zip, against the loopback simulator named by a config.json placed beside lapwire.exe. Passes when
# the program asked the Web API stand-in for the list and then every listed server for its
# A2S_INFO answer (the simulator's own counts say so), and wrote nothing beside itself.
#   smoke_zip.sh ZIP SIMULATOR WORK-FOLDER
# The same for a lapwire.exe the installer put into an existing prefix (the config.json placed
# beside it is left there for the caller to take away):
#   smoke_zip.sh --installed PROGRAM-FOLDER WINE-PREFIX SIMULATOR WORK-FOLDER
# SIMULATOR is a program that starts lapwire-simulator with the arguments given to it (the windows
# build's tests/lapwire-simulator starts that build's own under Wine).
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if [ "${1:-}" = --installed ]; then
  dir=$2
  prefix=$3
  simulator=$4
  work=$5
  [ -f "$dir/lapwire.exe" ] || fail "no lapwire.exe in $dir"
  [ -x "$simulator" ] || fail "no simulator at $simulator"
  rm -rf "$work"
  mkdir -p "$work"
else
  zip=$1
  simulator=$2
  work=$3
  prefix=$work/prefix
  [ -f "$zip" ] || fail "no zip at $zip"
  [ -x "$simulator" ] || fail "no simulator at $simulator"

  rm -rf "$work"
  mkdir -p "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  dir=$(echo "$work"/unpacked/lapwire-*-windows-x64)
  [ -f "$dir/lapwire.exe" ] || fail "the zip holds no lapwire-*-windows-x64/lapwire.exe"
fi
before=$(cd "$dir" && find . | sort)

# Six servers, one of them silent: every one that answers must have been asked.
cat >"$work/scenario.json" <<'EOF'
{
  "servers": [
    {"name": "Smoke Interlagos", "map": "Interlagos_GP", "players": 12, "max_players": 24},
    {"name": "Smoke Spa", "map": "Spa_Francorchamps", "players": 0, "max_players": 20},
    {"name": "Smoke Full", "map": "Monza_GP", "players": 20, "max_players": 20},
    {"name": "Smoke Locked", "map": "Imola", "players": 3, "max_players": 16, "password": true},
    {"name": "Smoke Silent", "map": "Suzuka", "behaviour": "silent"},
    {"name": "Smoke Kyalami", "map": "Kyalami_2019", "players": 7, "max_players": 24}
  ]
}
EOF
pids=()
cleanup() {
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

"$simulator" "$work/scenario.json" --url-file "$work/url" --report-file "$work/report" >"$work/simulator.log" 2>&1 &
pids+=($!)
# Within two minutes: the simulator may be a Windows program whose Wine prefix starts first.
for _ in $(seq 600); do
  [ -s "$work/url" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || break
  sleep 0.2
done
[ -s "$work/url" ] || { cat "$work/simulator.log" >&2; fail "the simulator did not start"; }
url=$(head -1 "$work/url")

# The installation's file beside the program names the service; the key is any well-formed one.
printf '{\n  "steam_api_key": "0123456789ABCDEF0123456789ABCDEF",\n  "steam_api_url": "%s"\n}\n' "$url" \
  >"$dir/config.json"

# Only the zip's own DLLs: nothing else is on Wine's path.
xvfb-run -a -s "-screen 0 1280x900x24" \
  "$(dirname "$0")/wine_emulator.sh" "$prefix" "" "$dir/lapwire.exe" >"$work/lapwire.out" 2>&1 &
pids+=($!)

# Every answering server asked, within two minutes (the first start of a Wine prefix is slow).
asked=""
for _ in $(seq 600); do
  if [ -f "$work/report" ] && grep -q '^api [1-9]' "$work/report"; then
    asked=$(awk '$1 == "server" && $2 != 4 && $4 > 0 {n++} END {print n + 0}' "$work/report")
    [ "$asked" -eq 5 ] && break
  fi
  if ! kill -0 "${pids[1]}" 2>/dev/null; then
    cat "$work/lapwire.out" >&2
    fail "lapwire.exe ended early"
  fi
  sleep 0.2
done
[ -f "$work/report" ] && grep -q '^api [1-9]' "$work/report" || {
  cat "$work/lapwire.out" >&2; fail "lapwire.exe never asked the Web API stand-in for the list"; }
[ "$asked" = 5 ] || { cat "$work/report" "$work/lapwire.out" >&2; fail "only $asked of 5 answering servers were asked"; }

# Nothing but the config.json placed there was written beside the program.
after=$(cd "$dir" && find . | sort | grep -vx './config.json')
[ "$before" = "$after" ] || fail "lapwire.exe wrote beside itself: $(diff <(echo "$before") <(echo "$after") | grep '^>')"
[ -f "$prefix/drive_c/users/$(whoami)/AppData/Roaming/Lapwire/lapwire.lock" ] ||
  [ -d "$prefix/drive_c/users/$(whoami)/AppData/Roaming/Lapwire" ] ||
  fail "no settings folder under %APPDATA%\\Lapwire"
echo "lapwire.exe under Wine: the list asked for once, 5 of 5 answering servers asked"
