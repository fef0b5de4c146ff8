#pragma once

// Small schemas written the way a catalog would describe them.

#include <string>
#include <vector>

#include "import/schema.h"

namespace vorlan::import::test {

inline ForeignKey Fk(std::vector<std::string> columns, std::string refTable,
                     std::vector<std::string> refColumns = {}) {
    ForeignKey fk;
    fk.columns = std::move(columns);
    fk.refTable = std::move(refTable);
    fk.refColumns = std::move(refColumns);
    return fk;
}

inline TableDef Def(std::string name, const std::vector<std::string>& columns,
                    std::vector<std::string> primaryKey = {}, std::vector<ForeignKey> fks = {}) {
    TableDef table;
    table.name = std::move(name);
    for (const std::string& column : columns) {
        table.columns.push_back(Column{column, "integer", false, ""});
    }
    table.primaryKey = std::move(primaryKey);
    table.foreignKeys = std::move(fks);
    return table;
}

// Three dimensions, a fact using all of them (one twice, as order and ship date), a bridge
// between two of them, and a dimension snowflaked off another.
inline Schema RetailSchema() {
    Schema schema;
    schema.tables = {
        Def("date", {"date_id", "day"}, {"date_id"}),
        Def("product", {"id", "name", "category_id"}, {"id"}, {Fk({"category_id"}, "category")}),
        Def("category", {"id", "label"}, {"id"}),
        Def("store", {"store_id", "city"}, {"store_id"}),
        Def("sales", {"order_date", "ship_date", "product_id", "store_id", "quantity"},
            {"order_date", "product_id", "store_id"},
            {Fk({"order_date"}, "date", {"date_id"}), Fk({"ship_date"}, "date"),
             Fk({"product_id"}, "product"), Fk({"store_id"}, "store", {"store_id"})}),
        Def("product_store", {"product_id", "store_id"}, {"product_id", "store_id"},
            {Fk({"product_id"}, "product"), Fk({"store_id"}, "store")}),
    };
    return schema;
}

}  // namespace vorlan::import::test
