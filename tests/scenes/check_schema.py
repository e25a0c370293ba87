#!/usr/bin/env python3
"""Checks every shipped scene and template file against assets/schema/scene.schema.json.

Usage: check_schema.py ASSETS_DIR. Prints each fault with its file and place; exits 1 on any.
It first makes sure the check can fail: a scene with an unknown field must be refused.
"""
import glob
import json
import os
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("check_schema: the Python module jsonschema is missing (Debian: python3-jsonschema)")


def main(assets):
    with open(os.path.join(assets, "schema", "scene.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)

    broken = {"objects": [{"name": "x", "components": [{"type": "Visual", "colour": [1, 0, 0]}]}]}
    if not list(validator.iter_errors(broken)):
        sys.exit("check_schema: the schema let an unknown field through; it checks nothing")

    files = sorted(glob.glob(os.path.join(assets, "scenes", "*.json")))
    files += sorted(glob.glob(os.path.join(assets, "templates", "*.json")))
    if not files:
        sys.exit("check_schema: no scene files under " + assets)
    faults = 0
    for path in files:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for error in sorted(validator.iter_errors(data), key=lambda e: list(e.absolute_path)):
            where = "/".join(str(p) for p in error.absolute_path) or "(top)"
            print(f"{os.path.relpath(path, assets)}: {where}: {error.message[:300]}")
            faults += 1
    print(f"check_schema: {len(files)} files, {faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_schema.py ASSETS_DIR")
    sys.exit(main(sys.argv[1]))
