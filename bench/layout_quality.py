#!/usr/bin/env python3
"""Compare the star layout with Graphviz's engines on generated star schemas.

    layout_quality.py --tool BUILD/bench/vorlan_layout_tool [--sizes 100 1000 5000]
                      [--engines dot neato fdp twopi] [--work DIR] [--timeout S]

Inputs: ../shared/peers/gen_pmo.py N (stars without shared dimensions) for each size, and
gen_shared_stars.py N (facts sharing conformed dimensions, with snowflakes) for the first and
last size, both without labels, which Graphviz would not see. Every engine gets the same boxes (110 wide, the tables' heights, 1 unit = 1 point)
and the same links. Measured alike for all: overlapping table pairs, relationship crossings,
total relationship length and bounding-box area of the tables. The star layout is measured
with the orthogonal connectors it routes (stubs included), as the editor draws them. Graphviz
layouts are measured with straight lines between box centres cut at the borders, their own and
shortest possible drawing ("crossings", "length"), and also with the orthogonal connectors the
editor would draw between their tables, routed as ours are ("drawn"). "Under tables" counts the
pieces of connectors that run through a table's box, where a crossing cannot be seen.
Needs the Debian package graphviz (dot, neato, fdp, twopi).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN_PMO = os.path.join(HERE, "..", "..", "shared", "peers", "gen_pmo.py")
GEN_SHARED = os.path.join(HERE, "gen_shared_stars.py")


def run(cmd, timeout=None, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=timeout, **kw)


def dot_source(boxes, engine):
    directed = engine == "dot"
    out = ["digraph G {" if directed else "graph G {",
           '  graph [overlap=false, splines=false, outputorder=edgesfirst];',
           '  node [shape=box, fixedsize=true, label=""];']
    for tid, w, h in boxes["tables"]:
        out.append('  n%d [width=%.4f, height=%.4f];' % (tid, w / 72.0, h / 72.0))
    arrow = " -> " if directed else " -- "
    for a, b in boxes["edges"]:
        out.append("  n%d%sn%d;" % (a, arrow, b))
    out.append("}")
    return "\n".join(out) + "\n"


def graphviz_positions(boxes, engine, path, timeout):
    """Runs the engine; writes 'id x y' lines with top-left corners in canvas units."""
    src = dot_source(boxes, engine)
    start = time.monotonic()
    plain = run([engine, "-Tplain"], input=src, timeout=timeout).stdout
    seconds = time.monotonic() - start
    height = None
    rows = []
    for line in plain.splitlines():
        f = line.split()
        if f and f[0] == "graph":
            height = float(f[3]) * 72.0
        elif f and f[0] == "node":
            rows.append((int(f[1][1:]), float(f[2]) * 72.0, float(f[3]) * 72.0,
                         float(f[4]) * 72.0, float(f[5]) * 72.0))
    with open(path, "w") as fh:
        for tid, x, y, w, h in rows:  # Graphviz's y grows upward, from the centre
            fh.write("%d %.2f %.2f\n" % (tid, x - w / 2, height - y - h / 2))
    return seconds


def read_boxes(tool, pmo):
    boxes = {"tables": [], "edges": []}
    for line in run([tool, pmo, "--boxes"]).stdout.splitlines():
        f = line.split()
        if f[0] == "T":
            boxes["tables"].append((int(f[1]), int(f[2]), int(f[3])))
        elif f[0] == "E":
            boxes["edges"].append((int(f[1]), int(f[2])))
    return boxes


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tool", required=True)
    ap.add_argument("--sizes", type=int, nargs="+", default=[100, 500, 1000, 2000, 5000])
    ap.add_argument("--engines", nargs="+", default=["dot", "neato", "fdp", "twopi"])
    ap.add_argument("--work", default="/tmp/layout_quality")
    ap.add_argument("--timeout", type=float, default=900)
    a = ap.parse_args()
    missing = [e for e in a.engines if shutil.which(e) is None]
    if missing:
        sys.exit("missing Graphviz engines %s: apt-get install graphviz" % " ".join(missing))
    os.makedirs(a.work, exist_ok=True)
    inputs = []
    for n in a.sizes:
        run([sys.executable, GEN_PMO, str(n), a.work, "--no-labels"])
        inputs.append(("star_%d" % n, os.path.join(a.work, "star_%d.pmo" % n)))
    for n in sorted({a.sizes[0], a.sizes[-1]}):
        run([sys.executable, GEN_SHARED, str(n), a.work, "--no-labels"])
        inputs.append(("shared_%d" % n, os.path.join(a.work, "shared_%d.pmo" % n)))

    rows = []
    for name, pmo in inputs:
        out = os.path.join(a.work, name + "_star.pmo")
        m = json.loads(run([a.tool, pmo, "--out", out]).stdout)
        rows.append((name, "star", m, m["seconds"]))
        print(name, "star", m, flush=True)
        boxes = read_boxes(a.tool, pmo)
        for engine in a.engines:
            pos = os.path.join(a.work, "%s_%s.pos" % (name, engine))
            try:
                seconds = graphviz_positions(boxes, engine, pos, a.timeout)
            except subprocess.TimeoutExpired:
                rows.append((name, engine, None, a.timeout))
                print(name, engine, "timed out", flush=True)
                continue
            m = json.loads(run([a.tool, pmo, "--positions", pos]).stdout)
            rows.append((name, engine, m, seconds))
            print(name, engine, m, flush=True)

    print()
    print("| input | tables | links | layout | overlaps | crossings | under tables |"
          " drawn: crossings | drawn: under tables | length | area (10^6) | seconds |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name, engine, m, seconds in rows:
        if m is None:
            print("| %s | | | %s | timed out after %.0f s | | | | | | | |" % (name, engine, seconds))
            continue
        print("| %s | %d | %d | %s | %d | %d | %d | %d | %d | %.0f | %.2f | %.3f |" % (
            name, m["tables"], m["relationships"], engine, m["overlaps"], m["crossings"],
            m["through_tables"], m["drawn_crossings"], m["drawn_through_tables"], m["length"],
            m["area"] / 1e6, seconds))
    # The aim: no overlaps, and fewer crossings and a smaller area than the best engine, with
    # the engines' straight lines; also told for their layouts drawn as the editor draws them,
    # where crossings hidden under tables count as crossings.
    compared = []  # (name, ours, others) for each input some engine laid out
    for name, _pmo in inputs:
        ours = next(m for n, e, m, _s in rows if n == name and e == "star")
        others = [m for n, e, m, _s in rows if n == name and e != "star" and m is not None]
        if others:
            compared.append((name, ours, others))
    for name, ours, others in compared:
        drawn = min(o["drawn_crossings"] + o["drawn_through_tables"] for o in others)
        ok = (ours["overlaps"] == 0
              and ours["crossings"] + ours["through_tables"] <= drawn
              and ours["area"] < min(o["area"] for o in others))
        print("%s, engines drawn as the editor draws: %s"
              % (name, "aim met" if ok else "aim NOT met"))
    verdicts = []
    for name, ours, others in compared:
        ok = (ours["overlaps"] == 0 and ours["crossings"] <= min(o["crossings"] for o in others)
              and ours["area"] < min(o["area"] for o in others))
        verdicts.append(ok)
        print("%s: %s" % (name, "aim met" if ok else "aim NOT met"))
    return 0 if all(verdicts) else 1


if __name__ == "__main__":
    sys.exit(main())
