#include "sql/model_check.h"

#include <unordered_map>
#include <unordered_set>

#include "model/relationship.h"
#include "model/table.h"
#include "model/utf8.h"
#include "model/vorlan_doc.h"
#include "sql/sql_text.h"

namespace vorlan {

namespace {

// Long names are cut in messages; the item id points at the whole thing.
std::string Quoted(std::string_view name) {
    constexpr size_t kShown = 60;
    std::string shown(name.substr(0, kShown));
    for (char& c : shown) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    return "\"" + shown + (name.size() > kShown ? "...\"" : "\"");
}

const char* KindOf(const DiagramItem& item) {
    return item.TypeCode() == kFactCode ? "Fact table " : "Dimension table ";
}

// Why a text cannot go into SQL at all, or empty.
std::string Unwritable(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return "holds a zero byte";
    }
    if (!IsValidUtf8(text)) {
        return "is not valid UTF-8";
    }
    return {};
}

class Checker {
  public:
    Checker(const VorlanDoc& doc, Findings& out) : doc_(doc), out_(out) {}

    void Run() {
        std::unordered_set<std::string> tableNames;
        for (const DiagramItem* item : doc_.GetTables()) {
            CheckTable(static_cast<const Table&>(*item), tableNames);
        }
        for (const DiagramItem* item : doc_.GetRelationships()) {
            CheckRelationship(static_cast<const Relationship&>(*item));
        }
        CheckUse();
        CheckKeyNames();
    }

  private:
    void Add(Severity s, const char* code, std::string message, int32_t item) {
        out_.push_back({s, code, std::move(message), item});
    }

    void CheckTable(const Table& table, std::unordered_set<std::string>& names) {
        const std::string what = KindOf(table) + Quoted(table.name);
        if (table.name.empty()) {
            Add(Severity::Error, "empty-table-name", KindOf(table) + std::string("without a name."),
                table.id);
        } else if (!names.insert(FoldName(table.name)).second) {
            Add(Severity::Error, "duplicate-table",
                what +
                    ": another table has this name (names that differ only in case count "
                    "as one).",
                table.id);
        }
        if (const std::string why = Unwritable(table.name); !why.empty()) {
            Add(Severity::Error, "unwritable-name", what + ": the name " + why + ".", table.id);
        }
        if (const std::string why = Unwritable(table.description); !why.empty()) {
            Add(Severity::Error, "unwritable-description",
                what + ": the table's description " + why + ".", table.id);
        }
        std::unordered_set<std::string> attributes;
        for (const auto& a : table.attributes) {
            if (a->name.empty()) {
                Add(Severity::Error, "empty-attribute", what + " has an attribute without a name.",
                    table.id);
                continue;
            }
            if (!attributes.insert(FoldName(a->name)).second) {
                Add(Severity::Error, "duplicate-attribute",
                    what + ": the attribute " + Quoted(a->name) +
                        " is there twice (names that differ only in case count as one).",
                    table.id);
            }
            if (const std::string why = Unwritable(a->name); !why.empty()) {
                Add(Severity::Error, "unwritable-name",
                    what + ": the attribute name " + Quoted(a->name) + " " + why + ".", table.id);
            }
            if (const std::string why = Unwritable(a->description); !why.empty()) {
                Add(Severity::Error, "unwritable-description",
                    what + ": the description of " + Quoted(a->name) + " " + why + ".", table.id);
            }
            const TypeParse again = ParseColumnType(TypeName(a->type));
            if (a->type.IsSet() && (!again.type || *again.type != a->type)) {
                Add(Severity::Error, "unknown-type",
                    what + ": the attribute " + Quoted(a->name) + " has a type not in the set.",
                    table.id);
            }
        }
    }

