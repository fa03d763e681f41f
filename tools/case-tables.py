#!/usr/bin/env python3
"""Writes platform/posix/CaseTables.inc, Windows' upper and lower case of every UTF-16 unit as
ranges, from tests/native/windows-case.txt (which platform_tests writes under Wine).

    tools/case-tables.py        # from the repository's root, or from anywhere
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "tests/native/windows-case.txt"
TARGET = ROOT / "platform/posix/CaseTables.inc"


def read_tables(path):
    tables = {"upper": {}, "lower": {}}
    for number, line in enumerate(path.read_text(encoding="ascii").splitlines(), 1):
        fields = line.split()
        if len(fields) != 3 or fields[0] not in tables:
            sys.exit(f"{path}:{number}: not a line of the table: {line!r}")
        unit, mapped = (int(field, 16) for field in fields[1:])
        if not (0 <= unit <= 0xFFFF and 0 <= mapped <= 0xFFFF) or unit in tables[fields[0]]:
            sys.exit(f"{path}:{number}: a unit out of range or given twice: {line!r}")
        tables[fields[0]][unit] = mapped
    return tables


def ranges(table):
    """Runs of units, one or two apart, that move by one distance (modulo 2^16): the case
    pairs of a script lie either in two blocks or alternate."""
    runs = []  # [first, last, delta, step]
    for unit in sorted(table):
        delta = (table[unit] - unit) & 0xFFFF
        if runs:
            run = runs[-1]
            step = unit - run[1]
            if run[2] == delta and (step == run[3] or (run[0] == run[1] and step in (1, 2))):
                run[1], run[3] = unit, step
                continue
        runs.append([unit, unit, delta, 1])
    return runs


def main():
    tables = read_tables(SOURCE)
    lines = [
        "// Made by tools/case-tables.py from tests/native/windows-case.txt; not to be edited.",
        "// Each range takes first, first + step, ... up to last to the unit delta (mod 2^16) on.",
    ]
    for name, table in (("kUpperRanges", tables["upper"]), ("kLowerRanges", tables["lower"])):
        runs = ranges(table)
        expanded = {unit: (unit + delta) & 0xFFFF
                    for first, last, delta, step in runs for unit in range(first, last + 1, step)}
        assert expanded == table, name
        lines.append(f"constexpr CaseRange {name}[] = {{")
        for first, last, delta, step in runs:
            lines.append(f"    {{0x{first:04X}, 0x{last:04X}, 0x{delta:04X}, {step}}},")
        lines.append("};")
    TARGET.write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
