/*
 * Turns drawing calls into SVG markup that is appended to one growing string. The constructor
 * resolves pens and fonts and writes the opening tag, the drawing calls append elements, and
 * Finish or TakeBody ends the output. LineTo leaves its path element unterminated so that later
 * lines can join it, which is why ClosePath has to run before another element or group tag is
 * written. Mapping setters end in ApplyMapping, which either adjusts integer offsets or opens a
 * transformed group. The last area known to be plain white is remembered between calls, so text
 * drawing can skip background boxes there.
 */
#include "platform/svg_draw_context.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text_codec.h"

namespace vorlan {

namespace {

// Indices into pens_. The first value is the initial pen, because pen_ starts at 0, and each value
// must stay below the five slots of the array.
enum PenIndex : int { kBlackPen, kWhitePen, kRedPen, kDottedPen, kThickPen };
// There is no brush table: FillAttribute and Rectangle test these values directly. The first one
// is the initial brush, because brush_ starts at 0.
enum BrushIndex : int { kWhiteBrush, kBlackBrush, kHollowBrush };

// libxml2 refuses attribute values beyond a few megabytes; long runs of lines get new paths.
constexpr size_t kMaxPathBytes = 64 * 1024;

// Alpha is dropped, so a translucent pen colour is written as an opaque one.
Rgb FromQColor(const QColor& c) {
    return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
               static_cast<uint8_t>(c.blue())};
}

}  // namespace

// While the fonts are prepared, out_ serves as scratch space, because Escaped can write nowhere
// else. The header can therefore be written only after the font loop, once out_ has been cleared.
SvgDrawContext::SvgDrawContext(const DrawResources& resources, QPaintDevice* measure, int32_t width,
                               int32_t height)
    : measure_(measure), width_(width), height_(height) {
    auto fromQPen = [](const QPen& qpen) {
        StrokeStyle stroke;
        stroke.none = qpen.style() == Qt::NoPen;
        // Qt treats a width of 0 as a one-pixel pen that ignores scaling, so it is marked cosmetic
        // here and raised to 1 below.
        stroke.cosmetic = qpen.isCosmetic() || qpen.width() == 0;
        stroke.width = std::max(1, qpen.width());
        stroke.color = FromQColor(qpen.color());
        if (!stroke.none && qpen.style() != Qt::SolidLine) {
            // Qt's dash pattern is in pen widths.
            for (const qreal dash : qpen.dashPattern()) {
                if (!stroke.dashes.empty()) {
                    stroke.dashes += ' ';
                }
                // Lengths become whole pixels: a pattern of 4 and 2 with a pen width of 2 gives "8
                // 4".
                stroke.dashes += std::to_string(std::lround(dash * stroke.width));
            }
        }
        return stroke;
    };
    // The stock pens are solid, one pixel wide and cosmetic, so they keep that width under a
    // scaled mapping.
    pens_[kBlackPen] = StrokeStyle{false, true, 1, kBlack, {}};
    pens_[kWhitePen] = StrokeStyle{false, true, 1, kWhite, {}};
    pens_[kRedPen] = fromQPen(resources.RedPen);
    pens_[kDottedPen] = fromQPen(resources.DottedPen);
    pens_[kThickPen] = fromQPen(resources.ThickPen);

    // The order has to match the numeric values of SharedFont, since Font() uses the selected font
    // as an index into fonts_.
    const QFont* sources[] = {&resources.NormalFont, &resources.BoldFont, &resources.PrintFont,
                              &resources.PrintBoldFont};
    std::array<std::string, 3> normal;  // family, size, weight of the document's default font
    for (size_t i = 0; i < fonts_.size(); ++i) {
        FaceInfo& face = fonts_[i];
        face.font = *sources[i];
        face.metrics = measure_ != nullptr ? std::make_unique<QFontMetricsF>(face.font, measure_)
                                           : std::make_unique<QFontMetricsF>(face.font);
        // Cell height and ascent come from the integer metrics, so single lines can be placed on
        // whole pixels. The fractional metrics above serve for widths and wrapped layout.
        const QFontMetrics whole =
            measure_ != nullptr ? QFontMetrics(face.font, measure_) : QFontMetrics(face.font);
        face.cellHeight = whole.height();
        face.ascent = whole.ascent();
        std::array<std::string, 3> own;
        out_.clear();
        out_ += " font-family=\"";
        Escaped(face.font.family(), 0, static_cast<int>(face.font.family().size()));
        out_ += '"';
        own[0] = out_;
        // A font set in points reports no positive pixel size and is converted at 96 dots per
        // inch: 9 points give 12 pixels.
        const int pixels = face.font.pixelSize() > 0
                               ? face.font.pixelSize()
                               : static_cast<int>(std::lround(face.font.pointSizeF() * 96 / 72));
        own[1] = " font-size=\"" + std::to_string(pixels) + "\"";
        own[2] = " font-weight=\"" + std::to_string(face.font.weight()) + "\"";
        // The first font becomes the document default, so it has to be handled first. The others
        // then store just the attributes in which they differ from it, which keeps each text
        // element short.
        if (i == 0) {
            normal = own;
        }
        for (size_t a = 0; a < own.size(); ++a) {
            if (own[a] != normal[a]) {
                face.attributes += own[a];
            }
        }
        if (face.font.italic()) {
            face.attributes += " font-style=\"italic\"";
        }
    }
    out_.clear();
    // A few bytes per drawing call; growing in large steps keeps copies rare.
    out_.reserve(1 << 20);
    out_ +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "version=\"1.1\" width=\"";
    Int(width_);
    out_ += "\" height=\"";
    Int(height_);
    out_ += "\" viewBox=\"0 0 ";
    Int(width_);
    out_ += ' ';
    Int(height_);
    // Spaces in names are significant; text elements inherit the default font.
    out_ += "\" xml:space=\"preserve\"";
    for (const std::string& attribute : normal) {
        out_ += attribute;
    }
    if (fonts_[0].font.italic()) {
        out_ += " font-style=\"italic\"";
    }
    out_ += ">\n<title>Vorlan diagram</title>\n";
    // Header returns what lies before this offset and TakeBody what lies after it, so the whole
    // opening has to be in place by now.
    headerSize_ = out_.size();
}

