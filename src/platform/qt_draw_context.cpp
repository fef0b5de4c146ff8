#include "platform/qt_draw_context.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "platform/text_codec.h"

namespace vorlan {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Stock pens are one device pixel wide whatever the mapping.
QPen StockPen(const QColor& color) {
    QPen pen(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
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

}  // namespace

QtDrawContext::QtDrawContext(QPainter& painter, const DrawResources& resources,
                             QPaintDevice* measure)
    : painter_(painter),
      resources_(resources),
      measure_(measure != nullptr ? measure : painter.device()),
      pen_(StockPen(Qt::black)),
      brush_(Qt::white),
      baseTransform_(painter.worldTransform()) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // Text and dotted lines paint their background, as the platform's default opaque mode does.
    painter_.setBackgroundMode(Qt::OpaqueMode);
    painter_.setBackground(QBrush(ToQColor(background_)));
    painter_.setFont(resources_.NormalFont);
    fontApplied_ = true;
    ApplyMapping();
}

QtDrawContext::~QtDrawContext() = default;

void QtDrawContext::SelectStock(StockObject object) {
    switch (object) {
        case StockObject::BlackPen:
            pen_ = StockPen(Qt::black);
            penApplied_ = false;
            break;
        case StockObject::WhitePen:
            pen_ = StockPen(Qt::white);
            penApplied_ = false;
            break;
        case StockObject::WhiteBrush:
            brush_ = QBrush(Qt::white);
            brushApplied_ = false;
            break;
        case StockObject::BlackBrush:
            brush_ = QBrush(Qt::black);
            brushApplied_ = false;
            break;
        case StockObject::HollowBrush:
            brush_ = QBrush(Qt::NoBrush);
            brushApplied_ = false;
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
            pen_ = resources_.ThickPen;
            break;
    }
    penApplied_ = false;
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

void QtDrawContext::UsePenAndBrush() {
    if (!penApplied_) {
        painter_.setPen(pen_);
        penApplied_ = true;
    }
    if (!brushApplied_) {
        painter_.setBrush(brush_);
        brushApplied_ = true;
    }
}

void QtDrawContext::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb color) {
    if (right <= left || bottom <= top) {
        return;
    }
    painter_.fillRect(EdgeRect(left, top, right, bottom), ToQColor(color));
}

void QtDrawContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    UsePenAndBrush();
    // The outline runs through the outer pixels l..r-1 and t..b-1.
    painter_.drawRect(EdgeRect(left, top, int64_t{right} - 1, int64_t{bottom} - 1));
}

void QtDrawContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    UsePenAndBrush();
    painter_.drawEllipse(EdgeRect(left, top, int64_t{right} - 1, int64_t{bottom} - 1));
}

void QtDrawContext::MoveTo(int32_t x, int32_t y) {
    current_ = QPoint(x, y);
}

void QtDrawContext::LineTo(int32_t x, int32_t y) {
    const QPoint to(x, y);
    if (to != current_) {
        UsePenAndBrush();
        // Flat caps leave out the last pixel, as the platform's lines do.
        painter_.drawLine(QPointF(current_), QPointF(to));
    }
    current_ = to;
}

void QtDrawContext::DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, uint32_t flags) {
    if (right <= left || bottom <= top || text.empty()) {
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
    QString converted = FromLocal(std::string(text));
    if ((flags & TextFlag::SingleLine) == 0) {
        converted = NormalizeBreaks(std::move(converted));
    }
    if (!fontApplied_) {
        painter_.setFont(SelectedFont());
        fontApplied_ = true;
    }
    // Text is drawn in the default text colour, whatever pen is selected.
    if (!penApplied_ || painter_.pen().color() != Qt::black) {
        painter_.setPen(StockPen(Qt::black));
        penApplied_ = false;
    }
    // Without Qt::TextDontClip the text stays inside the rectangle.
    painter_.drawText(EdgeRect(left, top, right, bottom), qtFlags, converted);
}

void QtDrawContext::SetTextMapping() {
    anisotropic_ = false;
    windowOrigin_ = QPoint();
    viewportOrigin_ = QPoint();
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
    // Extents only count in the anisotropic mode; a zero extent is refused as the platform does.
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
                visible_ = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()))
                               .adjusted(-1, -1, 1, 1);
            }
        }
    }
    if (!hasVisible_) {
        return true;
    }
    return EdgeRect(left, top, right, bottom).intersects(visible_);
}

}  // namespace vorlan
