#pragma once

#include <QBrush>
#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/draw_context.h"
#include "platform/draw_resources.h"

class QPainter;
class QPaintDevice;

namespace vorlan {

// The drawing context over a QPainter: screen images, printers, SVG and PDF all draw through it.
// `measure` is the device fonts are measured on (the painter's device when none is given).
class QtDrawContext : public DrawContext {
  public:
    QtDrawContext(QPainter& painter, const DrawResources& resources,
                  QPaintDevice* measure = nullptr);
    ~QtDrawContext() override;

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

    void SetBackgroundColor(Rgb color);

  private:
    struct LaidOutLine {
        QList<QGlyphRun> runs;
        int64_t width = 0;
    };
    // Laid-out single lines of one font, kept across paintings.
    struct TextCache {
        QString fontKey;
        std::unordered_map<std::string, LaidOutLine> lines;
    };
    static constexpr size_t kMaxCachedLines = 20000;
    static constexpr size_t kMaxCachedLineBytes = 256;
    static constexpr size_t kMaxCachedFonts = 16;

    void ApplyMapping();
    void ApplyPen(const QPen& pen);
    // Whether the selected pen is one pixel wide on a high-density picture.
    bool OnePixelPen() const;
    void UsePenAndBrush();
    void UseBackgroundMode(bool opaque);
    void DrawSingleLine(std::string_view text, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, uint32_t flags);
    const LaidOutLine& CachedLine(std::string_view text);
    TextCache& CacheForSelectedFont();
    const QFont& SelectedFont() const;

    QPainter& painter_;
    const DrawResources& resources_;
    QPaintDevice* measure_;
    const int hair_;  // device pixels per pixel for one-pixel lines
    // The selected objects; handed to the painter only when a drawing call needs them.
    const QPen blackPen_;
    const QPen whitePen_;
    const QBrush whiteBrush_;
    const QBrush blackBrush_;
    const QBrush hollowBrush_;
    QPen pen_;
    QBrush brush_;
    SharedFont font_ = SharedFont::NormalFont;
    bool fontApplied_ = false;
    // What the painter currently holds.
    QPen appliedPen_;
    QBrush appliedBrush_;
    bool penValid_ = false;
    bool brushValid_ = false;
    bool opaque_ = false;
    std::array<TextCache*, 4> caches_{};
    std::unique_ptr<std::array<TextCache, 4>> ownCaches_;
    std::array<int32_t, 4> cellHeights_{-1, -1, -1, -1};
    QTransform baseTransform_;
    // The thick pen as drawn under the base transform: never thinner than a one-pixel line.
    QPen thickPen_;
    // The device area in logical units, recomputed after a mapping change.
    mutable bool visibleKnown_ = false;
    mutable bool hasVisible_ = false;
    mutable QRectF visible_;
    QPoint current_;
    Rgb background_ = kWhite;
    bool anisotropic_ = false;
    QPoint windowOrigin_;
    QPoint windowExtent_{1, 1};
    QPoint viewportOrigin_;
    QPoint viewportExtent_{1, 1};
};

}  // namespace vorlan
