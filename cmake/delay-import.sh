#!/bin/sh
# Makes a delay-load import library from a system import library: the DLL is then loaded on
# the first call of one of its functions instead of at process start.
#   delay-import.sh NM DLLTOOL IMPORT_LIB DLL_NAME DEF_OUT LIB_OUT
set -eu
nm=$1 dlltool=$2 implib=$3 dll=$4 def=$5 lib=$6
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  "$nm" -g "$implib" | sed -n 's/.* I __imp_\(.*\)$/\1/p' | sort -u
} >"$def"
"$dlltool" --input-def "$def" --dllname "$dll" --output-delaylib "$lib"
