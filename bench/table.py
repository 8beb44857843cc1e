#!/usr/bin/env python3
"""Prints the table of bench/run.sh: each measured ratio against its target.

    table.py RESULTS-FOLDER
"""
import json
import statistics
import sys
from pathlib import Path


def medians(folder, name):
    """Median wall times in seconds of one hyperfine run, in the order of its commands."""
    return [r["median"] for r in json.loads((folder / f"{name}.json").read_text())["results"]]


def number(folder, name):
    return int((folder / name).read_text().split()[0])


# featchk / wc -l at most this at each instruction-set level; swar is the one without vector
# instructions. Record by record (scalar) is the reference the levels are proved against, shown
# for comparison only.
SCAN_TARGETS = {"avx512": 0.9, "avx2": 0.9, "sse2": 1.2, "neon": 1.2, "swar": 3}


def main():
    folder = Path(sys.argv[1])
    levels = (folder / "levels").read_text().split()
    wc, *featchk = medians(folder, "scan")
    featchk_beside_awk, mawk = medians(folder, "awk")
    report, cat = medians(folder, "report")
    rss_small, rss_large = number(folder, "rss-1m"), number(folder, "rss-1g")
    ir = {name: number(folder, f"ir-{name}") for name in ("true", "arcdist", "vek", "featchk")}
    # The median of each round's medians.
    rounds = [medians(folder, path.stem) for path in sorted(folder.glob("starts-*.json"))]
    start = dict(zip(("true", "arcdist", "vek", "featchk"),
                     (statistics.median(times) for times in zip(*rounds))))

    rows = [  # what, measured, ratio, target, met (None: no target)
        (f"featchk / wc -l, 1 GiB well-formed, {level}", f"{time:.3f} s / {wc:.3f} s",
         time / wc, f"<= {SCAN_TARGETS[level]}" if level in SCAN_TARGETS else "reference",
         time / wc <= SCAN_TARGETS[level] if level in SCAN_TARGETS else None)
        for level, time in zip(levels, featchk)
    ]
    rows += [
        ("awk script / featchk, same file", f"{mawk:.2f} s / {featchk_beside_awk:.3f} s",
         mawk / featchk_beside_awk, ">= 50", mawk / featchk_beside_awk >= 50),
        ("featchk / cat, 256 MiB faulty to a file", f"{report:.3f} s / {cat:.3f} s",
         report / cat, "<= 1.5", report / cat <= 1.5),
        ("featchk peak memory 1 GiB / 1 MiB", f"{rss_large} KiB / {rss_small} KiB",
         rss_large / rss_small, "1, <= 4096 KiB",
         rss_large == rss_small and rss_large <= 4096),
    ]
    for name in ("arcdist", "vek", "featchk"):
        rows.append((f"{name} / true, instructions", f"{ir[name]:,} / {ir['true']:,}",
                     ir[name] / ir["true"], "<= 1", ir[name] <= ir["true"]))
        rows.append((f"{name} / true, wall time per start",
                     f"{start[name] * 1e6:.0f} us / {start['true'] * 1e6:.0f} us",
                     start[name] / start["true"], "<= 1", start[name] <= start["true"]))

    header = ("comparison", "measured", "ratio", "target", "met")
    lines = [header] + [(w, m, f"{r:.2f}", t, "-" if ok is None else "yes" if ok else "NO") for w, m, r, t, ok in rows]
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for i, line in enumerate(lines):
        print("| " + " | ".join(cell.ljust(width) for cell, width in zip(line, widths)) + " |")
        if i == 0:
            print("|" + "|".join("-" * (width + 2) for width in widths) + "|")


if __name__ == "__main__":
    main()
