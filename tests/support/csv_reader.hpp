#pragma once

// Reads comma-separated values as a spreadsheet does: a quoted cell may hold commas, line ends
// and doubled quotes; a record ends at LF or CR LF.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvelin::testing_support {

using CsvRecord = std::vector<std::string>;

inline std::vector<CsvRecord> read_csv(std::string_view text) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            if (!cell.empty()) throw std::invalid_argument("quote inside an unquoted cell");
            quoted = true;
        } else if (c == ',') {
            record.push_back(cell);
            cell.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r') ++i;
            record.push_back(cell);
            cell.clear();
            records.push_back(record);
            record.clear();
        } else {
            cell += c;
        }
    }
    if (quoted) throw std::invalid_argument("unterminated quoted cell");
    if (!cell.empty() || !record.empty()) {
        record.push_back(cell);
        records.push_back(record);
    }
    return records;
}

}  // namespace torvelin::testing_support
