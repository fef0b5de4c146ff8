#include "platform/visible_text.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <climits>
#include <cstring>
#include <list>
#include <string>

namespace vorlan {

namespace {

// Lines past the box the part must reach, for the rounding of line positions.
constexpr int kSpareLines = 3;
// Where the search for a long enough part stops; see the header.
constexpr qsizetype kLongestPart = qsizetype{1} << 16;
// A few boxes of long texts at once: the labels of one window.
constexpr size_t kEntries = 16;
constexpr size_t kHeldBytes = size_t{32} << 20;

struct Entry {
    std::string text;  // compared whole: a hash that collided would show the wrong text
    QString fontKey;
    int dpiX = 0;
    int dpiY = 0;
    QSize box;
    int flags = 0;
    QString part;
};

// Most recently used first.
std::list<Entry>& Entries() {
    static auto* const entries = new std::list<Entry>();
    return *entries;
}

QString FindPart(const QString& whole, const QPainter& painter, QSize box, int qtFlags) {
    const QFontMetrics metrics = painter.fontMetrics();
    // Twice the box and some lines: what the painter lays out may round lines differently.
    const int needed = 2 * box.height() + kSpareLines * std::max(metrics.lineSpacing(), 1);
    const QRect measure(0, 0, std::max(box.width(), 1), INT_MAX / 4);
    qsizetype length = std::min<qsizetype>(whole.size(), kLongTextBytes);
    for (;;) {
        const QString part = whole.left(length);
        if (length >= whole.size() || length >= kLongestPart ||
            metrics.boundingRect(measure, qtFlags, part).height() >= needed) {
            return part;
        }
        length = std::min<qsizetype>({whole.size(), length * 4, kLongestPart});
    }
}

}  // namespace

const QString& VisibleTextPart(std::string_view text, const QPainter& painter, QSize box,
                               int qtFlags,
                               const std::function<QString(std::string_view)>& convert) {
    std::list<Entry>& entries = Entries();
    const QPaintDevice* device = painter.device();
    const QString fontKey = painter.font().key();
    const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
    const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->box == box && it->flags == qtFlags && it->dpiX == dpiX && it->dpiY == dpiY &&
            it->text.size() == text.size() && it->fontKey == fontKey &&
            std::memcmp(it->text.data(), text.data(), text.size()) == 0) {
            entries.splice(entries.begin(), entries, it);
            return entries.front().part;
        }
    }
    Entry entry{std::string(text), fontKey, dpiX, dpiY, box, qtFlags, QString()};
    entry.part = FindPart(convert(text), painter, box, qtFlags);
    entries.push_front(std::move(entry));
    size_t held = 0;
    size_t kept = 0;
    for (auto it = entries.begin(); it != entries.end();) {
        held += it->text.size();
        ++kept;
        // The newest stays whatever its size.
        if (kept > 1 && (kept > kEntries || held > kHeldBytes)) {
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return entries.front().part;
}

}  // namespace vorlan
