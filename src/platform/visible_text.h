// What a box can show of a long text, so that painting never lays out what falls below it.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <string_view>

class QPainter;

namespace vorlan {

// Texts up to this many bytes are laid out whole; past it only what the box can show is.
inline constexpr size_t kLongTextBytes = 4096;

// The beginning of `text` (converted for drawing by `convert`) that the painter's layout of it
// in a box of `box` with `qtFlags` (aligned to the top) shows exactly as it shows the whole
// text: it reaches well below the box. Found once and kept across paintings (on the GUI
// thread) for that text, the painter's font and device resolution, the box size and flags, so
// moving a box costs no layout, and a change of any of them finds its own part. The one case it
// cannot follow is a run of tens of thousands of characters with no place to break: the box shows
// that run's line, and of the lines after it only those within the part.
const QString& VisibleTextPart(std::string_view text, const QPainter& painter, QSize box,
                               int qtFlags,
                               const std::function<QString(std::string_view)>& convert);

}  // namespace vorlan
