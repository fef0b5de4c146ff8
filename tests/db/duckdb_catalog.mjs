// Runs a SQL script in a fresh in-memory DuckDB and prints the catalog of what it made as
// JSON: {"columns": [...], "constraints": [...], "other": [...]}.
// Usage: node duckdb_catalog.mjs SCRIPT.sql   (NODE_PATH names the node_modules folder)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

// NODE_PATH is honoured by require, not by import: resolve the package through it.
const require = createRequire(path.join(process.env.NODE_PATH ?? '.', 'x.js'));
const { DuckDBInstance } = await import(require.resolve('@duckdb/node-api'));

const sql = readFileSync(process.argv[2], 'utf8');
const instance = await DuckDBInstance.create(':memory:');
const con = await instance.connect();
await con.run(sql);
const rows = async (q) => (await con.runAndReadAll(q)).getRowObjectsJson();
const columns = await rows(
  `SELECT table_name AS t, column_name AS c, data_type AS ty, NOT is_nullable AS nn,
          comment AS cm
     FROM duckdb_columns() WHERE NOT internal AND schema_name = 'main'
    ORDER BY table_name, column_index`);
const constraints = await rows(
  `SELECT table_name AS t, constraint_type AS type, constraint_column_names AS cols,
          referenced_table AS ref, referenced_column_names AS refcols
     FROM duckdb_constraints() WHERE schema_name = 'main'`);
const other = await rows(
  `SELECT 'view' AS k, view_name AS n FROM duckdb_views() WHERE NOT internal
   UNION ALL
   SELECT 'sequence', sequence_name FROM duckdb_sequences()`);
process.stdout.write(JSON.stringify({ columns, constraints, other }));
