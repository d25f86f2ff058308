#!/usr/bin/env python3
# Runs scripts/check-layers on the checkout (it must pass), then on copies of src/, tools/ and bench/ with one
# include planted against the direction of use (each must fail and name the file and line), and one allowed
# include planted (it must still pass).
import os
import shutil
import subprocess
import sys
import tempfile

root = sys.argv[1]
script = os.path.join(root, "scripts", "check-layers")


def run(tree):
    r = subprocess.run([sys.executable, script, tree], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def fail(text):
    print(text)
    sys.exit(1)


code, out = run(root)
if code != 0:
    fail("check-layers fails on the checkout:\n" + out)

PLANTS = [
    # (file, include, expected to pass)
    ("src/physics/physics.cpp", "weapons/damage.h", False),
    ("src/sim/sim.cpp", "game/tick/tick.h", False),
    ("src/nav/navmesh/mesh.cpp", "physics/physics.h", False),
    ("src/replica/capture.cpp", "game/tick/tick.h", False),
    ("src/bots/api/probes.cpp", "bots/body/path_graph.h", False),
    ("src/base/error.cpp", "vfs/vfs.h", False),
    ("src/game/tick/tick.cpp", "nav/navmesh/navmesh.h", True),
]
with tempfile.TemporaryDirectory() as tmp:
    for top in ["src", "tools", "bench"]:
        shutil.copytree(os.path.join(root, top), os.path.join(tmp, top))
    shutil.copytree(os.path.join(root, "tests"), os.path.join(tmp, "tests"))
    for rel, include, passes in PLANTS:
        path = os.path.join(tmp, rel)
        if not os.path.exists(path):
            fail(f"{rel}: the file to plant in is gone; update the test")
        with open(path) as f:
            original = f.read()
        lines = original.split("\n")
        # After the file's own header, so the line number is known.
        at = next(i for i, l in enumerate(lines) if l.startswith("#include")) + 1
        lines.insert(at, f'#include "{include}"')
        with open(path, "w") as f:
            f.write("\n".join(lines))
        code, out = run(tmp)
        with open(path, "w") as f:
            f.write(original)
        if passes:
            if code != 0:
                fail(f"an allowed include in {rel} of \"{include}\" fails the check:\n{out}")
            continue
        if code == 0:
            fail(f"a planted include in {rel} of \"{include}\" passes the check")
        if f"{rel}:{at + 1}:" not in out:
            fail(f"the check does not name {rel}:{at + 1}:\n{out}")
print("check-layers passes on the checkout and fails on every planted upward include")
