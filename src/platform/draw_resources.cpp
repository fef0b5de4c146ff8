#include "platform/draw_resources.h"

#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/text_codec.h"

namespace vorlan {

namespace {

constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;

// A positive font height asks for the cell height (ascent + descent). Qt sizes fonts by the em,
// so search the pixel size whose measured cell height comes closest without exceeding it.
QFont CellHeightFont(int cellHeight, int weight) {
    QFont font(QStringLiteral("Arial"));
    font.setWeight(static_cast<QFont::Weight>(weight));
    int best = 1;
    for (int pixels = 1; pixels <= 2 * cellHeight; ++pixels) {
        font.setPixelSize(pixels);
        const int measured = QFontMetrics(font).height();
        if (measured <= cellHeight) {
            best = pixels;
        }
        if (measured >= cellHeight) {
            break;
        }
    }
    font.setPixelSize(best);
    return font;
}

QPen MakePen(Qt::PenStyle style, qreal width, const QColor& color) {
    QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
    if (style == Qt::CustomDashLine) {
        // Dots of three pixels on and three off.
        pen.setDashPattern({3.0, 3.0});
    }
    return pen;
}

// A string of its own: copies share their characters, freed by whichever copy goes last.
QString OwnString(const QString& text) {
    return QString(text.constData(), text.size());
}

// Setting a property detaches a font from the data it shares (setting it to what it already is
// may not); the families and style name are copied whole. The mask of set properties is put
// back, so the font resolves against a painter's as before.
QFont OwnFont(const QFont& font) {
    QFont own(font);
    const uint mask = own.resolveMask();
    QStringList families;
    for (const QString& family : font.families()) {
        families.append(OwnString(family));
    }
    own.setFamilies(QStringList());
    own.setFamilies(families);
    own.setStyleName(QStringLiteral("-"));
    own.setStyleName(OwnString(font.styleName()));
    own.setKerning(!font.kerning());
    own.setKerning(font.kerning());
    own.setResolveMask(mask);
    return own;
}

QPen OwnPen(const QPen& pen) {
    QPen own(pen.brush(), pen.widthF(), pen.style(), pen.capStyle(), pen.joinStyle());
    own.setCosmetic(pen.isCosmetic());
    own.setMiterLimit(pen.miterLimit());
    if (pen.style() == Qt::CustomDashLine) {
        const QList<qreal> shared = pen.dashPattern();
        own.setDashPattern(QList<qreal>(shared.cbegin(), shared.cend()));
    }
    own.setDashOffset(pen.dashOffset());
    return own;
}

}  // namespace

DrawResources CopyForThread(const DrawResources& resources) {
    DrawResources own = resources;
    own.NormalFont = OwnFont(resources.NormalFont);
    own.BoldFont = OwnFont(resources.BoldFont);
    own.PrintFont = OwnFont(resources.PrintFont);
    own.PrintBoldFont = OwnFont(resources.PrintBoldFont);
    own.RedPen = OwnPen(resources.RedPen);
    own.DottedPen = OwnPen(resources.DottedPen);
    own.ThickPen = OwnPen(resources.ThickPen);
    return own;
}

DrawResources CreateDrawResources() {
    DrawResources resources;
    resources.RedPen = MakePen(Qt::SolidLine, 1, QColor(255, 0, 0));
    resources.DottedPen = MakePen(Qt::CustomDashLine, 1, QColor(0, 0, 0));
    resources.ThickPen = MakePen(Qt::SolidLine, 2, QColor(0, 0, 0));
    resources.NormalFont = CellHeightFont(12, kNormalWeight);
    resources.BoldFont = CellHeightFont(12, kBoldWeight);
    resources.PrintFont = CellHeightFont(8, kNormalWeight);
    resources.PrintBoldFont = CellHeightFont(8, kBoldWeight);
    QImage device(1, 1, QImage::Format_RGB32);
    resources.rowPitch = QFontMetrics(resources.NormalFont, &device).height();
    return resources;
}

namespace {

// Lets the widths be looked up by a view of the text, without a copy of it for every row.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

std::function<int32_t(std::string_view, bool)> TextWidthMeasure(const DrawResources& resources) {
    constexpr size_t kKeptWidths = 100000;
    struct Measure {
        QImage device{1, 1, QImage::Format_RGB32};
        QFontMetricsF normal;
        QFontMetricsF bold;
        std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> known[2];
        Measure(const QFont& n, const QFont& b) : normal(n, &device), bold(b, &device) {}
    };
    auto m = std::make_shared<Measure>(resources.NormalFont, resources.BoldFont);
    return [m](std::string_view text, bool bold) {
        auto& known = m->known[bold ? 1 : 0];
        if (const auto it = known.find(text); it != known.end()) {
            return it->second;
        }
        std::string key(text);
        const QFontMetricsF& metrics = bold ? m->bold : m->normal;
        const double advance = std::ceil(metrics.horizontalAdvance(FromLocal(key)));
        const auto width = static_cast<int32_t>(std::min(advance, 1e9));
        if (known.size() >= kKeptWidths) {
            known.clear();  // texts come and go with edits: keep the memory bounded
        }
        known.emplace(std::move(key), width);
        return width;
    };
}

}  // namespace vorlan
