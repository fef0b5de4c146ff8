#!/usr/bin/env python3
"""Loads the SQL the editor writes for a diagram into a real engine and compares the engine's
catalog with the diagram: every table, column (in order), type, not-null flag, primary key,
foreign key and column comment, and nothing else.

    catalog_check.py --vorlan BIN --engine sqlite|postgresql|mariadb|duckdb
                     [--env SERVERS_ENV] [--node-dir DIR] [--refuse PMO]... PMO...

The expected schema is worked out here from `vorlan --dump`, by the rules the editor
documents (foreign-key columns per "(FK)" row, renamed "<dimension>_<key>" on a clash, bridges
for many-to-many relationships into dimensions, default types), independently of the editor's
own planning; the engine's spelling of each type comes from the table below. --refuse names
diagrams whose export must be refused for this engine.

Exit 0 when every diagram matched, 1 on a mismatch, 77 when the engine is not available (2
under CI, where a missing engine fails the run).
"""
import argparse
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

SKIP = 77
STRICT = bool(os.environ.get("CI")) or bool(os.environ.get("VORLAN_DB_STRICT"))

# How each engine's catalog spells each type of the set. "%" stands for the parameters as the
# set writes them ("(18,4)", "(80)").
CATALOG_TYPES = {
    "postgresql": {
        "integer": "integer", "bigint": "bigint", "smallint": "smallint",
        "decimal": "numeric%", "numeric": "numeric%", "real": "real",
        "double": "double precision", "boolean": "boolean", "char": "character%",
        "varchar": "character varying%", "text": "text", "date": "date",
        "time": "time without time zone", "timestamp": "timestamp without time zone",
        "timestamp with time zone": "timestamp with time zone", "uuid": "uuid",
        "binary": "bytea",
    },
    "mariadb": {
        "integer": "int(11)", "bigint": "bigint(20)", "smallint": "smallint(6)",
        "decimal": "decimal%", "numeric": "decimal%", "real": "float", "double": "double",
        "boolean": "tinyint(1)", "char": "char%", "varchar": "varchar%", "text": "longtext",
        "date": "date", "time": "time", "timestamp": "datetime",
        "timestamp with time zone": "timestamp", "uuid": "uuid", "binary": "longblob",
    },
    "sqlite": {
        "integer": "INTEGER", "bigint": "BIGINT", "smallint": "SMALLINT",
        "decimal": "DECIMAL%", "numeric": "NUMERIC%", "real": "REAL", "double": "DOUBLE",
        "boolean": "BOOLEAN", "char": "CHAR%", "varchar": "VARCHAR%", "text": "TEXT",
        "date": "DATE", "time": "TIME", "timestamp": "TIMESTAMP",
        "timestamp with time zone": "TIMESTAMPTZ", "uuid": "UUID", "binary": "BLOB",
    },
    "duckdb": {
        "integer": "INTEGER", "bigint": "BIGINT", "smallint": "SMALLINT",
        "decimal": "DECIMAL%", "numeric": "DECIMAL%", "real": "FLOAT", "double": "DOUBLE",
        "boolean": "BOOLEAN", "char": "VARCHAR", "varchar": "VARCHAR", "text": "VARCHAR",
        "date": "DATE", "time": "TIME", "timestamp": "TIMESTAMP",
        "timestamp with time zone": "TIMESTAMP WITH TIME ZONE", "uuid": "UUID",
        "binary": "BLOB",
    },
}
HAS_COMMENTS = {"postgresql": True, "mariadb": True, "sqlite": False, "duckdb": True}


def catalog_type(engine, canonical):
    m = re.fullmatch(r"([a-z ]+?)(\(.*\))?", canonical)
    base, params = m.group(1), m.group(2) or ""
    return CATALOG_TYPES[engine][base].replace("%", params)


def fold(name):
    return re.sub(r"[A-Z]", lambda m: m.group(0).lower(), name)


def text(value):
    """The bytes of a dump string: plain JSON text, or {"hex": ...} for non-UTF-8 bytes."""
    if isinstance(value, dict):
        return bytes.fromhex(value["hex"]).decode("utf-8", "surrogateescape")
    return value