SvgDrawContext::~SvgDrawContext() = default;

// A 64-bit value takes at most 20 characters with its sign, so the buffer is always large enough
// and the error code needs no check.
void SvgDrawContext::Int(int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
}

// The argument counts half pixels, which keeps stroke centres exact in integers: 8 is written as
// 4, 7 as 3.5 and -3 as -1.5.
void SvgDrawContext::Halves(int64_t halves) {
    if (halves % 2 == 0) {
        Int(halves / 2);
        return;
    }
    // The sign is written separately because integer division turns -1 / 2 into 0, and -0.5 would
    // lose its minus.
    if (halves < 0) {
        out_ += '-';
        halves = -halves;
    }
    Int(halves / 2);
    out_ += ".5";
}

void SvgDrawContext::Color(Rgb c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '#';
    // The three-digit form is possible only if both hex digits agree in all three channels: 255,
    // 0, 255 becomes #f0f, while 255, 0, 254 needs #ff00fe.
    if ((c.r >> 4) == (c.r & 15) && (c.g >> 4) == (c.g & 15) && (c.b >> 4) == (c.b & 15)) {
        out_ += kHex[c.r & 15];
        out_ += kHex[c.g & 15];
        out_ += kHex[c.b & 15];
        return;
    }
    for (const uint8_t v : {c.r, c.g, c.b}) {
        out_ += kHex[v >> 4];
        out_ += kHex[v & 15];
    }
}

// Values equal to the SVG defaults are left out: no stroke for an empty pen, a width of 1 and a
// solid line.
void SvgDrawContext::StrokeAttributes(const StrokeStyle& pen) {
    if (pen.none) {
        return;
    }
    out_ += " stroke=\"";
    Color(pen.color);
    out_ += '"';
    if (pen.width != 1) {
        out_ += " stroke-width=\"";
        Int(pen.width);
        out_ += '"';
    }
    if (!pen.dashes.empty()) {
        out_ += " stroke-dasharray=\"";
        out_ += pen.dashes;
        out_ += '"';
    }
    // Inside a scaled group the matrix would also stretch the stroke; at 1:1 there is nothing to
    // prevent and the attribute is saved.
    if (scaled_ && pen.cosmetic) {
        out_ += " vector-effect=\"non-scaling-stroke\"";
    }
}

void SvgDrawContext::FillAttribute() {
    switch (brush_) {
        case kWhiteBrush:
            out_ += " fill=\"#fff\"";
            break;
        case kBlackBrush:
            break;  // the default fill
        default:
            out_ += " fill=\"none\"";
            break;
    }
}

