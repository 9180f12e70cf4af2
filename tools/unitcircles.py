#!/usr/bin/env python3
"""Fails when the units of a source tree include each other in a circle.

A unit is a header with its source (foo.h and foo.cpp); unit A uses unit B when either
of A's files includes B's header. Every group of units that reach each other through
such uses is printed, and the exit status is 1 when there is one, else 0.

    python3 tools/unitcircles.py src
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units_of(root):
    units = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                unit = os.path.splitext(os.path.relpath(path, root))[0]
                units.setdefault(unit, []).append(path)
    return units


def uses_of(root, units):
    uses = {}
    for unit, paths in units.items():
        uses[unit] = set()
        for path in paths:
            with open(path, errors="replace") as f:
                for included in INCLUDE.findall(f.read()):
                    # As the compiler looks: beside the file first, then from the root.
                    for base in (os.path.dirname(path), root):
                        target = os.path.normpath(os.path.join(base, included))
                        if os.path.exists(target):
                            other = os.path.splitext(os.path.relpath(target, root))[0]
                            if other != unit and other in units:
                                uses[unit].add(other)
                            break
    return uses


def circles(uses):
    """Strongly connected groups of more than one unit (Tarjan's algorithm, iterative)."""
    index, low, onstack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(uses):
        if start in index:
            continue
        work = [(start, iter(sorted(uses[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        onstack.add(start)
        while work:
            unit, rest = work[-1]
            advanced = False
            for other in rest:
                if other not in index:
                    index[other] = low[other] = counter
                    counter += 1
                    stack.append(other)
                    onstack.add(other)
                    work.append((other, iter(sorted(uses[other]))))
                    advanced = True
                    break
                if other in onstack:
                    low[unit] = min(low[unit], index[other])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                group = []
                while True:
                    member = stack.pop()
                    onstack.discard(member)
                    group.append(member)
                    if member == unit:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def main():
    if len(sys.argv) != 2:
        print("usage: unitcircles.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    units = units_of(root)
    groups = circles(uses_of(root, units))
    for group in groups:
        print(f"circle of {len(group)} units: " + ", ".join(group))
    if not groups:
        print(f"no circle between the {len(units)} units of {sys.argv[1]}")
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
