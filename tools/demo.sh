#!/usr/bin/env bash
# Starts Lapwire against the loopback simulator of the Steam Web API and a hundred-odd game
# servers, so that the whole program can be tried without an API key or internet access.
#   tools/demo.sh [BUILD_DIR]      (./run --demo builds the release preset and calls this)
# Builds nothing. The user's own settings and favorites are left alone: the demo keeps its own in
# BUILD_DIR/demo/config, and its history of player counts in BUILD_DIR/demo/data. Closing Lapwire
# stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
bin=$build/bin
for program in lapwire lapwire-simulator; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; build first (./run --demo does)." >&2
    exit 1
  fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo: there is no display to show Lapwire on; start it from a desktop session." >&2
  exit 2
fi

# A resource folder of its own: Lapwire reads config.json from the folder of its executable when
# that folder holds images/.
demo=$(cd "$build" && pwd)/demo
mkdir -p "$demo"

# One demo at a time. A second one would point config.json at a simulator of its own, move the
# favorite to that simulator's port and stop it again on its way out, leaving the running window
# with a list it can no longer refresh. So a second start touches none of the demo's files: it only
# asks the running Lapwire (through Lapwire's own guard against a second window) to come to the
# front. The lock is this script's alone: the simulator and Lapwire are started without it, so that
# nothing they start in turn (Steam, say) keeps it after the demo has ended.
exec 9>>"$demo/demo.lock"
if ! flock -n 9; then
  exec 9>&-
  # The running demo may still be waiting for its simulator: its Lapwire holds the lock beside its
  # settings once it runs. A Lapwire started before that would take the demo's place.
  for _ in $(seq 150); do
    [ -e "$demo/config/lapwire/lapwire.lock" ] && break
    sleep 0.1
  done
  if [ -e "$demo/config/lapwire/lapwire.lock" ] && [ -x "$demo/lapwire" ]; then
    echo "demo: a demo is already running; bringing its window to the front."
    XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" "$demo/lapwire"
  else
    echo "demo: a demo is already starting; its window opens in a moment."
  fi
  exit 0
fi
mkdir -p "$demo/config"
# Copied beside its own images/ and config.json; replaced by a rename, so a demo still running keeps its copy.
cp -f "$bin/lapwire" "$demo/lapwire.new"
mv -f "$demo/lapwire.new" "$demo/lapwire"
ln -sfn "$(cd "$bin" && pwd)/images" "$demo/images"
ln -sfn "$(cd "$bin" && pwd)/fonts" "$demo/fonts"

url_file=$demo/simulator-url
servers_file=$demo/simulator-servers
rm -f "$url_file" "$servers_file"
"$bin/lapwire-simulator" tools/simulator/demo-scenario.json --url-file "$url_file" --servers-file "$servers_file" \
  >"$demo/simulator.log" 2>&1 9>&- &
simulator=$!
stop_simulator() {
  kill "$simulator" 2>/dev/null || true
  wait "$simulator" 2>/dev/null || true
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  [ -s "$url_file" ] && break
  if ! kill -0 "$simulator" 2>/dev/null; then
    echo "demo: the simulator did not start:" >&2
    cat "$demo/simulator.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$url_file" ]; then
  echo "demo: the simulator did not report its address within 10 seconds." >&2
  exit 1
fi

cat >"$demo/config.json" <<JSON
{
  "steam_api_key": "DE30DE30DE30DE30DE30DE30DE30DE30",
  "steam_api_url": "$(cat "$url_file")"
}
JSON

# A first demo starts with three friends who drive on the simulated servers and the live list on,
# so that the friends' marks and their notifications show at once; later runs keep what you chose.
settings_dir=$demo/config/lapwire
mkdir -p "$settings_dir"
if [ ! -e "$settings_dir/friends.json" ]; then
  cat >"$settings_dir/friends.json" <<'JSON'
{
  "version": 1,
  "friends": [
    {"name": "Giulia Ferraro"},
    {"name": "Nico Hartmann"},
    {"name": "Tomáš Novák"}
  ]
}
JSON
fi
if [ ! -e "$settings_dir/settings.json" ]; then
  cat >"$settings_dir/settings.json" <<'JSON'
{
  "live_updates": true,
  "notifications": {"friends": true, "favorites": true, "seat_wait": true}
}
JSON
fi

# The demo's favorite: a server that is empty at the start and gets its first driver within half a
# minute. The simulator's ports are new on every run, so the port a previous demo wrote into the
# favorites is moved to this run's; anything else in the file stays as the demo left it.
favorite_name='[EU] Vintage Touring | F-Vintage Gen2'
favorite_port=$(awk -F '\t' -v name="$favorite_name" '$2 == name { print $1; exit }' "$servers_file")
port_file=$demo/favorite-port
if [ -n "$favorite_port" ]; then
  if [ ! -e "$settings_dir/favorites.json" ]; then
    cat >"$settings_dir/favorites.json" <<JSON
[
  {
    "game": "Automobilista 2",
    "name": "$favorite_name",
    "ip": "127.0.0.1",
    "port": $favorite_port,
    "query_port": $favorite_port,
    "password": ""
  }
]
JSON
  elif [ -s "$port_file" ]; then
    old_port=$(cat "$port_file")
    if [[ $old_port =~ ^[0-9]+$ ]] && [ "$old_port" != "$favorite_port" ]; then
      sed -i -E "s/(\"(query_)?port\": )$old_port([^0-9]|\$)/\1$favorite_port\3/" "$settings_dir/favorites.json"
    fi
  fi
  echo "$favorite_port" >"$port_file"
fi

# Four weeks of player counts for this run's servers (evenings and weekends busiest), so that the
# charts have something to show at once; the live passes add to them. The ports are new on every
# run, so the history of the last one is replaced.
data_dir=$demo/data
if [ -x "$bin/lapwire-seed-history" ]; then
  "$bin/lapwire-seed-history" "$data_dir/lapwire/history.sqlite" "$servers_file" 4 >/dev/null ||
    echo "demo: the made-up history could not be written; the charts fill as the demo runs." >&2
fi

echo "demo: simulated Web API at $(cat "$url_file"); settings, favorites and friends in $settings_dir"
XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$data_dir" "$demo/lapwire" 9>&-
