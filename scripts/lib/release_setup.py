"""Writes Parcelo-<V>-Setup.exe, Parcelo's own one setup file, and its line in SHA256SUMS.

    release_setup.py --version V --program parcelo-build --zip Parcelo-<V>.zip --out FOLDER

The setup file holds exactly the files of the release zip, in the zip's order and under its
names. In a temporary folder it unpacks the zip, writes the project of packaging/setup/ with the
readme's lines as the information text and a File and its Row for each of the zip's files, and builds
it with the native parcelo-build, which takes the version through --set and must warn of nothing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from release_sums import add_sum

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.join(HERE, "..", "..", "packaging", "setup", "Parcelo-Setup.parcelo")
README = "ПРОЧТИ.txt"
FILES = "Parcelo"  # the staging folder of the zip's files, beside the project


class Refused(Exception):
    pass


# A value of the project file as it reads back: in quotes, with escapes, where it would not.
def value(text):
    if text == "" or not (text[0] in " \t\"" or text[-1] in " \t" or "|" in text
                          or any(ord(c) < 32 for c in text)):
        return text
    escapes = {"\\": "\\\\", '"': '\\"', "\t": "\\t", "\r": "\\r", "\n": "\\n"}
    escaped = "".join(escapes.get(c) or (f"\\u{ord(c):04X}" if ord(c) < 32 else c) for c in text)
    return f'"{escaped}"'


def readme_lines(data):
    text = data.decode("utf-8-sig")
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the end of the last line, not an empty line of its own
    return lines


# `files`: the name and size of each, in the zip's order.
def project_text(files, readme):
    with open(PROJECT, encoding="utf-8") as template:
        text = template.read()
    if not text.endswith("\n"):
        text += "\r\n"
    lines = [f"Line = {value(line)}" for line in readme]
    lines.append("[Files]")
    for name, size in files:
        lines += [f"File = {FILES}\\{name}", f"Row = {size} | {name}"]
    return text + "".join(line + "\r\n" for line in lines)


def build(args, work):
    with zipfile.ZipFile(args.zip) as archive:
        entries = [info for info in archive.infolist() if not info.is_dir()]
        files = [(info.filename, info.file_size) for info in entries]
        if README not in [name for name, size in files]:
            raise Refused(f"{args.zip} holds no {README}")
        for info in entries:
            if "/" in info.filename or "\\" in info.filename:
                raise Refused(f"{args.zip}: {info.filename} is not at the zip's top")
            with open(os.path.join(work, FILES, info.filename), "wb") as out:
                out.write(archive.read(info))
    with open(os.path.join(work, FILES, README), "rb") as readme:
        lines = readme_lines(readme.read())
    project = os.path.join(work, os.path.basename(PROJECT))
    with open(project, "w", encoding="utf-8", newline="") as out:
        out.write(project_text(files, lines))
    name = f"Parcelo-{args.version}-Setup.exe"
    built = os.path.join(work, "out")
    result = subprocess.run(
        [args.program, project, "--output", built,
         "--set", f"ProductName=Morvane Parcelo {args.version}", "--set", f"SetupFileName={name}"],
        capture_output=True, text=True)
    if result.returncode != 0:
        raise Refused(f"parcelo-build failed ({result.returncode}): {result.stderr.strip()}")
    if result.stderr:
        raise Refused(f"parcelo-build warned: {result.stderr.strip()}")
    return os.path.join(built, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    try:
        os.makedirs(os.path.join(work, FILES))
        setup = build(args, work)
        if not os.path.isfile(setup) or os.listdir(os.path.dirname(setup)) != [os.path.basename(setup)]:
            raise Refused(f"parcelo-build wrote {os.listdir(os.path.dirname(setup))}, not {setup}")
        os.makedirs(args.out, exist_ok=True)
        path = os.path.join(args.out, os.path.basename(setup))
        shutil.copyfile(setup, path)
    finally:
        shutil.rmtree(work)
    add_sum(args.out, path)
    print(path)


if __name__ == "__main__":
    try:
        main()
    except (Refused, OSError, zipfile.BadZipFile) as error:
        sys.exit(f"release_setup: {error}")
