// The text of the SVG drawing context: measuring, escaping, single and wrapped lines.
#include <QFontMetrics>
#include <QPaintDevice>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/svg_draw_context.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

// Distinct single lines of a diagram are a few per table; the bound only guards odd files.
constexpr size_t kMaxCachedWidths = 100000;
// Text without wrapping is laid out on a line wider than any text.
constexpr qreal kUnboundedLineWidth = 0x01000000;

// Decides whether a line can be written byte by byte without conversion. The cast matters where
// char is signed: bytes from 0x80 up would be negative and pass the comparison.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Line breaks of the local text are CR LF; the layout wants one separator per break.
QString NormalizeBreaks(QString text) {
    // The pair has to be replaced first; otherwise the next step would turn its CR into a second
    // break and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A single line shows line breaks and tabs as spaces, as the screen does.
QString SingleLineText(std::string_view text) {
    // Characters are replaced one for one, so a CR LF pair becomes two spaces. EscapedAscii does
    // the same, and the two have to agree because widths are measured on this form.
    QString converted = FromLocal(std::string(text));
    for (QChar& c : converted) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return converted;
}

}  // namespace

// Returns the width in whole pixels, from the cache of the selected font if the same bytes were
// measured before. Each font has its own cache, so the key needs only the text.
int32_t SvgDrawContext::LineWidth(std::string_view text) {
    FaceInfo& face = Font();
    const std::string key(text);
    const auto found = face.widths.find(key);
    if (found != face.widths.end()) {
        return found->second;
    }
    QString line = SingleLineText(text);
    // The laid-out width leaves out trailing spaces.
    qsizetype end = line.size();
    // Trailing white space is cut before measuring, so "AB  " is as wide as "AB". The text itself
    // is still written with its spaces.
    while (end > 0 && line.at(end - 1).isSpace()) {
        --end;
    }
    line.truncate(end);
    // Rounding up keeps a fractional advance from making the text seem to fit: 40.2 counts as 41.
    const auto width = static_cast<int32_t>(std::ceil(face.metrics->horizontalAdvance(line)));
    // The whole cache is dropped when full; the widths are simply measured again when next needed.
    if (face.widths.size() >= kMaxCachedWidths) {
        face.widths.clear();
    }
    face.widths.emplace(key, width);
    return width;
}

int SvgDrawContext::ClipFor(int64_t width, int64_t height) {
    // Width fills the upper 32 bits and height the lower ones. Both are positive differences of
    // 32-bit coordinates and fit, so two different sizes cannot share a key.
    const uint64_t key = (static_cast<uint64_t>(width) << 32) ^ static_cast<uint32_t>(height);
    // The new id is the number of clips so far, giving 0, 1, 2 and so on. If the size is already
    // known, nothing is added and the stored id is used.
    auto [it, added] = clipIds_.emplace(key, static_cast<int>(clipIds_.size()));
    if (added) {
        out_ += "<defs><clipPath id=\"";
        out_ += clipPrefix_;
        Int(it->second);
        // The rectangle has no x or y and so starts at 0,0; whoever uses the clip has to translate
        // to the corner of its own rectangle.
        out_ += "\"><rect width=\"";
        Int(width);
        out_ += "\" height=\"";
        Int(height);
        out_ += "\"/></clipPath></defs>\n";
    }
    return it->second;
}

void SvgDrawContext::ClipAttribute(int id) {
    out_ += " clip-path=\"url(#";
    // This has to be the prefix the clip was defined with, so the prefix must be set before the
    // first clipped text.
    out_ += clipPrefix_;
    Int(id);
    out_ += ")\"";
}