def default_type(name, is_key, in_fact):
    f = fold(name)
    if is_key or f in ("id", "key") or name.endswith(("Key", "Id", "ID")) or \
            f.endswith(("_key", "_id", " key", " id")):
        return "integer"
    if f == "date" or name.endswith("Date") or f.endswith(("_date", " date")):
        return "date"
    return "numeric(18,4)" if in_fact else "varchar(255)"


def claim(taken, base):
    name, n = base, 2
    while fold(name) in taken:
        name = "%s_%d" % (base, n)
        n += 1
    taken.add(fold(name))
    return name


def expected_schema(dump):
    """{table: {"columns": [(name, type, notnull, comment)], "pk": [...], "fks": [...]}} with
    canonical types, from the diagram alone."""
    items = dump["items"]
    by_id = {it["id"]: it for it in items}
    tables = [it for it in items if it["kind"] in ("dimension", "fact")]
    rels = [it for it in items if it["kind"] == "relationship"]
    schema = {}
    key_type = {}

    def details(t, k):
        d = t.get("attributeDetails")
        return d[k] if d else {"type": None, "notNull": False, "description": ""}

    for t in tables:
        names = [text(a) for a in t["attributes"]]
        fact = t["kind"] == "fact"
        key = text(t["primaryKey"]) if not fact and t.get("primaryKey") is not None else None
        order = list(range(len(names)))
        if key is not None:
            k = names.index(key)
            order = [k] + [i for i in order if i != k]
        cols = []
        for i in order:
            d = details(t, i)
            is_key = key is not None and i == order[0]
            ctype = d["type"] or default_type(names[i], is_key, fact)
            cols.append((names[i], ctype, bool(d["notNull"]) or is_key, text(d["description"]) or None))
        schema[text(t["name"])] = {"columns": cols, "pk": [key] if key is not None else [], "fks": []}
        if key is not None:
            key_type[t["id"]] = cols[0][1]

    def add_foreign_keys(table_name, refs):
        """refs: [(dimension item, key name)] in order."""
        entry = schema[table_name]
        taken = {fold(c[0]) for c in entry["columns"]}
        uses = {}
        for _d, k in refs:
            uses[fold(k)] = uses.get(fold(k), 0) + 1
        clash = [fold(k) in taken or uses[fold(k)] > 1 for _d, k in refs]
        for (_d, k), c in zip(refs, clash):
            if not c:
                taken.add(fold(k))
        for (d, k), c in zip(refs, clash):
            name = claim(taken, text(d["name"]) + "_" + k) if c else k
            entry["columns"].append((name, key_type[d["id"]], True, None))
            entry["fks"].append((name, text(d["name"]), k))

    # Relationships by identity: the lists' order changes with every load, the SQL must not.
    rels = sorted(rels, key=lambda r: r["id"])
    for t in tables:
        refs = []
        for r in rels:
            src = by_id.get(r["from"]["table"])
            if r["to"]["table"] != t["id"] or src is None or src["kind"] != "dimension":
                continue
            if src.get("primaryKey") is None:
                continue
            if t["kind"] == "dimension" and r["cardinality"] != "1:M":
                continue
            refs.append((src, text(src["primaryKey"])))
        # The editor's own "(FK)" rows must be the same ones.
        assert sorted(k for _d, k in refs) == sorted(text(k) for k in t["inheritedKeys"]), t["name"]
        if refs:
            add_foreign_keys(text(t["name"]), refs)

    taken_tables = {fold(n) for n in schema}
    for r in rels:
        a, b = by_id.get(r["from"]["table"]), by_id.get(r["to"]["table"])
        if r["cardinality"] != "M:N" or a is None or b is None or \
                a["kind"] != "dimension" or b["kind"] != "dimension":
            continue
        name = claim(taken_tables, text(a["name"]) + "_" + text(b["name"]))
        schema[name] = {"columns": [], "pk": [], "fks": []}
        add_foreign_keys(name, [(a, text(a["primaryKey"])), (b, text(b["primaryKey"]))])
        schema[name]["pk"] = [c[0] for c in schema[name]["columns"]]
    return schema


