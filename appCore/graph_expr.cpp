/**
 * @file graph_expr.cpp
 * @brief Lexer, recursive-descent parser and evaluator of the graph language.
 * @details The parser evaluates as it descends: a formula is read once per
 *          "Graph" press, so building a tree first would only add allocations.
 *          Vector results are computed in place in an operand that is no longer
 *          needed, which keeps a formula over the samples to a handful of
 *          buffers.
 */
#include "graph_expr.hpp"

#include "math_lib.hpp"
#include "text.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace calc {
namespace {

/** @brief What a token is; the text says which operator or literal. */
enum class TokenKind { Operator, Integer, Hex, Decimal, Ellipsis, Name, End };

/** @brief One token: its kind and its text inside the formula. */
struct Token {
    TokenKind kind;
    std::string_view text;
};

/** @brief Operator tokens, longest first so that "**" wins over "*" and "//" over "/". */
constexpr std::array<std::string_view, 8> kOperatorTexts = {"**", "//", "*", "/", "+", "-", "(", ")"};

/** @brief The binary operators of the language. */
enum class BinaryOp { Add, Sub, Mul, Div, FloorDiv, Pow };

/** @brief An operator's text together with its meaning, for the parser's tables. */
struct OperatorEntry {
    std::string_view text;
    BinaryOp op;
};

/** @brief Operators of a sum, left-associative. */
constexpr std::array<OperatorEntry, 2> kSumOperators = {{{"+", BinaryOp::Add}, {"-", BinaryOp::Sub}}};

/** @brief Operators of a product, left-associative. */
constexpr std::array<OperatorEntry, 3> kProductOperators = {
    {{"*", BinaryOp::Mul}, {"/", BinaryOp::Div}, {"//", BinaryOp::FloorDiv}}};

/**
 * @brief Text of a binary operator, for messages.
 * @param op the operator
 * @return its token text
 */
std::string_view op_text(BinaryOp op) {
    static constexpr std::array<std::string_view, 6> kTexts = {"+", "-", "*", "/", "//", "**"};
    return kTexts[static_cast<std::size_t>(op)];
}

using text::is_digit;
using text::is_letter;

/** @brief Message of a constant division by zero, for "/" and "//" alike. */
constexpr const char* kDivisionByZeroMessage = "Error: Division by zero.";

/** @brief Hexadecimal digit test, either case. */
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/**
 * @brief Quotes a piece of the formula for a message.
 * @param text the piece
 * @return the piece between single quotes
 */
std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

/**
 * @brief Counts a run of characters of one class.
 * @param text the formula
 * @param pos where the run may start
 * @param in_class the class test
 * @return the index just past the run
 */
std::size_t skip_run(std::string_view text, std::size_t pos, bool (*in_class)(char)) {
    while (pos < text.size() && in_class(text[pos])) ++pos;
    return pos;
}

/**
 * @brief Reads one numeric literal starting with a digit or with "." and a digit.
 * @param text the formula
 * @param start index of the literal's first character
 * @return the token (integer, hexadecimal or decimal)
 * @exception EvaluationError for "0X" without digits, an exponent without digits,
 *            a literal run into a letter (2X) and an integer with a leading zero (05)
 */
Token scan_number(std::string_view text, std::size_t start) {
    std::size_t end = start;
    TokenKind kind = TokenKind::Integer;
    if (text[start] == '0' && start + 1 < text.size() && text[start + 1] == 'X') {
        end = skip_run(text, start + 2, is_hex_digit);
        if (end == start + 2) throw EvaluationError("Error: '0X' must be followed by hexadecimal digits.");
        kind = TokenKind::Hex;
    } else {
        end = skip_run(text, start, is_digit);
        if (end < text.size() && text[end] == '.') {
            end = skip_run(text, end + 1, is_digit);
            kind = TokenKind::Decimal;
        }
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t digits = end + 1;
            if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
            const std::size_t after = skip_run(text, digits, is_digit);
            if (after == digits) {
                throw EvaluationError("Error: The exponent of " + quoted(text.substr(start, digits - start)) +
                                      " has no digits.");
            }
            end = after;
            kind = TokenKind::Decimal;
        }
    }
    const std::string_view literal = text.substr(start, end - start);
    if (end < text.size() && is_letter(text[end])) {
        throw EvaluationError("Error: A number cannot run into a letter: " +
                              quoted(text.substr(start, end - start + 1)) + ".");
    }
    if (kind == TokenKind::Integer && literal.size() > 1 && literal.front() == '0' &&
        literal.find_first_not_of('0') != std::string_view::npos) {
        throw EvaluationError("Error: An integer cannot start with 0: " + quoted(literal) + ".");
    }
    return {kind, literal};
}

