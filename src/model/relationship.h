#pragma once

#include "model/diagram_item.h"
#include "model/table.h"

namespace vorlan {

class Table;

enum class RelationshipKind : int32_t { OneToMany = 0, ManyToMany = 1 };

// Stored as a plain integer: files may carry any value, and only these four have a meaning.
struct BorderSide {
    enum : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
};

enum class RelationshipPart : int32_t { None = 0, FromEnd = 1, ToEnd = 2, Middle = 3 };

inline constexpr int32_t EndStub = 15;
inline constexpr int32_t HandleThickness = 6;
inline constexpr int32_t SnapStep = 5;
inline constexpr int32_t EndMargin = 10;

struct SnappedEnd {
    Point point;
    int32_t side;
};

// The part of a table that relationship geometry reads, so that placement can be worked out
// for positions a table does not have yet.
struct TableFrame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    int32_t headerHeight = 0;
    int32_t width = TableWidth;
};

// The geometry PlaceEnds gives a relationship between two frames.
struct EndPlacement {
    Point fromPoint;
    int32_t fromSide = BorderSide::Left;
    Point toPoint;
    int32_t toSide = BorderSide::Right;
    int32_t midX = 0;
    int32_t midY = 0;
};

// Joins a From table (the "one" side) and a To table (the "many" side).
class Relationship : public DiagramItem {
  public:
    Relationship();
    ~Relationship() override;

    void Serialize(Archive& archive) override;
    void ResolveLinks() override;
    void SelectIfInside(const Rect& rect) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    bool HitTest(Point point) const override;
    void AddToBounds(Rect& rect) const override;
    void DrawUnderlay(ItemPainter& painter) const override;
    void DrawItem(ItemPainter& painter) const override;
    void DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const override;
    int32_t ClipboardSize() const override;
    void WriteClipboard(ClipBlock& block) const override;
    void ReadClipboard(ClipBlock& block) override;
    void ResolvePastedLinks(const PasteLookup& transfer) override;
    int32_t TypeCode() const override { return kRelationshipCode; }

    void SetFromTable(Table* table);
    void SetToTable(Table* table);
    void PlaceEnds();
    // Takes a placement worked out for the tables' present frames.
    void SetEnds(const EndPlacement& ends);
    // Moves right-side ends out or in by as much as their tables grew or shrank past the
    // plain width, and the middle by half that, so that going back is exact.
    void FollowTableWidths();
    void FitEndsToTables();
    void OnTableMoved(const Table* table, int32_t dx, int32_t dy);
    RelationshipPart HitPart(Point point) const;
    void DragPart(RelationshipPart part, Point point);

    RelationshipKind Kind() const { return static_cast<RelationshipKind>(kind); }

    Table* fromTable = nullptr;
    Point fromPoint;
    int32_t fromSide = BorderSide::Left;
    Table* toTable = nullptr;
    Point toPoint;
    int32_t toSide = BorderSide::Right;
    // Kept as the stored integer: files may carry values other than 0 and 1.
    int32_t kind = static_cast<int32_t>(RelationshipKind::OneToMany);
    int32_t midX = 0;
    int32_t midY = 0;
    int32_t storedFromId = -1;
    int32_t storedToId = -1;
    // How far each end lies right of where it would be with tables of the plain width
    // (tables shown wider for their column types). Files and the clipboard get the plain
    // places, so what is written never depends on what the view shows.
    int32_t fromWiden = 0;
    int32_t toWiden = 0;

    // The end points and middle as they are with tables of the plain width.
    Point PlainFromPoint() const {
        return Point{WrapAdd(fromPoint.x, -int64_t{fromWiden}), fromPoint.y};
    }
    Point PlainToPoint() const { return Point{WrapAdd(toPoint.x, -int64_t{toWiden}), toPoint.y}; }
    int32_t PlainMidX() const { return WrapAdd(midX, -MidShift(fromWiden, toWiden)); }
    static int64_t MidShift(int32_t fromWiden, int32_t toWiden) {
        return (int64_t{fromWiden} + toWiden) / 2;
    }
};

TableFrame FrameOf(const Table& table);

// First placement of the ends from the positions of the From and To frames.
EndPlacement PlaceEndsBetween(const TableFrame& from, const TableFrame& to);

// The candidate end point on the table's border nearest to a point.
SnappedEnd SnapEndToTable(const Table& table, Point point);
SnappedEnd SnapEndToFrame(const TableFrame& frame, Point point);

// The creation rule of connect mode. Returns the new relationship, or none.
Relationship* ConnectTables(VorlanDoc& document, DiagramItem* source, DiagramItem* target,
                            RelationshipPrompt& prompt);

// Creates, links, places and adds a relationship of the given kind.
Relationship* CreateRelationship(VorlanDoc& document, Table& from, Table& to,
                                 RelationshipKind kind);

}  // namespace vorlan
