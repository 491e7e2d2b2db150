#!/usr/bin/env python3
"""The layering test: every #include "..." of src/ checked against the allowed table.

    layering.py SRC_DIR TABLE

Fails (status 1, one line a fault) when a host includes anything but host/ and pc/, when a
folder includes one its row does not allow (an arrow that points back up, or a folder the table
does not know), when the table itself lets a row name one below it, or when the folders' includes
form a cycle.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_table(path):
    """The rows in order: [(folder, [allowed...])]; faults for rows naming rows below them."""
    rows, faults, seen = [], [], set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, _, allowed = line.partition(":")
            folder, allowed = folder.strip(), allowed.split()
            for name in allowed:
                if name != "*" and name not in seen:
                    faults.append(f"{path}:{number}: {folder} names {name}, which is not a row above it")
            rows.append((folder, allowed))
            seen.add(folder)
    return rows, faults


def unit_of(relative, rows):
    """The folder of the table a file or an include path belongs to ("host/window:main" for a
    host's program), or None for a path outside every row."""
    parts = relative.split("/")
    if parts[0] == "host" and len(parts) >= 3:
        folder = "/".join(parts[:2])
        return folder + ":main" if parts[2] == "main.cpp" else folder
    for folder, _ in rows:
        if folder.endswith("/*") and relative.startswith(folder[:-1]) and len(parts) >= 3:
            return "/".join(parts[:2])
        if relative.startswith(folder + "/"):
            return folder
    return None


def allowed_of(unit, table):
    """What a unit may include: its row, a wildcard row, or the rule for a host of its own."""
    if unit in table:
        return table[unit]
    if unit.startswith("host/"):
        if unit.endswith(":main"):
            return ["*"]
        shared = [f for f in table if f.startswith("host/")]
        return shared + ["pc"]
    top = unit.split("/")[0] + "/*"
    return table.get(top)


def includes(src):
    """(unit of the file, file, included path) for every quoted include with a folder in it."""
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for included in INCLUDE.findall(f.read()):
                    if "/" in included:
                        yield relative, included


def find_cycle(edges):
    """One cycle of the graph as a list of units, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main(argv):
    if len(argv) != 3:
        print("usage: layering.py SRC_DIR TABLE", file=sys.stderr)
        return 2
    src, table_path = argv[1], argv[2]
    rows, faults = read_table(table_path)
    table = dict(rows)
    edges = {}
    for relative, included in includes(src):
        unit = unit_of(relative, rows)
        target = unit_of(included, rows)
        where = f"src/{relative}: #include \"{included}\""
        if unit is None:
            faults.append(f"{where}: src/{relative} is in no folder of {table_path}")
            continue
        if target is None:
            faults.append(f"{where}: no folder of {table_path} holds it")
            continue
        if target.endswith(":main"):
            faults.append(f"{where}: a host's program is included by nothing")
            continue
        if target == unit or target == unit.split(":")[0]:
            continue
        if unit.startswith("host/") and not unit.endswith(":main") and not (
                target.startswith("host/") or target == "pc"):
            faults.append(f"{where}: a host includes only host/ and pc/")
            continue
        allowed = allowed_of(unit, table) or []
        if "*" not in allowed and target not in allowed:
            faults.append(f"{where}: {unit} may include only {' '.join(allowed) or 'itself'} "
                          f"({table_path})")
            continue
        edges.setdefault(unit, set()).add(target)
    cycle = find_cycle(edges)
    if cycle:
        faults.append("the folders' includes form a cycle: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layering: {sum(len(t) for t in edges.values())} arrows between {len(edges)} folders, "
          "all as the table allows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
