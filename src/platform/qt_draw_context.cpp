#include "platform/qt_draw_context.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "platform/visible_text.h"

namespace vorlan {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Stock pens are one device pixel wide whatever the mapping; on a screen of whole device
// pixels per pixel (`hair`), one pixel of the screen, as the thick pen scales too.
QPen StockPen(const QColor& color, int hair) {
    QPen pen(color, hair > 1 ? hair : 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// Rectangles with int64 edges, so that coordinates near the ends of the range cannot wrap.
QRectF EdgeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return QRectF(QPointF(static_cast<qreal>(left), static_cast<qreal>(top)),
                  QPointF(static_cast<qreal>(right), static_cast<qreal>(bottom)));
}

// Line breaks of the local text are CR LF; Qt breaks at LF only.
QString NormalizeBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Qt's integer paths are much faster; coordinates this far out only come from odd files.
constexpr int64_t kIntPathLimit = 1 << 24;

// Single lines are laid out without wrapping; the width only has to exceed any text.
constexpr qreal kUnboundedLineWidth = 1e7;

bool Small(int64_t v) {
    return v > -kIntPathLimit && v < kIntPathLimit;
}

bool HasMeasurableArea(const QPaintDevice* device) {
    if (device == nullptr) {
        return false;
    }
    switch (device->devType()) {
        case QInternal::Image:
        case QInternal::Pixmap:
        case QInternal::Widget:
        case QInternal::Printer:
            return device->width() > 0 && device->height() > 0;
        default:
            return false;
    }
}

bool IsRasterDevice(const QPaintDevice* device) {
    if (device == nullptr) {
        return false;
    }
    const int type = device->devType();
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

// Device pixels per pixel of a high-density screen picture when a whole number above 1;
// otherwise 1, and lines stay one device pixel wide.
int HairScale(const QPaintDevice* device) {
    if (!IsRasterDevice(device)) {
        return 1;
    }
    const qreal ratio = device->devicePixelRatioF();
    const int whole = qRound(ratio);
    return whole > 1 && qFuzzyCompare(ratio, qreal(whole)) ? whole : 1;
}

// A line of even device width is centred on its coordinate, where a one-pixel line covers the
// pixel to the right and below: half a pixel across puts a one-pixel line of a high-density
// picture on the pixels a fill of that pixel covers. Along a line nothing moves, so that its
// flat ends stay where they were.
class HalfPixelShift {
  public:
    HalfPixelShift(QPainter& painter, bool on, qreal dx = 0.5, qreal dy = 0.5)
        : painter_(painter), dx_(on ? dx : 0), dy_(on ? dy : 0) {
        if (dx_ != 0 || dy_ != 0) {
            painter_.translate(dx_, dy_);
        }
    }
    ~HalfPixelShift() {
        if (dx_ != 0 || dy_ != 0) {
            painter_.translate(-dx_, -dy_);
        }
    }
    HalfPixelShift(const HalfPixelShift&) = delete;
    HalfPixelShift& operator=(const HalfPixelShift&) = delete;

  private:
    QPainter& painter_;
    qreal dx_;
    qreal dy_;
};

}  // namespace

QtDrawContext::QtDrawContext(QPainter& painter, const DrawResources& resources,
                             QPaintDevice* measure)
    : painter_(painter),
      resources_(resources),
      measure_(measure != nullptr ? measure : painter.device()),
      hair_(HairScale(painter.device())),
      blackPen_(StockPen(Qt::black, hair_)),
      whitePen_(StockPen(Qt::white, hair_)),
      whiteBrush_(Qt::white),
      blackBrush_(Qt::black),
      hollowBrush_(Qt::NoBrush),
      pen_(blackPen_),
      brush_(whiteBrush_),
      baseTransform_(painter.worldTransform()) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // Text and dotted lines paint their background in the background colour (opaque mode).
    // Qt's opaque mode loses the translation of glyph runs, so it is switched on only for the
    // calls that need it and single lines fill their own background.
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.setBackground(QBrush(ToQColor(background_)));
    painter_.setFont(resources_.NormalFont);
    fontApplied_ = true;
    // Scaled far down (a fitted view, a small bitmap) the thick frames of fact tables would
    // fade to a grey wisp below the one-pixel frames of dimensions; they keep a pixel.
    thickPen_ = resources_.ThickPen;
    const qreal scale = std::sqrt(std::abs(baseTransform_.determinant()));
    if (thickPen_.style() != Qt::NoPen && !thickPen_.isCosmetic() &&
        thickPen_.widthF() * scale < 1.0) {
        thickPen_ = StockPen(resources_.ThickPen.color(), hair_);
    }
    ApplyMapping();
}

// The painter outlives the context; hand it back with the transform it came with.
QtDrawContext::~QtDrawContext() {
    painter_.setWorldTransform(baseTransform_);
}

void QtDrawContext::SelectStock(StockObject object) {
    switch (object) {
        case StockObject::BlackPen:
            pen_ = blackPen_;
            break;
        case StockObject::WhitePen:
            pen_ = whitePen_;
            break;
        case StockObject::WhiteBrush:
            brush_ = whiteBrush_;
            break;
        case StockObject::BlackBrush:
            brush_ = blackBrush_;
            break;
        case StockObject::HollowBrush:
            brush_ = hollowBrush_;
            break;
    }
}

void QtDrawContext::SelectPen(SharedPen pen) {
    switch (pen) {
        case SharedPen::RedPen:
            pen_ = resources_.RedPen;
            break;
        case SharedPen::DottedPen:
            pen_ = resources_.DottedPen;
            break;
        case SharedPen::ThickPen:
            pen_ = thickPen_;
            break;
    }
}

void QtDrawContext::SelectFont(SharedFont font) {
    if (font != font_) {
        font_ = font;
        fontApplied_ = false;
    }
}

const QFont& QtDrawContext::SelectedFont() const {
    switch (font_) {
        case SharedFont::NormalFont:
            break;
        case SharedFont::BoldFont:
            return resources_.BoldFont;
        case SharedFont::PrintFont:
            return resources_.PrintFont;
        case SharedFont::PrintBoldFont:
            return resources_.PrintBoldFont;
    }
    return resources_.NormalFont;
}

int32_t QtDrawContext::FontCellHeight() {
    // Measuring builds font engines; tables ask once each, so keep the answers.
    int32_t& cached = cellHeights_[static_cast<size_t>(font_)];
    if (cached < 0) {
        const QFontMetrics metrics = measure_ != nullptr ? QFontMetrics(SelectedFont(), measure_)
                                                         : QFontMetrics(SelectedFont());
        cached = metrics.height();
    }
    return cached;
}

bool QtDrawContext::OnePixelPen() const {
    if (hair_ == 1 || pen_.style() == Qt::NoPen) {
        return false;
    }
    return pen_.isCosmetic() ? pen_.widthF() == hair_ : pen_.widthF() == 1.0;
}

void QtDrawContext::ApplyPen(const QPen& pen) {
    // Every pen change makes the raster engine rebuild its stroker state; skip repeats.
    if (!penValid_ || !(appliedPen_ == pen)) {
        painter_.setPen(pen);
        appliedPen_ = pen;
        penValid_ = true;
    }
}

void QtDrawContext::UseBackgroundMode(bool opaque) {
    if (opaque != opaque_) {
        painter_.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        opaque_ = opaque;
    }
}

void QtDrawContext::UsePenAndBrush() {
    ApplyPen(pen_);
    UseBackgroundMode(pen_.style() != Qt::SolidLine && pen_.style() != Qt::NoPen);
    if (!brushValid_ || !(appliedBrush_ == brush_)) {
        painter_.setBrush(brush_);
        appliedBrush_ = brush_;
        brushValid_ = true;
    }
}

void QtDrawContext::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb color) {
    if (right <= left || bottom <= top) {
        return;
    }
    if (Small(left) && Small(top) && Small(right) && Small(bottom)) {
        painter_.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
    } else {
        painter_.fillRect(EdgeRect(left, top, right, bottom), ToQColor(color));
    }
}

void QtDrawContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    UsePenAndBrush();
    const HalfPixelShift shift(painter_, OnePixelPen());
    // The outline runs through the outer pixels l..r-1 and t..b-1.
    if (Small(left) && Small(top) && Small(right) && Small(bottom)) {
        painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    } else {
        painter_.drawRect(EdgeRect(left, top, int64_t{right} - 1, int64_t{bottom} - 1));
    }
}

void QtDrawContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    UsePenAndBrush();
    const HalfPixelShift shift(painter_, OnePixelPen());
    if (Small(left) && Small(top) && Small(right) && Small(bottom)) {
        painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    } else {
        painter_.drawEllipse(EdgeRect(left, top, int64_t{right} - 1, int64_t{bottom} - 1));
    }
}

void QtDrawContext::MoveTo(int32_t x, int32_t y) {
    current_ = QPoint(x, y);
}

void QtDrawContext::LineTo(int32_t x, int32_t y) {
    const QPoint to(x, y);
    if (to != current_) {
        UsePenAndBrush();
        const HalfPixelShift shift(painter_, OnePixelPen(), to.x() == current_.x() ? 0.5 : 0.0,
                                   to.y() == current_.y() ? 0.5 : 0.0);
        // Flat caps leave out the last pixel, as a LineTo must.
        if (Small(x) && Small(y) && Small(current_.x()) && Small(current_.y())) {
            painter_.drawLine(current_, to);
        } else {
            painter_.drawLine(QPointF(current_), QPointF(to));
        }
    }
    current_ = to;
}