    void CheckRelationship(const Relationship& rel) {
        const Table* from = rel.fromTable;
        const Table* to = rel.toTable;
        if (from == nullptr || to == nullptr) {
            Add(Severity::Error, "dangling-relationship",
                "A relationship" +
                    (from != nullptr ? " from " + Quoted(from->name)
                                     : (to != nullptr ? " to " + Quoted(to->name) : "")) +
                    " is missing a table.",
                rel.id);
            return;
        }
        if (from->TypeCode() == kFactCode) {
            Add(Severity::Warning, "from-fact",
                "The relationship from fact table " + Quoted(from->name) + " to " +
                    Quoted(to->name) + " yields no foreign key.",
                rel.id);
            return;
        }
        const auto* dim = static_cast<const DimensionTable*>(from);
        const bool bridge =
            rel.kind == int32_t(RelationshipKind::ManyToMany) && to->TypeCode() == kDimensionCode;
        if (dim->primaryKey == nullptr) {
            Add(Severity::Error, "referenced-without-key",
                "Dimension table " + Quoted(dim->name) + " is referenced by " + Quoted(to->name) +
                    " but has no primary key.",
                dim->id);
        }
        if (bridge && static_cast<const DimensionTable*>(to)->primaryKey == nullptr) {
            Add(Severity::Error, "referenced-without-key",
                "Dimension table " + Quoted(to->name) + " is joined many-to-many with " +
                    Quoted(dim->name) + " but has no primary key for the bridge table.",
                to->id);
        }
    }

    // Facts that no dimension points at, dimensions from which no fact can be reached.
    void CheckUse() {
        for (const DiagramItem* item : doc_.GetFacts()) {
            const auto& fact = static_cast<const Table&>(*item);
            bool any = false;
            for (const Relationship* rel : fact.incoming) {
                any = any ||
                      (rel->fromTable != nullptr && rel->fromTable->TypeCode() == kDimensionCode);
            }
            if (!any) {
                Add(Severity::Warning, "fact-without-dimensions",
                    "Fact table " + Quoted(fact.name) + " has no dimensions.", fact.id);
            }
        }
        // Tables from which a fact can be reached along relationships: walked backwards
        // from the facts, so each table is visited once.
        std::unordered_set<const Table*> reaches;
        std::vector<const Table*> stack;
        for (const DiagramItem* item : doc_.GetFacts()) {
            stack.push_back(static_cast<const Table*>(item));
        }
        while (!stack.empty()) {
            const Table* t = stack.back();
            stack.pop_back();
            for (const Relationship* rel : t->incoming) {
                if (rel->fromTable != nullptr && reaches.insert(rel->fromTable).second) {
                    stack.push_back(rel->fromTable);
                }
            }
        }
        for (const DiagramItem* item : doc_.GetDimensions()) {
            const auto* dim = static_cast<const Table*>(item);
            if (reaches.count(dim) == 0) {
                Add(Severity::Warning, "unused-dimension",
                    "Dimension table " + Quoted(dim->name) + " is used by no fact table.", dim->id);
            }
        }
    }

    // Dimensions whose primary keys share a name (imported schemas often call every key "id"):
    // the foreign-key columns they give facts are renamed, and the Dimensions dialog refuses
    // such a clash when it is made there.
    void CheckKeyNames() {
        std::unordered_map<std::string, const DimensionTable*> first;
        for (const DiagramItem* item : doc_.GetDimensions()) {
            const auto* dim = static_cast<const DimensionTable*>(item);
            if (dim->primaryKey == nullptr) {
                continue;
            }
            const auto [at, added] = first.emplace(dim->primaryKey->name, dim);
            if (!added) {
                Add(Severity::Warning, "shared-key-name",
                    "Dimension table " + Quoted(dim->name) + " has a primary key named " +
                        Quoted(dim->primaryKey->name) + ", as " + Quoted(at->second->name) +
                        " has.",
                    dim->id);
            }
        }
    }

