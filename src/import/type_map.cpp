/*
 * Brings a type as a database spells it into a form ParseColumnType takes. MapImportedType lowers
 * and trims the text, strips integer attributes, drops widths and precisions, and swaps engine
 * names for portable ones before parsing. Each step expects the text as the one before left it, so
 * their order matters.
 */
#include "import/type_map.h"

#include <array>
#include <string_view>

namespace vorlan::import {

namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string Lower(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

// Drops a parenthesised part right after `word` at the start ("int(11)" -> "int",
// "timestamp(3) with time zone" -> "timestamp with time zone").
std::string DropParameters(const std::string& text, std::string_view word) {
    if (text.compare(0, word.size(), word) != 0 || text.size() <= word.size()) {
        return text;
    }
    size_t at = word.size();
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    // This also guards against a word that is merely a prefix: for "integer(11)" and the word
    // "int" an "e" follows, so the text comes back whole.
    if (at >= text.size() || text[at] != '(') {
        return text;
    }
    const size_t close = text.find(')', at);
    if (close == std::string::npos) {
        return text;
    }
    return std::string(word) + text.substr(close + 1);
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Spellings of the engines that the type parser does not take itself.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kEngineNames = {{
    {"serial", "integer"},     {"serial4", "integer"},        {"bigserial", "bigint"},
    {"serial8", "bigint"},     {"smallserial", "smallint"},   {"serial2", "smallint"},
    {"tinyint(1)", "boolean"}, {"tinyint", "smallint"},       {"mediumint", "integer"},
    {"float", "real"},         {"datetime", "timestamp"},     {"bytea", "binary"},
    {"blob", "binary"},        {"tinyblob", "binary"},        {"mediumblob", "binary"},
    {"longblob", "binary"},    {"tinytext", "text"},          {"mediumtext", "text"},
    {"longtext", "text"},      {"character varying", "text"}, {"varchar", "text"},
}};

}  // namespace

// type is cleared first, so no earlier value survives a failure or an empty text.
bool MapImportedType(const std::string& raw, ColumnType& type) {
    type = ColumnType{};
    std::string text = Trimmed(Lower(raw));
    if (text.empty()) {
        return true;
    }
    // MariaDB's attributes of integers change no values a diagram tells apart.
    for (const std::string_view suffix : {" zerofill", " unsigned", " signed"}) {
        // The order of the suffixes lets "int(10) unsigned zerofill" lose both and end as
        // "int(10)". The leading space keeps " signed" from matching inside " unsigned".
        if (text.size() > suffix.size() &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
            text = Trimmed(text.substr(0, text.size() - suffix.size()));
        }
    }
    // Kept whole because kEngineNames maps it to boolean, while "tinyint(4)" becomes "tinyint" and
    // then "smallint".
    if (text != "tinyint(1)") {
        // Display widths of integers and fractional-second precisions are no part of the type.
        for (const std::string_view word : {"tinyint", "smallint", "mediumint", "bigint", "integer",
                                            "int", "time", "timestamp", "datetime"}) {
            text = DropParameters(text, word);
        }
    }
    if (text.compare(0, 7, "binary(") == 0 || text.compare(0, 10, "varbinary(") == 0) {
        text = "binary";
    }
    // Only an exact match is replaced, and only once: "varchar" becomes "text", but "varchar(40)"
    // reaches the parser with its length.
    for (const auto& [engine, portable] : kEngineNames) {
        if (text == engine) {
            text = std::string(portable);
            break;
        }
    }
    const TypeParse parsed = ParseColumnType(text);
    if (!parsed.type) {
        return false;
    }
    type = *parsed.type;
    return true;
}

}  // namespace vorlan::import