void QtDrawContext::DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, uint32_t flags) {
    // Text never leaves its rectangle, so one out of sight draws nothing.
    if (right <= left || bottom <= top || text.empty() || !RectVisible(left, top, right, bottom)) {
        return;
    }
    if (!fontApplied_) {
        painter_.setFont(SelectedFont());
        fontApplied_ = true;
    }
    // Text is drawn in the default text colour, whatever pen is selected.
    ApplyPen(blackPen_);
    const QCoreApplication* app = QCoreApplication::instance();
    // Long texts are rare and would let the cache's memory grow with them, so they skip it.
    // Glyph runs would turn into outlines in vector output, so only pixels use the cache.
    if ((flags & TextFlag::SingleLine) != 0 && text.size() <= kMaxCachedLineBytes &&
        IsRasterDevice(painter_.device()) && app != nullptr) {
        DrawSingleLine(text, left, top, right, bottom, flags);
        return;
    }
    int qtFlags = 0;
    qtFlags |= (flags & TextFlag::Center) != 0 ? Qt::AlignHCenter : Qt::AlignLeft;
    qtFlags |= (flags & TextFlag::VCenter) != 0 ? Qt::AlignVCenter : Qt::AlignTop;
    if ((flags & TextFlag::SingleLine) != 0) {
        qtFlags |= Qt::TextSingleLine;
    }
    if ((flags & TextFlag::WordBreak) != 0) {
        qtFlags |= Qt::TextWordWrap;
    }
    if ((flags & TextFlag::ExpandTabs) != 0) {
        qtFlags |= Qt::TextExpandTabs;
    }
    auto convert = [flags](std::string_view bytes) {
        QString converted = FromLocal(std::string(bytes));
        return (flags & TextFlag::SingleLine) == 0 ? NormalizeBreaks(std::move(converted))
                                                   : converted;
    };
    // A long text in a box aligned to the top shows only its first lines: those are all that
    // is laid out, and what they are is kept across paintings.
    const bool partOnly = text.size() > kLongTextBytes && (flags & TextFlag::VCenter) == 0 &&
                          QThread::currentThread() == (app != nullptr ? app->thread() : nullptr);
    const QString converted =
        partOnly ? VisibleTextPart(text, painter_,
                                   QSize(int(std::min<int64_t>(int64_t{right} - left, INT_MAX)),
                                         int(std::min<int64_t>(int64_t{bottom} - top, INT_MAX))),
                                   qtFlags, convert)
                 : convert(text);
    // Without Qt::TextDontClip the text stays inside the rectangle.
    UseBackgroundMode(true);
    if (Small(left) && Small(top) && Small(right) && Small(bottom)) {
        painter_.drawText(QRect(left, top, right - left, bottom - top), qtFlags, converted);
    } else {
        painter_.drawText(EdgeRect(left, top, right, bottom), qtFlags, converted);
    }
}

void QtDrawContext::DrawSingleLine(std::string_view text, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, uint32_t flags) {
    const LaidOutLine& line = CachedLine(text);
    const SingleLinePlace at =
        PlaceSingleLine(left, top, right, bottom, flags, line.width, FontCellHeight());
    // The text's own cell gets the background colour, as an opaque text background does.
    const QRectF cell = EdgeRect(at.cellLeft, at.cellTop, at.cellRight, at.cellBottom);
    if (cell.width() > 0 && cell.height() > 0) {
        painter_.fillRect(cell, painter_.background());
    }
    const bool overflows = at.overflows;
    UseBackgroundMode(false);  // before save(), so that restore() keeps what opaque_ says
    if (overflows) {
        painter_.save();
        // An integer clip: a fractional one would let the pixel column at `right` through.
        if (Small(left) && Small(top) && Small(right) && Small(bottom)) {
            painter_.setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
        } else {
            painter_.setClipRect(EdgeRect(left, top, right, bottom), Qt::IntersectClip);
        }
    }
    const QPointF origin(static_cast<qreal>(at.x), static_cast<qreal>(at.y));
    for (const QGlyphRun& run : line.runs) {
        painter_.drawGlyphRun(origin, run);
    }
    if (overflows) {
        painter_.restore();
    }
}

const QtDrawContext::LaidOutLine& QtDrawContext::CachedLine(std::string_view text) {
    TextCache& cache = CacheForSelectedFont();
    const std::string key(text);
    auto found = cache.lines.find(key);
    if (found != cache.lines.end()) {
        return found->second;
    }
    if (cache.lines.size() >= kMaxCachedLines) {
        cache.lines.clear();  // bounded: diagrams with more distinct texts simply re-lay them out
    }
    // A single line shows line breaks and tabs as spaces.
    QString converted = FromLocal(key);
    for (QChar& c : converted) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    QTextLayout layout(converted, SelectedFont());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    LaidOutLine line;
    if (textLine.isValid()) {
        textLine.setLineWidth(kUnboundedLineWidth);
        textLine.setPosition(QPointF(0, 0));
        line.width = static_cast<int64_t>(std::ceil(textLine.naturalTextWidth()));
    }
    layout.endLayout();
    // Glyph runs hold positions relative to the cell's top-left and draw under any mapping.
    line.runs = layout.glyphRuns();
    return cache.lines.emplace(key, std::move(line)).first->second;
}

