#include "model/relationship.h"

#include <algorithm>
#include <cmath>

#include "model/table.h"
#include "model/vorlan_doc.h"

namespace vorlan {

Relationship::Relationship() = default;

Relationship::~Relationship() = default;

void Relationship::ResolveLinks() {
    if (owner == nullptr) {
        return;
    }
    SetFromTable(owner->FindTableById(storedFromId));
    SetToTable(owner->FindTableById(storedToId));
}

void Relationship::SelectIfInside(const Rect& rect) {
    if (rect.Contains(fromPoint) && rect.Contains(toPoint)) {
        selected = true;
    }
}

void Relationship::MoveBy(int32_t, int32_t) {}

bool Relationship::HitTest(Point) const {
    return false;
}

void Relationship::AddToBounds(Rect& rect) const {
    Widen(rect, midX, std::min(fromPoint.y, toPoint.y), midX, std::max(fromPoint.y, toPoint.y));
}

void Relationship::DrawUnderlay(ItemPainter& painter) const {
    painter.DrawUnderlay(*this);
}

void Relationship::DrawItem(ItemPainter&) const {}

void Relationship::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const {
    painter.DrawExport(*this, bounds, linesPass);
}

void Relationship::ResolvePastedLinks(const PasteLookup& transfer) {
    if (DiagramItem* from = transfer.FindPasted(storedFromId)) {
        SetFromTable(from->IsTable() ? static_cast<Table*>(from) : nullptr);
    }
    if (DiagramItem* to = transfer.FindPasted(storedToId)) {
        SetToTable(to->IsTable() ? static_cast<Table*>(to) : nullptr);
    }
}

// A table that refuses the relationship because its list already holds another one with the
// same identity (only odd files and foreign clipboard blocks produce such pairs) is not linked:
// a link without a list entry would be left pointing at the table when the table is deleted.
// For the same reason the old table lets go of exactly this relationship, never of another
// one that shares its identity.
void Relationship::SetFromTable(Table* table) {
    if (fromTable != nullptr) {
        fromTable->DropOutgoing(this);
    }
    fromTable = table;
    if (table != nullptr) {
        table->AddOutgoing(this);
        if (table->outgoing.empty() || table->outgoing.back() != this) {
            fromTable = nullptr;
        }
    }
}

void Relationship::SetToTable(Table* table) {
    if (toTable != nullptr) {
        toTable->DropIncoming(this);
    }
    toTable = table;
    if (table != nullptr) {
        table->AddIncoming(this);
        if (table->incoming.empty() || table->incoming.back() != this) {
            toTable = nullptr;
        }
    }
}

namespace {

int32_t BodyMiddle(const TableFrame& t) {
    return ClampToInt32(int64_t(t.y) + t.headerHeight + (int64_t(t.height) - t.headerHeight) / 2);
}

}  // namespace

TableFrame FrameOf(const Table& table) {
    return TableFrame{table.x, table.y, table.height, table.headerHeight, table.width};
}

EndPlacement PlaceEndsBetween(const TableFrame& f, const TableFrame& t) {
    EndPlacement e;
    if (f.x < t.x) {
        e.fromSide = BorderSide::Right;
        e.fromPoint = Point{ClampToInt32(int64_t(f.x) + f.width + EndStub), BodyMiddle(f)};
        e.toSide = BorderSide::Left;
        e.toPoint.x = ClampToInt32(int64_t(t.x) - EndStub);
    } else {
        e.fromSide = BorderSide::Left;
        e.fromPoint = Point{ClampToInt32(int64_t(f.x) - EndStub), BodyMiddle(f)};
        e.toSide = BorderSide::Right;
        e.toPoint.x = ClampToInt32(int64_t(t.x) + t.width + EndStub);
    }
    e.toPoint.y = BodyMiddle(t);
    e.midX = int32_t((int64_t(e.fromPoint.x) + e.toPoint.x) / 2);
    e.midY = int32_t((int64_t(e.fromPoint.y) + e.toPoint.y) / 2);
    return e;
}

void Relationship::PlaceEnds() {
    if (fromTable == nullptr || toTable == nullptr) {
        return;
    }
    SetEnds(PlaceEndsBetween(FrameOf(*fromTable), FrameOf(*toTable)));
}

namespace {

// How much farther right than with the plain width an end on this side of the table lies.
int32_t ExtraWidth(const Table* table, int32_t side) {
    if (table == nullptr || side != BorderSide::Right) {
        return 0;
    }
    return ClampToInt32(int64_t{table->width} - TableWidth);
}

}  // namespace

void Relationship::SetEnds(const EndPlacement& e) {
    fromPoint = e.fromPoint;
    fromSide = e.fromSide;
    toPoint = e.toPoint;
    toSide = e.toSide;
    midX = e.midX;
    midY = e.midY;
    fromWiden = ExtraWidth(fromTable, fromSide);
    toWiden = ExtraWidth(toTable, toSide);
}

void Relationship::FollowTableWidths() {
    const int32_t from = ExtraWidth(fromTable, fromSide);
    const int32_t to = ExtraWidth(toTable, toSide);
    if (from == fromWiden && to == toWiden) {
        return;
    }
    // Wrapping sums, so that moving back out lands exactly where the ends were.
    fromPoint.x = WrapAdd(fromPoint.x, int64_t{from} - fromWiden);
    toPoint.x = WrapAdd(toPoint.x, int64_t{to} - toWiden);
    midX = WrapAdd(midX, MidShift(from, to) - MidShift(fromWiden, toWiden));
    fromWiden = from;
    toWiden = to;
}

namespace {

// Tries candidates in order; a later one wins only when it is strictly nearer.
struct NearestCandidate {
    Point target;
    double best = 99999999.0;
    bool found = false;
    int64_t x = 0;
    int64_t y = 0;
    int32_t side = BorderSide::Left;

