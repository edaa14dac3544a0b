#!/usr/bin/env bash
# Cross-compiles the host library and roomvale-cmd for Windows (MinGW-w64) and runs a smoke test
# of the Win32 side under Wine: program folder, flush and replacing rename, stat, backups, the
# restore guard, clean-up and file export. Not part of the test command (it needs ~1 GB of
# packages); run it after changing src/lib/platform_win.cpp or other OS-facing code.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for p in g++-mingw-w64-x86-64-posix wine64 nlohmann-json3-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the JSON library from the system include folder: the rest of it is glibc's.
mkdir -p "$work/include" "$work/app"
cp -r /usr/include/nlohmann "$work/include/"

x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static \
  -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DUNICODE -D_UNICODE \
  -Isrc/lib -Isrc -I"$work/include" \
  src/lib/platform_win.cpp src/lib/environment.cpp src/lib/storage.cpp src/lib/dbfile.cpp \
  src/lib/backups.cpp src/lib/exports.cpp src/lib/crash.cpp src/lib/dispatcher.cpp \
  src/lib/base64.cpp src/lib/changelog.cpp src/lib/text.cpp src/lib/fastjson.cpp src/cmd/main.cpp \
  -o "$work/app/roomvale-cmd.exe"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
out=$(printf '%s\n' \
  '{"cmd":"read_db_file"}' \
  '{"cmd":"write_db_file","args":{"data":"ENC:first"}}' \
  '{"cmd":"write_db_file","args":{"data":"ENC:second"}}' \
  '{"cmd":"read_db_file"}' \
  '{"cmd":"stat_db_file"}' \
  '{"cmd":"create_backup","args":{"data":"ENC:x","force":true}}' \
  '{"cmd":"restore_backup","args":{"filename":"..\\..\\db.json"}}' \
  '{"cmd":"startup_cleanup"}' \
  '{"cmd":"write_binary_file","args":{"path":"out\\a.bin","base64Content":"aGk="}}' \
  '{"cmd":"get_config"}' \
  | (cd "$work" && "$wine" app/roomvale-cmd.exe 2>/dev/null))
echo "$out"

expect() {
  grep -qF -- "$1" <<<"$out" || { echo "check-windows: missing: $1" >&2; exit 1; }
}
expect '{"error":"not_found"}'
expect '{"ok":"ENC:second"}'
expect '"size":10'
expect '{"ok":"db_backup_'
expect '{"error":"Unexpected backup filename"}'
expect 'looks intact'
expect '\\app\\data"'
[ "$(cat "$work/out/a.bin")" = "hi" ] || { echo "check-windows: export not written" >&2; exit 1; }
echo "check-windows: the Windows build answers as expected"
