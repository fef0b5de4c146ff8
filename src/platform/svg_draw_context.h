#pragma once

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/draw_context.h"
#include "platform/draw_resources.h"

class QPaintDevice;

namespace vorlan {

// A drawing context that writes SVG 1.1 text directly: integer coordinates (half-pixel centres
// for odd-width strokes), consecutive lines of one pen merged into one path, text as <text>.
// Writing the markup by hand is far faster and smaller than going through QSvgGenerator.
// `measure` is the device text is measured on; width x height is the picture in pixels.
class SvgDrawContext : public DrawContext {
  public:
    SvgDrawContext(const DrawResources& resources, QPaintDevice* measure, int32_t width,
                   int32_t height);
    ~SvgDrawContext() override;

    void SelectStock(StockObject object) override;
    void SelectPen(SharedPen pen) override;
    void SelectFont(SharedFont font) override;
    int32_t FontCellHeight() override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb color) override;
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void DrawText(std::string_view text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  uint32_t flags) override;
    void SetTextMapping() override;
    void SetAnisotropicMapping() override;
    void SetWindowOrigin(int32_t x, int32_t y) override;
    void SetWindowExtent(int32_t cx, int32_t cy) override;
    void SetViewportOrigin(int32_t x, int32_t y) override;
    void SetViewportExtent(int32_t cx, int32_t cy) override;
    Rgb BackgroundColor() const override;
    bool RectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const override;

    // Closes the document and hands over its bytes; the context draws nothing afterwards.
    QByteArray Finish();

    // For a picture written in pieces by several contexts of the same size and mapping, put
    // one after the other: the opening every piece starts with, the piece's drawing alone
    // (its path and group closed; the context draws nothing afterwards), and the closing.
    // Each piece needs clip ids of its own, which `prefix` (letters, digits, '_') starts.
    std::string Header() const { return out_.substr(0, headerSize_); }
    std::string TakeBody();
    static constexpr std::string_view kClosing = "</svg>\n";
    void SetClipPrefix(std::string prefix) { clipPrefix_ = std::move(prefix); }

  private:
    struct StrokeStyle {
        bool none = false;
        bool cosmetic = false;
        int32_t width = 1;
        Rgb color;
        std::string dashes;  // stroke-dasharray value, empty for solid lines
    };
    struct FaceInfo {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        int32_t cellHeight = 0;
        int32_t ascent = 0;
        std::string attributes;  // those that differ from the document's defaults
        std::unordered_map<std::string, int32_t> widths;
    };
    // A device-space rectangle, right and bottom excluded.
    struct Box {
        int64_t left = 0;
        int64_t top = 0;
        int64_t right = 0;
        int64_t bottom = 0;
    };

    FaceInfo& Font() { return fonts_[static_cast<size_t>(font_)]; }
    int32_t LineWidth(std::string_view text);
    int64_t X(int64_t x) const { return x + dx_; }
    int64_t Y(int64_t y) const { return y + dy_; }
    void Int(int64_t value);
    void Halves(int64_t halves);
    void Color(Rgb color);
    void StrokeAttributes(const StrokeStyle& pen);
    void FillAttribute();
    void ClosePath();
    void CloseGroup();
    void ApplyMapping();
    // The id of the clip of that size, defined on first use; emitted outside any open tag.
    int ClipFor(int64_t width, int64_t height);
    void ClipAttribute(int id);
    void Background(const Box& cell);
    void EscapedAscii(std::string_view text, bool singleLine);
    void Escaped(const QString& text, int from, int to);
    void DrawSingleLine(std::string_view text, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, uint32_t flags);
    void DrawWrapped(std::string_view text, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint32_t flags);

    QPaintDevice* measure_;
    int32_t width_;
    int32_t height_;
    std::string out_;
    std::array<StrokeStyle, 5> pens_;
    std::array<FaceInfo, 4> fonts_;
    int pen_ = 0;
    int brush_ = 0;  // 0 white, 1 black, 2 hollow
    SharedFont font_ = SharedFont::NormalFont;
    // The open path: its pen, where its last segment ended and where its data started.
    bool pathOpen_ = false;
    int pathPen_ = 0;
    int64_t pathX_ = 0;
    int64_t pathY_ = 0;
    size_t pathStart_ = 0;
    int32_t curX_ = 0;
    int32_t curY_ = 0;
    // The last area painted plain background colour with nothing but text drawn over it since:
    // text inside it needs no background box of its own.
    bool plainKnown_ = false;
    Box plain_;
    std::unordered_map<uint64_t, int> clipIds_;
    std::string clipPrefix_ = "c";
    size_t headerSize_ = 0;
    // Mapping: integer offsets at 1:1, otherwise a transformed group.
    bool anisotropic_ = false;
    bool groupOpen_ = false;
    bool scaled_ = false;
    int64_t dx_ = 0;
    int64_t dy_ = 0;
    int32_t windowOriginX_ = 0;
    int32_t windowOriginY_ = 0;
    int32_t windowExtentX_ = 1;
    int32_t windowExtentY_ = 1;
    int32_t viewportOriginX_ = 0;
    int32_t viewportOriginY_ = 0;
    int32_t viewportExtentX_ = 1;
    int32_t viewportExtentY_ = 1;
    bool finished_ = false;
};

}  // namespace vorlan
