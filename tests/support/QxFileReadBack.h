#pragma once
// Reading an export file back with an independent reader (tests/support/file_readback.py over
// Python's json, xml.etree, html.parser, openpyxl and xlrd from Debian) and comparing what it read.
// A test target that includes this defines QX_READBACK_SCRIPT as the script's absolute path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QxTestEnv.h"

namespace quorlix::test {

using TJson = nlohmann::ordered_json;

// What the reader made of the file (see the script for the shapes); null, with a test failure
// naming the reader's complaint, when it could not read it.
inline TJson ReadBack(const std::string& kind, const std::string& file, const std::string& encoding = "") {
    TTempDir out;
    // Debian's interpreter, for which the python3-openpyxl and python3-xlrd packages install.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = python + " '" + QX_READBACK_SCRIPT + "' " + kind + " '" + file + "' '" +
                            encoding + "' > '" + out.File("out.json") + "' 2> '" + out.File("err.txt") + "'";
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "the " << kind << " reader refused " << file << ": "
                      << ReadWholeFile(out.File("err.txt"));
        return TJson();
    }
    return TJson::parse(ReadWholeFile(out.File("out.json")));
}

// One spreadsheet cell as the reader gives it: "n" with a number, "s" with a text, or empty.
struct TReadCell {
    char Kind = 0;  // 'n', 's', or 0 for no cell
    double Number = 0;
    std::string Text;
    bool operator==(const TReadCell& o) const {
        return Kind == o.Kind && (Kind != 'n' || Number == o.Number) && (Kind != 's' || Text == o.Text);
    }
};
inline TReadCell N(double v) { return {'n', v, ""}; }
inline TReadCell S(const std::string& v) { return {'s', 0, v}; }
inline void PrintTo(const TReadCell& c, std::ostream* os) {
    if (c.Kind == 'n')
        *os << c.Number;
    else if (c.Kind == 's')
        *os << '"' << c.Text << '"';
    else
        *os << "(none)";
}

using TReadRows = std::vector<std::vector<TReadCell>>;

struct TReadSheet {
    std::string Name;
    TReadRows Rows;
};

// The sheets of an "xlsx" or "xls" read-back; empty cells at the end of a row are dropped.
inline std::vector<TReadSheet> SheetsOf(const TJson& book) {
    std::vector<TReadSheet> sheets;
    if (!book.is_object()) return sheets;
    for (const auto& s : book["sheets"]) {
        TReadSheet sheet{s["name"].get<std::string>(), {}};
        for (const auto& r : s["rows"]) {
            std::vector<TReadCell> row;
            for (const auto& c : r) {
                if (c.is_null())
                    row.push_back(TReadCell{});
                else if (c[0] == "n")
                    row.push_back(N(c[1].get<double>()));
                else
                    row.push_back(S(c[1].get<std::string>()));
            }
            while (!row.empty() && row.back().Kind == 0) row.pop_back();
            sheet.Rows.push_back(std::move(row));
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

}  // namespace quorlix::test
