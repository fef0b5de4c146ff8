#pragma once

#include <string>

#include "export/export_diagram.h"

namespace vorlan {

// One exit-code scheme for the editor and the headless tools.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitWorkFailed = 1;  // unreadable input, unwritable output, printer refused
inline constexpr int ExitUsage = 2;       // a command line that makes no sense

// The headless tools: they open no window and need no display. Each returns the exit code and
// tells a failure in one line on standard error. File names are the file layer's.
int RunDump(const std::string& input);
// scaleGiven: --scale was on the command line (only PNG takes it; --fit only PDF).
// The model check: findings as text lines or JSON; 0 without errors, 1 with, 2 for input
// that cannot be read as a diagram.
int RunCheck(const std::string& input, bool json);
// The diagram as SQL DDL for the dialect ("" for postgresql); refused, with the first error on
// standard error, when the check finds errors.
int RunSqlExport(const std::string& output, const std::string& input, const std::string& dialect);
int RunExport(int argc, char** argv, const std::string& output, const std::string& input,
              const ExportOptions& options, bool scaleGiven);

}  // namespace vorlan
