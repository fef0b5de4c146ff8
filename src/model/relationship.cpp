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

void Relationship::DrawUnderlay(ItemPainter& painter) {
    painter.DrawUnderlay(*this);
}

void Relationship::DrawItem(ItemPainter&) {}

void Relationship::DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) {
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

void Relationship::SetFromTable(Table* table) {
    if (fromTable != nullptr) {
        fromTable->RemoveOutgoing(id);
    }
    fromTable = table;
    if (table != nullptr) {
        table->AddOutgoing(this);
    }
}

void Relationship::SetToTable(Table* table) {
    if (toTable != nullptr) {
        toTable->RemoveIncoming(id);
    }
    toTable = table;
    if (table != nullptr) {
        table->AddIncoming(this);
    }
}

namespace {

int32_t BodyMiddle(const Table& t) {
    return t.y + t.headerHeight + (t.height - t.headerHeight) / 2;
}

}  // namespace

void Relationship::PlaceEnds() {
    if (fromTable == nullptr || toTable == nullptr) {
        return;
    }
    const Table& f = *fromTable;
    const Table& t = *toTable;
    if (f.x < t.x) {
        fromSide = BorderSide::Right;
        fromPoint = Point{f.x + TableWidth + EndStub, BodyMiddle(f)};
        toSide = BorderSide::Left;
        toPoint.x = t.x - EndStub;
    } else {
        fromSide = BorderSide::Left;
        fromPoint = Point{f.x - EndStub, BodyMiddle(f)};
        toSide = BorderSide::Right;
        toPoint.x = t.x + TableWidth + EndStub;
    }
    toPoint.y = BodyMiddle(t);
    midX = (fromPoint.x + toPoint.x) / 2;
    midY = (fromPoint.y + toPoint.y) / 2;
}

SnappedEnd SnapEndToTable(const Table& table, Point point) {
    const int32_t left = table.x;
    const int32_t headerBottom = table.y + table.headerHeight;
    const int32_t bottom = table.y + table.height;

    double best = 99999999.0;
    SnappedEnd result{Point{left - EndStub, bottom - EndMargin}, BorderSide::Left};
    auto tryCandidate = [&](Point c, int32_t side) {
        const double dx = double(c.x) - point.x;
        const double dy = double(c.y) - point.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            result = SnappedEnd{c, side};
        }
    };
    auto side = [&](int32_t sideX, int32_t sideValue) {
        int32_t cy = headerBottom + SnapStep;
        bool last = false;
        while (!last) {
            cy += SnapStep;
            if (cy > bottom - EndMargin) {
                cy = bottom - EndMargin;
                last = true;
            }
            tryCandidate(Point{sideX, cy}, sideValue);
        }
    };
    side(left - EndStub, BorderSide::Left);
    side(left + TableWidth + EndStub, BorderSide::Right);

    int32_t cx = left + SnapStep;
    bool last = false;
    while (!last) {
        cx += SnapStep;
        if (cx > left + TableWidth - EndMargin) {
            cx = left + TableWidth - EndMargin;
            last = true;
        }
        tryCandidate(Point{cx, bottom + EndStub}, BorderSide::Bottom);
    }
    return result;
}

void Relationship::FitEndsToTables() {
    if (fromTable == nullptr || toTable == nullptr) {
        return;
    }
    auto fit = [](Point& end, int32_t side, const Table& t) {
        const int32_t bottom = t.y + t.height;
        if (side == BorderSide::Left || side == BorderSide::Right) {
            if (end.y > bottom - EndMargin) {
                end.y = bottom - EndMargin;
            }
        } else if (side == BorderSide::Bottom) {
            end.y = bottom + EndStub;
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
        fromPoint.x += dx;
        fromPoint.y += dy;
    }
    if (table == toTable) {
        toPoint.x += dx;
        toPoint.y += dy;
    }
    bool moveMiddle = true;
    if (fromTable != nullptr && toTable != nullptr && fromTable->selected && toTable->selected) {
        moveMiddle = table->id == std::min(fromTable->id, toTable->id);
    }
    if (moveMiddle) {
        midX += dx;
        midY += dy;
    }
}

namespace {

bool EndHit(Point end, int32_t side, Point p) {
    Rect r;
    switch (side) {
        case BorderSide::Left:
            r = Rect{end.x, end.y - 3, end.x + EndStub, end.y + 3};
            break;
        case BorderSide::Right:
            r = Rect{end.x - EndStub, end.y - 3, end.x, end.y + 3};
            break;
        case BorderSide::Top:
            r = Rect{end.x - 3, end.y, end.x + 3, end.y + EndStub};
            break;
        case BorderSide::Bottom:
            r = Rect{end.x - 3, end.y - EndStub, end.x + 3, end.y};
            break;
        default:
            return false;
    }
    return r.Contains(p);
}

}  // namespace

RelationshipPart Relationship::HitPart(Point point) const {
    if (fromTable != nullptr && EndHit(fromPoint, fromSide, point)) {
        return RelationshipPart::FromEnd;
    }
    if (toTable != nullptr && EndHit(toPoint, toSide, point)) {
        return RelationshipPart::ToEnd;
    }
    const Rect band{midX - 4, std::min(fromPoint.y, toPoint.y) - 4, midX + 4,
                    std::max(fromPoint.y, toPoint.y) + 4};
    if (band.Contains(point)) {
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
            }
            break;
        case RelationshipPart::ToEnd:
            if (toTable != nullptr) {
                const SnappedEnd s = SnapEndToTable(*toTable, point);
                toPoint = s.point;
                toSide = s.side;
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
