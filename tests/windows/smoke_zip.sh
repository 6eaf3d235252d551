#!/usr/bin/env bash
# The Windows zip as a player gets it: unpacked into a fresh folder, lapwire.exe started under Wine
# (the Windows platform, on a private X server) in a fresh Wine prefix, with only the DLLs of the
# zip, against the loopback simulator named by a config.json placed beside lapwire.exe. Passes when
# the program asked the Web API stand-in for the list and then every listed server for its
# A2S_INFO answer (the simulator's own counts say so), wrote nothing beside itself, and ended with
# status 0 when its window was closed. Then it is started with the Web API refused (a closed
# loopback port, no key) and silent (a loopback port that never answers, with a key): each time
# the error box shows, without a key the guidance to one shows in the list's place (its accent
# colour is there in a picture of the window), and closing the box and the window ends the program
# with status 0, never with a crash. Last, a start killed on the spot leaves its lock behind, and
# the next start still opens its window.
#   smoke_zip.sh ZIP SIMULATOR WORK-FOLDER WINDOW-CONTROL
# The same for a lapwire.exe the installer put into an existing prefix (the config.json placed
# beside it is left there for the caller to take away):
#   smoke_zip.sh --installed PROGRAM-FOLDER WINE-PREFIX SIMULATOR WORK-FOLDER WINDOW-CONTROL
# SIMULATOR is a program that starts lapwire-simulator with the arguments given to it (the windows
# build's tests/lapwire-simulator starts that build's own under Wine); WINDOW-CONTROL is the
# build's window_control.exe, which waits for and closes lapwire.exe's windows by their titles.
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
  window_control=$6
  [ -f "$dir/lapwire.exe" ] || fail "no lapwire.exe in $dir"
  [ -x "$simulator" ] || fail "no simulator at $simulator"
  rm -rf "$work"
  mkdir -p "$work"
else
  zip=$1
  simulator=$2
  work=$3
  window_control=$4
  prefix=$work/prefix
  [ -f "$zip" ] || fail "no zip at $zip"
  [ -x "$simulator" ] || fail "no simulator at $simulator"

  rm -rf "$work"
  mkdir -p "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  dir=$(echo "$work"/unpacked/lapwire-*-windows-x64)
  [ -f "$dir/lapwire.exe" ] || fail "the zip holds no lapwire-*-windows-x64/lapwire.exe"
fi
[ -f "$window_control" ] || fail "no window_control.exe at $window_control"
here=$(cd "$(dirname "$0")" && pwd)
before=$(cd "$dir" && find . | sort)
settings_dir="$prefix/drive_c/users/$(whoami)/AppData/Roaming/Lapwire"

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

# One private X server for every start, so that a picture of the window can be taken.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

# lapwire.exe with only the zip's own DLLs: nothing else is on Wine's path.
start_lapwire() {  # OUTPUT-FILE
  "$here/wine_emulator.sh" "$prefix" "" "$dir/lapwire.exe" >"$1" 2>&1 &
  lapwire=$!
  pids+=("$lapwire")
}
# Straight through Wine: wine_emulator.sh would wait for the lock of the prefix's making, which the
# running wineserver holds.
window() {
  WINEPREFIX="$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 "$window_control" "$@"
}
no_crash() {  # OUTPUT-FILE
  if grep -a -q -E 'Unhandled (page fault|exception)|starting debugger' "$1"; then
    cat "$1" >&2
    fail "lapwire.exe crashed"
  fi
}
# Closes the main window, as its close button does, and expects the program to end with status 0.
close_and_expect_end() {  # OUTPUT-FILE
  window close "Lapwire - Orvanti" || { cat "$1" >&2; fail "lapwire.exe shows no main window to close"; }
  for _ in $(seq 150); do
    kill -0 "$lapwire" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$lapwire" 2>/dev/null && { cat "$1" >&2; fail "lapwire.exe did not end within 30 s of its window's closing"; }
  local status=0
  wait "$lapwire" || status=$?
  no_crash "$1"
  [ "$status" = 0 ] || { cat "$1" >&2; fail "lapwire.exe ended with status $status"; }
}
# The share of the accent colour in the list's upper part, where the guidance to a key shows.
accent_in_list() {
  import -window "Lapwire - Orvanti" "$work/window.png"
  convert "$work/window.png" -crop 730x170+15+130 +repage -fuzz 4% -fill black -opaque white \
    -fill white -opaque '#b7ff00' -fill black +opaque white -format '%[fx:mean]' info:
}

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

start_lapwire "$work/lapwire.out"

