/*
 * Checks a diagram in two stages and collects what it finds in one list. Checker first looks at
 * the model itself: names, types, relationships and use. Only if that yields no error is the
 * schema planned, and the plan is then examined for names that need quotes and for what the
 * dialects refuse. The stages append to the same findings, so their order is the order of the
 * report. CheckModel at the end drives it all and hands back the plan with the findings.
 */
#include "sql/model_check.h"

#include <unordered_map>
#include <unordered_set>

#include "model/relationship.h"
#include "model/table.h"
#include "model/texts.h"
#include "model/utf8.h"
#include "model/vorlan_doc.h"
#include "sql/sql_text.h"

namespace vorlan {

namespace {

// Long names are cut in messages; the item id points at the whole thing.
std::string Quoted(std::string_view name) {
    // The limit counts bytes: a name of 60 is shown whole, one of 61 as its first 60 and three
    // dots. Line breaks and tabs become spaces so that a finding stays on one line.
    constexpr size_t kShown = 60;
    std::string shown(name.substr(0, kShown));
    for (char& c : shown) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    return "\"" + shown + (name.size() > kShown ? "...\"" : "\"");
}

// "Fact table "NAME"" or "Dimension table "NAME"".
std::string KindOf(const DiagramItem& item, std::string_view name) {
    // Anything that is not a fact table is called a dimension here, so pass only items of these
    // two kinds.
    return FillIn(item.TypeCode() == kFactCode ? Tr("vorlan::ModelCheck", "Fact table %1")
                                               : Tr("vorlan::ModelCheck", "Dimension table %1"),
                  {Quoted(name)});
}

// Why a text cannot go into SQL at all, or empty.
std::string Unwritable(std::string_view text) {
    // A zero byte is well-formed UTF-8, so the test below cannot be relied on to catch it. The
    // results are sentence ends that the callers put after "the name" or "the description".
    if (text.find('\0') != std::string_view::npos) {
        return Tr("vorlan::ModelCheck", "holds a zero byte");
    }
    if (!IsValidUtf8(text)) {
        return Tr("vorlan::ModelCheck", "is not valid UTF-8");
    }
    return {};
}

// One pass over the document's items. It reads the document and appends to the caller's list,
// holding both by reference, so both must outlive it.
class Checker {
  public:
    Checker(const VorlanDoc& doc, Findings& out) : doc_(doc), out_(out) {}

    void Run() {
        // One set for facts and dimensions together, since both become tables of the same schema
        // and their names must not meet.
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
        const std::string what = KindOf(table, table.name);
        if (table.name.empty()) {
            Add(Severity::Error, "empty-table-name",
                table.TypeCode() == kFactCode
                    ? Tr("vorlan::ModelCheck", "Fact table without a name.")
                    : Tr("vorlan::ModelCheck", "Dimension table without a name."),
                table.id);
        } else if (!names.insert(FoldName(table.name)).second) {
            Add(Severity::Error, "duplicate-table",
                FillIn(Tr("vorlan::ModelCheck",
                          "%1: another table has this name (names that differ "
                          "only in case count as one)."),
                       {what}),
                table.id);
        }
        if (const std::string why = Unwritable(table.name); !why.empty()) {
            Add(Severity::Error, "unwritable-name",
                FillIn(Tr("vorlan::ModelCheck", "%1: the name %2."), {what, why}), table.id);
        }
        if (const std::string why = Unwritable(table.description); !why.empty()) {
            Add(Severity::Error, "unwritable-description",
                FillIn(Tr("vorlan::ModelCheck", "%1: the table's description %2."), {what, why}),
                table.id);
        }
        // A fresh set for each table: the same attribute name in two tables is no clash.
        std::unordered_set<std::string> attributes;
        for (const auto& a : table.attributes) {
            if (a->name.empty()) {
                Add(Severity::Error, "empty-attribute",
                    FillIn(Tr("vorlan::ModelCheck", "%1 has an attribute without a name."), {what}),
                    table.id);
                // Without a name the other messages could not say which attribute they mean, so
                // its description and type are looked at only once it has one.
                continue;
            }
            if (!attributes.insert(FoldName(a->name)).second) {
                Add(Severity::Error, "duplicate-attribute",
                    FillIn(Tr("vorlan::ModelCheck",
                              "%1: the attribute %2 is there twice (names that "
                              "differ only in case count as one)."),
                           {what, Quoted(a->name)}),
                    table.id);
            }
            if (const std::string why = Unwritable(a->name); !why.empty()) {
                Add(Severity::Error, "unwritable-name",
                    FillIn(Tr("vorlan::ModelCheck", "%1: the attribute name %2 %3."),
                           {what, Quoted(a->name), why}),
                    table.id);
            }
            if (const std::string why = Unwritable(a->description); !why.empty()) {
                Add(Severity::Error, "unwritable-description",
                    FillIn(Tr("vorlan::ModelCheck", "%1: the description of %2 %3."),
                           {what, Quoted(a->name), why}),
                    table.id);
            }
            // A type belongs to the set if its written name parses back to an equal type. An
            // attribute with no type set passes, as the condition below asks for IsSet first.
            const TypeParse again = ParseColumnType(TypeName(a->type));
            if (a->type.IsSet() && (!again.type || *again.type != a->type)) {
                Add(Severity::Error, "unknown-type",
                    FillIn(
                        Tr("vorlan::ModelCheck", "%1: the attribute %2 has a type not in the set."),
                        {what, Quoted(a->name)}),
                    table.id);
            }
        }
    }

