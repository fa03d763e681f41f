"""Checks that a Linux program runs on any glibc from a given version on.

    glibc_needs.py PROGRAM MAX_VERSION

Every library it needs (NEEDED) must be one of glibc's, and no symbol version it asks for
(GLIBC_x.y) may be later than MAX_VERSION. libstdc++ and libgcc are linked into it.
"""
import os
import re
import subprocess
import sys

GLIBC_LIBRARIES = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
                   "ld-linux-x86-64.so.2", "libresolv.so.2", "libutil.so.1"}


def version(text):
    return tuple(int(part) for part in text.split("."))


def readelf(option, program):
    # Its texts untranslated, as the patterns below read them.
    environment = dict(os.environ, LC_ALL="C", LANG="C")
    return subprocess.run(["readelf", option, program], check=True, capture_output=True,
                          text=True, env=environment).stdout


def main():
    program, limit = sys.argv[1], version(sys.argv[2])
    dynamic = readelf("-dW", program)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    foreign = [library for library in needed if library not in GLIBC_LIBRARIES]
    versions = readelf("-VW", program)
    asked = sorted({version(v) for v in re.findall(r"Name: GLIBC_([0-9.]+)", versions)})
    highest = ".".join(map(str, asked[-1])) if asked else "none"
    print(f"{program}: needs {', '.join(needed) or 'nothing'}; highest GLIBC_ {highest}")
    faults = []
    if not needed:
        faults.append("no NEEDED library at all: not a dynamic program of glibc")
    if foreign:
        faults.append(f"needs libraries beyond glibc: {', '.join(foreign)}")
    if asked and asked[-1] > limit:
        faults.append(f"needs GLIBC_{highest}, later than {sys.argv[2]}")
    for fault in faults:
        print(f"glibc_needs: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
