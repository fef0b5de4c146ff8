#pragma once

namespace vorlan {

// Whether the arguments ask for one of the headless tools (--export, --dump, --help).
bool IsHeadlessCommand(int argc, char** argv);

// Runs a headless tool without opening any window; returns the process exit code.
int RunHeadlessCommand(int argc, char** argv);

}  // namespace vorlan