/**
 * @brief Splits a formula into the graph language's tokens, longest match first, spaces skipped.
 * @param text the formula
 * @return the tokens, ending with an End token
 * @exception EvaluationError for a character outside the language or a malformed literal
 */
std::vector<Token> lex(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        Token token{TokenKind::End, {}};
        if (text.substr(pos, 3) == "...") {
            token = {TokenKind::Ellipsis, text.substr(pos, 3)};
        } else if (is_digit(c) || (c == '.' && pos + 1 < text.size() && is_digit(text[pos + 1]))) {
            token = scan_number(text, pos);
        } else if (is_letter(c)) {
            const std::size_t end = skip_run(text, pos, [](char ch) { return is_letter(ch) || is_digit(ch); });
            token = {TokenKind::Name, text.substr(pos, end - pos)};
        } else {
            for (std::string_view op : kOperatorTexts) {
                if (text.substr(pos, op.size()) == op) {
                    token = {TokenKind::Operator, op};
                    break;
                }
            }
            if (token.kind == TokenKind::End) {
                throw EvaluationError("Error: The character " + quoted(text::quote_char(text, pos)) +
                                      " is not allowed in a formula.");
            }
        }
        tokens.push_back(token);
        pos += token.text.size();
    }
    tokens.push_back({TokenKind::End, {}});
    return tokens;
}

/**
 * @brief Describes a value that an operator refused, for messages.
 * @param value the value
 * @return a short phrase naming its kind
 */
std::string describe(const GraphValue& value) {
    if (const auto* fn = std::get_if<GraphFunction>(&value)) return "the function " + quoted(fn->name);
    // Indexed by the GraphValue alternative: integer, double, vector, function, empty group, ellipsis.
    static constexpr std::array<std::string_view, 6> kKinds = {
        "a number", "a number", "x", "a function", "an empty bracket pair", "an ellipsis"};
    return std::string(kKinds[value.index()]);
}

/** @brief Whether a value is an integer or double constant. */
bool is_constant(const GraphValue& value) {
    return std::holds_alternative<BigInt>(value) || std::holds_alternative<double>(value);
}

/**
 * @brief A constant as a double.
 * @param value an integer or double constant
 * @return the nearest double
 * @exception EvaluationError when an integer is too large for a double
 */
double to_double(const GraphValue& value) {
    if (const auto* integer = std::get_if<BigInt>(&value)) return integer_to_double(*integer);
    return std::get<double>(value);
}

/** @brief Reads element i of a vector operand. */
struct Elements {
    /** @brief The vector's first element. */
    const double* data;
    /** @brief Element i. */
    double operator()(std::size_t i) const { return data[i]; }
};

/** @brief A constant operand used for every element. */
struct Repeated {
    /** @brief The constant as a double. */
    double value;
    /** @brief The constant, whatever the element. */
    double operator()(std::size_t) const { return value; }
};

/**
 * @brief Writes f(left(i), right(i)) into every element of out.
 * @details out may be the storage of either operand: element i is read before it is written.
 * @param out the result, already sized
 * @param left left operand access
 * @param right right operand access
 * @param f the element operation
 */
template <class Left, class Right, class F>
void fill(SampleVector& out, const Left& left, const Right& right, F f) {
    const std::size_t n = out.size();
    double* result = out.data();
    for (std::size_t i = 0; i < n; ++i) result[i] = f(left(i), right(i));
}

/**
 * @brief One IEEE operation over all elements; never fails.
 * @param op the operator ("//" is the floor of the quotient)
 * @param out the result, already sized
 * @param left left operand access
 * @param right right operand access
 */
template <class Left, class Right>
void fill_op(BinaryOp op, SampleVector& out, const Left& left, const Right& right) {
    switch (op) {
    case BinaryOp::Add: return fill(out, left, right, std::plus<>{});
    case BinaryOp::Sub: return fill(out, left, right, std::minus<>{});
    case BinaryOp::Mul: return fill(out, left, right, std::multiplies<>{});
    case BinaryOp::Div: return fill(out, left, right, std::divides<>{});
    case BinaryOp::FloorDiv: return fill(out, left, right, [](double a, double b) { return std::floor(a / b); });
    case BinaryOp::Pow: return fill(out, left, right, [](double a, double b) { return std::pow(a, b); });
    }
}

