#pragma once

#include <QStringList>

namespace vorlan {

// Whether the editor will run on an X display: the platform asked for (the -platform option,
// else QT_QPA_PLATFORM), or, with none asked for, the default outside a Wayland session.
bool UsesXDisplay(const QStringList& arguments);

// Whether the X display named by DISPLAY takes a connection, asked a few times over about two
// seconds: a display that is still starting, or has as many clients as it takes, may refuse
// one for a moment. True where the build has no X support to ask with.
bool XDisplayReachable();

}  // namespace vorlan