    // Tests the ends in an order the later steps depend on: both tables present, then a dimension
    // at the start, then the keys that the foreign keys will refer to.
    void CheckRelationship(const Relationship& rel) {
        const Table* from = rel.fromTable;
        const Table* to = rel.toTable;
        if (from == nullptr || to == nullptr) {
            Add(Severity::Error, "dangling-relationship",
                from != nullptr
                    ? FillIn(Tr("vorlan::ModelCheck", "A relationship from %1 is missing a table."),
                             {Quoted(from->name)})
                    : (to != nullptr
                           ? FillIn(Tr("vorlan::ModelCheck",
                                       "A relationship to %1 is missing a table."),
                                    {Quoted(to->name)})
                           : Tr("vorlan::ModelCheck", "A relationship is missing a table.")),
                rel.id);
            // The code below reads both tables, so a missing one has to end the check here.
            return;
        }
        if (from->TypeCode() == kFactCode) {
            Add(Severity::Warning, "from-fact",
                FillIn(Tr("vorlan::ModelCheck",
                          "The relationship from fact table %1 to %2 yields no foreign key."),
                       {Quoted(from->name), Quoted(to->name)}),
                rel.id);
            // Only a warning, so the model can still be planned. Returning here is also what makes
            // the cast to DimensionTable below valid.
            return;
        }
        const auto* dim = static_cast<const DimensionTable*>(from);
        // Many-to-many between two dimensions needs a bridge table that refers to both, so both
        // must have a primary key. Many-to-many into a fact does not count as a bridge, and only
        // the dimension's key is asked for.
        const bool bridge =
            rel.kind == int32_t(RelationshipKind::ManyToMany) && to->TypeCode() == kDimensionCode;
        // The finding carries the table's id, not the relationship's, because the key has to be
        // added to the table. A dimension without a key that three relationships start from is
        // reported three times.
        if (dim->primaryKey == nullptr) {
            Add(Severity::Error, "referenced-without-key",
                FillIn(Tr("vorlan::ModelCheck",
                          "Dimension table %1 is referenced by %2 but has no primary key."),
                       {Quoted(dim->name), Quoted(to->name)}),
                dim->id);
        }
        if (bridge && static_cast<const DimensionTable*>(to)->primaryKey == nullptr) {
            Add(Severity::Error, "referenced-without-key",
                FillIn(Tr("vorlan::ModelCheck",
                          "Dimension table %1 is joined many-to-many with %2 but "
                          "has no primary key for the bridge table."),
                       {Quoted(to->name), Quoted(dim->name)}),
                to->id);
        }
    }