/**
 * @brief An operator with at least one vector operand, element by element.
 * @param op the operator
 * @param left left operand (vector or constant); its storage may be reused
 * @param right right operand (vector or constant); its storage may be reused
 * @return the vector of results
 * @exception EvaluationError when a constant operand is an integer too large for a double
 */
GraphValue elementwise(BinaryOp op, GraphValue left, GraphValue right) {
    auto* lv = std::get_if<SampleVector>(&left);
    auto* rv = std::get_if<SampleVector>(&right);
    if (lv && rv) {
        if (lv->size() != rv->size()) throw EvaluationError("Error: Vectors of different lengths.");
        fill_op(op, *lv, Elements{lv->data()}, Elements{rv->data()});
        return left;
    }
    if (lv) {
        fill_op(op, *lv, Elements{lv->data()}, Repeated{to_double(right)});
        return left;
    }
    fill_op(op, *rv, Repeated{to_double(left)}, Elements{rv->data()});
    return right;
}

/**
 * @brief A power of two double constants.
 * @details The math library's double power, which gives not-a-number for a
 *          negative base with a non-whole exponent, as element by element. Zero
 *          to any negative power is refused here first, an infinite one included.
 * @param base the base
 * @param exponent the exponent
 * @return the power
 * @exception EvaluationError for zero to a negative power and for a finite power
 *            of finite operands that overflows
 */
double constant_power(double base, double exponent) {
    if (base == 0.0 && exponent < 0.0) throw EvaluationError(math_lib::kZeroNegativePowerMessage);
    return math_lib::double_power(base, exponent);
}

/**
 * @brief An operator on two constants taken as doubles; overflow gives an infinity.
 * @param op the operator
 * @param a left operand
 * @param b right operand
 * @return the rounded result
 * @exception EvaluationError for a zero divisor and as constant_power
 */
double double_op(BinaryOp op, double a, double b) {
    switch (op) {
    case BinaryOp::Add: return a + b;
    case BinaryOp::Sub: return a - b;
    case BinaryOp::Mul: return a * b;
    case BinaryOp::Pow: return constant_power(a, b);
    case BinaryOp::Div:
    case BinaryOp::FloorDiv:
        if (b == 0.0) throw EvaluationError(kDivisionByZeroMessage);
        return op == BinaryOp::Div ? a / b : std::floor(a / b);
    }
    return 0.0;
}

/**
 * @brief An operator on two integer constants.
 * @param op the operator
 * @param a left operand
 * @param b right operand
 * @param budget the formula's exact work so far, charged for this operation
 * @return an exact integer, or a double for "/" and for a negative exponent
 * @exception EvaluationError for a zero divisor, a quotient beyond the double
 *            range, a result over the size bound, too much exact work in all, and as double_op
 */
