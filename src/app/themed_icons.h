#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QString>

class QPalette;

namespace vorlan {

// Our own icons draw the lines that stand on the window's ground in "currentColor"; black, they
// would nearly vanish on a dark palette. This gives the SVG with that ink in the given colour;
// lines on their own paper and the icons' other colours stay as they are.
QByteArray RecolouredSvg(const QByteArray& svg, const QColor& ink);

// The icon for a command: the desktop theme's icon of that name where the theme has one, else
// our own from the resource with its ink in the palette's text colour, at the usual sizes.
QIcon ThemedIcon(const char* themeName, const QString& resource, const QPalette& palette);

}  // namespace vorlan
