"""Writes the release zip and SHA256SUMS beside it, then checks what it wrote.

    release_zip.py --version V --time SECONDS --dist FOLDER --out FOLDER FILE...

The zip holds FILE... flat, in the order given, every entry with the same time (SECONDS since
1970, UTC: the commit's), mode and compression, no extra fields, and its name flagged UTF-8
(general-purpose bit 11), so that "ПРОЧТИ.txt" reads the same in every unpacker. Every file
in the dist FOLDER must be among FILE..., so that nothing that ships is left out, and so must
the format documents that authors read to write or check projects and setup files by hand.
"""
import argparse
import os
import struct
import sys
import time
import zipfile

from release_sums import sha256

UTF8_NAMES = 0x800
MODE = 0o100644 << 16  # a regular file, rw-r--r--
README = "ПРОЧТИ.txt"
BOM = b"\xef\xbb\xbf"
DOCUMENTS = ("project-file.md", "one-file.md")


class Refused(Exception):
    pass


class Utf8Entry(zipfile.ZipInfo):
    """An entry whose name is flagged UTF-8 even when it is ASCII, which zipfile leaves unflagged."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("utf-8"), self.flag_bits | UTF8_NAMES


def entry_time(seconds):
    # A zip holds no time before 1980, and seconds in steps of two.
    year, month, day, hour, minute, second = time.gmtime(max(seconds, 315532800))[:6]
    return year, month, day, hour, minute, second - second % 2


def entry(name, seconds):
    info = Utf8Entry(name, entry_time(seconds))
    info.create_system = 3
    info.external_attr = MODE
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def write_zip(path, files, seconds):
    with zipfile.ZipFile(path, "w") as archive:
        for file in files:
            with open(file, "rb") as source:
                archive.writestr(entry(os.path.basename(file), seconds), source.read(),
                                 compresslevel=9)


def write_sums(path, zip_path, files):
    with open(path, "w", encoding="utf-8", newline="\n") as sums:
        for file in [zip_path] + files:
            sums.write(f"{sha256(file)}  {os.path.basename(file)}\n")


def check_readme(data):
    if not data.startswith(BOM):
        raise Refused(f"{README} does not start with the UTF-8 byte-order mark")
    try:
        text = data[len(BOM):].decode("utf-8")
    except UnicodeDecodeError as error:
        raise Refused(f"{README} is not UTF-8: {error}")
    lines = text.split("\r\n")
    if lines[-1] != "":
        raise Refused(f"{README} does not end with CR LF")
    for number, line in enumerate(lines, 1):
        if "\r" in line or "\n" in line:
            raise Refused(f"{README}, line {number}: a line break other than CR LF")


def check_zip(path, files, seconds):
    names = [os.path.basename(file) for file in files]
    with open(path, "rb") as raw, zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
        if [info.filename for info in infos] != names:
            raise Refused(f"{path} holds {[i.filename for i in infos]}, expected {names}")
        for info, file in zip(infos, files):
            raw.seek(info.header_offset)
            local_flags, = struct.unpack("<6xH", raw.read(8))
            faults = [
                (info.flag_bits & UTF8_NAMES and local_flags & UTF8_NAMES, "flag bit 11 unset"),
                (info.extra == b"", "extra fields"),
                (info.date_time == entry_time(seconds), f"time {info.date_time}"),
                (info.external_attr == MODE and info.create_system == 3, "mode"),
            ]
            for fine, fault in faults:
                if not fine:
                    raise Refused(f"{path}: {info.filename}: {fault}")
            data = archive.read(info)
            with open(file, "rb") as source:
                if data != source.read():
                    raise Refused(f"{path}: {info.filename} differs from {file}")
            if info.filename == README:
                check_readme(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--time", type=int, required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    names = {os.path.basename(file) for file in args.files}
    unlisted = sorted(set(os.listdir(args.dist)) - names)
    if unlisted:
        raise Refused(f"{args.dist} holds {', '.join(unlisted)}, which the release does not list")
    missing = [document for document in DOCUMENTS if document not in names]
    if missing:
        raise Refused(f"the release does not list {', '.join(missing)}")
    for file in args.files:
        if os.path.basename(file) == README:
            with open(file, "rb") as readme:
                check_readme(readme.read())
    os.makedirs(args.out, exist_ok=True)
    zip_path = os.path.join(args.out, f"Parcelo-{args.version}.zip")
    try:
        write_zip(zip_path, args.files, args.time)
        check_zip(zip_path, args.files, args.time)
    except BaseException:
        if os.path.exists(zip_path):
            os.remove(zip_path)
        raise
    write_sums(os.path.join(args.out, "SHA256SUMS"), zip_path, args.files)
    print(zip_path)


if __name__ == "__main__":
    try:
        main()
    except (Refused, OSError) as error:
        sys.exit(f"release_zip: {error}")
