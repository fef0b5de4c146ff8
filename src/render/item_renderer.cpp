#include "render/item_renderer.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

namespace {

// The stub reaches the table border 15 units away; the prongs open toward the table.
constexpr int32_t StubLength = EndStub + 1;
constexpr int32_t ProngStart = 9;
constexpr int32_t SideSpread = 6;
constexpr int32_t BottomSpread = 7;

constexpr uint32_t kRowFlags = TextFlag::SingleLine | TextFlag::VCenter;
constexpr uint32_t kHeaderFlags = TextFlag::SingleLine | TextFlag::Center | TextFlag::VCenter;
constexpr uint32_t kLabelFlags = TextFlag::WordBreak | TextFlag::ExpandTabs;

// Coordinates and row counts from files may reach the ends of the 32-bit range; sums
// saturate there instead of wrapping.
int32_t Sat(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void Dot(DrawContext& dc, int64_t cx, int64_t cy) {
    dc.Ellipse(Sat(cx - DotRadius), Sat(cy - DotRadius), Sat(cx + DotRadius), Sat(cy + DotRadius));
}

void CornerDots(DrawContext& dc, const Table& table, int64_t bottom) {
    const int64_t right = int64_t{table.x} + table.width;
    Dot(dc, table.x, table.y);
    Dot(dc, right, table.y);
    Dot(dc, right, bottom);
    Dot(dc, table.x, bottom);
}

using TableLayout = RowBox;

// The table's box with the row pitch the layout step laid it out with. A printer measures the
// rows of its own: its boxes follow its metrics, while the relationship ends keep the places
// the document's layout gave them. A table never laid out is measured here, and left as it is.
TableLayout MeasureTable(DrawContext& dc, const Table& table, int64_t rows, bool printing) {
    int32_t pitch = ClampToInt32(int64_t{table.headerHeight} - 2 * TextMargin);
    if (printing || table.headerHeight <= 0) {
        dc.SelectFont(SharedFont::NormalFont);
        pitch = dc.FontCellHeight();
    }
    return LayoutTable(table, rows, pitch);
}

// Where each kind of item can draw, dots, stubs and prongs included: what painting culls by
// and what the picture's bands are sorted by.
Rect TableReach(const Table& table, const TableLayout& layout) {
    return Rect{Sat(int64_t{table.x} - DotRadius), Sat(int64_t{table.y} - DotRadius),
                Sat(int64_t{table.x} + table.width + DotRadius),
                Sat(int64_t{layout.bodyBottom} + DotRadius)};
}

Rect LabelReach(const TextLabel& label) {
    return Rect{Sat(int64_t{label.x} - DotRadius), Sat(int64_t{label.y} - DotRadius),
                Sat(int64_t{label.x} + label.width + DotRadius),
                Sat(int64_t{label.y} + label.height + DotRadius)};
}

Rect RelationshipReach(const Relationship& relationship) {
    const Point from = relationship.fromPoint;
    const Point to = relationship.toPoint;
    const int64_t reach = StubLength + DotRadius;
    return Rect{Sat(std::min({from.x, to.x, relationship.midX}) - reach),
                Sat(std::min(from.y, to.y) - reach),
                Sat(std::max({from.x, to.x, relationship.midX}) + reach + 1),
                Sat(std::max(from.y, to.y) + reach + 1)};
}

bool Visible(const DrawContext& dc, const Rect& r) {
    return dc.RectVisible(r.left, r.top, r.right, r.bottom);
}

// Whether anything of the table, dots included, can reach the output.
bool TableVisible(const DrawContext& dc, const Table& table, const TableLayout& layout) {
    return Visible(dc, TableReach(table, layout));
}

void DrawHeaderAndBody(DrawContext& dc, const Table& table, const TableLayout& layout,
                       const std::string& title) {
    const int32_t right = Sat(int64_t{table.x} + table.width);
    dc.FillRect(table.x, table.y, right, layout.bodyTop, kWhite);
    dc.DrawText(title, table.x, table.y, right, layout.bodyTop, kHeaderFlags);
    dc.Rectangle(table.x, layout.bodyTop, right, layout.bodyBottom);
}

// The header band of a table drawn without texts.
constexpr Rgb kOutlineBand{200, 200, 200};

// The table without its texts: the frame, a grey band where the header is, and the selection dots.
void DrawOutline(DrawContext& dc, const Table& table, const TableLayout& layout, bool dots) {
    const int32_t right = Sat(int64_t{table.x} + table.width);
    dc.FillRect(table.x, table.y, right, layout.bodyTop, kOutlineBand);
    dc.Rectangle(table.x, layout.bodyTop, right, layout.bodyBottom);
    if (dots && table.selected) {
        dc.SelectStock(StockObject::BlackPen);
        dc.SelectStock(StockObject::BlackBrush);
        CornerDots(dc, table, layout.bodyBottom);
    }
}

// The rows of a table, counted from 0, that can reach the output. Very long tables mostly
// lie outside it, and a tall picture painted in bands would otherwise walk every row of a
// table spanning them all once per band; the visible rows are one run, found by halving.
class RowWindow {
  public:
    RowWindow(DrawContext& dc, const Table& table, const TableLayout& layout, int64_t rows)
        : dc_(dc),
          left_(Sat(int64_t{table.x} + TextMargin)),
          right_(Sat(int64_t{table.x} + table.width - TextMargin)),
          top_(layout.rowTop),
          pitch_(layout.pitch) {
        if (rows <= 0 || !AnyShown(0, rows)) {
            return;
        }
        int64_t lo = 0;
        int64_t hi = rows - 1;
        while (lo < hi) {  // the first row shown
            const int64_t mid = lo + (hi - lo) / 2;
            if (AnyShown(0, mid + 1)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        first_ = lo;
        hi = rows - 1;
        while (lo < hi) {  // the last row shown
            const int64_t mid = lo + (hi - lo + 1) / 2;
            if (AnyShown(mid, rows)) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        end_ = lo + 1;
    }

    bool Shows(int64_t row) const { return row >= first_ && row < end_; }

    // Draws row `row`, made by `text` only when it is shown.
    template <typename Text>
    void Row(int64_t row, Text&& text) const {
        if (Shows(row)) {
            dc_.DrawText(text(), left_, Top(row), right_, Top(row + 1), kRowFlags);
        }
    }

  private:
    int32_t Top(int64_t row) const { return Sat(int64_t{top_} + row * pitch_); }
    bool AnyShown(int64_t from, int64_t to) const {
        return dc_.RectVisible(left_, Top(from), right_, Top(to));
    }

    DrawContext& dc_;
    int32_t left_;
    int32_t right_;
    int32_t top_;
    int64_t pitch_;
    int64_t first_ = 0;
    int64_t end_ = 0;
};

// Rows show their types while the table's document shows them.
bool WithTypes(const Table& table) {
    return table.owner != nullptr && table.owner->ShowColumnTypes();
}

void Widen(Rect& bounds, const Table& table) {
    Widen(bounds, table.x, table.y, Sat(int64_t{table.x} + table.width),
          Sat(int64_t{table.y} + table.height));
}

}  // namespace

ItemRenderer::ItemRenderer(DrawContext& dc, bool printing) : dc_(dc), printing_(printing) {}

void ItemRenderer::DrawDimension(const DimensionTable& table, bool printFonts, bool dots) {
    // A key kept alive after its attribute left the list still gets its row; counting the rows
    // actually drawn keeps that row inside the box.
    const int64_t rows = DrawnRowCount(table);
    TableLayout layout = MeasureTable(dc_, table, rows, printFonts);
    if (!TableVisible(dc_, table, layout)) {
        return;
    }
    dc_.SelectStock(StockObject::BlackPen);
    dc_.SelectStock(StockObject::WhiteBrush);
    if (outlines_) {
        DrawOutline(dc_, table, layout, dots);
        return;
    }
    const std::vector<const Attribute*> inherited = InheritedKeys(table);
    dc_.SelectFont(printFonts ? SharedFont::PrintFont : SharedFont::NormalFont);
    DrawHeaderAndBody(dc_, table, layout, HeaderText(table));

    const RowWindow window(dc_, table, layout, rows);
    const bool types = WithTypes(table);
    const std::string foreignMark = ForeignKeyMark();
    int64_t row = 0;
    if (table.primaryKey != nullptr) {
        dc_.SelectFont(printFonts ? SharedFont::PrintBoldFont : SharedFont::BoldFont);
        window.Row(row++, [&] { return RowText(*table.primaryKey, types, PrimaryKeyMark()); });
    }
    dc_.SelectFont(printFonts ? SharedFont::PrintFont : SharedFont::NormalFont);
    for (const auto& attribute : table.attributes) {
        if (attribute.get() != table.primaryKey) {
            window.Row(row++, [&] { return RowText(*attribute, types); });
        }
    }
    for (const Attribute* key : inherited) {
        window.Row(row++, [&] { return RowText(*key, types, foreignMark); });
    }
    if (dots && table.selected) {
        dc_.SelectStock(StockObject::BlackBrush);
        CornerDots(dc_, table, layout.bodyBottom);
    }
}

void ItemRenderer::DrawFact(const FactTable& table, bool printFonts, bool dots) {
    const int64_t rows = DrawnRowCount(table);
    TableLayout layout = MeasureTable(dc_, table, rows, printFonts);
    if (!TableVisible(dc_, table, layout)) {
        return;
    }
    dc_.SelectStock(StockObject::WhiteBrush);
    dc_.SelectPen(SharedPen::ThickPen);
    if (outlines_) {
        DrawOutline(dc_, table, layout, dots);
        return;
    }
    const std::vector<const Attribute*> inherited = InheritedKeys(table);
    dc_.SelectFont(printFonts ? SharedFont::PrintFont : SharedFont::NormalFont);
    DrawHeaderAndBody(dc_, table, layout, HeaderText(table));
    const RowWindow window(dc_, table, layout, rows);
    const bool types = WithTypes(table);
    const std::string foreignMark = ForeignKeyMark();
    int64_t row = 0;
    for (const Attribute* key : inherited) {
        window.Row(row++, [&] { return RowText(*key, types, foreignMark); });
    }
    for (const auto& attribute : table.attributes) {
        window.Row(row++, [&] { return RowText(*attribute, types); });
    }
    if (dots && table.selected) {
        dc_.SelectStock(StockObject::BlackPen);
        dc_.SelectStock(StockObject::BlackBrush);
        CornerDots(dc_, table, layout.bodyBottom);
    }
}

void ItemRenderer::DrawLabel(const TextLabel& label, bool printFonts, bool dots) {
    const int32_t right = Sat(int64_t{label.x} + label.width);
    const int32_t bottom = Sat(int64_t{label.y} + label.height);
    if (!Visible(dc_, LabelReach(label))) {
        return;
    }
    dc_.SelectStock(StockObject::BlackPen);
    dc_.SelectStock(StockObject::WhiteBrush);
    dc_.SelectFont(printFonts ? SharedFont::PrintFont : SharedFont::NormalFont);
    if (label.hot || label.selected) {
        dc_.Rectangle(label.x, label.y, right, bottom);
    }
    if (dots && label.selected) {
        dc_.SelectStock(StockObject::BlackBrush);
        Dot(dc_, label.x, label.y);
        Dot(dc_, right, label.y);
        Dot(dc_, label.x, bottom);
        Dot(dc_, right, bottom);
    }
    if (outlines_) {
        return;  // text too small to read is only noise
    }
    dc_.DrawText(label.text, Sat(int64_t{label.x} + LabelTextMargin),
                 Sat(int64_t{label.y} + LabelTextMargin), Sat(int64_t{right} - LabelTextMargin),
                 Sat(int64_t{bottom} - LabelTextMargin), kLabelFlags);
}

void ItemRenderer::DrawLinks(const Relationship& relationship) {
    const Point from = relationship.fromPoint;
    const Point to = relationship.toPoint;
    switch (endSymbols_ ? relationship.kind : -1) {
        case static_cast<int32_t>(RelationshipKind::OneToMany):
            DrawEnd(dc_, relationship.fromSide, from, false);
            DrawEnd(dc_, relationship.toSide, to, true);
            break;
        case static_cast<int32_t>(RelationshipKind::ManyToMany):
            DrawEnd(dc_, relationship.fromSide, from, true);
            DrawEnd(dc_, relationship.toSide, to, true);
            break;
        default:
            // Only a file can carry another kind: such a relationship has no end symbols.
            break;
    }
    dc_.MoveTo(from.x, from.y);
    dc_.LineTo(relationship.midX, from.y);
    dc_.LineTo(relationship.midX, to.y);
    dc_.LineTo(to.x, to.y);
}

void ItemRenderer::DrawUnderlay(const Relationship& relationship) {
    if (relationship.fromTable == nullptr || relationship.toTable == nullptr) {
        return;
    }
    if (!Visible(dc_, RelationshipReach(relationship))) {
        return;
    }
    const Point from = relationship.fromPoint;
    const Point to = relationship.toPoint;
    dc_.SelectStock(StockObject::BlackPen);
    DrawLinks(relationship);
    if (relationship.selected) {
        dc_.SelectStock(StockObject::BlackBrush);
        Dot(dc_, from.x, from.y);
        Dot(dc_, to.x, to.y);
        Dot(dc_, relationship.midX, from.y);
        Dot(dc_, relationship.midX, to.y);
    }
}

void ItemRenderer::DrawItem(const DimensionTable& table) {
    DrawDimension(table, printing_, true);
}

void ItemRenderer::DrawItem(const FactTable& table) {
    DrawFact(table, printing_, true);
}

void ItemRenderer::DrawItem(const TextLabel& label) {
    DrawLabel(label, printing_, true);
}

void ItemRenderer::DrawExport(const Relationship& relationship, Rect& bounds, bool linesPass) {
    if (!linesPass) {
        return;
    }
    dc_.SelectStock(StockObject::BlackPen);
    const Table* from = relationship.fromTable;
    const Table* to = relationship.toTable;
    if (from == nullptr || to == nullptr || !from->selected || !to->selected) {
        return;
    }
    DrawLinks(relationship);
    relationship.AddToBounds(bounds);
}

void ItemRenderer::DrawExport(const DimensionTable& table, Rect& bounds, bool linesPass) {
    if (linesPass) {
        return;
    }
    DrawDimension(table, false, false);
    Widen(bounds, table);
}

void ItemRenderer::DrawExport(const FactTable& table, Rect& bounds, bool linesPass) {
    if (linesPass) {
        return;
    }
    DrawFact(table, false, false);
    Widen(bounds, table);
}

void ItemRenderer::DrawExport(const TextLabel& label, Rect& bounds, bool linesPass) {
    if (linesPass) {
        return;
    }
    DrawLabel(label, false, false);
    label.AddToBounds(bounds);
}

Rect ItemRenderer::ExportReach(const DiagramItem& item) {
    if (const auto* relationship = dynamic_cast<const Relationship*>(&item)) {
        return RelationshipReach(*relationship);
    }
    if (const auto* table = dynamic_cast<const Table*>(&item)) {
        return TableReach(*table, MeasureTable(dc_, *table, DrawnRowCount(*table), false));
    }
    if (const auto* label = dynamic_cast<const TextLabel*>(&item)) {
        return LabelReach(*label);
    }
    return Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
}

void DrawEnd(DrawContext& dc, int32_t side, Point point, bool crowFoot) {
    const int64_t px = point.x;
    const int64_t py = point.y;
    auto move = [&dc](int64_t x, int64_t y) { dc.MoveTo(Sat(x), Sat(y)); };
    auto line = [&dc](int64_t x, int64_t y) { dc.LineTo(Sat(x), Sat(y)); };
    move(px, py);
    switch (side) {
        case BorderSide::Left:
        case BorderSide::Right: {
            // Toward the table: right of a left end, left of a right end.
            const int32_t dir = side == BorderSide::Left ? 1 : -1;
            line(px + dir * StubLength, py);
            if (crowFoot) {
                move(px + dir * ProngStart, py);
                line(px + dir * StubLength, py - SideSpread);
                move(px + dir * ProngStart, py);
                line(px + dir * StubLength, py + SideSpread);
            }
            break;
        }
        case BorderSide::Bottom:
            line(px, py - StubLength);
            if (crowFoot) {
                move(px, py - ProngStart);
                line(px - BottomSpread, py - StubLength);
                move(px, py - ProngStart);
                line(px + BottomSpread, py - StubLength);
            }
            break;
        default:
            // A top end (and any unknown side) has no stub.
            break;
    }
}

}  // namespace vorlan
