#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix, as a player meets it:
# - a quiet install puts the zip's files into %LOCALAPPDATA%\Programs\Lapwire, the Start-menu
#   shortcut and one Apps & Features entry (name, version, publisher, icon) in place;
# - the installed lapwire.exe passes the zip's smoke test (smoke_zip.sh --installed);
# - a package of a higher version installed over it keeps %APPDATA%\Lapwire (settings, favorites)
#   as it was and leaves one entry, of the new version; the older package then refuses to go over it;
# - a quiet uninstall removes the files, the shortcut, the entry, the Error Reporting exclusion, the installer's registry
#   values and the program's "start with my computer" Run value, and leaves %APPDATA%\Lapwire as it was.
#   check_msi.sh MSI VERSION SIMULATOR WORK-FOLDER CMAKE STAGE-FOLDER SOURCE-FOLDER WINDOW-CONTROL
# (CMAKE, the zip's STAGE-FOLDER and the SOURCE-FOLDER make the package of the higher version.)
# (WINDOW-CONTROL is the build's window_control.exe, for the smoke test.)
set -euo pipefail
msi=$1
version=$2
simulator=$3
work=$4
cmake=$5
stage=$6
source_dir=$7
window_control=$8
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$msi" ] || fail "no installer at $msi"
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
user_dir=$prefix/drive_c/users/$(whoami)
program_dir=$user_dir/AppData/Local/Programs/Lapwire
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lapwire.lnk"
settings_dir=$user_dir/AppData/Roaming/Lapwire
stop_wine() {
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -w >/dev/null 2>&1 || true
}
trap stop_wine EXIT

msiexec() {  # msiexec /i|/x PACKAGE: quiet; the registry is on disk when it returns
  local status=0
  "$here/wine_emulator.sh" "$prefix" "" msiexec "$1" "Z:$(printf '%s' "$2" | tr '/' '\\')" /qn \
    >>"$work/msiexec.log" 2>&1 || status=$?
  stop_wine
  return $status
}

# The Apps & Features entries named Lapwire, one "VERSION PUBLISHER" line each (Wine keeps them in
# HKLM's Uninstall key), and the same for the icon Windows Installer keeps for the product.
entries() {
  awk '/^\[/ {if (name == "Lapwire") print version, publisher; section = $0; name = version = publisher = ""}
       index(section, "CurrentVersion\\\\Uninstall\\\\{") && /^"DisplayName"=/ {name = substr($0, 16, length($0) - 16)}
       index(section, "CurrentVersion\\\\Uninstall\\\\{") && /^"DisplayVersion"=/ {version = substr($0, 19, length($0) - 19)}
       index(section, "CurrentVersion\\\\Uninstall\\\\{") && /^"Publisher"=/ {publisher = substr($0, 14, length($0) - 14)}
       END {if (name == "Lapwire") print version, publisher}' "$prefix/system.reg"
}
product_icon() {
  sed -n 's/^"ProductIcon"="\(.*\)"$/\1/p' "$prefix/user.reg" | sed 's/\\\\/\//g; s/^C:/drive_c/'
}
wer_exclusion() {  # 1 while the installer's value takes lapwire.exe out of Windows Error Reporting
  # The key Windows documents; Wine's own wer.dll keeps the program's call under another one
  # ("Software\Microsoft\Windows Error Reporting"), so only the installer's value is looked at here.
  awk '/^\[/ {section = $0} index(section, "[Software\\\\Microsoft\\\\Windows\\\\Windows Error Reporting\\\\ExcludedApplications]") == 1 &&
       tolower($0) ~ /^"lapwire\.exe"=dword:00000001/ {found = 1} END {print found + 0}' "$prefix/user.reg"
}
run_value() {  # 1 while the user's Run key starts Lapwire with the computer
  awk '/^\[/ {section = $0} index(section, "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run]") == 1 &&
       /^"Lapwire"=/ {found = 1} END {print found + 0}' "$prefix/user.reg"
}
installer_values() {
  grep -c '^\[Software\\\\Orvanti\\\\Lapwire\]' "$prefix/user.reg" || true
}
snapshot() {  # every file of %APPDATA%\Lapwire with its checksum
  (cd "$settings_dir" && find . -type f | sort | xargs -r sha256sum)
}

# 1. A quiet install in a fresh prefix.
msiexec /i "$msi" || fail "msiexec /i ended with $? ($(tail -3 "$work/msiexec.log"))"
[ "$(cd "$program_dir" && find . | sort)" = "$(cd "$stage" && find . | sort)" ] ||
  fail "the installed files differ from the zip's: $(diff <(cd "$stage" && find . | sort) <(cd "$program_dir" && find . | sort) | head)"