def for_engine(schema, engine):
    out = {}
    for name, t in schema.items():
        out[name] = {
            "columns": [(c, catalog_type(engine, ty), nn, cm if HAS_COMMENTS[engine] else None)
                        for c, ty, nn, cm in t["columns"]],
            "pk": list(t["pk"]),
            "fks": sorted(t["fks"]),
            "other": [],
        }
    return out


# --- reading the engines' catalogs -------------------------------------------------------

def sqlite_catalog(sql, _db):
    db = sqlite3.connect(":memory:")
    db.executescript(sql)
    out = {}
    for (name, kind) in db.execute("SELECT name, type FROM sqlite_schema"):
        if kind == "index" and name.startswith("sqlite_autoindex_"):
            continue
        if kind != "table":
            out.setdefault("<extra>", {"columns": [], "pk": [], "fks": [], "other": []})
            out["<extra>"]["other"].append((kind, name))
            continue
        info = db.execute("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)",
                          (name,)).fetchall()
        fks = db.execute("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)",
                         (name,)).fetchall()
        out[name] = {
            "columns": [(c, ty, bool(nn), None) for c, ty, nn, _pk in info],
            "pk": [c for c, _t, _n, pk in sorted(info, key=lambda r: r[3]) if pk > 0],
            "fks": sorted(tuple(f) for f in fks),
            "other": [],
        }
    return out


def run(cmd, stdin=None, env=None):
    p = subprocess.run(cmd, input=stdin, capture_output=True, env=env)
    if p.returncode != 0:
        raise RuntimeError("%s failed: %s" % (cmd[0], p.stderr.decode("utf-8", "replace")))
    return p.stdout.decode("utf-8")


def json_lines(out):
    return [json.loads(line) for line in out.splitlines() if line.strip()]


class Postgres:
    def __init__(self, env):
        self.base = [os.path.join(env["VORLAN_PG_BIN"], "psql"), "-X", "-q", "-v",
                     "ON_ERROR_STOP=1", "-h", env["VORLAN_PG_HOST"], "-p",
                     env["VORLAN_PG_PORT"], "-U", env["VORLAN_PG_USER"]]

    def catalog(self, sql, db):
        run(self.base + ["-d", "postgres", "-c", 'DROP DATABASE IF EXISTS "%s"' % db])
        run(self.base + ["-d", "postgres", "-c", 'CREATE DATABASE "%s" ENCODING \'UTF8\'' % db])
        try:
            run(self.base + ["-d", db, "-f", "-"], stdin=sql.encode())
            q = self.base + ["-d", db, "-At", "-c"]
            cols = json_lines(run(q + [
                "SELECT json_build_object('t', c.relname, 'c', a.attname, 'ty', "
                "format_type(a.atttypid, a.atttypmod), 'nn', a.attnotnull, 'cm', "
                "col_description(c.oid, a.attnum)) FROM pg_class c JOIN pg_namespace n ON "
                "n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid WHERE "
                "n.nspname = 'public' AND c.relkind = 'r' AND a.attnum > 0 AND NOT "
                "a.attisdropped ORDER BY c.relname, a.attnum"]))
            cons = json_lines(run(q + [
                "SELECT json_build_object('t', c.relname, 'type', k.contype, 'cols', "
                "(SELECT json_agg(a.attname ORDER BY u.o) FROM unnest(k.conkey) WITH ORDINALITY "
                "u(n, o) JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.n), "
                "'ref', r.relname, 'refcols', (SELECT json_agg(a.attname ORDER BY u.o) FROM "
                "unnest(k.confkey) WITH ORDINALITY u(n, o) JOIN pg_attribute a ON a.attrelid = "
                "k.confrelid AND a.attnum = u.n)) FROM pg_constraint k JOIN pg_class c ON c.oid "
                "= k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_class "
                "r ON r.oid = k.confrelid WHERE n.nspname = 'public'"]))
            other = json_lines(run(q + [
                "SELECT json_build_object('k', c.relkind, 'n', c.relname) FROM pg_class c JOIN "
                "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND "
                "c.relkind NOT IN ('r', 'i')"]))
        finally:
            run(self.base + ["-d", "postgres", "-c", 'DROP DATABASE IF EXISTS "%s"' % db])
        return assemble(cols, cons, other, {"p": "pk", "f": "fk"})