    void Try(int64_t cx, int64_t cy, int32_t cside) {
        const double dx = double(cx) - target.x;
        const double dy = double(cy) - target.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            found = true;
            x = cx;
            y = cy;
            side = cside;
        }
    }
};

// One side's candidates are first, first + 5, ... while they stay at or above last, and then
// last itself. Their distance to the point falls and then rises along the side, so the
// earliest nearest one is among the two that enclose the point's y, or last; trying only
// those, in their order, gives the same answer as trying all of them, also for a table whose
// stored height would make the side millions of steps long.
void TrySide(NearestCandidate& nearest, int64_t sideX, int64_t first, int64_t last, int32_t side) {
    if (first > last) {
        nearest.Try(sideX, last, side);
        return;
    }
    const int64_t steps = (last - first) / SnapStep;  // index of the final stepped candidate
    int64_t j = 0;
    if (nearest.target.y > first) {
        j = std::min<int64_t>((nearest.target.y - first) / SnapStep, steps);
    }
    nearest.Try(sideX, first + j * SnapStep, side);
    if (j + 1 <= steps) {
        nearest.Try(sideX, first + (j + 1) * SnapStep, side);
    }
    nearest.Try(sideX, last, side);
}

}  // namespace

SnappedEnd SnapEndToTable(const Table& table, Point point) {
    return SnapEndToFrame(FrameOf(table), point);
}

SnappedEnd SnapEndToFrame(const TableFrame& table, Point point) {
    const int64_t left = table.x;
    const int64_t headerBottom = int64_t(table.y) + table.headerHeight;
    const int64_t bottom = int64_t(table.y) + table.height;

    NearestCandidate nearest{point};
    const int64_t sideFirst = headerBottom + 2 * SnapStep;
    const int64_t sideLast = bottom - EndMargin;
    TrySide(nearest, left - EndStub, sideFirst, sideLast, BorderSide::Left);
    TrySide(nearest, left + table.width + EndStub, sideFirst, sideLast, BorderSide::Right);
    // Bottom ends keep within the plain width: they stay on the border however wide the table
    // is shown, and need no moving when its width changes.
    for (int64_t cx = left + 2 * SnapStep; cx <= left + TableWidth - EndMargin; cx += SnapStep) {
        nearest.Try(cx, bottom + EndStub, BorderSide::Bottom);
    }
    if (!nearest.found) {
        // Only a point farther away than any canvas allows: keep the first candidate.
        return SnappedEnd{Point{ClampToInt32(left - EndStub),
                                ClampToInt32(sideFirst > sideLast ? sideLast : sideFirst)},
                          BorderSide::Left};
    }
    return SnappedEnd{Point{ClampToInt32(nearest.x), ClampToInt32(nearest.y)}, nearest.side};
}

void Relationship::FitEndsToTables() {
    if (fromTable == nullptr || toTable == nullptr) {
        return;
    }
    auto fit = [](Point& end, int32_t side, const Table& t) {
        const int64_t bottom = int64_t(t.y) + t.height;
        if (side == BorderSide::Left || side == BorderSide::Right) {
            if (end.y > bottom - EndMargin) {
                end.y = ClampToInt32(bottom - EndMargin);
            }
        } else if (side == BorderSide::Bottom) {
            end.y = ClampToInt32(bottom + EndStub);
        }
    };
    fit(fromPoint, fromSide, *fromTable);
    fit(toPoint, toSide, *toTable);
}

