/**
 * @file test_documented_examples.cpp
 * @brief The examples of the manual page and the README hold for the program.
 * @details The manual page's EXAMPLES table is the one source: each row is a
 *          display text, a key and what the display shows then. The README
 *          shows the same rows, so both are read, compared and pressed here.
 */
#include "equals.hpp"
#include "graph_command.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calc {
namespace {

namespace fs = std::filesystem;

/** @brief The source tree; set by the build. */
const fs::path kSourceDir = CALC_SOURCE_DIR;

/** @brief "Then" of a press that failed and left the display as it was. */
constexpr std::string_view kUnchanged = "(unchanged)";
/** @brief "Then" of a "Graph" press that opened a plot window. */
constexpr std::string_view kPlot = "(plot)";

/** @brief One documented press. */
struct Example {
    std::string display;  ///< the display text before the press
    std::string key;      ///< "=" or "Graph"
    std::string then;     ///< the display after it, kUnchanged or kPlot

    /** @brief Rows are equal when every cell is. */
    bool operator==(const Example&) const = default;
};

/** @brief Shows a row in failure reports. */
void PrintTo(const Example& e, std::ostream* os) { *os << e.display << " [" << e.key << "] " << e.then; }

/**
 * @brief The lines of a file of the source tree.
 * @param relative path below the source tree
 * @return its lines; none when it cannot be read (a failure is recorded)
 */
std::vector<std::string> read_lines(const fs::path& relative) {
    std::ifstream in(kSourceDir / relative);
    if (!in) ADD_FAILURE() << "cannot read " << (kSourceDir / relative);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/**
 * @brief A table cell of the manual page as the display shows it.
 * @details Only the escapes the table needs are known; any other backslash is a
 *          failure, so an escape added later cannot be misread as display text.
 * @param cell the cell's source text
 */
std::string unescape_roff(std::string_view cell) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kEscapes{{
        {"\\-", "-"}, {"\\[sr]", "\u221A"}, {"\\&", ""}, {"\\(aq", "'"}, {"\\e", "\\"},
    }};
    std::string out;
    std::size_t i = 0;
    while (i < cell.size()) {
        if (cell[i] != '\\') {
            out += cell[i++];
            continue;
        }
        bool known = false;
        for (const auto& [escape, text] : kEscapes) {
            if (cell.substr(i).starts_with(escape)) {
                out += text;
                i += escape.size();
                known = true;
                break;
            }
        }
        if (!known) {
            ADD_FAILURE() << "unknown roff escape in example cell: " << cell;
            out += cell[i++];
        }
    }
    return out;
}

/**
 * @brief Splits a row into cells.
 * @param row the row's text
 * @param separator the cell separator
 * @return the cells, untrimmed
 */
std::vector<std::string> split(std::string_view row, char separator) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t at = row.find(separator); at != std::string_view::npos; at = row.find(separator, start)) {
        cells.emplace_back(row.substr(start, at - start));
        start = at + 1;
    }
    cells.emplace_back(row.substr(start));
    return cells;
}

/**
 * @brief A row from its three cells.
 * @param source the row, for the failure message
 * @return the example; empty cells when the row has not three (a failure is recorded)
 */
Example to_example(const std::vector<std::string>& cells, std::string_view source) {
    if (cells.size() != 3) {
        ADD_FAILURE() << "an example row needs three cells: " << source;
        return {};
    }
    return {cells[0], cells[1], cells[2]};
}

/**
 * @brief The rows of the EXAMPLES table of the manual page.
 * @details The table is the tbl block after ".SH EXAMPLES": rows after the
 *          "_" rule and before ".TE", cells separated by "@".
 * @return the rows, in order
 */
std::vector<Example> manual_examples() {
    const std::vector<std::string> lines = read_lines("man/orlek-calc.1");
    std::vector<Example> rows;
    enum class Reading { Before, Section, Header, Rows } at = Reading::Before;
    for (const std::string& line : lines) {
        if (at == Reading::Before && line == ".SH EXAMPLES") at = Reading::Section;
        else if (at == Reading::Section && line == ".TS") at = Reading::Header;
        else if (at == Reading::Header && line == "_") at = Reading::Rows;
        else if (at == Reading::Rows && line == ".TE") break;
        else if (at == Reading::Rows) {
            std::vector<std::string> cells = split(line, '@');
            for (std::string& cell : cells) cell = unescape_roff(cell);
            rows.push_back(to_example(cells, line));
        }
    }
    return rows;
}

/**
 * @brief A README cell as the display shows it: spaces and code quotes removed.
 * @param cell the cell's Markdown
 */
std::string unquote_markdown(std::string_view cell) {
    while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
    while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
    return std::string(cell);
}

/**
 * @brief The rows of the table in the README's section on the two languages.
 * @return the rows, in order, without the header and its rule
 */
std::vector<Example> readme_examples() {
    const std::vector<std::string> lines = read_lines("README.md");
    std::vector<Example> rows;
    bool in_section = false;
    bool past_rule = false;
    for (const std::string& line : lines) {
        if (line.starts_with("## ")) {
            if (in_section) break;
            in_section = line == "## How = and Graph read the display";
            continue;
        }
        if (!in_section || !line.starts_with("|")) continue;
        if (line.starts_with("|---")) {
            past_rule = true;
            continue;
        }
        if (!past_rule) continue;  // the header
        std::vector<std::string> cells = split(std::string_view(line).substr(1, line.size() - 2), '|');
        for (std::string& cell : cells) cell = unquote_markdown(cell);
        rows.push_back(to_example(cells, line));
    }
    return rows;
}

/**
 * @brief What the program does for a row, in the table's words.
 * @param e the row; only its display text and key are used
 * @return the display after "=" or kUnchanged; kPlot or the display's
 *         SYNTAX ERROR after "Graph"; a note for an unknown key
 */
std::string outcome(const Example& e) {
    if (e.key == "=") {
        std::ostringstream trace;
        try {
            return evaluate_equals(e.display, trace);
        } catch (const EvaluationError&) {
            return std::string(kUnchanged);
        }
    }
    if (e.key == "Graph") return prepare_graph(e.display).failure ? kSyntaxErrorDisplay : std::string(kPlot);
    return "no such key: " + e.key;
}

TEST(DocumentedExamples, ManualPageExamplesHold) {
    const std::vector<Example> rows = manual_examples();
    ASSERT_GE(rows.size(), 10u) << "the EXAMPLES table of the manual page was not found or is nearly empty";
    std::size_t graph_rows = 0;
    for (const Example& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row));
        EXPECT_EQ(outcome(row), row.then);
        graph_rows += row.key == "Graph";
    }
    EXPECT_GT(graph_rows, 0u) << "no example of the Graph key";
    EXPECT_LT(graph_rows, rows.size()) << "no example of the = key";
}

TEST(DocumentedExamples, ReadmeShowsTheManualPageExamples) {
    const std::vector<Example> rows = readme_examples();
    ASSERT_FALSE(rows.empty()) << "the README's example table was not found";
    EXPECT_EQ(rows, manual_examples());
}

}  // namespace
}  // namespace calc