class MariaDb:
    def __init__(self, env):
        self.base = ["mariadb", "--no-defaults", "--default-character-set=utf8mb4",
                     "--socket=" + env["VORLAN_MARIADB_SOCKET"], "-u", env["VORLAN_MARIADB_USER"]]

    def catalog(self, sql, db):
        run(self.base + ["-e", "DROP DATABASE IF EXISTS `%s`; CREATE DATABASE `%s`" % (db, db)])
        try:
            run(self.base + [db], stdin=sql.encode())
            q = self.base + ["-N", "-B", "-r", db, "-e"]
            cols = json_lines(run(q + [
                "SELECT JSON_OBJECT('t', TABLE_NAME, 'c', COLUMN_NAME, 'ty', COLUMN_TYPE, 'nn', "
                "IS_NULLABLE = 'NO', 'cm', NULLIF(COLUMN_COMMENT, '')) FROM "
                "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY "
                "TABLE_NAME, ORDINAL_POSITION"]))
            # Keys: one row per constraint column, gathered per constraint below.
            keys = json_lines(run(q + [
                "SELECT JSON_OBJECT('t', k.TABLE_NAME, 'name', k.CONSTRAINT_NAME, 'type', "
                "c.CONSTRAINT_TYPE, 'col', k.COLUMN_NAME, 'ref', k.REFERENCED_TABLE_NAME, "
                "'refcol', k.REFERENCED_COLUMN_NAME) FROM information_schema.TABLE_CONSTRAINTS c "
                "LEFT JOIN information_schema.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = "
                "c.CONSTRAINT_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME AND k.CONSTRAINT_NAME = "
                "c.CONSTRAINT_NAME WHERE c.CONSTRAINT_SCHEMA = DATABASE() ORDER BY "
                "k.TABLE_NAME, k.CONSTRAINT_NAME, k.ORDINAL_POSITION"]))
            other = json_lines(run(q + [
                "SELECT JSON_OBJECT('k', TABLE_TYPE, 'n', TABLE_NAME) FROM "
                "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE <> "
                "'BASE TABLE'"]))
        finally:
            run(self.base + ["-e", "DROP DATABASE IF EXISTS `%s`" % db])
        cons = {}
        for k in keys:
            c = cons.setdefault((k["t"], k["name"]), {"t": k["t"], "type": k["type"], "cols": [],
                                                     "ref": k["ref"], "refcols": []})
            c["cols"].append(k["col"])
            if k["refcol"] is not None:
                c["refcols"].append(k["refcol"])
        return assemble(cols, list(cons.values()), other,
                        {"PRIMARY KEY": "pk", "FOREIGN KEY": "fk"})


class DuckDb:
    def __init__(self, node_dir):
        self.node_dir = node_dir

    def catalog(self, sql, _db):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "duckdb_catalog.mjs")
        env = dict(os.environ, NODE_PATH=os.path.join(self.node_dir, "node_modules"))
        with tempfile.NamedTemporaryFile("w", suffix=".sql", encoding="utf-8", newline="") as f:
            f.write(sql)
            f.flush()
            got = json.loads(run(["node", script, f.name], env=env))
        return assemble(got["columns"], got["constraints"], got["other"],
                        {"PRIMARY KEY": "pk", "FOREIGN KEY": "fk", "NOT NULL": None})


def assemble(cols, cons, other, kinds):
    out = {}

    def table(name):
        return out.setdefault(name, {"columns": [], "pk": [], "fks": [], "other": []})

    for c in cols:
        table(c["t"])["columns"].append((c["c"], c["ty"], bool(c["nn"]), c["cm"]))
    for k in cons:
        kind = kinds.get(k["type"], "other")
        if kind == "pk":
            table(k["t"])["pk"] = list(k["cols"])
        elif kind == "fk":
            for col, refcol in zip(k["cols"], k["refcols"]):
                table(k["t"])["fks"].append((col, k["ref"], refcol))
        elif kind == "other":
            table(k["t"])["other"].append((k["type"], k["cols"]))
    for t in out.values():
        t["fks"].sort()
    for o in other:
        table("<extra>")["other"].append((o["k"], o["n"]))
    return out


