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

# Cleanups run at exit, the last registered first.
EXIT_ACTIONS=()
run_exit_actions() {
  local i
  for ((i = ${#EXIT_ACTIONS[@]} - 1; i >= 0; i--)); do ${EXIT_ACTIONS[i]} || true; done
}
at_exit() {
  EXIT_ACTIONS+=("$1")
  trap run_exit_actions EXIT
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

wine_bin() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else command -v wine64 || command -v wine; fi
}

wineserver_bin() {
  if [ -x /usr/lib/wine/wineserver ]; then echo /usr/lib/wine/wineserver; else command -v wineserver; fi
}

# What a build needs (the release zip is written with Python's zipfile).
build_deps() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || echo g++-mingw-w64-x86-64-posix
  command -v g++ >/dev/null || echo g++
  command -v readelf >/dev/null || echo binutils
  command -v cmake >/dev/null || echo cmake
  command -v make >/dev/null || echo make
  command -v python3 >/dev/null || echo python3
  command -v git >/dev/null || echo git
  # The Debian package: its Depends, its manual page.
  command -v dpkg-shlibdeps >/dev/null || echo dpkg-dev
  command -v help2man >/dev/null || echo help2man
  command -v locale-gen >/dev/null || echo locales
}

apt_install() {
  [ $# -gt 0 ] || return 0
  echo "installing: $*"
  as_root apt-get update -q </dev/null
  as_root apt-get install -y -q --no-install-recommends "$@" </dev/null
}

ensure_build_deps() {
  local need
  mapfile -t need < <(build_deps)
  apt_install "${need[@]}"
  ensure_locales
}

# Russian for the tests and the manual page, English for a look at the fixed texts under
# another locale; Greek, Japanese and Kazakh (code pages 1253, 932 and, under Wine 8, 65001)
# for the one file's tests of code pages, without which Wine makes no files of Greek and CJK
# names.
ensure_locales() {
  local locale missing=
  for locale in ru_RU en_US el_GR ja_JP kk_KZ; do
    locale -a 2>/dev/null | grep -qix "$locale.utf8" && continue
    missing=1
    as_root sed -i "s/^# *$locale.UTF-8 UTF-8/$locale.UTF-8 UTF-8/" /etc/locale.gen
    grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen ||
      echo "$locale.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  done
  if [ -n "$missing" ]; then as_root locale-gen </dev/null; fi
}

ensure_deps() {
  local need
  mapfile -t need < <(build_deps)
  [ -n "$(wine_bin 2>/dev/null)" ] || need+=(wine64)
  command -v Xvfb >/dev/null && command -v xvfb-run >/dev/null || need+=(xvfb xauth)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  # The forms' "MS Sans Serif" comes from fonts-wine; screenshots from ImageMagick's import.
  dpkg -s fonts-wine >/dev/null 2>&1 || need+=(fonts-wine)
  command -v import >/dev/null || need+=(imagemagick)
  # The signing tests sign setup files with a certificate that they make.
  command -v osslsigncode >/dev/null || need+=(osslsigncode)
  command -v openssl >/dev/null || need+=(openssl)
  apt_install "${need[@]}"
  ensure_locales
}

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" -- --no-print-directory "$@"
}

# The part that runs on Linux too (parcelo-build and its tests), built with the system's g++
# into build/native beside the Windows build, whose launcher it takes.
NATIVE="$BUILD/native"
build_native() {
  cmake -S "$ROOT" -B "$NATIVE" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DPARCELO_WINDOWS_DIST="$BUILD/dist" >/dev/null
  cmake --build "$NATIVE" -j "$(nproc)" -- --no-print-directory "$@"
}

# Without a display of the user's, a private Xvfb for this run. Wine's desktop process binds
# to the display it first starts on, so the display comes before any Wine process.
XVFB_SIZE=1024x768
display_start() {
  [ -z "${DISPLAY:-}" ] || return 0
  local fdfile="$BUILD/xvfb.display"
  mkdir -p "$BUILD"
  rm -f "$fdfile"
  # -displayfd picks a free display number, so that parallel runs do not collide.
  Xvfb -displayfd 3 -screen 0 "${XVFB_SIZE}x24" -nolisten tcp 3>"$fdfile" </dev/null >/dev/null 2>&1 &
  XVFB_PID=$!
  at_exit display_stop
  local i
  for ((i = 0; i < 100; i++)); do
    if [ -s "$fdfile" ]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")" PARCELO_XVFB=1
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

display_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# screenshot FILE: the whole current display as a PNG.
screenshot() {
  import -window root "$1"
}

# Creates the prefix once (again when another Wine version made it), then keeps its
# wineserver running until the script ends. Scripts that share a build folder share the
# prefix: its creation is serialised, and the last one out stops the server. The lock's
# descriptor is kept from Wine's processes, which would hold it for as long as they live.
wine_start() {
  # Russian settings, so that the ANSI code page is 1251 as on the Windows we are made for.
  export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
  display_start
  mkdir -p "$WINEPREFIX" "$BUILD/wine-users"
  local version
  version=$("$(wine_bin)" --version)
  (
    flock -x 8
    if [ "$(cat "$WINEPREFIX/.parcelo-wine" 2>/dev/null)" != "$version" ]; then
      if [ -f "$WINEPREFIX/system.reg" ]; then
        echo "the Wine prefix in $WINEPREFIX is not from $version: creating it again"
        "$(wineserver_bin)" -k 8>&- 2>/dev/null || true
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
      else
        echo "creating Wine prefix in $WINEPREFIX"
      fi
      "$(wine_bin)" wineboot --init 8>&- </dev/null >/dev/null 2>&1 || true
      "$(wineserver_bin)" -w 8>&-
      echo "$version" >"$WINEPREFIX/.parcelo-wine"
    fi
    # Wine looks for the fonts of its registry ("MS Sans Serif" is sserifer.fon under code
    # page 1251) in the prefix's Fonts folder, where fonts-wine does not put them.
    cp -u /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wine_settings
    # Fails when a server already runs for this prefix, which is as good.
    "$(wineserver_bin)" -p 8>&- 2>/dev/null || true
    # Bring up Wine's services and desktop now, detached from our output: started by the
    # first test instead, they would inherit its pipes and keep CTest waiting for them.
    "$(wine_bin)" wineboot 8>&- </dev/null >/dev/null 2>&1
    # The desktop ends two seconds after its last window, and a test that starts it again
    # passes it its pipes: a hidden window keeps it up until the server ends.
    if [ -f "$BUILD/tools/desktop_keeper.exe" ]; then
      "$(wine_bin)" "$BUILD/tools/desktop_keeper.exe" 8>&- </dev/null >/dev/null 2>&1 &
    fi
    # A network share for tests: Wine maps \\server\share\ to dosdevices/unc/server/share.
    mkdir -p "$WINEPREFIX/dosdevices/unc/parcelo/share"
    touch "$BUILD/wine-users/$$"
  ) 8>"$BUILD/wineprefix.lock"
  export PARCELO_UNC_SHARE='\\parcelo\share'

  at_exit wine_stop
}

# The prefix's settings for tests, made before its server starts, since Wine's desktop
# process keeps the mode it started in (a change therefore stops Wine):
# - On our own Xvfb, the windows live in a Wine desktop of the screen's size: there is no
#   window manager, so Wine draws the title bars itself, and hiding a window does not wait
#   2 s for a window manager to confirm it. On the user's display they are its windows.
# - A program that crashes gets no crash dialog, which would hold it, and its test, until
#   CTest's timeout: winedbg prints the backtrace into the test's output and ends it.
# - No system DPI of a test's is left over.
wine_settings() {
  local wine explorer='HKCU\Software\Wine\Explorer' changed= virtual=
  wine=$(wine_bin)
  grep -q '^"Desktop"="Default"' "$WINEPREFIX/user.reg" 2>/dev/null && virtual=1
  if [ -n "${PARCELO_XVFB:-}" ] && [ -z "$virtual" ]; then
    "$wine" reg add "$explorer" /v Desktop /d Default /f 8>&- </dev/null >/dev/null 2>&1
    "$wine" reg add "$explorer\Desktops" /v Default /d "$XVFB_SIZE" /f 8>&- </dev/null >/dev/null 2>&1
    changed=1
  elif [ -z "${PARCELO_XVFB:-}" ] && [ -n "$virtual" ]; then
    "$wine" reg delete "$explorer" /v Desktop /f 8>&- </dev/null >/dev/null 2>&1
    changed=1
  fi
  if ! grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      8>&- </dev/null >/dev/null 2>&1
    changed=1
  fi
  # The system DPI that screen_fit_tests set and remove, left behind by a run cut short;
  # Wine reads it at each program's start, so no restart.
  if awk '/^\[/ { desktop = ($0 ~ /^\[Control Panel\\\\Desktop\]/) }
          desktop && /^"LogPixels"=/ { found = 1 } END { exit !found }' \
      "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f 8>&- </dev/null >/dev/null 2>&1
  fi
  if [ -n "$changed" ]; then "$(wineserver_bin)" -k 8>&- 2>/dev/null || true; fi
}

wine_stop() {
  (
    flock -x 8
    rm -f "$BUILD/wine-users/$$"
    local user
    for user in "$BUILD"/wine-users/*; do
      if [ -e "$user" ] && ! kill -0 "${user##*/}" 2>/dev/null; then rm -f "$user"; fi
    done
    if [ -z "$(ls -A "$BUILD/wine-users")" ]; then "$(wineserver_bin)" -k 8>&- 2>/dev/null || true; fi
  ) 8>"$BUILD/wineprefix.lock"
}

# A drive of 1 MB for tests of a full disk: a tmpfs at $BUILD/fulldisk, drive T: of the
# prefix, announced to the tests as PARCELO_FULL_DISK=T:. Mounting needs root (or the right
# to mount); without it the variable stays unset and those tests skip.
full_disk_start() {
  local dir="$BUILD/fulldisk" link="$WINEPREFIX/dosdevices/t:"
  unset PARCELO_FULL_DISK
  full_disk_stop
  mkdir -p "$dir"
  if as_root mount -t tmpfs -o size=1m tmpfs "$dir" 2>/dev/null; then
    ln -sfn "$dir" "$link"
    export PARCELO_FULL_DISK=T:
    at_exit full_disk_stop
  else
    echo "note: a tmpfs cannot be mounted at $dir (not root?): the full-disk tests are skipped"
  fi
}

full_disk_stop() {
  local dir="$BUILD/fulldisk" i
  # An earlier run may have left its mount, or several.
  for ((i = 0; i < 10; i++)); do
    mountpoint -q "$dir" 2>/dev/null || break
    as_root umount "$dir" 2>/dev/null || as_root umount -l "$dir" 2>/dev/null || break
  done
  rm -rf "$WINEPREFIX/dosdevices/t:"
}
