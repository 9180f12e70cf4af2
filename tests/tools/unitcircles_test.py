#!/usr/bin/env python3
"""tools/unitcircles.py on small trees: which groups it calls circles and its exit status."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "unitcircles.py")

# Each case: a name, the files of a tree (path: included headers), the circles expected.
CASES = [
    ("a line of units is no circle",
     {"a/x.h": ["b/y.h"], "a/x.cpp": ["a/x.h"], "b/y.h": [], "b/y.cpp": ["b/y.h"]}, []),
    ("two headers including each other",
     {"a/x.h": ["b/y.h"], "b/y.h": ["a/x.h"]}, [["a/x", "b/y"]]),
    ("a source closes the circle: a header and its source are one unit",
     {"a/x.h": [], "a/x.cpp": ["b/y.h"], "b/y.h": [], "b/y.cpp": ["a/x.h"]}, [["a/x", "b/y"]]),
    ("three units round, one outside",
     {"p.h": ["q.h"], "q.cpp": ["r.h"], "q.h": [], "r.h": ["p.h"], "s.h": ["p.h"]},
     [["p", "q", "r"]]),
    ("an include beside the file is found there first",
     {"a/x.h": ["y.h"], "a/y.h": ["a/x.h"], "y.h": []}, [["a/x", "a/y"]]),
    ("a header of the system or outside the tree counts for nothing",
     {"a.h": ["missing.h"], "b.h": ["a.h"]}, []),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, includes in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write("".join(f'#include "{i}"\n' for i in includes))
        r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        found = []
        for line in r.stdout.splitlines():
            if line.startswith("circle of "):
                found.append(sorted(u.strip() for u in line.split(":", 1)[1].split(",")))
        return r.returncode, sorted(found)


def main():
    failed = 0
    for name, files, expected in CASES:
        status, found = run(files)
        want = sorted(sorted(g) for g in expected)
        ok = found == want and status == (1 if want else 0)
        print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": {found}, status {status}"))
        failed += not ok
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
