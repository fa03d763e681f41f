"""Checks that Linux programs run on any glibc from a given version on.

    glibc_needs.py PROGRAM... MAX_VERSION

Every library each needs (NEEDED) must be one of glibc's, and no symbol version it asks for
(GLIBC_x.y) may be later than MAX_VERSION; a fault names the symbols that ask for it.
libstdc++ and libgcc are linked into them.
"""
import os
import re
import subprocess
import sys

GLIBC_LIBRARIES = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
                   "ld-linux-x86-64.so.2", "libresolv.so.2", "libutil.so.1"}


def version(text):
    return tuple(int(part) for part in text.split("."))


def readelf(option, program, *more):
    # Its texts untranslated, as the patterns below read them.
    environment = dict(os.environ, LC_ALL="C", LANG="C")
    return subprocess.run(["readelf", option, *more, program], check=True, capture_output=True,
                          text=True, env=environment).stdout


def check(program, limit, limit_text):
    """The faults of one program, after a line of what it needs."""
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
        symbols = sorted({name for name, v in
                          re.findall(r"\s(\w+)@GLIBC_([0-9.]+)", readelf("--dyn-syms", program, "-W"))
                          if version(v) > limit})
        faults.append(f"needs GLIBC_{highest}, later than {limit_text}: {', '.join(symbols)}")
    return [f"{program}: {fault}" for fault in faults]


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 64
    programs, limit_text = sys.argv[1:-1], sys.argv[-1]
    faults = [fault for program in programs
              for fault in check(program, version(limit_text), limit_text)]
    for fault in faults:
        print(f"glibc_needs: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
