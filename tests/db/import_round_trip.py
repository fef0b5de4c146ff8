#!/usr/bin/env python3
"""Round trip through a real engine: diagram -> `vorlan --export --dialect` -> engine (or the
PostgreSQL script itself) -> `vorlan --import` -> diagram, and compares the two diagrams' tables,
kinds, descriptions, attributes (names, types, not-null flags, descriptions), primary keys and
relationships.

    import_round_trip.py --vorlan BIN --engine sqlite|postgresql|mariadb|script
                         [--env SERVERS_ENV] PMO...

Types are compared as the engine can keep them: decimal and numeric are one type in
PostgreSQL and MariaDB, and MariaDB keeps no time zone in its timestamp. Attributes without a
type come back with the type the export chose for them.

Exit 0 when every diagram came back, 1 on a difference, 77 when the engine is not available
(2 under CI, where a missing engine fails the run).
"""
import argparse
import collections
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_check as cc  # noqa: E402  (the servers' addresses, the default types)


def read_env(path):
    env = {}
    if path and os.path.exists(path):
        with open(path) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                env[key] = value.strip("'")
    return env


def model(dump, engine):
    """Tables by name: kind, attributes, primary key; and the relationships by table names."""
    items = dump["items"]
    by_id = {it["id"]: it for it in items if it["kind"] in ("fact", "dimension")}
    tables = {}
    for t in by_id.values():
        details = t.get("attributeDetails") or [{} for _ in t["attributes"]]
        attributes = []
        for name, d in zip(t["attributes"], details):
            is_key = t.get("primaryKey") == name
            kind = d.get("type") or cc.default_type(name, is_key, t["kind"] == "fact")
            if engine in ("postgresql", "mariadb", "script"):
                kind = kind.replace("decimal(", "numeric(")
            if engine == "mariadb":
                kind = kind.replace("timestamp with time zone", "timestamp")
            # Descriptions reach engines that keep comments.
            description = d.get("description", "") if engine != "sqlite" else ""
            attributes.append((name, kind, bool(d.get("notNull")) or is_key, description))
        tables[t["name"]] = {"kind": t["kind"], "attributes": attributes,
                             "primaryKey": t.get("primaryKey"),
                             "description": t.get("description", "") if engine != "sqlite" else ""}
    # A many-to-many relationship into a fact is written as the same foreign key as a
    # one-to-many one: no engine can tell them apart.
    relationships = collections.Counter(
        (by_id[r["from"]["table"]]["name"], by_id[r["to"]["table"]]["name"],
         "1:M" if by_id[r["to"]["table"]]["kind"] == "fact" else r["cardinality"])
        for r in items if r["kind"] == "relationship")
    return tables, relationships


def compare(before, after):
    problems = []
    (t1, r1), (t2, r2) = before, after
    for name in sorted(set(t1) | set(t2)):
        if name not in t2:
            problems.append("table %r did not come back" % name)
        elif name not in t1:
            problems.append("table %r is new" % name)
        elif t1[name] != t2[name]:
            problems.append("table %r:\n  before %r\n  after  %r" % (name, t1[name], t2[name]))
    if r1 != r2:
        problems.append("relationships differ: lost %r, new %r" %
                        (sorted((r1 - r2).elements()), sorted((r2 - r1).elements())))
    return problems


def load(engine, env, sql, db, tmp):
    """Creates the schema in the engine; returns the source to import it from."""
    if engine == "script":
        path = os.path.join(tmp, db + ".sql")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(sql)
        return path
    if engine == "sqlite":
        path = os.path.join(tmp, db + ".db")
        con = sqlite3.connect(path)
        con.executescript(sql)
        con.close()
        return path
    if engine == "postgresql":
        base = cc.Postgres(env).base
        cc.run(base + ["-d", "postgres", "-c", 'DROP DATABASE IF EXISTS "%s"' % db])
        cc.run(base + ["-d", "postgres", "-c", 'CREATE DATABASE "%s" ENCODING \'UTF8\'' % db])
        cc.run(base + ["-d", db, "-f", "-"], stdin=sql.encode())
        return "postgresql://%s@/%s?host=%s&port=%s" % (
            env["VORLAN_PG_USER"], db, env["VORLAN_PG_HOST"], env["VORLAN_PG_PORT"])
    base = cc.MariaDb(env).base
    cc.run(base + ["-e", "DROP DATABASE IF EXISTS `%s`; CREATE DATABASE `%s`" % (db, db)])
    cc.run(base + [db], stdin=sql.encode())
    return "mariadb://%s@/%s?host=%s" % (env["VORLAN_MARIADB_USER"], db,
                                          env["VORLAN_MARIADB_SOCKET"])


def drop(engine, env, db):
    if engine == "postgresql":
        cc.run(cc.Postgres(env).base + ["-d", "postgres", "-c", 'DROP DATABASE IF EXISTS "%s"' % db])
    elif engine == "mariadb":
        cc.run(cc.MariaDb(env).base + ["-e", "DROP DATABASE IF EXISTS `%s`" % db])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorlan", required=True)
    ap.add_argument("--engine", required=True,
                    choices=["sqlite", "postgresql", "mariadb", "script"])
    ap.add_argument("--env")
    ap.add_argument("pmo", nargs="+")
    args = ap.parse_args()
    env = read_env(args.env)
    needed = {"postgresql": "VORLAN_PG_HOST", "mariadb": "VORLAN_MARIADB_SOCKET"}.get(args.engine)
    if needed and needed not in env:
        print("%s: the server did not start (see db_servers)" % args.engine, file=sys.stderr)
        return 2 if cc.STRICT else cc.SKIP

    dialect = "postgresql" if args.engine == "script" else args.engine
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, pmo in enumerate(args.pmo):
            label = os.path.basename(pmo)
            db = "vorlan_round_trip_%d" % n
            sql_path = os.path.join(tmp, "out.sql")
            back = os.path.join(tmp, "back.pmo")
            try:
                cc.run([args.vorlan, "--export", sql_path, pmo, "--dialect", dialect])
                with open(sql_path, "rb") as f:
                    sql = f.read().decode("utf-8")
                source = load(args.engine, env, sql, db, tmp)
                p = subprocess.run([args.vorlan, "--import", source, back], capture_output=True)
                if p.returncode != 0:
                    raise RuntimeError("the import failed: " + p.stderr.decode("utf-8", "replace"))
                before = model(json.loads(cc.run([args.vorlan, "--dump", pmo])), args.engine)
                after = model(json.loads(cc.run([args.vorlan, "--dump", back])), args.engine)
            except Exception as e:
                print("FAIL %s: %s" % (label, e))
                failures += 1
                continue
            finally:
                drop(args.engine, env, db)
            problems = compare(before, after)
            if problems:
                failures += 1
                print("FAIL %s:\n%s" % (label, "\n".join(problems[:20])))
            else:
                print("ok   %s: %d tables, %d relationships came back" %
                      (label, len(before[0]), sum(before[1].values())))
    print("%d passed, %d failed" % (len(args.pmo) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
