#!/usr/bin/env python3
"""Write a star schema whose facts share dimensions, as a ".pmo" diagram.

    gen_shared_stars.py N OUTDIR [--no-labels]   ->  OUTDIR/shared_N.pmo

Groups of three facts share three conformed dimensions (date, product, store); each fact has
four dimensions of its own, product and store each carry one snowflaked dimension (category,
region), and every group has one label above its first fact: 20 tables a group. Tables start
on a grid in generation order, as a schema read from a database would, with the relationship
ends the placement rule gives. Deterministic; standard library only.
"""
import os
import struct
import sys

HEADER = b"Vorlan Document v1.00\n"
LINE, HEADER_H, DX = 12, 18, 150


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


def line(s):
    return s.encode() + b"\n"


def main():
    args = [a for a in sys.argv[1:] if a != "--no-labels"]
    if len(args) != 2:
        raise SystemExit(__doc__)
    n, outdir = int(args[0]), args[1]
    with_labels = "--no-labels" not in sys.argv[1:]
    tables = []  # (kind, name, attrs)
    links = []   # (from index, to index): the "one" side first
    labels = []  # (text, table index)
    for g in range((n + 19) // 20):
        def dim(name, extra=()):
            tables.append(("dim", name, ["%s_key" % name, "name", "code"] + list(extra)))
            return len(tables) - 1

        date = dim("date_%d" % g, ["day", "month", "year"])
        product = dim("product_%d" % g, ["brand"])
        store = dim("store_%d" % g, ["city"])
        links.append((dim("category_%d" % g), product))
        links.append((dim("region_%d" % g), store))
        for f in range(3):
            tables.append(("fact", "fact_%d_%d" % (g, f), ["amount", "quantity"]))
            fact = len(tables) - 1
            for d in (date, product, store):
                links.append((d, fact))
            for k in range(4):
                links.append((dim("dim_%d_%d_%d" % (g, f, k)), fact))
            if f == 0 and with_labels:
                labels.append(("Process group %d" % g, fact))
    incoming = [0] * len(tables)
    for a, b in links:
        if tables[a][0] == "dim":
            incoming[b] += 1
    heights = [HEADER_H + (len(t[2]) + incoming[i]) * LINE + 6 for i, t in enumerate(tables)]
    cols = max(1, int(len(tables) ** 0.5))
    pitch = max(heights) + 60
    pos = [(20 + (i % cols) * DX, 60 + (i // cols) * pitch) for i in range(len(tables))]

    def mid(i):
        return pos[i][1] + HEADER_H + (heights[i] - HEADER_H) // 2

    nid = len(tables)
    items = []
    for a, b in links:
        if pos[a][0] < pos[b][0]:
            fs, fx, ts, tx = 1, pos[a][0] + 125, 0, pos[b][0] - 15
        else:
            fs, fx, ts, tx = 0, pos[a][0] - 15, 1, pos[b][0] + 125
        fy, ty = mid(a), mid(b)
        items.append(i32(5, nid, 100, 10, a, fx, fy, fs, b, tx, ty, ts, int((fx + tx) / 2),
                         int((fy + ty) / 2), 0))
        nid += 1
    for i, (kind, name, attrs) in enumerate(tables):
        r = i32(3 if kind == "dim" else 4, i, pos[i][0], pos[i][1], heights[i], HEADER_H)
        r += line(name) + i32(len(attrs)) + b"".join(line(a) for a in attrs)
        if kind == "dim":
            r += line(attrs[0])
        items.append(r)
    for text, t in labels:
        items.append(i32(6, nid, pos[t][0], pos[t][1] - 50, 150, 40) + line(text))
        nid += 1
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "shared_%d.pmo" % n), "wb") as fh:
        fh.write(HEADER + i32(len(items)) + b"".join(items))


if __name__ == "__main__":
    main()
