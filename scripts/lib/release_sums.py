"""SHA256SUMS of the release folder: the digest of a file, and the line of one more file."""
import hashlib
import os


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def add_sum(folder, path):
    """Puts the file's line into FOLDER/SHA256SUMS in place of an older line of its name."""
    sums, name, kept = os.path.join(folder, "SHA256SUMS"), os.path.basename(path), []
    if os.path.exists(sums):
        with open(sums, encoding="utf-8") as old:
            kept = [line for line in old if not line.rstrip("\n").endswith("  " + name)]
    with open(sums, "w", encoding="utf-8", newline="\n") as out:
        out.writelines(kept + [f"{sha256(path)}  {name}\n"])
