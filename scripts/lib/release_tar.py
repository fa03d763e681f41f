"""Writes the Linux archive of the release and its line in SHA256SUMS, then checks both.

    release_tar.py --version V --time SECONDS --out FOLDER FILE...

Parcelo-<V>-linux-x86_64.tar.gz holds FILE... flat, in the order given: every entry with the
same time (SECONDS since 1970, UTC: the commit's), owner root, mode 755 for the program and 644
for the rest, and a gzip header without name or time, so that two builds of one commit give one
archive. Its line is added to FOLDER/SHA256SUMS, which the release zip's script has written.
"""
import argparse
import gzip
import io
import os
import sys
import tarfile

from release_sums import add_sum

PROGRAM = "parcelo-build"


class Refused(Exception):
    pass


def entry(name, size, seconds):
    info = tarfile.TarInfo(name)
    info.size = size
    info.mtime = seconds
    info.mode = 0o755 if name == PROGRAM else 0o644
    info.uid = info.gid = 0
    info.uname = info.gname = "root"
    return info


def write_tar(path, files, seconds):
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as archive:
        for file in files:
            with open(file, "rb") as source:
                data = source.read()
            archive.addfile(entry(os.path.basename(file), len(data), seconds), io.BytesIO(data))
    with open(path, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=0) as zipped:
            zipped.write(packed.getvalue())


def check_tar(path, files):
    names = [os.path.basename(file) for file in files]
    with tarfile.open(path, "r:gz") as archive:
        members = archive.getmembers()
        if [member.name for member in members] != names:
            raise Refused(f"{path} holds {[m.name for m in members]}, expected {names}")
        for member, file in zip(members, files):
            with open(file, "rb") as source:
                if archive.extractfile(member).read() != source.read():
                    raise Refused(f"{path}: {member.name} differs from {file}")
            if member.name == PROGRAM and not member.mode & 0o111:
                raise Refused(f"{path}: {PROGRAM} is not executable")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--time", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if PROGRAM not in [os.path.basename(file) for file in args.files]:
        raise Refused(f"the Linux archive lists no {PROGRAM}")
    os.makedirs(args.out, exist_ok=True)
    name = f"Parcelo-{args.version}-linux-x86_64.tar.gz"
    path = os.path.join(args.out, name)
    try:
        write_tar(path, args.files, args.time)
        check_tar(path, args.files)
    except BaseException:
        if os.path.exists(path):
            os.remove(path)
        raise
    add_sum(args.out, path)
    print(path)


if __name__ == "__main__":
    try:
        main()
    except (Refused, OSError) as error:
        sys.exit(f"release_tar: {error}")
