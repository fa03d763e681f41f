"""Writes the Debian package of the native parcelo-build and its line in SHA256SUMS, then
checks it.

    release_deb.py --version V --time SECONDS --out FOLDER --program parcelo-build
                   --launcher Parcelo.dat --icon setup.ico --docs DOC... [--lintian]

parcelo-build_<V>_amd64.deb holds /usr/bin/parcelo-build, the launcher template and the icon
under /usr/share/parcelo/, the manual page (help2man from --help) and /usr/share/doc/parcelo-build/
with the copyright, the changelog and DOC.... Every file and folder has the time SECONDS (the
commit's), owner root and mode 755 or 644; Depends is what dpkg-shlibdeps finds. dpkg-deb
takes SOURCE_DATE_EPOCH and one compressor thread, so that two builds of one commit give one
package. With --lintian, lintian must report no error and no warning on it.
"""
import argparse
import email.utils
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

from release_sums import add_sum

PACKAGE = "parcelo-build"
PACKAGING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "deb")


class Refused(Exception):
    pass


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    if result.returncode != 0:
        raise Refused(f"{command[0]} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def put(root, path, data, mode):
    target = os.path.join(root, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(data)
    os.chmod(target, mode)


def read(path):
    with open(path, "rb") as file:
        return file.read()


# gzip -9n: no name and no time in the header, as lintian wants a manual page and a changelog.
def gzipped(data):
    return run_bytes(["gzip", "-9n"], data)


def run_bytes(command, data):
    result = subprocess.run(command, input=data, capture_output=True)
    if result.returncode != 0:
        raise Refused(f"{command[0]} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def manual_page(program, version, seconds, work):
    # help2man starts the program, which must run as it stands in the package's layout.
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(seconds), LANG="ru_RU.UTF-8",
               LC_ALL="ru_RU.UTF-8")
    page = os.path.join(work, f"{PACKAGE}.1")
    run(["help2man", "--no-info", "--no-discard-stderr", "--locale=ru_RU.UTF-8",
         f"--version-string={version}", f"--include={PACKAGING}/{PACKAGE}.h2m",
         f"--output={page}", program], env=env)
    return read(page)


def changelog(version, seconds):
    when = email.utils.formatdate(seconds, usegmt=False).replace("-0000", "+0000")
    return (f"{PACKAGE} ({version}) stable; urgency=medium\n\n"
            f"  * Parcelo {version}.\n\n"
            f" -- Morvane <parcelo@morvane.example>  {when}\n").encode()


# dpkg-shlibdeps reads the package's name from debian/control of the folder it runs in.
def depends(program, work):
    staging = os.path.join(work, "shlibs")
    os.makedirs(os.path.join(staging, "debian"))
    with open(os.path.join(staging, "debian", "control"), "w") as control:
        control.write(f"Source: {PACKAGE}\n\nPackage: {PACKAGE}\nArchitecture: amd64\n")
    found = run(["dpkg-shlibdeps", "-O", "-e", os.path.abspath(program)], cwd=staging)
    for line in found.splitlines():
        if line.startswith("shlibs:Depends="):
            return line.split("=", 1)[1]
    raise Refused(f"dpkg-shlibdeps found nothing for {program}")


def lay_out(root, args, work):
    put(root, f"/usr/bin/{PACKAGE}", read(args.program), 0o755)
    put(root, "/usr/share/parcelo/Parcelo.dat", read(args.launcher), 0o644)
    put(root, "/usr/share/parcelo/setup.ico", read(args.icon), 0o644)
    doc = f"/usr/share/doc/{PACKAGE}"
    put(root, f"{doc}/copyright", read(os.path.join(PACKAGING, "copyright")), 0o644)
    put(root, f"{doc}/changelog.gz", gzipped(changelog(args.version, args.time)), 0o644)
    for file in args.docs:
        put(root, f"{doc}/{os.path.basename(file)}", read(file), 0o644)
    page = manual_page(os.path.join(root, "usr", "bin", PACKAGE), args.version, args.time, work)
    put(root, f"/usr/share/man/man1/{PACKAGE}.1.gz", gzipped(page), 0o644)

    # As dpkg-gencontrol counts it: each file in whole KiB, each folder one.
    size = 0
    for folder, folders, files in os.walk(root):
        size += len(folders) + sum(-(-os.path.getsize(os.path.join(folder, f)) // 1024)
                                   for f in files)
    with open(os.path.join(PACKAGING, "control.in"), encoding="utf-8") as template:
        control = (template.read().replace("@VERSION@", args.version)
                   .replace("@INSTALLED_SIZE@", str(size))
                   .replace("@DEPENDS@", depends(args.program, work)))
    put(root, "/DEBIAN/control", control.encode(), 0o644)
    sums = []
    for folder, folders, files in sorted(os.walk(os.path.join(root, "usr"))):
        for name in sorted(files):
            path = os.path.join(folder, name)
            sums.append(f"{hashlib.md5(read(path)).hexdigest()}  {os.path.relpath(path, root)}\n")
    put(root, "/DEBIAN/md5sums", "".join(sums).encode(), 0o644)
    for folder, folders, files in os.walk(root):
        os.chmod(folder, 0o755)
        for name in files + [""]:
            os.utime(os.path.join(folder, name), (args.time, args.time), follow_symlinks=False)


def check_deb(path, root):
    listed = run(["dpkg-deb", "--contents", path])
    expected = []
    for folder, folders, files in os.walk(root):
        folders.sort()
        for name in files:
            if not folder.startswith(os.path.join(root, "DEBIAN")):
                expected.append("./" + os.path.relpath(os.path.join(folder, name), root))
    names = [line.split()[-1] for line in listed.splitlines() if not line.endswith("/")]
    if sorted(names) != sorted(expected):
        raise Refused(f"{path} holds {sorted(names)}, expected {sorted(expected)}")
    for line in listed.splitlines():
        mode, owner = line.split()[:2]
        if owner != "root/root":
            raise Refused(f"{path}: {line} is not root's")
        if line.split()[-1] == f"./usr/bin/{PACKAGE}" and mode != "-rwxr-xr-x":
            raise Refused(f"{path}: {PACKAGE} has mode {mode}")
    unpacked = tempfile.mkdtemp()
    try:
        run(["dpkg-deb", "-x", path, unpacked])
        for name in expected:
            if read(os.path.join(unpacked, name)) != read(os.path.join(root, name)):
                raise Refused(f"{path}: {name} differs from the staged file")
    finally:
        shutil.rmtree(unpacked)


def lintian(path):
    # Info and pedantic tags do not count; an error or a warning does.
    result = subprocess.run(["lintian", "--tag-display-limit", "0", path], capture_output=True,
                            text=True)
    print(f"lintian {os.path.basename(path)}: {result.stdout.strip() or 'nothing to report'}")
    bad = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
    if bad or result.returncode != 0:
        raise Refused(f"lintian reports on {path}:\n" + "\n".join(bad or [result.stderr]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--time", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--docs", nargs="+", required=True)
    parser.add_argument("--lintian", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    path = os.path.join(os.path.abspath(args.out), f"{PACKAGE}_{args.version}_amd64.deb")
    work = tempfile.mkdtemp()
    try:
        root = os.path.join(work, "root")
        lay_out(root, args, work)
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(args.time))
        run(["dpkg-deb", "--root-owner-group", "-Zxz", "--threads-max=1", "--build", root, path],
            env=env)
        check_deb(path, root)
        if args.lintian:
            lintian(path)
    except BaseException:
        if os.path.exists(path):
            os.remove(path)
        raise
    finally:
        shutil.rmtree(work)
    add_sum(args.out, path)
    print(path)


if __name__ == "__main__":
    try:
        main()
    except (Refused, OSError) as error:
        sys.exit(f"release_deb: {error}")
