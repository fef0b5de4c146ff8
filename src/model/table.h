#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/column_type.h"
#include "model/diagram_item.h"

namespace vorlan {

class Relationship;
struct ItemContent;

// A table's width while column types are not shown, and the least it ever has.
inline constexpr int32_t TableWidth = 110;
// The most a table widens for its rows, so that one long text cannot stretch it without end.
inline constexpr int32_t MaxTableWidth = 400;

class Attribute {
  public:
    Attribute();  // named "Attribute%d" from AttributeCounter
    explicit Attribute(std::string name);
    std::string name;
    // Column details; a file or block without them leaves these empty.
    ColumnType type;
    bool notNull = false;
    std::string description;

    bool HasDetails() const { return type.IsSet() || notNull || !description.empty(); }
    friend bool operator==(const Attribute&, const Attribute&) = default;
};

using AttributeList = std::vector<std::unique_ptr<Attribute>>;
using RelationshipList = std::vector<Relationship*>;

// A named box with attributes and the relationships attached to it.
class Table : public DiagramItem {
  public:
    Table();
    explicit Table(FromRecord) {}
    ~Table() override;

    void Serialize(Archive& archive) override;
    void SelectIfInside(const Rect& rect) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    bool HitTest(Point point) const override;
    void AddToBounds(Rect& rect) const override;
    void DrawUnderlay(ItemPainter& painter) const override;
    int32_t ClipboardSize() const override;
    void WriteClipboard(ClipBlock& block) const override;
    void ReadClipboard(ClipBlock& block) override;
    int32_t TypeCode() const override;

    void AddAttribute(std::unique_ptr<Attribute> attribute);
    void AddAttributeNamed(const std::string& attributeName);
    // Takes out the first attribute with the given attribute's name.
    void RemoveAttribute(const Attribute* attribute);
    const AttributeList& GetAttributes() const { return attributes; }
    Attribute* FindAttribute(const std::string& attributeName) const;
    void DeleteAllAttributes();

    void AddOutgoing(Relationship* rel);
    void RemoveOutgoing(int32_t relId);
    bool HasOutgoing(int32_t relId) const;
    const RelationshipList& GetOutgoing() const { return outgoing; }
    void AddIncoming(Relationship* rel);
    void RemoveIncoming(int32_t relId);
    bool HasIncoming(int32_t relId) const;
    const RelationshipList& GetIncoming() const { return incoming; }

    // Take out exactly this relationship (not another one that shares its identity); what a
    // relationship uses when it lets go of the table.
    void DropOutgoing(const Relationship* rel);
    void DropIncoming(const Relationship* rel);
    // Takes every marked relationship out of both lists in one pass (document deletion).
    void DropMarkedRelationships();
    // Puts a relationship back at a place of one of the lists (Undo of a deletion).
    void InsertLinkAt(bool outgoingList, size_t index, Relationship* rel);
    // Takes over the other table's relationship lists in their order (a change of kind).
    void TakeLinksFrom(Table& other);

    // Whether the table's own records refer to the attribute (a dimension's primary key).
    virtual bool RefersTo(const Attribute* attribute) const { return false; }

    RelationshipList outgoing;
    RelationshipList incoming;
    AttributeList attributes;
    std::string name;
    // The table's comment in a database; like the attributes' details, a file or block
    // without it leaves it empty.
    std::string description;
    // Set by the layout step: TableWidth, or wider to fit the rows while types are shown.
    int32_t width = TableWidth;
    int32_t height = 0;
    int32_t headerHeight = 0;

    // How many attributes are kept alive only because the table still refers to them.
    size_t RetiredCount() const { return retired_.size(); }

  private:
    friend struct ItemContent;
    friend ItemContent ContentOf(const DiagramItem& item);
    friend void ApplyContent(DiagramItem& item, const ItemContent& content);

    // Identities of a long relationship list, counted, so that the "already there" test does
    // not walk lists that files can make very long. Short lists are searched directly and
    // carry no counts. Rebuilt whenever the list changed size behind its back.
    struct IdCounts {
        std::unique_ptr<std::unordered_map<int32_t, uint32_t>> counts;
        // The list's size when the counts were last right; kStale when they are not kept.
        size_t total = kStale;
        static constexpr size_t kStale = ~size_t(0);
    };
    // Whether the list is long enough to be counted; if so, brings its counts up to date.
    static bool Counted(const RelationshipList& list, IdCounts& ids);
    static bool ListHas(const RelationshipList& list, IdCounts& ids, int32_t relId);
    // Appends the relationship unless the list holds its identity; whether it did.
    static bool AddIfAbsent(RelationshipList& list, IdCounts& ids, Relationship* rel);
    static void Uncount(IdCounts& ids, int32_t relId);
    static void Recount(const RelationshipList& list, IdCounts& ids);

    void PruneRetired();

    mutable IdCounts outgoingIds_;
    mutable IdCounts incomingIds_;

    // Attributes taken out of the list while the primary key still refers to them.
    AttributeList retired_;
};

class DimensionTable : public Table {
  public:
    DimensionTable();
    explicit DimensionTable(FromRecord);

    void Serialize(Archive& archive) override;
    void DrawItem(ItemPainter& painter) const override;
    void DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const override;
    int32_t ClipboardSize() const override;
    void WriteClipboard(ClipBlock& block) const override;
    void ReadClipboard(ClipBlock& block) override;
    int32_t TypeCode() const override { return kDimensionCode; }
    bool RefersTo(const Attribute* attribute) const override { return attribute == primaryKey; }

    Attribute* primaryKey = nullptr;
};

class FactTable : public Table {
  public:
    FactTable();
    explicit FactTable(FromRecord);

    void DrawItem(ItemPainter& painter) const override;
    void DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const override;
    int32_t TypeCode() const override { return kFactCode; }
};

// The primary key a relationship hands its To table as an inherited "(FK)" row, or none.
const Attribute* InheritedKey(const Relationship& rel, const Table& toTable);
// The inherited rows of a table, in the order of its incoming list.
std::vector<const Attribute*> InheritedKeys(const Table& table);
// The rows a table's drawing lists: its own attributes, a dimension's primary key once even
// while it is kept alive outside the list, and the inherited keys.
int64_t DrawnRowCount(const Table& table);

// The text of a row: the attribute's name, then its type (when shown and set), then the mark
// of the row (" (PK)", " (FK)") if any.
std::string RowText(const Attribute& attribute, bool withType, std::string_view mark = {});

// The marks after a primary key's and an inherited key's name, in the user's language.
std::string PrimaryKeyMark();
std::string ForeignKeyMark();
// The text of a table's header.
std::string HeaderText(const Table& table);

}  // namespace vorlan