# Every answering server asked, within two minutes (the first start of a Wine prefix is slow).
asked=""
for _ in $(seq 600); do
  if [ -f "$work/report" ] && grep -q '^api [1-9]' "$work/report"; then
    asked=$(awk '$1 == "server" && $2 != 4 && $4 > 0 {n++} END {print n + 0}' "$work/report")
    [ "$asked" -eq 5 ] && break
  fi
  if ! kill -0 "$lapwire" 2>/dev/null; then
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
[ -d "$settings_dir" ] || fail "no settings folder under %APPDATA%\\Lapwire"
close_and_expect_end "$work/lapwire.out"
echo "lapwire.exe under Wine: the list asked for once, 5 of 5 answering servers asked, ended when closed"

# ---- The Web API refused and silent ----
# A loopback port nothing listens on, and one that takes the connection and never answers.
ports=$(/usr/bin/python3 -c '
import socket
closed = socket.socket(); closed.bind(("127.0.0.1", 0)); print(closed.getsockname()[1]); closed.close()')
/usr/bin/python3 -c '
import socket, sys, time
silent = socket.socket(); silent.bind(("127.0.0.1", 0)); silent.listen(8)
print(silent.getsockname()[1], flush=True)
time.sleep(240)' >"$work/silent-port" &
pids+=($!)
for _ in $(seq 50); do
  [ -s "$work/silent-port" ] && break
  sleep 0.1
done
[ -s "$work/silent-port" ] || fail "the silent port was not opened"
silent_port=$(head -1 "$work/silent-port")

# A load that fails: the error box, then, without a key, the guidance to one; nothing crashes.
failed_load() {  # NAME CONFIG-JSON GUIDANCE(yes|no)
  local out="$work/lapwire-$1.out"
  printf '%s\n' "$2" >"$dir/config.json"
  start_lapwire "$out"
  window wait Error 120 || { no_crash "$out"; cat "$out" >&2; fail "$1: no error box within two minutes"; }
  no_crash "$out"
  window close Error || fail "$1: the error box could not be closed"
  window gone Error 30 || fail "$1: the error box did not close"
  # The window draws itself anew after the box; the loading text alone has half of the guidance's
  # accent share, the list without the guidance none.
  local accent shown=no
  for second in $(seq 20); do
    sleep 1
    accent=$(accent_in_list)
    if awk -v a="$accent" 'BEGIN { exit !(a > 0.03) }'; then
      shown=yes
      break
    fi
    if [ "$3" = no ] && [ "$second" -ge 5 ]; then
      awk -v a="$accent" 'BEGIN { exit !(a < 0.003) }' || shown=unclear
      break
    fi
  done
  [ "$shown" = "$3" ] || fail "$1: the guidance to a key shown: $shown, expected: $3 (accent share $accent)"
  close_and_expect_end "$out"
  echo "Web API $1: the error box$([ "$3" = yes ] && echo ' and the guidance to a key') shown, ended when closed"
}
refused="{\"steam_api_url\": \"https://127.0.0.1:$ports/IGameServersService/GetServerList/v1/\"}"
failed_load refused "$refused" yes
failed_load silent "{\"steam_api_key\": \"0123456789ABCDEF0123456789ABCDEF\", \"steam_api_url\": \"https://127.0.0.1:$silent_port/IGameServersService/GetServerList/v1/\"}" no

# ---- A start killed on the spot ----
# Its lock stays, naming its process id, which Wine hands out again at once; the next start runs.
printf '%s\n' "$refused" >"$dir/config.json"
start_lapwire "$work/lapwire-killed.out"
window wait "Lapwire - Orvanti" 120 || fail "the start to be killed opened no window"
kill -9 "$lapwire"
wait "$lapwire" 2>/dev/null || true
[ -f "$settings_dir/lapwire.lock" ] || fail "the killed start left no lock file"
left=$(head -1 "$settings_dir/lapwire.lock" | tr -d '\r')
start_lapwire "$work/lapwire-after.out"
window wait "Lapwire - Orvanti" 120 || { cat "$work/lapwire-after.out" >&2; fail "after a killed start, the next one opened no window"; }
grep -a -q "already running" "$work/lapwire-after.out" && fail "the next start took the killed one's lock for held"
now=$(head -1 "$settings_dir/lapwire.lock" | tr -d '\r')
window wait Error 120 || fail "the start after the killed one showed no error box"
window close Error || fail "the error box could not be closed"
window gone Error 30 || fail "the error box did not close"
close_and_expect_end "$work/lapwire-after.out"
echo "a killed start's lock (process $left) taken over by the next start (process $now), which ended when closed"