    // Facts that no dimension points at, dimensions from which no fact can be reached.
    void CheckUse() {
        for (const DiagramItem* item : doc_.GetFacts()) {
            const auto& fact = static_cast<const Table&>(*item);
            bool any = false;
            for (const Relationship* rel : fact.incoming) {
                // A relationship coming from another fact does not count, so a fact fed only by
                // facts is still reported.
                any = any ||
                      (rel->fromTable != nullptr && rel->fromTable->TypeCode() == kDimensionCode);
            }
            if (!any) {
                Add(Severity::Warning, "fact-without-dimensions",
                    FillIn(Tr("vorlan::ModelCheck", "Fact table %1 has no dimensions."),
                           {Quoted(fact.name)}),
                    fact.id);
            }
        }
        // Tables from which a fact can be reached along relationships: walked backwards
        // from the facts, so each table is visited once.
        std::unordered_set<const Table*> reaches;
        // An explicit stack in place of recursion, so a long chain of tables does not deepen the
        // call stack.
        std::vector<const Table*> stack;
        for (const DiagramItem* item : doc_.GetFacts()) {
            stack.push_back(static_cast<const Table*>(item));
        }
        while (!stack.empty()) {
            const Table* t = stack.back();
            stack.pop_back();
            for (const Relationship* rel : t->incoming) {
                // A table goes on the stack from here only when it is new to the set, which ends
                // the walk even if relationships form a circle. With A to B to a fact F, popping F
                // adds B and popping B adds A, so A counts as used although it does not touch F
                // itself.
                if (rel->fromTable != nullptr && reaches.insert(rel->fromTable).second) {
                    stack.push_back(rel->fromTable);
                }
            }
        }
        for (const DiagramItem* item : doc_.GetDimensions()) {
            const auto* dim = static_cast<const Table*>(item);
            if (reaches.count(dim) == 0) {
                Add(Severity::Warning, "unused-dimension",
                    FillIn(Tr("vorlan::ModelCheck", "Dimension table %1 is used by no fact table."),
                           {Quoted(dim->name)}),
                    dim->id);
            }
        }
    }