GraphValue integer_op(BinaryOp op, const BigInt& a, const BigInt& b, WorkBudget& budget) {
    budget.charge_operands(a, b);
    switch (op) {
    case BinaryOp::Add: return BigInt(a + b);
    case BinaryOp::Sub: return BigInt(a - b);
    case BinaryOp::Mul:
        check_product_size(a, b, budget);
        return BigInt(a * b);
    case BinaryOp::Div: {
        if (b == 0) throw EvaluationError(kDivisionByZeroMessage);
        const double quotient = quotient_to_double(a, b);
        if (std::isinf(quotient)) throw EvaluationError("Error: The quotient is too large for a double.");
        return quotient;
    }
    case BinaryOp::FloorDiv: {
        if (b == 0) throw EvaluationError(kDivisionByZeroMessage);
        BigInt quotient;
        mpz_fdiv_q(quotient.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
        return quotient;
    }
    case BinaryOp::Pow:
        if (b < 0) return constant_power(integer_to_double(a), integer_to_double(b));
        return math_lib::power(a, b, budget);
    }
    return BigInt(0);
}

/**
 * @brief Applies a binary operator to any two values.
 * @param op the operator
 * @param left left operand
 * @param right right operand
 * @param budget the formula's exact-integer work so far
 * @return the result
 * @exception EvaluationError for an operand the operator does not take and as the kind-specific rules
 */
GraphValue binary(BinaryOp op, GraphValue left, GraphValue right, WorkBudget& budget) {
    for (const GraphValue* operand : {&left, &right}) {
        if (std::holds_alternative<GraphFunction>(*operand) || std::holds_alternative<Ellipsis>(*operand)) {
            throw EvaluationError("Error: Cannot apply " + quoted(op_text(op)) + " to " + describe(*operand) + ".");
        }
    }
    const bool left_empty = std::holds_alternative<EmptyGroup>(left);
    const bool right_empty = std::holds_alternative<EmptyGroup>(right);
    if (left_empty || right_empty) {
        const GraphValue& other = left_empty ? right : left;
        const auto* factor = std::get_if<BigInt>(&other);
        const bool keeps_group = (op == BinaryOp::Add && left_empty && right_empty) ||
                                 (op == BinaryOp::Mul && factor && factor->fits_slong_p());
        if (keeps_group) return EmptyGroup{};
        throw EvaluationError("Error: Cannot apply " + quoted(op_text(op)) + " to an empty bracket pair.");
    }
    if (!is_constant(left) || !is_constant(right)) return elementwise(op, std::move(left), std::move(right));
    const auto* a = std::get_if<BigInt>(&left);
    const auto* b = std::get_if<BigInt>(&right);
    if (a && b) return integer_op(op, *a, *b, budget);
    return double_op(op, to_double(left), to_double(right));
}

/**
 * @brief Unary minus.
 * @param value the operand
 * @return its negation (element by element for a vector)
 * @exception EvaluationError for a function, an empty group or an ellipsis
 */
GraphValue negate(GraphValue value) {
    if (auto* integer = std::get_if<BigInt>(&value)) return BigInt(-*integer);
    if (auto* number = std::get_if<double>(&value)) return -*number;
    if (auto* vector = std::get_if<SampleVector>(&value)) {
        for (double& element : *vector) element = -element;
        return value;
    }
    throw EvaluationError("Error: Cannot apply '-' to " + describe(value) + ".");
}

/**
 * @brief Applies a called value to its argument.
 * @param callee the value before the bracket
 * @param argument the value in the bracket, or nothing for "()"
 * @return the function's result: a double constant or a vector
 * @exception EvaluationError when the callee is not a function, the argument is
 *            missing or not a number or vector, or an integer argument is too large for a double
 */
GraphValue call(const GraphValue& callee, std::optional<GraphValue> argument) {
    const auto* fn = std::get_if<GraphFunction>(&callee);
    if (!fn) {
        throw EvaluationError("Error: " + describe(callee) + " cannot be called; write '*' before the bracket.");
    }
    if (!argument) throw EvaluationError("Error: " + quoted(fn->name) + " needs an argument.");
    if (auto* vector = std::get_if<SampleVector>(&*argument)) {
        for (double& element : *vector) element = fn->apply(element);
        return std::move(*argument);
    }
    if (!is_constant(*argument)) {
        throw EvaluationError("Error: " + quoted(fn->name) + " cannot take " + describe(*argument) + ".");
    }
    return fn->apply(to_double(*argument));
}

/**
 * @brief Recursive-descent parser that evaluates as it reads.
 * @details One method per grammar level, lowest binding first. Every level of
 *          nesting passes through unary(), which is where the depth is bounded.
 */
class Parser {
public:
    /**
     * @brief Prepares to read a token list.
     * @param tokens the tokens, ending with an End token
     * @param names the bound names
     */
    Parser(std::vector<Token> tokens, const Names& names) : tokens_(std::move(tokens)), names_(names) {}

    /**
     * @brief Reads the whole formula as one sum.
     * @return its value
     * @exception EvaluationError for an empty text, tokens left over and every evaluation failure
     */
    GraphValue formula() {
        if (peek().kind == TokenKind::End) throw EvaluationError("Error: The formula is empty.");
        GraphValue value = sum();
        if (peek().kind != TokenKind::End) {
            throw EvaluationError("Error: Unexpected " + quoted(peek().text) + " after a complete value.");
        }
        return value;
    }

private:
    /** @brief The current token, not consumed. */
    const Token& peek() const { return tokens_[pos_]; }

    /**
     * @brief Consumes the current token when it is the given operator.
     * @param op operator text
     * @return whether it was consumed
     */
    bool accept(std::string_view op) {
        if (peek().kind != TokenKind::Operator || peek().text != op) return false;
        ++pos_;
        return true;
    }

    /**
     * @brief Consumes the closing bracket of a group or call.
     * @exception EvaluationError when something else comes
     */
    void expect_closing() {
        if (accept(")")) return;
        if (peek().kind == TokenKind::End) throw EvaluationError("Error: A '(' is never closed.");
        throw EvaluationError("Error: Expected ')' but found " + quoted(peek().text) + ".");
    }

    /**
     * @brief Matches the current token against an operator table.
     * @param table the operators allowed here
     * @return the consumed operator, or nothing
     */
    template <std::size_t N>
    std::optional<BinaryOp> accept_any(const std::array<OperatorEntry, N>& table) {
        for (const OperatorEntry& entry : table) {
            if (accept(entry.text)) return entry.op;
        }
        return std::nullopt;
    }

    /** @brief sum: product, then ("+" | "-") product, left-associative. */
    GraphValue sum() {
        GraphValue value = product();
        while (const auto op = accept_any(kSumOperators)) value = binary(*op, std::move(value), product(), budget_);
        return value;
    }

    /** @brief product: unary, then ("*" | "/" | "//") unary, left-associative. */
    GraphValue product() {
        GraphValue value = unary();
        while (const auto op = accept_any(kProductOperators)) value = binary(*op, std::move(value), unary(), budget_);
        return value;
    }

    /**
     * @brief unary: "+" unary | "-" unary | power; binds below "**".
     * @exception EvaluationError when nested deeper than kMaxGraphNesting
     */
    GraphValue unary() {
        if (++depth_ > kMaxGraphNesting) throw EvaluationError("Error: The formula is nested too deeply.");
        GraphValue value;
        if (accept("-")) {
            value = negate(unary());
        } else if (accept("+")) {
            value = unary();
            if (!is_constant(value) && !std::holds_alternative<SampleVector>(value)) {
                throw EvaluationError("Error: Cannot apply '+' to " + describe(value) + ".");
            }
        } else {
            value = power();
        }
        --depth_;
        return value;
    }

    /** @brief power: call, optionally "**" unary, so "**" groups from the right. */
    GraphValue power() {
        GraphValue base = call_chain();
        if (!accept("**")) return base;
        return binary(BinaryOp::Pow, std::move(base), unary(), budget_);
    }

    /** @brief call: atom, then any number of bracketed arguments, each applied in turn. */
    GraphValue call_chain() {
        GraphValue value = atom();
        while (accept("(")) {
            std::optional<GraphValue> argument;
            if (!accept(")")) {
                argument = sum();
                expect_closing();
            }
            value = call(value, std::move(argument));
        }
        return value;
    }

    /** @brief atom: a literal, a name, a bracketed sum or an empty bracket pair. */
    GraphValue atom() {
        const Token token = tokens_[pos_];
        switch (token.kind) {
        case TokenKind::Integer: ++pos_; return parse_integer(token.text);
        case TokenKind::Hex: ++pos_; return BigInt(std::string(token.text.substr(2)), 16);
        case TokenKind::Decimal: ++pos_; return nearest_double(token.text);
        case TokenKind::Ellipsis: ++pos_; return Ellipsis{};
        case TokenKind::Name: {
            ++pos_;
            const auto found = names_.find(token.text);
            if (found == names_.end()) throw EvaluationError("Error: The name " + quoted(token.text) + " is not defined.");
            return found->second;
        }
        case TokenKind::End: throw EvaluationError("Error: The formula ends where a value is expected.");
        case TokenKind::Operator: break;
        }
        if (!accept("(")) throw EvaluationError("Error: A value is expected before " + quoted(token.text) + ".");
        if (accept(")")) return EmptyGroup{};
        GraphValue value = sum();
        expect_closing();
        return value;
    }

    std::vector<Token> tokens_;
    const Names& names_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    WorkBudget budget_;  ///< one budget of exact-integer work for the whole formula
};

}  // namespace

GraphValue eval_graph_expr(std::string_view text, const Names& names) {
    GraphValue value = Parser(lex(text), names).formula();
    if (std::holds_alternative<EmptyGroup>(value)) {
        throw EvaluationError("Error: An empty bracket pair is not a formula.");
    }
    if (std::holds_alternative<Ellipsis>(value)) throw EvaluationError("Error: '...' is not a formula.");
    return value;
}

}  // namespace calc
