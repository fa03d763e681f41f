#!/usr/bin/env bash
# The native parcelo-build and parcelo-build.exe under Wine, on one table of projects, give
# byte-identical packages. Arguments: wine-run, parcelo-build.exe, the native parcelo-build.
set -euo pipefail
WINE_RUN=$1 WINDOWS_BUILD=$2 NATIVE_BUILD=$3
if [ ! -x "$NATIVE_BUILD" ]; then
  echo "no native parcelo-build at $NATIVE_BUILD: scripts/test builds it"
  exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# A file of `size` bytes that differ from block to block.
pattern() { head -c "$2" /dev/urandom >"$1"; }

mkdir -p tree/sub/deeper "tree/Папка" picked scrambled
pattern tree/empty.bin 0
pattern tree/one.bin 1
pattern tree/sub/edge-1.bin 199999
pattern tree/sub/edge.bin 200000
pattern tree/sub/edge+1.bin 200001
pattern tree/sub/deeper/two-blocks.bin 400000
pattern "tree/Папка/Файл.txt" 1234
pattern tree/removed.txt 10
pattern picked/Выбранный.dat 777
for name in Яблоко beta _under a~b 10 Ёлка ab Banana a.b zeta 9 ёж apple Middle a Alpha b; do
  pattern "scrambled/$name" 3
done

project() {  # name, then the lines after [Project]'s own
  { printf '[Project]\r\nFormat = 1\r\nProductName = Атлас\r\nCompanyName = Север\r\n'
    printf 'DefaultPath = C:\\Program Files\\Атлас\r\n'
    printf '%s\r\n' "${@:2}"; } >"$1.parcelo"
}
project tree 'SetupFileName = Установка.exe' \
  '[Information]' 'Use = 1' 'FontName = Arial' 'FontSize = 12' 'Line = Сведения' 'Line = вторая' \
  '[License]' 'Use = 1' 'Line = Лицензия' 'Line =' \
  '[Files]' 'Folder = tree' 'Removed = removed.txt' 'File = picked\Выбранный.dat'
project scrambled '[Files]' 'Folder = scrambled'

project onefile 'OneFile = 1' \
  '[License]' 'Use = 1' 'Line = Лицензия' 'Line =' \
  '[Files]' 'Folder = tree' 'File = picked\Выбранный.dat'

# The one file again, its names and its kind from the command line.
cp onefile.parcelo settings.parcelo
settings=(--set 'ProductName=Атлас 2.0' --set 'SetupFileName=Атлас-2.0.exe' --set 'OneFile = 0'
  --set 'DefaultPath="C:\\Program Files\\Атлас 2.0"')

failed=0
for name in tree scrambled onefile settings; do
  more=()
  [ "$name" != settings ] || more=("${settings[@]}")
  "$NATIVE_BUILD" "$name.parcelo" --output "native-$name" "${more[@]}" >/dev/null
  "$WINE_RUN" "$WINDOWS_BUILD" "$name.parcelo" --output "wine-$name" "${more[@]}" >/dev/null
  if diff -r "native-$name" "wine-$name" >/dev/null; then
    echo "same bytes: $name ($(ls "native-$name" | tr '\n' ' '))"
  else
    echo "DIFFERENT: $name"
    diff -r "native-$name" "wine-$name" || true
    [ ! -f "native-$name/setup.ini" ] ||
      diff <(iconv -f cp1251 "native-$name/setup.ini") <(iconv -f cp1251 "wine-$name/setup.ini") || true
    failed=1
  fi
done
exit "$failed"