void Relationship::OnTableMoved(const Table* table, int32_t dx, int32_t dy) {
    if (table == nullptr) {
        return;
    }
    if (table == fromTable) {
        fromPoint.x = WrapAdd(fromPoint.x, dx);
        fromPoint.y = WrapAdd(fromPoint.y, dy);
    }
    if (table == toTable) {
        toPoint.x = WrapAdd(toPoint.x, dx);
        toPoint.y = WrapAdd(toPoint.y, dy);
    }
    bool moveMiddle = true;
    if (fromTable != nullptr && toTable != nullptr && fromTable->selected && toTable->selected) {
        moveMiddle = table->id == std::min(fromTable->id, toTable->id);
    }
    if (moveMiddle) {
        midX = WrapAdd(midX, dx);
        midY = WrapAdd(midY, dy);
    }
}

namespace {

// Inside test for (left, top, right, bottom) given in 64 bits, so that stored points near the
// ends of the coordinate range cannot overflow.
bool Inside(Point p, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool EndHit(Point end, int32_t side, Point p) {
    const int64_t ex = end.x;
    const int64_t ey = end.y;
    const int64_t half = HandleThickness / 2;
    switch (side) {
        case BorderSide::Left:
            return Inside(p, ex, ey - half, ex + EndStub, ey + half);
        case BorderSide::Right:
            return Inside(p, ex - EndStub, ey - half, ex, ey + half);
        case BorderSide::Top:
            return Inside(p, ex - half, ey, ex + half, ey + EndStub);
        case BorderSide::Bottom:
            return Inside(p, ex - half, ey - EndStub, ex + half, ey);
        default:
            return false;
    }
}

}  // namespace

RelationshipPart Relationship::HitPart(Point point) const {
    if (fromTable != nullptr && EndHit(fromPoint, fromSide, point)) {
        return RelationshipPart::FromEnd;
    }
    if (toTable != nullptr && EndHit(toPoint, toSide, point)) {
        return RelationshipPart::ToEnd;
    }
    if (Inside(point, int64_t(midX) - 4, int64_t(std::min(fromPoint.y, toPoint.y)) - 4,
               int64_t(midX) + 4, int64_t(std::max(fromPoint.y, toPoint.y)) + 4)) {
        return RelationshipPart::Middle;
    }
    return RelationshipPart::None;
}

void Relationship::DragPart(RelationshipPart part, Point point) {
    switch (part) {
        case RelationshipPart::FromEnd:
            if (fromTable != nullptr) {
                const SnappedEnd s = SnapEndToTable(*fromTable, point);
                fromPoint = s.point;
                fromSide = s.side;
                fromWiden = ExtraWidth(fromTable, fromSide);
            }
            break;
        case RelationshipPart::ToEnd:
            if (toTable != nullptr) {
                const SnappedEnd s = SnapEndToTable(*toTable, point);
                toPoint = s.point;
                toSide = s.side;
                toWiden = ExtraWidth(toTable, toSide);
            }
            break;
        case RelationshipPart::Middle:
            midX = point.x;
            break;
        default:
            break;
    }
}

Relationship* CreateRelationship(VorlanDoc& document, Table& from, Table& to,
                                 RelationshipKind kind) {
    auto rel = std::make_unique<Relationship>();
    rel->id = document.UnusedIdentity(rel->id);
    rel->SetFromTable(&from);
    rel->SetToTable(&to);
    rel->PlaceEnds();
    if (kind != RelationshipKind::OneToMany) {
        rel->kind = static_cast<int32_t>(kind);
    }
    return document.Add(std::move(rel));
}

Relationship* ConnectTables(VorlanDoc& document, DiagramItem* source, DiagramItem* target,
                            RelationshipPrompt& prompt) {
    if (source == nullptr || target == nullptr || source->TypeCode() != kDimensionCode) {
        return nullptr;
    }
    auto* from = static_cast<DimensionTable*>(source);
    if (target->TypeCode() == kFactCode) {
        if (document.FindRelationship(from->id, target->id) != nullptr) {
            return nullptr;
        }
        return CreateRelationship(document, *from, *static_cast<FactTable*>(target),
                                  RelationshipKind::OneToMany);
    }
    if (target->TypeCode() != kDimensionCode || from->id == target->id ||
        document.FindRelationship(from->id, target->id) != nullptr) {
        return nullptr;
    }
    auto* to = static_cast<DimensionTable*>(target);
    switch (prompt.AskNewRelationship(*from, *to)) {
        case PromptAnswer::OneToMany:
            return CreateRelationship(document, *from, *to, RelationshipKind::OneToMany);
        case PromptAnswer::ManyToMany:
            return CreateRelationship(document, *from, *to, RelationshipKind::ManyToMany);
        default:
            return nullptr;
    }
}

}  // namespace vorlan