    // Dimensions whose primary keys share a name (imported schemas often call every key "id"):
    // the foreign-key columns they give facts are renamed, and the Dimensions dialog refuses
    // such a clash when it is made there.
    void CheckKeyNames() {
        // Keeps the first dimension seen for a key name, as emplace leaves an existing entry
        // alone. If three dimensions have the key "id", the second and the third are reported,
        // both naming the first.
        std::unordered_map<std::string, const DimensionTable*> first;
        for (const DiagramItem* item : doc_.GetDimensions()) {
            const auto* dim = static_cast<const DimensionTable*>(item);
            if (dim->primaryKey == nullptr) {
                continue;
            }
            const auto [at, added] = first.emplace(dim->primaryKey->name, dim);
            if (!added) {
                Add(Severity::Warning, "shared-key-name",
                    FillIn(Tr("vorlan::ModelCheck",
                              "Dimension table %1 has a primary key named %2, as "
                              "%3 has."),
                           {Quoted(dim->name), Quoted(dim->primaryKey->name),
                            Quoted(at->second->name)}),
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
        // Decimals are packed nine digits to four bytes, with this many bytes for the zero to
        // eight digits left over. The digits before and after the point are packed apart:
        // decimal(10,2) has 8 and 2, so 4 + 1 = 5 bytes. The scale must not exceed the length,
        // since a negative count would index outside the table.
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
    const size_t limit = IdentifierLimit(d);
    auto add = [&](const char* code, const PlanTable& t, const std::string& message) {
        out.push_back({severity, code,
                       FillIn(Tr("vorlan::ModelCheck", "Table %1: %2 in %3."),
                              {Quoted(t.name), message, DialectName(d)}),
                       t.itemId});
    };
    auto checkName = [&](const PlanTable& t, const std::string& name, bool column) {
        // Spelled out only for a finding: most names pass, and this runs after every edit.
        auto what = [&] {
            return FillIn(column ? Tr("vorlan::ModelCheck", "the column %1")
                                 : Tr("vorlan::ModelCheck", "the name %1"),
                          {Quoted(name)});
        };
        // A limit of 0 means that the dialect sets none. The length comes from IdentifierLength
        // because the unit differs: characters for MariaDB, bytes for the others, as the two
        // messages say.
        if (limit != 0 && IdentifierLength(name, d) > limit) {
            add("name-too-long", t,
                FillIn(d == SqlDialect::MariaDb
                           ? Tr("vorlan::ModelCheck",
                                "%1 is longer than the %2 characters a name may have")
                           : Tr("vorlan::ModelCheck",
                                "%1 is longer than the %2 bytes a name may have"),
                       {what(), std::to_string(limit)}));
        }
        if (d == SqlDialect::MariaDb && !name.empty() && name.back() == ' ') {
            add("name-ends-in-space", t,
                FillIn(Tr("vorlan::ModelCheck", "%1 ends in a space, which is refused"), {what()}));
        }
        if (d == SqlDialect::MariaDb) {
            for (unsigned char c : name) {
                // In UTF-8 a lead byte of 0xF0 or more starts a four-byte sequence, which is how
                // characters from U+10000 on are written; shorter sequences and continuation bytes
                // stay below it. The byte must be unsigned, as a signed char would not reach 0xF0.
                // The first hit ends the loop, so a name is reported once.
                if (c >= 0xF0) {
                    add("name-outside-bmp", t,
                        FillIn(Tr("vorlan::ModelCheck",
                                  "%1 holds a character beyond U+FFFF, which is refused"),
                               {what()}));
                    break;
                }
            }
        }
    };
    for (const PlanTable& t : plan.tables) {
        checkName(t, t.name, false);
        // The size is in bytes, so text outside ASCII gets there sooner: 700 characters of three
        // bytes make 2100 and are reported.
        if (d == SqlDialect::MariaDb && t.description.size() > 2048) {
            add("description-too-long", t,
                Tr("vorlan::ModelCheck", "its description is longer than 2048 bytes"));
        }
        for (const PlanColumn& c : t.columns) {
            checkName(t, c.name, true);
            if (d == SqlDialect::MariaDb && c.description.size() > 1024) {
                add("description-too-long", t,
                    FillIn(
                        Tr("vorlan::ModelCheck", "the description of %1 is longer than 1024 bytes"),
                        {Quoted(c.name)}));
            }
        }
        if (d == SqlDialect::MariaDb) {
            int64_t row = 1;
            for (const PlanColumn& c : t.columns) {
                row += MariaDbColumnBytes(c.type);
            }
            // One bit for each column, rounded up to whole bytes: nine columns take (9 + 7) / 8 =
            // 2. Columns that are NOT NULL are counted too, which keeps the estimate on the high
            // side. Four varchar(5000) columns come to 1 + 4 * 20002 + 1 = 80010 and are reported;
            // three come to 60008 and pass.
            row += int64_t(t.columns.size() + 7) / 8;  // the null flags
            if (row > kMariaDbRowLimit) {
                add("row-too-large", t,
                    FillIn(Tr("vorlan::ModelCheck",
                              "its columns may need %1 bytes a row, more than the "
                              "%2 allowed (use text for long texts)"),
                           {std::to_string(row), std::to_string(kMariaDbRowLimit)}));
            }
            // MariaDB cannot index a whole text or blob column without a prefix length, and the
            // DDL writer gives none, so such a key would make CREATE TABLE fail.
            for (size_t k : t.primaryKey) {
                const TypeKind kind = t.columns[k].type.kind;
                if (kind == TypeKind::Text || kind == TypeKind::Binary) {
                    add("unkeyable-type", t,
                        FillIn(Tr("vorlan::ModelCheck", "the key %1 of type %2 cannot be a key"),
                               {Quoted(t.columns[k].name), TypeName(t.columns[k].type)}));
                }
            }
        }
        if (d == SqlDialect::DuckDb) {
            for (const PlanForeignKey& fk : t.foreignKeys) {
                // DuckDB cannot add a foreign key to an existing table, which is what a deferred
                // key needs. One such key is enough to report the table, hence the break.
                if (fk.deferred) {
                    add("reference-cycle", t,
                        Tr("vorlan::ModelCheck",
                           "its references form a cycle, whose keys cannot be added afterwards"));
                    break;
                }
            }
        }
    }
}

// Gathers the names of a table into one finding, the table's own name first and then its columns,
// so a schema full of such names does not flood the list. It stays a warning in every dialect,
// because the DDL writer passes names through QuoteIdentifier.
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
                       FillIn(Tr("vorlan::ModelCheck", "Table %1: names that SQL must quote: %2."),
                              {Quoted(t.name), ListForMessage(names)}),
                       t.itemId});
    }
}

}  // namespace

CheckResult CheckModel(const VorlanDoc& doc, std::optional<SqlDialect> dialect) {
    CheckResult result;
    Checker(doc, result.findings).Run();
    // Planning starts only from a model without errors, so it does not meet relationships with a
    // missing table or references to a dimension without a key. The result then goes back with its
    // plan not filled in.
    if (HasErrors(result.findings)) {
        return result;
    }
    SchemaPlan plan = PlanSchema(doc, result.findings);
    NoteQuoting(plan, result.findings);
    // With a dialect given, its findings can be errors and the plan is still returned, so a caller
    // has to ask HasErrors and not judge by the plan alone. Without one, a table may be reported
    // once for each dialect that objects.
    if (dialect) {
        CheckDialect(plan, *dialect, true, result.findings);
    } else {
        for (SqlDialect d : kAllDialects) {
            CheckDialect(plan, d, false, result.findings);
        }
    }
    // Moved only now, since the checks above still read the plan.
    result.plan = std::move(plan);
    return result;
}

}  // namespace vorlan
