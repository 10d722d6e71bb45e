/**
 * @file graph_expr.hpp
 * @brief The small expression language read by the "Graph" key.
 * @details A formula in X is evaluated once over the whole sample vector
 *          rather than once per sample: names are bound to vectors, and every
 *          operator with a vector operand works element by element. Constants
 *          keep exact integers where the operators allow, so that 2**1000/2**999
 *          is exactly 2.0.
 */
#pragma once

#include "interval.hpp"
#include "numeric.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calc {

/** @brief One double per sample of the plotted range. */
using SampleVector = std::vector<double>;

/**
 * @brief A function of one argument bound to a name (the square root is the only one).
 * @details Applied to a constant it gives a double constant; applied to a vector,
 *          one result per element.
 */
struct GraphFunction {
    /** @brief The name the function is known by, for messages. */
    std::string_view name;
    /** @brief The element function; never fails (IEEE results instead). */
    double (*apply)(double);
};

/** @brief The value of an empty bracket pair "()". */
struct EmptyGroup {};

/** @brief The value of three dots in a row "...". */
struct Ellipsis {};

/**
 * @brief A value of the graph language: integer constant, double constant,
 *        vector, function, empty group or ellipsis.
 */
using GraphValue = std::variant<BigInt, double, SampleVector, GraphFunction, EmptyGroup, Ellipsis>;

/** @brief Names a formula may use, with their values; lookups accept a string_view. */
using Names = std::map<std::string, GraphValue, std::less<>>;

/**
 * @brief Deepest nesting of brackets, signs and powers a formula may have.
 * @details The parser recurses once per level; the limit keeps a pathological
 *          text (thousands of "(" or "-") from exhausting the stack, and is far
 *          beyond any formula a person types.
 */
inline constexpr std::size_t kMaxGraphNesting = 256;

/**
 * @brief Evaluates one formula of the graph language over the bound vectors.
 * @details Grammar, lowest binding first: sum of products; products of unary
 *          terms; unary "+"/"-" binds below "**", so -X**2 is -(X**2); "**"
 *          groups from the right and its right operand may carry a sign
 *          (2**-1); an atom followed by a bracket is a call. Integer constants
 *          stay exact for "+", "-", "*", "//" and non-negative "**"; "/" of two
 *          integers is the correctly rounded double. Vector arithmetic follows
 *          IEEE and never fails. The exact-integer work of one call is bounded.
 * @param text the formula, spaces allowed between tokens
 * @param names the bound names (the sample vector as "X" and "x", "sqrt")
 * @return an integer constant, a double constant, a vector or a function
 * @exception EvaluationError for a text outside the language, an unbound name,
 *            an operator on a value it does not take, a constant division by
 *            zero, a constant beyond the double range, a result over the
 *            exact-integer size bound, nesting deeper than kMaxGraphNesting,
 *            and a result that is an empty group or an ellipsis
 */
GraphValue eval_graph_expr(std::string_view text, const Names& names);

/**
 * @brief A formula of the "Graph" key read once, ready for any x values.
 * @details Every part that does not depend on x was computed when the formula
 *          was read, by the very rules eval_graph_expr applies, and is kept as
 *          one double; what is left is a short program of IEEE operations over
 *          the x values, which never fails. Its values equal eval_graph_expr's
 *          bit for bit.
 */
class CompiledFormula {
public:
    /**
     * @brief The formula at each x.
     * @param ys receives f(xs[i]) at i; the same length as xs
     */
    void operator()(std::span<const double> xs, std::span<double> ys) const;

    /**
     * @brief The formula over each interval of x, with its slope and where it is defined.
     * @details Runs the same program over intervals with outward rounding, so
     *          out[i].value holds the exact value of the formula (its constants
     *          taken as the doubles they were folded to) at every real x of
     *          xs[i] where it has one: "//" is the floor of the quotient, "**"
     *          the real-valued power (a negative base takes whole exponents
     *          only, 0 no negative one), and a division by zero has no value.
     *          Where the formula is continuous with a bounded slope the value
     *          is also tightened by the mean value form about the midpoint.
     * @param xs the intervals of x
     * @param out receives the enclosure over xs[i] at i; the same length as xs
     */
    void enclose(std::span<const interval::Interval> xs, std::span<interval::Enclosure> out) const;

    /** @return whether the formula does not depend on x */
    bool is_constant() const { return steps_.empty(); }

    /** @brief The binary operators of the language. */
    enum class Op : std::uint8_t { Add, Sub, Mul, Div, FloorDiv, Pow };

    /** @brief One operation of the program, on a stack of x-dependent values. */
    struct Step {
        /** @brief What the step reads and writes. */
        enum class Form : std::uint8_t {
            LoadX,          ///< pushes the x values
            Negate,         ///< negates the top
            Apply,          ///< applies function to the top
            Both,           ///< pops the right operand, combines it into the left one below
            ConstantLeft,   ///< constant op top, into the top
            ConstantRight,  ///< top op constant, into the top
        };
        Form form;                             ///< what it reads and writes
        Op op = Op::Add;                       ///< the operator of a binary form
        double constant = 0.0;                 ///< the constant operand, computed when the formula was read
        double (*function)(double) = nullptr;  ///< the function of Apply
    };

    /** @return the program, in the order it runs; empty for a formula without x */
    std::span<const Step> steps() const { return steps_; }

    /** @return the value of a formula without x */
    double constant() const { return constant_; }

private:
    friend class ProgramBuilder;
    std::vector<Step> steps_;
    double constant_ = 0.0;        ///< the value of a formula without x
    std::size_t stack_depth_ = 0;  ///< most x-dependent values alive at once
};

/**
 * @brief Reads a formula of the "Graph" key once: X and x are the variable, sqrt the square root.
 * @param text the rewritten display text
 * @return the formula, ready for any x values
 * @exception EvaluationError for every formula eval_graph_expr refuses with
 *            those names, and for one whose value is a function (FunctionFormula)
 *            or an integer too large for a double
 */
CompiledFormula compile_graph_formula(std::string_view text);

}  // namespace calc
