#!/usr/bin/env python3
"""Writes the small seeds of the design-data fuzz harnesses: each data/<name>.json
with every list cut to its first three entries (fuzz/seeds/<name>/short.json).
A whole data file makes every input as large as it is and each execution that much
slower; the short form keeps each kind of entry and field. Run it again when the
data files change shape."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
FILES = ["levels", "maps", "enemies", "pickups", "guns", "upgrades", "cards", "outfits", "wheel", "run",
         "leaderboard", "nicknames", "sounds", "storage"]


def shorten(value, keep=3):
    if isinstance(value, list):
        return [shorten(v, keep) for v in value[:keep]]
    if isinstance(value, dict):
        return {k: shorten(v, keep) for k, v in value.items()}
    return value


for name in FILES:
    data = json.loads((ROOT / "data" / f"{name}.json").read_text())
    out = ROOT / "fuzz" / "seeds" / name
    out.mkdir(parents=True, exist_ok=True)
    (out / "short.json").write_text(json.dumps(shorten(data), separators=(",", ":")) + "\n")
