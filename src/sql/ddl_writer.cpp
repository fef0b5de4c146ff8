/*
 * Turns a schema plan into the text of a DDL script for one dialect. Run appends to a single
 * string in a fixed order: a heading, the encoding setting where the dialect has one here, the
 * CREATE TABLE statements, then the foreign keys that had to wait. CreateTable and References add
 * to that same string, so the order of calls is the order of the script.
 */
#include "sql/ddl_writer.h"

#include "sql/sql_text.h"

namespace vorlan {

namespace {

class DdlWriter {
  public:
    DdlWriter(const SchemaPlan& plan, SqlDialect d) : plan_(plan), d_(d) {}

    std::string Run() {
        out_ = "-- Written by Vorlan for ";
        out_ += DialectName(d_);
        out_ += ".\n";
        if (d_ == SqlDialect::PostgreSql) {
            out_ += "SET client_encoding = 'UTF8';\n";
        } else if (d_ == SqlDialect::MariaDb) {
            out_ += "SET NAMES utf8mb4;\n";
        }
        for (const PlanTable& t : plan_.tables) {
            CreateTable(t);
        }
        for (const PlanTable& t : plan_.tables) {
            for (const PlanForeignKey& fk : t.foreignKeys) {
                // The opposite of the test in CreateTable, so a key is written in exactly one of
                // the two places. By now both ends of a cycle have been created.
                if (fk.deferred && d_ != SqlDialect::Sqlite) {
                    out_ += "\nALTER TABLE " + Id(t.name) + " ADD ";
                    References(t, fk);
                    out_ += ";\n";
                }
            }
        }
        // A member is not moved on return by itself, hence the move. It uses up the text, so Run
        // serves once per writer.
        return std::move(out_);
    }

  private:
    std::string Id(std::string_view name) const { return QuoteIdentifier(name, d_); }

    // Starts at the words FOREIGN KEY so that the same text fits inside CREATE TABLE and after
    // ADD. The plan's references are indexes and must be in range.
    void References(const PlanTable& t, const PlanForeignKey& fk) {
        const PlanTable& target = plan_.tables[fk.target];
        out_ += "FOREIGN KEY (" + Id(t.columns[fk.column].name) + ") REFERENCES " +
                Id(target.name) + " (" + Id(target.columns[fk.targetColumn].name) + ")";
    }

    void CreateTable(const PlanTable& t) {
        out_ += "\nCREATE TABLE " + Id(t.name) + " (";
        // Columns and keys share this separator: a bare line break before the first entry, a comma
        // and line break afterwards, so no comma is left before the closing bracket.
        const char* sep = "\n    ";
        for (const PlanColumn& c : t.columns) {
            out_ += sep;
            sep = ",\n    ";
            out_ += Id(c.name) + " " + TypeSql(c.type, d_);
            if (c.notNull) {
                out_ += " NOT NULL";
            }
            if (d_ == SqlDialect::MariaDb && !c.description.empty()) {
                out_ += " COMMENT " + QuoteString(c.description, d_);
            }
        }
        if (!t.primaryKey.empty()) {
            out_ += sep;
            out_ += "PRIMARY KEY (";
            for (size_t k = 0; k < t.primaryKey.size(); ++k) {
                out_ += (k == 0 ? "" : ", ") + Id(t.columns[t.primaryKey[k]].name);
            }
            out_ += ")";
        }
        for (const PlanForeignKey& fk : t.foreignKeys) {
            if (!fk.deferred || d_ == SqlDialect::Sqlite) {
                out_ += sep;
                References(t, fk);
            }
        }
        out_ += "\n)";
        if (d_ == SqlDialect::MariaDb) {
            out_ += " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
            if (!t.description.empty()) {
                out_ += " COMMENT=" + QuoteString(t.description, d_);
            }
        }
        out_ += ";\n";
        // MariaDB took its descriptions inline above; these two need separate statements once the
        // table exists, and SQLite gets none.
        if (d_ == SqlDialect::PostgreSql || d_ == SqlDialect::DuckDb) {
            if (!t.description.empty()) {
                out_ += "COMMENT ON TABLE " + Id(t.name) + " IS " + QuoteString(t.description, d_) +
                        ";\n";
            }
            for (const PlanColumn& c : t.columns) {
                if (!c.description.empty()) {
                    out_ += "COMMENT ON COLUMN " + Id(t.name) + "." + Id(c.name) + " IS " +
                            QuoteString(c.description, d_) + ";\n";
                }
            }
        }
    }

    const SchemaPlan& plan_;
    const SqlDialect d_;
    std::string out_;
};

}  // namespace

std::string WriteDdl(const SchemaPlan& plan, SqlDialect dialect) {
    return DdlWriter(plan, dialect).Run();
}

}  // namespace vorlan
