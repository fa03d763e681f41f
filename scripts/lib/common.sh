# Shared by scripts/run, scripts/test and scripts/bench: installs what is missing,
# configures and builds, and sets up the private Wine prefix.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="${PARCELO_BUILD:-$ROOT/build}"
export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko install prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="
export DEBIAN_FRONTEND=noninteractive

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

wine_bin() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else command -v wine64 || command -v wine; fi
}

wineserver_bin() {
  if [ -x /usr/lib/wine/wineserver ]; then echo /usr/lib/wine/wineserver; else command -v wineserver; fi
}

ensure_deps() {
  local need=()
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
  [ -n "$(wine_bin 2>/dev/null)" ] || need+=(wine64)
  command -v xvfb-run >/dev/null || need+=(xvfb xauth)
  command -v cmake >/dev/null || need+=(cmake)
  command -v locale-gen >/dev/null || need+=(locales)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    as_root apt-get update -q </dev/null
    as_root apt-get install -y -q --no-install-recommends "${need[@]}" </dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    as_root sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen </dev/null
  fi
}

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" -- --no-print-directory "$@"
}

# Creates the prefix once, then keeps its wineserver running until wine_stop.
wine_start() {
  # Russian settings, so that the ANSI code page is 1251 as on the Windows we are made for.
  export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating Wine prefix in $WINEPREFIX"
    "$(wine_bin)" wineboot --init </dev/null >/dev/null 2>&1 || true
    "$(wineserver_bin)" -w
  fi
  # Fails when a server already runs for this prefix, which is as good.
  "$(wineserver_bin)" -p 2>/dev/null || true
  trap wine_stop EXIT
  # Bring up Wine's own services now, detached from our output: started by the first test
  # instead, they would inherit its pipes and keep CTest waiting for them to close.
  "$(wine_bin)" wineboot </dev/null >/dev/null 2>&1
}

wine_stop() {
  "$(wineserver_bin)" -k 2>/dev/null || true
}