// Supplies the closing quote and the attributes that LineTo left off. Without an open path it does
// nothing, so callers need not check.
void SvgDrawContext::ClosePath() {
    if (!pathOpen_) {
        return;
    }
    pathOpen_ = false;
    // The pen is the one the path was begun with; pen_ may have been changed since by a selection.
    const StrokeStyle& pen = pens_[pathPen_];
    if (!pen.dashes.empty()) {
        // Dashed lines paint their gaps in the background colour; a solid line goes underneath.
        const std::string data = out_.substr(pathStart_);
        out_ += "\" fill=\"none\" stroke=\"#fff\"";
        if (pen.width != 1) {
            out_ += " stroke-width=\"";
            Int(pen.width);
            out_ += '"';
        }
        out_ += "/>\n<path d=\"";
        out_ += data;
    }
    out_ += "\" fill=\"none\"";
    StrokeAttributes(pen);
    out_ += "/>\n";
}

// An open path lies inside the group, so ClosePath has to come first.
void SvgDrawContext::CloseGroup() {
    if (groupOpen_) {
        out_ += "</g>\n";
        groupOpen_ = false;
    }
}

// Selecting writes nothing and leaves an open path alone. LineTo compares pens when it next draws,
// so switching away and back without drawing does not split the path.
void SvgDrawContext::SelectStock(StockObject object) {
    switch (object) {
        case StockObject::BlackPen:
            pen_ = kBlackPen;
            break;
        case StockObject::WhitePen:
            pen_ = kWhitePen;
            break;
        case StockObject::WhiteBrush:
            brush_ = kWhiteBrush;
            break;
        case StockObject::BlackBrush:
            brush_ = kBlackBrush;
            break;
        case StockObject::HollowBrush:
            brush_ = kHollowBrush;
            break;
    }
}

void SvgDrawContext::SelectPen(SharedPen pen) {
    switch (pen) {
        case SharedPen::RedPen:
            pen_ = kRedPen;
            break;
        case SharedPen::DottedPen:
            pen_ = kDottedPen;
            break;
        case SharedPen::ThickPen:
            pen_ = kThickPen;
            break;
    }
}

void SvgDrawContext::SelectFont(SharedFont font) {
    font_ = font;
}

int32_t SvgDrawContext::FontCellHeight() {
    return Font().cellHeight;
}

void SvgDrawContext::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb color) {
    if (right <= left || bottom <= top || finished_) {
        return;
    }
    ClosePath();
    out_ += "<rect x=\"";
    Int(X(left));
    out_ += "\" y=\"";
    Int(Y(top));
    out_ += "\" width=\"";
    Int(int64_t{right} - left);
    out_ += "\" height=\"";
    Int(int64_t{bottom} - top);
    out_ += "\" fill=\"";
    Color(color);
    out_ += "\"/>\n";
    // Only white counts as plain, because that is the colour Background would paint. Any other
    // fill makes the remembered area unusable.
    plainKnown_ = color == kWhite;
    plain_ = Box{X(left), Y(top), X(right), Y(bottom)};
}

void SvgDrawContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top || finished_) {
        return;
    }
    ClosePath();
    const StrokeStyle& pen = pens_[pen_];
    // Odd widths are centred on pixel centres, even ones on pixel edges.
    const int64_t shift = pen.none ? 0 : pen.width % 2;
    // Coordinates are in half pixels and run through the first and last pixel. For left 10, right
    // 20 and a one-pixel pen at offset 0, l is 21 and r is 39: x is 10.5, the width is 9, and the
    // stroke covers pixels 10 to 19.
    const int64_t l = 2 * X(left) + shift;
    const int64_t t = 2 * Y(top) + shift;
    const int64_t r = 2 * (X(right) - 1) + shift;
    const int64_t b = 2 * (Y(bottom) - 1) + shift;
    if (r == l || b == t) {
        // SVG draws nothing for a rect of zero width; the outline is still a line.
        out_ += "<path d=\"M";
        Halves(l);
        out_ += ' ';
        Halves(t);
        out_ += 'H';
        Halves(r);
        out_ += 'V';
        Halves(b);
        out_ += 'H';
        Halves(l);
        out_ += "Z\"";
    } else {
        out_ += "<rect x=\"";
        Halves(l);
        out_ += "\" y=\"";
        Halves(t);
        out_ += "\" width=\"";
        Halves(r - l);
        out_ += "\" height=\"";
        Halves(b - t);
        out_ += '"';
    }
    FillAttribute();
    StrokeAttributes(pen);
    out_ += "/>\n";
    // Dashed outlines show the background in their gaps; the gaps matter only when the
    // rectangle is hollow, and then the picture below stays as it was.
    if (brush_ == kWhiteBrush) {
        // The inset keeps the outline out of the plain area. In a tiny rectangle the box becomes
        // empty or inverted, and then no text cell fits into it.
        const int64_t inset = pen.none ? 0 : pen.width;
        plainKnown_ = true;
        plain_ = Box{X(left) + inset, Y(top) + inset, X(right) - inset, Y(bottom) - inset};
    } else {
        plainKnown_ = false;
    }
}

void SvgDrawContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top || finished_) {
        return;
    }
    ClosePath();
    const StrokeStyle& pen = pens_[pen_];
    const int64_t shift = pen.none ? 0 : pen.width % 2;
    // The bounding box is left..right-1 as for rectangles.
    const int64_t cx = X(left) + X(right) - 1 + shift;
    const int64_t cy = Y(top) + Y(bottom) - 1 + shift;
    // The full extent in pixels equals the radius in half pixels, so nothing has to be divided.
    // For left 10, right 21 and a one-pixel pen, rx is 10, written as 5, and cx is 31, written as
    // 15.5.
    const int64_t rx = int64_t{right} - 1 - left;
    const int64_t ry = int64_t{bottom} - 1 - top;
    out_ += rx == ry ? "<circle cx=\"" : "<ellipse cx=\"";
    Halves(cx);
    out_ += "\" cy=\"";
    Halves(cy);
    if (rx == ry) {
        out_ += "\" r=\"";
        Halves(rx);
    } else {
        out_ += "\" rx=\"";
        Halves(rx);
        out_ += "\" ry=\"";
        Halves(ry);
    }
    out_ += '"';
    FillAttribute();
    StrokeAttributes(pen);
    out_ += "/>\n";
    // The remembered area is given up without testing for overlap; the cost is at most an extra
    // background box.
    plainKnown_ = false;
}

// Only the logical position is stored. LineTo writes a move command later, and only if the open
// path does not already end there.
void SvgDrawContext::MoveTo(int32_t x, int32_t y) {
    curX_ = x;
    curY_ = y;
}

void SvgDrawContext::LineTo(int32_t x, int32_t y) {
    // A line without length draws nothing, but the position is updated on every early return so
    // that the next line starts in the right place.
    if ((x == curX_ && y == curY_) || finished_) {
        curX_ = x;
        curY_ = y;
        return;
    }
    const StrokeStyle& pen = pens_[pen_];
    if (pen.none) {
        curX_ = x;
        curY_ = y;
        return;
    }
    const int64_t shift = pen.width % 2;
    const int64_t fromX = 2 * X(curX_) + shift;
    const int64_t fromY = 2 * Y(curY_) + shift;
    const int64_t toX = 2 * X(x) + shift;
    const int64_t toY = 2 * Y(y) + shift;
    // The size is tested before the segment is added, so a path can pass the limit by one segment.
    if (pathOpen_ && (pathPen_ != pen_ || out_.size() - pathStart_ > kMaxPathBytes)) {
        ClosePath();
    }
    if (!pathOpen_) {
        out_ += "<path d=\"";
        pathOpen_ = true;
        pathPen_ = pen_;
        pathStart_ = out_.size();
    }
    // The size test is needed because pathX_ and pathY_ still hold the end of the previous path
    // when a new one begins. Lines from 0,0 to 10,0 and on to 10,5 with a one-pixel pen give M0.5
    // 0.5H10.5V5.5.
    if (out_.size() == pathStart_ || pathX_ != fromX || pathY_ != fromY) {
        out_ += 'M';
        Halves(fromX);
        out_ += ' ';
        Halves(fromY);
    }
    // The butt end stops at the centre of the last pixel, which leaves out most of it.
    if (toY == fromY) {
        out_ += 'H';
        Halves(toX);
    } else if (toX == fromX) {
        out_ += 'V';
        Halves(toY);
    } else {
        out_ += 'L';
        Halves(toX);
        out_ += ' ';
        Halves(toY);
    }
    pathX_ = toX;
    pathY_ = toY;
    curX_ = x;
    curY_ = y;
    plainKnown_ = false;
}

