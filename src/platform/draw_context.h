#pragma once

// The drawing context the renderers draw through. Plain C++ on purpose: the renderers must not
// see a Qt type. Coordinates are logical units as plain integers; semantics follow the classic
// device-context model (rectangle outlines cover left..right-1, a line omits its last pixel).

#include <cstdint>
#include <string_view>

namespace vorlan {

// Platform stock objects; a pen or a brush replaces the current one of its kind.
enum class StockObject : int32_t { BlackPen, WhitePen, WhiteBrush, BlackBrush, HollowBrush };
// The shared pens of the application resources.
enum class SharedPen : int32_t { RedPen, DottedPen, ThickPen };
// The shared fonts of the application resources.
enum class SharedFont : int32_t { NormalFont, BoldFont, PrintFont, PrintBoldFont };

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

// Options of DrawText, combinable.
namespace TextFlag {
inline constexpr uint32_t SingleLine = 1u << 0;
inline constexpr uint32_t Center = 1u << 1;
inline constexpr uint32_t VCenter = 1u << 2;
inline constexpr uint32_t WordBreak = 1u << 3;
inline constexpr uint32_t ExpandTabs = 1u << 4;
}  // namespace TextFlag

// Where a single line of text `width` wide in a cell `height` high goes in its rectangle, as
// every drawing context places it: its origin, the part of its cell inside the rectangle
// (which gets the background colour), and whether it reaches out of the rectangle.
struct SingleLinePlace {
    int64_t x = 0;
    int64_t y = 0;
    int64_t cellLeft = 0;
    int64_t cellTop = 0;
    int64_t cellRight = 0;
    int64_t cellBottom = 0;
    bool overflows = false;
};

inline SingleLinePlace PlaceSingleLine(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       uint32_t flags, int64_t width, int64_t height) {
    SingleLinePlace at;
    at.x = left;
    at.y = top;
    if ((flags & TextFlag::Center) != 0) {
        at.x += (int64_t{right} - left - width) / 2;
    }
    if ((flags & TextFlag::VCenter) != 0) {
        at.y += (int64_t{bottom} - top - height) / 2;
    }
    at.cellLeft = at.x > left ? at.x : left;
    at.cellTop = at.y > top ? at.y : top;
    at.cellRight = at.x + width < right ? at.x + width : right;
    at.cellBottom = at.y + height < bottom ? at.y + height : bottom;
    at.overflows = at.x < left || at.y < top || at.x + width > right || at.y + height > bottom;
    return at;
}

class DrawContext {
  public:
    virtual ~DrawContext() = default;

    virtual void SelectStock(StockObject object) = 0;
    virtual void SelectPen(SharedPen pen) = 0;
    virtual void SelectFont(SharedFont font) = 0;
    // Cell height (ascent + descent) of the selected font, measured on the attribute context.
    virtual int32_t FontCellHeight() = 0;

    // Solid fill without outline, right and bottom edges excluded.
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb color) = 0;
    // Outline with the selected pen, inside with the selected brush.
    virtual void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // Draws from the current position up to, not including, (x, y), which becomes current.
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // Text in the selected font, clipped to the rectangle; `text` is bytes in the local encoding.
    virtual void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint32_t flags) = 0;

    // One logical unit per device pixel; the window and viewport origins stay as they are.
    virtual void SetTextMapping() = 0;
    // Independent x and y scales given by the window and viewport extents.
    virtual void SetAnisotropicMapping() = 0;
    virtual void SetWindowOrigin(int32_t x, int32_t y) = 0;
    virtual void SetWindowExtent(int32_t cx, int32_t cy) = 0;
    virtual void SetViewportOrigin(int32_t x, int32_t y) = 0;
    virtual void SetViewportExtent(int32_t cx, int32_t cy) = 0;

    virtual Rgb BackgroundColor() const = 0;

    // Whether any part of the logical rectangle can reach the output. Lets renderers skip
    // far-away items; a context that cannot tell answers true.
    virtual bool RectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
        (void)left;
        (void)top;
        (void)right;
        (void)bottom;
        return true;
    }
};

}  // namespace vorlan
