#pragma once

#include <cstdint>

#include "model/geometry.h"
#include "model/interfaces.h"
#include "model/layout.h"
#include "platform/draw_context.h"

namespace vorlan {

class DiagramItem;
class Table;

inline constexpr int32_t DotRadius = 2;

// Draws the items of a diagram into one drawing context. `printing` selects the print fonts.
class ItemRenderer : public ItemPainter {
  public:
    ItemRenderer(DrawContext& dc, bool printing);
    // Tables as their frames and header bands, without texts: for scales where text is unreadable.
    void SetOutlinesOnly(bool outlines) { outlines_ = outlines; }
    // Without them relationships are drawn as their lines only (for scales at which the stubs
    // and prongs would be smaller than a pixel).
    void SetEndSymbols(bool shown) { endSymbols_ = shown; }

    void DrawUnderlay(const Relationship& relationship) override;
    void DrawItem(const DimensionTable& table) override;
    void DrawItem(const FactTable& table) override;
    void DrawItem(const TextLabel& label) override;
    void DrawExport(const Relationship& relationship, Rect& bounds, bool linesPass) override;
    void DrawExport(const DimensionTable& table, Rect& bounds, bool linesPass) override;
    void DrawExport(const FactTable& table, Rect& bounds, bool linesPass) override;
    void DrawExport(const TextLabel& label, Rect& bounds, bool linesPass) override;

    // The area (canvas units) outside which DrawExport draws nothing of `item` in any pass,
    // with the reach its own culling allows for; everywhere for a kind it does not know.
    Rect ExportReach(const DiagramItem& item);

  private:
    void DrawDimension(const DimensionTable& table, bool printFonts, bool dots);
    void DrawFact(const FactTable& table, bool printFonts, bool dots);
    void DrawLabel(const TextLabel& label, bool printFonts, bool dots);
    void DrawLinks(const Relationship& relationship);

    DrawContext& dc_;
    bool printing_;
    bool outlines_ = false;
    bool endSymbols_ = true;
};

// Draws one end of a relationship: the stub toward the table, with a crow's foot if asked.
// `side` is a BorderSide value; Top and unknown values only move the current position.
void DrawEnd(DrawContext& dc, int32_t side, Point point, bool crowFoot);

}  // namespace vorlan