// The extents go back to 1, but both origins are kept and still shift the drawing.
void SvgDrawContext::SetTextMapping() {
    anisotropic_ = false;
    windowExtentX_ = windowExtentY_ = 1;
    viewportExtentX_ = viewportExtentY_ = 1;
    ApplyMapping();
}

// The extents set so far stay in force; while they are equal on both axes the mapping remains 1:1.
void SvgDrawContext::SetAnisotropicMapping() {
    anisotropic_ = true;
    ApplyMapping();
}

void SvgDrawContext::SetWindowOrigin(int32_t x, int32_t y) {
    windowOriginX_ = x;
    windowOriginY_ = y;
    ApplyMapping();
}

void SvgDrawContext::SetWindowExtent(int32_t cx, int32_t cy) {
    // A zero extent would make the mapping singular; it is refused.
    if (cx != 0 && cy != 0) {
        windowExtentX_ = cx;
        windowExtentY_ = cy;
        ApplyMapping();
    }
}

void SvgDrawContext::SetViewportOrigin(int32_t x, int32_t y) {
    viewportOriginX_ = x;
    viewportOriginY_ = y;
    ApplyMapping();
}

void SvgDrawContext::SetViewportExtent(int32_t cx, int32_t cy) {
    // As with the window extent, a zero leaves the previous extent in force.
    if (cx != 0 && cy != 0) {
        viewportExtentX_ = cx;
        viewportExtentY_ = cy;
        ApplyMapping();
    }
}

// The path and group are closed before anything changes, since their coordinates belong to the old
// mapping.
void SvgDrawContext::ApplyMapping() {
    if (finished_) {
        return;
    }
    ClosePath();
    CloseGroup();
    const bool unit =
        !anisotropic_ || (windowExtentX_ == viewportExtentX_ && windowExtentY_ == viewportExtentY_);
    scaled_ = !unit;
    if (unit) {
        // device = logical - window origin + viewport origin, in whole pixels.
        dx_ = int64_t{viewportOriginX_} - windowOriginX_;
        dy_ = int64_t{viewportOriginY_} - windowOriginY_;
        return;
    }
    // Scaled mappings are rare (printing); a transformed group keeps the coordinates logical.
    const double sx = double(viewportExtentX_) / windowExtentX_;
    const double sy = double(viewportExtentY_) / windowExtentY_;
    // The translation puts the window origin on the viewport origin. With a scale of 0.25, window
    // origin 40 and viewport origin 5, tx is -5, and logical 40 becomes 10 - 5 = 5.
    const double tx = viewportOriginX_ - windowOriginX_ * sx;
    const double ty = viewportOriginY_ - windowOriginY_ * sy;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<g transform=\"matrix(%.9g 0 0 %.9g %.9g %.9g)\">\n", sx,
                  sy, tx, ty);
    out_ += buffer;
    groupOpen_ = true;
    // The matrix already contains both origins; keeping the offsets would apply them twice.
    dx_ = 0;
    dy_ = 0;
    // The remembered area was in the previous coordinates and cannot be compared with cells inside
    // the group.
    plainKnown_ = false;
}

Rgb SvgDrawContext::BackgroundColor() const {
    // FillRect and Rectangle take white as plain, so a different colour here has to be matched
    // there.
    return kWhite;
}

bool SvgDrawContext::RectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    // The offsets are zero in a scaled group and say nothing about the device position, so nothing
    // is ruled out.
    if (scaled_) {
        return true;
    }
    // One unit of slack, as the screen allows.
    return X(right) >= 0 && X(left) <= width_ && Y(bottom) >= 0 && Y(top) <= height_;
}

// A second call returns the same bytes, since the closing tag is added only once. After TakeBody
// the result is empty.
QByteArray SvgDrawContext::Finish() {
    if (!finished_) {
        ClosePath();
        CloseGroup();
        out_ += kClosing;
        finished_ = true;
    }
    return QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
}

// Header has to be called before this, because both the text and the header size are gone
// afterwards.
std::string SvgDrawContext::TakeBody() {
    if (!finished_) {
        ClosePath();
        CloseGroup();
        finished_ = true;
    }
    // Copied to its size: a large picture has hundreds of pieces, each context reserving
    // far more than a piece takes.
    std::string body(out_, headerSize_);
    // Swapping with an empty string releases the large reservation, which clear() would normally
    // keep.
    std::string().swap(out_);
    headerSize_ = 0;
    return body;
}

}  // namespace vorlan