// Paints the background behind a text cell given in output coordinates. The remembered plain area
// is left as it is, since a box in the background colour does not spoil it.
void SvgDrawContext::Background(const Box& cell) {
    // Cells clamped by DrawWrapped can come out empty or inverted and need no box.
    if (cell.right <= cell.left || cell.bottom <= cell.top) {
        return;
    }
    // The cell has to lie wholly inside the plain area; a partial overlap still gets a full box.
    if (plainKnown_ && cell.left >= plain_.left && cell.top >= plain_.top &&
        cell.right <= plain_.right && cell.bottom <= plain_.bottom) {
        return;
    }
    out_ += "<rect x=\"";
    Int(cell.left);
    out_ += "\" y=\"";
    Int(cell.top);
    out_ += "\" width=\"";
    Int(cell.right - cell.left);
    out_ += "\" height=\"";
    Int(cell.bottom - cell.top);
    out_ += "\" fill=\"";
    Color(BackgroundColor());
    out_ += "\"/>\n";
}

// The shortcut for pure ASCII. It has to write what SingleLineText followed by Escaped would, or a
// line would change its look with the path taken.
void SvgDrawContext::EscapedAscii(std::string_view text, bool singleLine) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out_ += "&amp;";
                break;
            case '<':
                out_ += "&lt;";
                break;
            case '>':
                out_ += "&gt;";
                break;
            case '"':
                out_ += "&quot;";
                break;
            case '\t':
            case '\r':
            case '\n':
                if (singleLine) {
                    out_ += ' ';
                }
                break;
            default:
                // XML 1.0 has no place for the other control characters.
                if (static_cast<unsigned char>(c) >= 0x20) {
                    out_ += c;
                }
                break;
        }
    }
}