    const VorlanDoc& doc_;
    Findings& out_;
};

// The bytes MariaDB counts for a column against its row limit, characters taken at their
// widest (4 bytes in utf8mb4); texts and blobs count only their pointer.
int64_t MariaDbColumnBytes(const ColumnType& t) {
    auto decimalDigits = [](int32_t digits) {
        static constexpr int kLeftover[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
        return int64_t(digits / 9) * 4 + kLeftover[digits % 9];
    };
    switch (t.kind) {
        case TypeKind::Varchar:
            return int64_t(t.length) * 4 + (t.length * 4 > 255 ? 2 : 1);
        case TypeKind::Char:
            return int64_t(t.length) * 4;
        case TypeKind::Decimal:
        case TypeKind::Numeric:
            return decimalDigits(t.length - t.scale) + decimalDigits(t.scale);
        case TypeKind::BigInt:
        case TypeKind::Double:
        case TypeKind::Timestamp:
            return 8;
        case TypeKind::Text:
        case TypeKind::Binary:
            return 12;
        case TypeKind::Uuid:
            return 16;
        default:
            return 4;
    }
}

constexpr int64_t kMariaDbRowLimit = 65535;

// What a dialect refuses or changes in the planned schema.
void CheckDialect(const SchemaPlan& plan, SqlDialect d, bool chosen, Findings& out) {
    const Severity severity = chosen ? Severity::Error : Severity::Warning;
    const std::string in = std::string(" in ") + DialectName(d);
    const size_t limit = IdentifierLimit(d);
    auto add = [&](const char* code, const PlanTable& t, const std::string& message) {
        out.push_back(
            {severity, code, "Table " + Quoted(t.name) + ": " + message + in + ".", t.itemId});
    };
    auto checkName = [&](const PlanTable& t, const std::string& name, const char* what) {
        if (limit != 0 && IdentifierLength(name, d) > limit) {
            add("name-too-long", t,
                std::string(what) + Quoted(name) + " is longer than the " + std::to_string(limit) +
                    (d == SqlDialect::MariaDb ? " characters" : " bytes") + " a name may have");
        }
        if (d == SqlDialect::MariaDb && !name.empty() && name.back() == ' ') {
            add("name-ends-in-space", t,
                std::string(what) + Quoted(name) +
                    " ends in a space, "
                    "which is refused");
        }
        if (d == SqlDialect::MariaDb) {
            for (unsigned char c : name) {
                if (c >= 0xF0) {
                    add("name-outside-bmp", t,
                        std::string(what) + Quoted(name) +
                            " holds a character beyond U+FFFF, which is refused");
                    break;
                }
            }
        }
    };
    for (const PlanTable& t : plan.tables) {
        checkName(t, t.name, "the name ");
        if (d == SqlDialect::MariaDb && t.description.size() > 2048) {
            add("description-too-long", t, "its description is longer than 2048 bytes");
        }
        for (const PlanColumn& c : t.columns) {
            checkName(t, c.name, "the column ");
            if (d == SqlDialect::MariaDb && c.description.size() > 1024) {
                add("description-too-long", t,
                    "the description of " + Quoted(c.name) + " is longer than 1024 bytes");
            }
        }
        if (d == SqlDialect::MariaDb) {
            int64_t row = 1;
            for (const PlanColumn& c : t.columns) {
                row += MariaDbColumnBytes(c.type);
            }
            row += int64_t(t.columns.size() + 7) / 8;  // the null flags
            if (row > kMariaDbRowLimit) {
                add("row-too-large", t,
                    "its columns may need " + std::to_string(row) + " bytes a row, more than the " +
                        std::to_string(kMariaDbRowLimit) + " allowed (use text for long texts)");
            }
            for (size_t k : t.primaryKey) {
                const TypeKind kind = t.columns[k].type.kind;
                if (kind == TypeKind::Text || kind == TypeKind::Binary) {
                    add("unkeyable-type", t,
                        "the key " + Quoted(t.columns[k].name) + " of type " +
                            TypeName(t.columns[k].type) + " cannot be a key");
                }
            }
        }
        if (d == SqlDialect::DuckDb) {
            for (const PlanForeignKey& fk : t.foreignKeys) {
                if (fk.deferred) {
                    add("reference-cycle", t,
                        "its references form a cycle, whose keys cannot be added afterwards");
                    break;
                }
            }
        }
    }
}

void NoteQuoting(const SchemaPlan& plan, Findings& out) {
    for (const PlanTable& t : plan.tables) {
        std::vector<std::string> names;
        if (NeedsQuoting(t.name)) {
            names.push_back(Quoted(t.name));
        }
        for (const PlanColumn& c : t.columns) {
            if (NeedsQuoting(c.name)) {
                names.push_back(Quoted(c.name));
            }
        }
        if (names.empty()) {
            continue;
        }
        out.push_back({Severity::Warning, "needs-quoting",
                       "Table " + Quoted(t.name) +
                           ": names that SQL must quote: " + ListForMessage(names) + ".",
                       t.itemId});
    }
}

}  // namespace

CheckResult CheckModel(const VorlanDoc& doc, std::optional<SqlDialect> dialect) {
    CheckResult result;
    Checker(doc, result.findings).Run();
    if (HasErrors(result.findings)) {
        return result;
    }
    SchemaPlan plan = PlanSchema(doc, result.findings);
    NoteQuoting(plan, result.findings);
    if (dialect) {
        CheckDialect(plan, *dialect, true, result.findings);
    } else {
        for (SqlDialect d : kAllDialects) {
            CheckDialect(plan, d, false, result.findings);
        }
    }
    result.plan = std::move(plan);
    return result;
}

}  // namespace vorlan