QtDrawContext::TextCache& QtDrawContext::CacheForSelectedFont() {
    const size_t index = static_cast<size_t>(font_);
    if (caches_[index] == nullptr &&
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The shared lines belong to the application's thread; another thread keeps its own
        // for this painting only.
        if (ownCaches_ == nullptr) {
            ownCaches_ = std::make_unique<std::array<TextCache, 4>>();
        }
        caches_[index] = &(*ownCaches_)[index];
    }
    if (caches_[index] == nullptr) {
        // Laid-out lines outlive one painting: a drag repaints the same texts every frame. Never
        // destroyed, so that no font outlives the font system at exit; its size is bounded.
        static auto* const sharedCaches = new std::vector<std::unique_ptr<TextCache>>();
        auto& shared = *sharedCaches;
        const QString key = SelectedFont().key();
        auto it = std::find_if(shared.begin(), shared.end(),
                               [&key](const auto& cache) { return cache->fontKey == key; });
        if (it == shared.end()) {
            if (shared.size() >= kMaxCachedFonts) {
                shared.erase(shared.begin());
            }
            shared.push_back(std::make_unique<TextCache>());
            shared.back()->fontKey = key;
            it = std::prev(shared.end());
        }
        caches_[index] = it->get();
    }
    return *caches_[index];
}

void QtDrawContext::SetTextMapping() {
    // The origins stay; only the scale goes back to 1:1.
    anisotropic_ = false;
    windowExtent_ = QPoint(1, 1);
    viewportExtent_ = QPoint(1, 1);
    ApplyMapping();
}

void QtDrawContext::SetAnisotropicMapping() {
    anisotropic_ = true;
    ApplyMapping();
}

void QtDrawContext::SetWindowOrigin(int32_t x, int32_t y) {
    windowOrigin_ = QPoint(x, y);
    ApplyMapping();
}

void QtDrawContext::SetWindowExtent(int32_t cx, int32_t cy) {
    // A zero extent would make the mapping singular; it is refused.
    if (cx != 0 && cy != 0) {
        windowExtent_ = QPoint(cx, cy);
        ApplyMapping();
    }
}

void QtDrawContext::SetViewportOrigin(int32_t x, int32_t y) {
    viewportOrigin_ = QPoint(x, y);
    ApplyMapping();
}

void QtDrawContext::SetViewportExtent(int32_t cx, int32_t cy) {
    if (cx != 0 && cy != 0) {
        viewportExtent_ = QPoint(cx, cy);
        ApplyMapping();
    }
}

void QtDrawContext::ApplyMapping() {
    qreal sx = 1;
    qreal sy = 1;
    if (anisotropic_) {
        sx = static_cast<qreal>(viewportExtent_.x()) / windowExtent_.x();
        sy = static_cast<qreal>(viewportExtent_.y()) / windowExtent_.y();
    }
    // device = (logical - windowOrigin) * scale + viewportOrigin
    const QTransform mapping(sx, 0, 0, sy, viewportOrigin_.x() - windowOrigin_.x() * sx,
                             viewportOrigin_.y() - windowOrigin_.y() * sy);
    painter_.setWorldTransform(mapping * baseTransform_);
    visibleKnown_ = false;
}

Rgb QtDrawContext::BackgroundColor() const {
    return background_;
}

void QtDrawContext::SetBackgroundColor(Rgb color) {
    background_ = color;
    painter_.setBackground(QBrush(ToQColor(color)));
}

bool QtDrawContext::RectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    if (!visibleKnown_) {
        visibleKnown_ = true;
        hasVisible_ = false;
        const QPaintDevice* device = painter_.device();
        if (HasMeasurableArea(device)) {
            bool invertible = false;
            const QTransform toLogical = painter_.combinedTransform().inverted(&invertible);
            if (invertible) {
                hasVisible_ = true;
                // One unit of slack against rounding in scaled mappings.
                visible_ = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
                // A clip set before drawing began (a band of a tall picture) narrows it further:
                // otherwise every band would draw every row of a table that spans them all.
                if (painter_.hasClipping()) {
                    visible_ = visible_.intersected(painter_.clipBoundingRect());
                }
                visible_.adjust(-1, -1, 1, 1);
            }
        }
    }
    if (!hasVisible_) {
        return true;
    }
    return EdgeRect(left, top, right, bottom).intersects(visible_);
}

}  // namespace vorlan