// Writes the UTF-16 units from `from` up to but not including `to` as escaped UTF-8, encoding
// directly into out_ without a temporary string.
void SvgDrawContext::Escaped(const QString& text, int from, int to) {
    for (int i = from; i < to; ++i) {
        char32_t code = text.at(i).unicode();
        // A pair is joined only if both halves lie in the range: D83D and DE00 become U+1F600, and
        // the extra step skips the second half.
        if (QChar::isHighSurrogate(code) && i + 1 < to && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(static_cast<char16_t>(code), text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(code)) {
            continue;  // a lone half has no character to show
        }
        // Here `continue` moves on to the next character; a `break` would reach the encoder below
        // and write the raw sign after its entity.
        switch (code) {
            case '&':
                out_ += "&amp;";
                continue;
            case '<':
                out_ += "&lt;";
                continue;
            case '>':
                out_ += "&gt;";
                continue;
            case '"':
                out_ += "&quot;";
                continue;
            default:
                break;
        }
        if (code < 0x20 || code == 0xFFFE || code == 0xFFFF) {
            continue;  // not characters of XML 1.0; tabs and breaks are already resolved here
        }
        if (code < 0x80) {
            out_ += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
            out_ += static_cast<char>(0xC0 | (code >> 6));
            out_ += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out_ += static_cast<char>(0xE0 | (code >> 12));
            out_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out_ += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Four bytes carry 3, 6, 6 and 6 bits: U+1F600 becomes F0 9F 98 80.
            out_ += static_cast<char>(0xF0 | (code >> 18));
            out_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out_ += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

void SvgDrawContext::DrawText(std::string_view text, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, uint32_t flags) {
    if (right <= left || bottom <= top || text.empty() || finished_) {
        return;
    }
    // This comes after the early return, so a call that draws nothing does not split a run of
    // lines.
    ClosePath();
    if ((flags & TextFlag::SingleLine) != 0) {
        DrawSingleLine(text, left, top, right, bottom, flags);
    } else {
        DrawWrapped(text, left, top, right, bottom, flags);
    }
}

// Places one line by its measured width and cell height, paints its background cell and writes one
// text element. The clip is used only when the text does not fit its rectangle.
void SvgDrawContext::DrawSingleLine(std::string_view text, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom, uint32_t flags) {
    const FaceInfo& face = Font();
    const SingleLinePlace at =
        PlaceSingleLine(left, top, right, bottom, flags, LineWidth(text), face.cellHeight);
    int64_t x = at.x;
    int64_t y = at.y;
    // The text's own cell gets the background colour, as an opaque text background does.
    Background(Box{X(at.cellLeft), Y(at.cellTop), X(at.cellRight), Y(at.cellBottom)});
    const bool overflows = at.overflows;
    // The definition is written to out_ on first use, so it has to be requested before the text
    // tag is opened.
    const int clip = overflows ? ClipFor(int64_t{right} - left, int64_t{bottom} - top) : -1;
    out_ += "<text";
    if (overflows) {
        // A clip of the rectangle's size serves every rectangle of that size.
        out_ += " transform=\"translate(";
        Int(X(left));
        out_ += ' ';
        Int(Y(top));
        out_ += ")\"";
        ClipAttribute(clip);
        // Under the translation the coordinates are relative to the rectangle: text at 26 in a
        // rectangle starting at 30 gets x -4, and the clip cuts off what lies before 0.
        x -= left;
        y -= top;
    } else {
        x = X(x);
        y = Y(y);
    }
    out_ += " x=\"";
    Int(x);
    out_ += "\" y=\"";
    // SVG places text by its baseline, so the ascent is added to the top of the cell: top 100 and
    // ascent 12 give 112.
    Int(y + face.ascent);
    out_ += '"';
    out_ += face.attributes;
    out_ += '>';
    if (IsAscii(text)) {
        EscapedAscii(text, true);
    } else {
        const QString converted = SingleLineText(text);
        Escaped(converted, 0, static_cast<int>(converted.size()));
    }
    out_ += "</text>\n";
}

// Lets Qt break the text into lines, places the block in the rectangle, then writes the
// backgrounds followed by the text. Positions are relative to the rectangle until an origin is
// added.
void SvgDrawContext::DrawWrapped(std::string_view text, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, uint32_t flags) {
    FaceInfo& face = Font();
    const QFontMetricsF& metrics = *face.metrics;
    const bool wordWrap = (flags & TextFlag::WordBreak) != 0;
    const bool center = (flags & TextFlag::Center) != 0;
    // Tabs jump to stops only in left-aligned text, as Qt's text drawing does.
    const bool expandTabs = (flags & TextFlag::ExpandTabs) != 0 && !center;
    QString converted = NormalizeBreaks(FromLocal(std::string(text)));
    // Each replacement is one character for one, so the positions reported by the layout remain
    // valid indices into `converted`.
    for (QChar& c : converted) {
        if (c == QLatin1Char('\n')) {
            c = QChar::LineSeparator;
        } else if (c == QLatin1Char('\t') && !expandTabs) {
            c = QLatin1Char(' ');
        }
    }
    const qreal rectWidth = qreal(int64_t{right} - left);
    const qreal rectHeight = qreal(int64_t{bottom} - top);
    QTextLayout layout(converted, face.font, measure_);
    QTextOption option;
    // Tab stops are eight widths of an x apart, rounded to whole pixels: 6.2 per x gives 50.
    option.setTabStopDistance(std::round(metrics.horizontalAdvance(QLatin1Char('x')) * 8));
    layout.setTextOption(option);
    // Lines sit on whole pixels, a leading apart; the first line reaching the bottom is the last.
    layout.beginLayout();
    const qreal leading = metrics.leading();
    qreal height = -leading;
    qreal width = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // Without word wrap the line is practically endless, so it ends only at a separator.
        line.setLineWidth(wordWrap ? std::max<qreal>(0, rectWidth) : kUnboundedLineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        // Unrounded, unlike QTextLine::height().
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // The line that reaches the bottom is kept and clipped if it sticks out; no further lines
        // are created.
        if (height >= rectHeight) {
            break;
        }
    }
    layout.endLayout();
    // The offset is negative if the block is taller than the rectangle. It then sticks out equally
    // above and below, and `clipped` becomes true.
    const qreal yOffset = (flags & TextFlag::VCenter) != 0 ? (rectHeight - height) / 2 : 0;
    const qreal xOffset = center ? (rectWidth - width) / 2 : 0;
    const bool clipped =
        xOffset < 0 || yOffset < 0 || xOffset + width > rectWidth || yOffset + height > rectHeight;

    struct Placed {
        QTextLine line;
        int64_t x;
        int64_t top;
        int64_t baseline;
    };
    // Lines are collected first so that every background is written before any text; otherwise the
    // box of one line could cover the descenders of the line above.
    std::vector<Placed> placed;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line is centred on its own, not by the widest one, and x goes negative when it is
        // wider than the rectangle.
        const qreal lineX = center ? (rectWidth - line.horizontalAdvance()) / 2 : 0;
        const int64_t x = std::lround(lineX);
        const int64_t lineTop = std::lround(yOffset + line.y());
        // The baseline is rounded from the exact sum rather than from the rounded top, so the two
        // errors do not add up.
        placed.push_back(Placed{line, x, lineTop, std::lround(yOffset + line.y() + line.ascent())});
        // Each line's own cell gets the background colour, inside the rectangle.
        const int64_t cellRight = x + static_cast<int64_t>(std::ceil(line.naturalTextWidth()));
        const int64_t cellBottom =
            lineTop + static_cast<int64_t>(std::ceil(line.ascent() + line.descent()));
        // The cell is clamped because backgrounds are written outside the clipped group. A line
        // starting at 30 in a rectangle 30 high ends up with no height and gets no box.
        Background(Box{X(left + std::max<int64_t>(x, 0)), Y(top + std::max<int64_t>(lineTop, 0)),
                       X(left + std::min<int64_t>(cellRight, right - int64_t{left})),
                       Y(top + std::min<int64_t>(cellBottom, bottom - int64_t{top}))});
    }
    int64_t originX = X(left);
    int64_t originY = Y(top);
    if (clipped) {
        // As with single lines, the definition has to be written before the tag that refers to it.
        const int clip = ClipFor(int64_t{right} - left, int64_t{bottom} - top);
        out_ += "<g transform=\"translate(";
        Int(originX);
        out_ += ' ';
        Int(originY);
        out_ += ")\"";
        ClipAttribute(clip);
        out_ += ">\n";
        // The group now supplies the corner of the rectangle, so adding it to each line as well
        // would shift the text twice.
        originX = 0;
        originY = 0;
    }
    for (const Placed& p : placed) {
        int from = p.line.textStart();
        int to = from + p.line.textLength();
        // Trailing breaks and spaces show nothing.
        while (to > from && (converted.at(to - 1) == QChar::LineSeparator ||
                             converted.at(to - 1) == QLatin1Char(' '))) {
            --to;
        }
        if (to == from) {
            // An empty line writes no element, but it has already taken up its height in the
            // layout.
            continue;
        }
        out_ += "<text x=\"";
        Int(originX + p.x);
        out_ += "\" y=\"";
        Int(originY + p.baseline);
        out_ += '"';
        out_ += face.attributes;
        out_ += '>';
        // Each run after a tab starts where the layout put it.
        int start = from;
        // The loop runs one step past the last character so that the final run is written too. For
        // "ab", a tab and "cd", step 2 writes ab as plain text and step 5 writes cd in a tspan.
        for (int i = from; i <= to; ++i) {
            if (i < to && converted.at(i) != QLatin1Char('\t')) {
                continue;
            }
            // The first run takes its position from the text element. If the line begins with a
            // tab, this run is empty and writes nothing.
            if (start == from) {
                Escaped(converted, start, i);
            } else if (i > start) {
                out_ += "<tspan x=\"";
                // The layout placed its lines at x 0, so the cursor position counts from the start
                // of the line and the origin has to be added.
                Int(originX + p.x + std::lround(p.line.cursorToX(start)));
                out_ += "\">";
                Escaped(converted, start, i);
                out_ += "</tspan>";
            }
            // The next run begins after the tab, which is itself never written. Two tabs in a row
            // leave an empty run, which the test above skips.
            start = i + 1;
        }
        out_ += "</text>\n";
    }
    if (clipped) {
        out_ += "</g>\n";
    }
}

}  // namespace vorlan
