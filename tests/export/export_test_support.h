#pragma once

#include <string>

#include "model/vorlan_doc.h"

namespace vorlan {

class DimensionTable;
class FactTable;
class Relationship;
class TextLabel;

// A dimension with a key joined to a fact, and a label: every kind once.
struct Fixture {
    VorlanDoc doc;
    DimensionTable* dim;
    FactTable* fact;
    Relationship* rel;
    TextLabel* label;

    Fixture();
};

// Runs a shell command: its standard output, and the status pclose gives in `status` (-1
// when it could not start).
std::string RunShell(const std::string& command, int& status);

}  // namespace vorlan
