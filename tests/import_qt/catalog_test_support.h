/*
 * Gives tests a table lookup by name and a report's notes as one text, inline so that several
 * sources can include them.
 */
#pragma once

#include <string>

#include "import/qt/catalog_reader.h"
#include "import/schema.h"

namespace vorlan::import::test {

inline const TableDef* Find(const Schema& schema, const std::string& name) {
    return schema.FindTable("", name);
}

inline std::string Notes(const Report& report) {
    std::string text;
    for (const std::string& note : report.notes) {
        text += note + "\n";
    }
    return text;
}

}  // namespace vorlan::import::test
