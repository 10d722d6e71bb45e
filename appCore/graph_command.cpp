/**
 * @file graph_command.cpp
 * @brief Root rewrite, samples and the guarded evaluation of the "Graph" key.
 */
#include "graph_command.hpp"

#include "graph_expr.hpp"
#include "operators.hpp"
#include "text.hpp"

#include <memory>
#include <utility>

namespace calc {
namespace {

/** @brief Degree of a root written without digits before "√". */
constexpr std::string_view kDefaultDegree = "2";

/** @brief The replacement of a root: kRootOpen radicand kRootPower degree kRootClose. */
constexpr std::string_view kRootOpen = "(";
/** @brief What stands between the radicand and the degree in a root's replacement. */
constexpr std::string_view kRootPower = ")**(1/";
/** @brief The end of a root's replacement. */
constexpr std::string_view kRootClose = ")";

/** @brief What follows a root's radicand: kRootPower, the degree (kDefaultDegree when empty), kRootClose. */
std::string root_tail(std::string_view degree) {
    std::string out(kRootPower);
    out.append(degree.empty() ? kDefaultDegree : degree).append(kRootClose);
    return out;
}

using text::is_digit;

/** @brief Characters a radicand without a bracket right after "√" may run over. */
bool is_radicand_char(char c) {
    return is_digit(c) || text::is_letter(c) || c == '(' || c == ')';
}

/** @brief For each index holding a "(", the index of its ")"; npos where there is none. */
std::vector<std::size_t> matching_brackets(std::string_view text) {
    std::vector<std::size_t> partner(text.size(), std::string_view::npos);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')' && !open.empty()) {
            partner[open.back()] = i;
            open.pop_back();
        }
    }
    return partner;
}

/** @brief Replaces every "^" by "**". */
std::string expand_carets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '^') {
            out += "**";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string convert_root(const RootMatch& match) {
    std::string out(kRootOpen);
    out.append(match.radicand).append(root_tail(match.degree));
    return out;
}

std::string rewrite_graph_text(std::string_view display_text) {
    const std::string text = expand_carets(display_text);
    const std::vector<std::size_t> partner = matching_brackets(text);

    // A bracketed root waiting for its ")": where that is in the text, and its
    // degree. Its replacement is written as the text is read (the opening
    // before the radicand, the tail at the ")"), never by copying the radicand,
    // so thousands of nested roots cost no more than the text is long.
    struct OpenRoot {
        std::size_t close;
        std::string_view degree;
    };
    std::vector<OpenRoot> open_roots;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t copied_from = 0;  // digits before this index belong to an earlier root

    std::size_t i = 0;
    while (i < text.size()) {
        if (!open_roots.empty() && i == open_roots.back().close) {
            const OpenRoot root = open_roots.back();
            open_roots.pop_back();
            out += ')';
            out += root_tail(root.degree);
            copied_from = ++i;
            continue;
        }
        if (text.compare(i, kRootSign.size(), kRootSign) != 0) {
            out += text[i++];
            continue;
        }
        std::size_t first_digit = i;
        while (first_digit > copied_from && is_digit(text[first_digit - 1])) --first_digit;
        const std::string_view degree(text.data() + first_digit, i - first_digit);
        const std::size_t after = i + kRootSign.size();

        if (after < text.size() && text[after] == '(' && partner[after] != std::string_view::npos) {
            // The degree was copied as plain text; it moves behind the radicand.
            out.resize(out.size() - degree.size());
            out += kRootOpen;
            open_roots.push_back({partner[after], degree});
            i = after;
            continue;
        }
        // A plain radicand stops at the ")" of an enclosing bracketed root.
        const std::size_t limit = open_roots.empty() ? text.size() : open_roots.back().close;
        std::size_t end = after;
        while (end < limit && is_radicand_char(text[end])) ++end;
        if (end == after) {
            out += kRootSign;  // nothing to take the root of: left for the evaluator to refuse
            i = after;
            continue;
        }
        out.resize(out.size() - degree.size());
        out += convert_root({degree, std::string_view(text).substr(after, end - after)});
        copied_from = i = end;
    }
    return out;
}

std::vector<double> graph_samples() {
    std::vector<double> xs(kGraphSampleCount);
    const double step = (kGraphRangeEnd - kGraphRangeStart) / static_cast<double>(kGraphSampleCount - 1);
    for (std::size_t k = 0; k < kGraphSampleCount; ++k) {
        xs[k] = kGraphRangeStart + static_cast<double>(k) * step;
    }
    xs.back() = kGraphRangeEnd;  // k × step may miss the end by a rounding
    return xs;
}

GraphOutcome prepare_graph(const std::string& expression) {
    GraphOutcome outcome;
    try {
        auto formula = std::make_shared<const CompiledFormula>(compile_graph_formula(rewrite_graph_text(expression)));
        outcome.xs = graph_samples();
        outcome.ys.resize(outcome.xs.size());
        (*formula)(outcome.xs, outcome.ys);
        outcome.curve = [formula](std::span<const double> at, std::span<double> ys) { (*formula)(at, ys); };
        outcome.enclosure = [formula](std::span<const interval::Interval> at, std::span<interval::Enclosure> out) {
            formula->enclose(at, out);
        };
    } catch (const EvaluationError& error) {
        outcome = {};
        // The message may quote the display: it becomes one line of the trace.
        outcome.failure = GraphFailure{error, text::escape_line(error.what())};
    }
    return outcome;
}

}  // namespace calc