def compare(expected, actual):
    problems = []
    for name in sorted(set(expected) | set(actual), key=repr):
        if name not in actual:
            problems.append("missing table %r" % name)
            continue
        if name not in expected:
            problems.append("extra table %r: %r" % (name, actual[name]))
            continue
        e, a = expected[name], actual[name]
        for part in ("columns", "pk", "fks", "other"):
            if [tuple(x) if isinstance(x, list) else x for x in e[part]] != \
                    [tuple(x) if isinstance(x, list) else x for x in a[part]]:
                problems.append("table %r %s:\n  expected %r\n  got      %r" %
                                (name, part, e[part], a[part]))
    return problems


def engine_for(args):
    """The engine's catalog reader, or the reason it is not available."""
    if args.engine == "sqlite":
        return sqlite_catalog, None
    env = {}
    if args.env and os.path.exists(args.env):
        with open(args.env) as f:
            for line in f:
                m = re.fullmatch(r"(\w+)='?(.*?)'?", line.strip())
                if m:
                    env[m.group(1)] = m.group(2)
    if args.engine == "postgresql":
        if "VORLAN_PG_HOST" not in env:
            return None, "the PostgreSQL server did not start (see db_servers)"
        return Postgres(env).catalog, None
    if args.engine == "mariadb":
        if "VORLAN_MARIADB_SOCKET" not in env:
            return None, "the MariaDB server did not start (see db_servers)"
        return MariaDb(env).catalog, None
    if not args.node_dir or not os.path.isdir(os.path.join(args.node_dir, "node_modules",
                                                           "@duckdb", "node-api")):
        return None, "the @duckdb/node-api package is not installed"
    return DuckDb(args.node_dir).catalog, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorlan", required=True)
    ap.add_argument("--engine", required=True, choices=sorted(CATALOG_TYPES))
    ap.add_argument("--env")
    ap.add_argument("--node-dir")
    ap.add_argument("--refuse", action="append", default=[])
    ap.add_argument("pmo", nargs="+")
    args = ap.parse_args()

    catalog, missing = engine_for(args)
    if catalog is None:
        print("%s: %s" % (args.engine, missing), file=sys.stderr)
        return 2 if STRICT else SKIP

    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for n, pmo in enumerate(args.pmo):
            label = os.path.basename(pmo)
            out = os.path.join(tmp, "out.sql")
            dump = json.loads(run([args.vorlan, "--dump", pmo]))
            p = subprocess.run([args.vorlan, "--export", out, pmo, "--dialect", args.engine],
                               capture_output=True)
            if p.returncode != 0:
                print("FAIL %s: the export was refused: %s" % (label, p.stderr.decode()))
                failures += 1
                continue
            with open(out, "rb") as f:  # as written: no line-end translation
                sql = f.read().decode("utf-8")
            expected = for_engine(expected_schema(dump), args.engine)
            try:
                actual = catalog(sql, "vorlan_check_%d" % n)
            except Exception as e:  # the engine refused the script
                print("FAIL %s: %s" % (label, e))
                failures += 1
                continue
            problems = compare(expected, actual)
            columns = sum(len(t["columns"]) for t in expected.values())
            fks = sum(len(t["fks"]) for t in expected.values())
            if problems:
                failures += 1
                print("FAIL %s:\n%s" % (label, "\n".join(problems[:20])))
            else:
                print("ok   %s: %d tables, %d columns, %d foreign keys match" %
                      (label, len(expected), columns, fks))
        for pmo in args.refuse:
            label = os.path.basename(pmo)
            out = os.path.join(tmp, "refused.sql")
            p = subprocess.run([args.vorlan, "--export", out, pmo, "--dialect", args.engine],
                               capture_output=True)
            err = p.stderr.decode("utf-8", "replace")
            if p.returncode == 0 or os.path.exists(out) or err.count("\n") != 1:
                failures += 1
                print("FAIL %s: expected a refusal with one line, got %d: %r" %
                      (label, p.returncode, err))
            else:
                print("ok   %s: refused: %s" % (label, err.strip()))
    passed = len(args.pmo) + len(args.refuse) - failures
    print("%d passed, %d failed" % (passed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
