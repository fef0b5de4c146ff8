#pragma once

#include <QCursor>

class QBitmap;

namespace vorlan {

inline constexpr int ConnectCursorSize = 32;
inline constexpr int ConnectCursorHotSpot = 16;

// The shape of the connect-mode cursors: a 28-pixel crosshair through (16, 16), with a ring of
// 11 pixels across about the crossing when withRing. Set bits are the black pixels.
QBitmap ConnectCursorShape(bool withRing);

// Cursor 142 (connect mode over no item) and 143 (connect mode over an item).
QCursor MakeConnectCursor();
QCursor MakeConnectHitCursor();

}  // namespace vorlan