cmp -s "$stage/lapwire.exe" "$program_dir/lapwire.exe" || fail "the installed lapwire.exe is not the zip's"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
[ "$(entries)" = "$version Orvanti" ] || fail "Apps & Features: '$(entries)', not one entry '$version Orvanti'"
icon=$(product_icon)
[ -n "$icon" ] && cmp -s "$prefix/$icon" "$source_dir/packaging/windows/lapwire.ico" ||
  fail "Apps & Features shows no Lapwire icon ('$icon')"
[ "$(installer_values)" = 1 ] || fail "the shortcut's registry value under HKCU\\Software\\Orvanti\\Lapwire is missing"
[ "$(wer_exclusion)" = 1 ] || fail "the installer did not take lapwire.exe out of Windows Error Reporting"
echo "installed: the zip's $(cd "$program_dir" && find . -type f | wc -l) files, the shortcut, one entry ($version, Orvanti, icon)"

# 2. The installed program, as the zip's smoke test starts it.
bash "$here/smoke_zip.sh" --installed "$program_dir" "$prefix" "$simulator" "$work/smoke" "$window_control"
rm -f "$program_dir/config.json"
stop_wine

# 3. A newer package over it keeps the user's files.
mkdir -p "$settings_dir"
printf '{\n  "favorites": [{"name": "Kept Across Upgrades", "address": "192.0.2.7:27016"}]\n}\n' \
  >"$settings_dir/favorites.json"
before=$(snapshot)
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
"$cmake" -DSTAGE="$stage" -DVERSION="$newer" -DSOURCE_DIR="$source_dir" -DOUTPUT="$work/lapwire-$newer-windows-x64.msi" \
  -DWIXL=wixl -DWIXL_HEAT=wixl-heat -P "$source_dir/cmake/make_windows_msi.cmake" >"$work/newer.log" 2>&1 ||
  { cat "$work/newer.log" >&2; fail "the package of version $newer could not be made"; }
msiexec /i "$work/lapwire-$newer-windows-x64.msi" || fail "installing $newer over $version ended with $?"
[ "$(entries)" = "$newer Orvanti" ] || fail "after the upgrade Apps & Features shows '$(entries)', not one entry of $newer"
[ -f "$program_dir/lapwire.exe" ] && [ -f "$shortcut" ] || fail "the upgrade left no program or no shortcut"
[ "$(snapshot)" = "$before" ] || fail "the upgrade changed %APPDATA%\\Lapwire"
if msiexec /i "$msi"; then
  fail "the older package ($version) installed over the newer one"
fi
[ "$(entries)" = "$newer Orvanti" ] || fail "the refused older package left Apps & Features at '$(entries)'"
echo "upgraded to $newer: one entry, %APPDATA%\\Lapwire ($(echo "$before" | wc -l) files) unchanged; $version refused over it"

# 4. A quiet uninstall takes away what the installer put there, and only that; and the value that
#    starts Lapwire with the computer, which the program made (as its Settings window makes it).
WINEPREFIX="$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' \
  /v Lapwire /d "\"$(printf '%s' "$program_dir" | sed 's|.*/drive_c|C:|; s|/|\\|g')\\lapwire.exe\" --background" /f \
  >>"$work/msiexec.log" 2>&1
stop_wine
[ "$(run_value)" = 1 ] || fail "the Run value for the test could not be made"
msiexec /x "$work/lapwire-$newer-windows-x64.msi" || fail "msiexec /x ended with $?"
[ ! -e "$program_dir" ] || fail "left behind in the program folder: $(cd "$program_dir" && find . | head)"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
[ -z "$(entries)" ] || fail "Apps & Features still shows '$(entries)'"
[ "$(installer_values)" = 0 ] || fail "HKCU\\Software\\Orvanti\\Lapwire is still there"
# On Windows the installed program writes the same value at its start; the uninstall takes it all
# the same.
[ "$(wer_exclusion)" = 0 ] || fail "lapwire.exe is still excluded from Windows Error Reporting after the uninstall"
[ "$(run_value)" = 0 ] || fail "Lapwire still starts with the computer after the uninstall (HKCU Run value)"
[ "$(snapshot)" = "$before" ] || fail "uninstalling changed %APPDATA%\\Lapwire"
echo "uninstalled: no files, no shortcut, no entry; %APPDATA%\\Lapwire as it was"
