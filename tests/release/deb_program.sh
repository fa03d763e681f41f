#!/usr/bin/env bash
# The Debian package's parcelo-build, unpacked with dpkg-deb -x and started through a link in
# another folder, finds its launcher in ../share/parcelo/ from its real path and builds the
# same one setup file as the build's own program with the launcher beside it. Without the
# launcher in either place it is refused, naming the file beside the program.
# Arguments: the .deb, the build's parcelo-build.
set -euo pipefail
DEB=$(realpath "$1") BUILT=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
dpkg-deb -x "$DEB" unpacked
mkdir -p bin project/files/sub
ln -s "$WORK/unpacked/usr/bin/parcelo-build" bin/parcelo-build
printf 'first\n' >project/files/a.txt
head -c 300000 /dev/urandom >project/files/sub/b.bin
printf '[Project]\r\nFormat = 1\r\nProductName = Атлас\r\nCompanyName = Север\r\nDefaultPath = C:\\Atlas\r\nOneFile = 1\r\n[Files]\r\nFolder = files\r\n' \
  >project/Atlas.parcelo

(cd / && "$WORK/bin/parcelo-build" "$WORK/project/Atlas.parcelo" --output "$WORK/linked") \
  >/dev/null 2>linked.txt ||
  { cat linked.txt >&2; exit 1; }
"$BUILT" project/Atlas.parcelo --output built >/dev/null 2>built.txt || { cat built.txt >&2; exit 1; }
cmp linked/Setup.exe built/Setup.exe
echo "the unpacked program through a link builds the same setup file"

rm unpacked/usr/share/parcelo/Parcelo.dat
status=0
bin/parcelo-build project/Atlas.parcelo --output none 2>err.txt >/dev/null || status=$?
if [ "$status" -eq 0 ] || ! grep -qF "$WORK/unpacked/usr/bin/Parcelo.dat" err.txt; then
  echo "without its launcher: status $status, $(cat err.txt)" >&2
  exit 1
fi
echo "without its launcher it is refused: $(tail -1 err.txt)"
