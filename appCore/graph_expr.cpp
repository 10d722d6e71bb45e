/**
 * @file graph_expr.cpp
 * @brief Lexer, recursive-descent parser and evaluator of the graph language.
 * @details One parser serves two domains for what depends on x. Over sample
 *          vectors it evaluates as it reads (eval_graph_expr). Over a program
 *          it computes every constant part at once and writes the rest as
 *          steps (compile_graph_formula), so the plot's many batches never read
 *          the text or touch an exact integer again. Constants follow the same
 *          code in both, so they agree bit for bit.
 */
#include "graph_expr.hpp"

#include "math_lib.hpp"
#include "operators.hpp"
#include "text.hpp"

#include <algorithm>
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

using BinaryOp = CompiledFormula::Op;
using Step = CompiledFormula::Step;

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

/** @brief Text of a binary operator, for messages. */
std::string op_text(BinaryOp op) {
    static constexpr std::array<std::string_view, 6> kTexts = {"+", "-", "*", "/", "//", "**"};
    return std::string(kTexts[static_cast<std::size_t>(op)]);
}

using text::is_digit;
using text::is_letter;

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::size_t skip_run(std::string_view text, std::size_t pos, bool (*in_class)(char)) {
    while (pos < text.size() && in_class(text[pos])) ++pos;
    return pos;
}

/**
 * @brief Reads one numeric literal starting with a digit or with "." and a digit.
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
        if (end == start + 2) throw EvaluationError(Failure::HexWithoutDigits);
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
                throw EvaluationError(Failure::ExponentWithoutDigits,
                                      {.text = std::string(text.substr(start, digits - start))});
            }
            end = after;
            kind = TokenKind::Decimal;
        }
    }
    const std::string_view literal = text.substr(start, end - start);
    if (end < text.size() && is_letter(text[end])) {
        throw EvaluationError(Failure::NumberIntoLetter,
                              {.text = std::string(literal), .next = std::string(1, text[end])});
    }
    if (kind == TokenKind::Integer && literal.size() > 1 && literal.front() == '0' &&
        literal.find_first_not_of('0') != std::string_view::npos) {
        throw EvaluationError(Failure::LeadingZero, {.text = std::string(literal)});
    }
    return {kind, literal};
}

/**
 * @brief Splits a formula into the graph language's tokens, longest match first, spaces skipped.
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
                std::string character = text::quote_char(text, pos);
                // The rewrite leaves a root sign only where nothing it can take follows.
                const Failure kind = character == kRootSign ? Failure::RootLeftOver : Failure::CharacterNotAllowed;
                throw EvaluationError(kind, {.text = std::move(character)});
            }
        }
        tokens.push_back(token);
        pos += token.text.size();
    }
    tokens.push_back({TokenKind::End, {}});
    return tokens;
}

/**
 * @brief A value of the language while it is read; Varying is what depends on x in the domain.
 * @details With SampleVector this is GraphValue itself.
 */
template <class Varying>
using Term = std::variant<BigInt, double, Varying, GraphFunction, EmptyGroup, Ellipsis>;

/** @brief A short phrase naming the kind of a value an operator refused, for messages. */
template <class Varying>
std::string describe(const Term<Varying>& value) {
    if (const auto* fn = std::get_if<GraphFunction>(&value)) return "the function '" + std::string(fn->name) + "'";
    // Indexed by the alternative: integer, double, varying, function, empty group, ellipsis.
    static constexpr std::array<std::string_view, 6> kKinds = {
        "a number", "a number", "x", "a function", "an empty bracket pair", "an ellipsis"};
    return std::string(kKinds[value.index()]);
}

template <class Varying>
bool is_constant(const Term<Varying>& value) {
    return std::holds_alternative<BigInt>(value) || std::holds_alternative<double>(value);
}

/**
 * @brief A constant as a double.
 * @exception EvaluationError when an integer is too large for a double
 */
template <class Varying>
double to_double(const Term<Varying>& value) {
    if (const auto* integer = std::get_if<BigInt>(&value)) return integer_to_double(*integer);
    return std::get<double>(value);
}

/** @brief Reads element i of a vector operand. */
struct Elements {
    const double* data;  ///< the first element
    double operator()(std::size_t i) const { return data[i]; }
};

/** @brief A constant operand used for every element. */
struct Repeated {
    double value;  ///< the constant as a double
    double operator()(std::size_t) const { return value; }
};

/** @brief Writes f(left(i), right(i)) into out[i]; out may be either operand's storage, read before written. */
template <class Left, class Right, class F>
void fill(std::span<double> out, const Left& left, const Right& right, F f) {
    const std::size_t n = out.size();
    double* result = out.data();
    for (std::size_t i = 0; i < n; ++i) result[i] = f(left(i), right(i));
}

/** @brief One IEEE operation over all elements; never fails ("//" is the floor of the quotient). */
template <class Left, class Right>
void fill_op(BinaryOp op, std::span<double> out, const Left& left, const Right& right) {
    switch (op) {
    case BinaryOp::Add: return fill(out, left, right, std::plus<>{});
    case BinaryOp::Sub: return fill(out, left, right, std::minus<>{});
    case BinaryOp::Mul: return fill(out, left, right, std::multiplies<>{});
    case BinaryOp::Div: return fill(out, left, right, std::divides<>{});
    case BinaryOp::FloorDiv: return fill(out, left, right, [](double a, double b) { return std::floor(a / b); });
    case BinaryOp::Pow: return fill(out, left, right, [](double a, double b) { return std::pow(a, b); });
    }
}

void negate_all(std::span<double> values) {
    for (double& element : values) element = -element;
}

void apply_all(double (*function)(double), std::span<double> values) {
    for (double& element : values) element = function(element);
}

/**
 * @brief A power of two double constants.
 * @details The math library's double power, which gives not-a-number for a
 *          negative base with a non-whole exponent, as element by element. Zero
 *          to any negative power is refused here first, an infinite one included.
 */
double constant_power(double base, double exponent) {
    if (base == 0.0 && exponent < 0.0) throw EvaluationError(Failure::ZeroNegativePower);
    return math_lib::double_power(base, exponent);
}

/** @brief An operator on two constants taken as doubles; overflow gives an infinity. */
double double_op(BinaryOp op, double a, double b) {
    switch (op) {
    case BinaryOp::Add: return a + b;
    case BinaryOp::Sub: return a - b;
    case BinaryOp::Mul: return a * b;
    case BinaryOp::Pow: return constant_power(a, b);
    case BinaryOp::Div:
    case BinaryOp::FloorDiv:
        if (b == 0.0) throw EvaluationError(Failure::FormulaDivisionByZero);
        return op == BinaryOp::Div ? a / b : std::floor(a / b);
    }
    return 0.0;
}

/**
 * @brief An operator on two integer constants.
 * @param budget the formula's exact work so far, charged for this operation
 * @return an exact integer, or a double for "/" and for a negative exponent
 */
template <class Varying>
Term<Varying> integer_op(BinaryOp op, const BigInt& a, const BigInt& b, WorkBudget& budget) {
    budget.charge_operands(a, b);
    switch (op) {
    case BinaryOp::Add: return BigInt(a + b);
    case BinaryOp::Sub: return BigInt(a - b);
    case BinaryOp::Mul:
        check_product_size(a, b, budget);
        return BigInt(a * b);
    case BinaryOp::Div: {
        if (b == 0) throw EvaluationError(Failure::FormulaDivisionByZero);
        const double quotient = quotient_to_double(a, b);
        if (std::isinf(quotient)) throw EvaluationError(Failure::QuotientTooLarge);
        return quotient;
    }
    case BinaryOp::FloorDiv: {
        if (b == 0) throw EvaluationError(Failure::FormulaDivisionByZero);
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

/** @brief The sample vectors of eval_graph_expr: every operation is done at once, in place. */
class VectorDomain {
public:
    using Varying = SampleVector;

    explicit VectorDomain(const Names& names) : names_(names) {}

    Term<Varying> lookup(std::string_view name) {
        const auto found = names_.find(name);
        if (found == names_.end()) throw EvaluationError(Failure::UndefinedName, {.text = std::string(name)});
        return found->second;
    }

    Varying both(BinaryOp op, Varying left, const Varying& right) {
        if (left.size() != right.size()) throw EvaluationError(Failure::VectorLengths);
        fill_op(op, left, Elements{left.data()}, Elements{right.data()});
        return left;
    }
    Varying constant_left(BinaryOp op, double left, Varying right) {
        fill_op(op, right, Repeated{left}, Elements{right.data()});
        return right;
    }
    Varying constant_right(BinaryOp op, Varying left, double right) {
        fill_op(op, left, Elements{left.data()}, Repeated{right});
        return left;
    }
    Varying negate(Varying value) {
        negate_all(value);
        return value;
    }
    Varying apply(const GraphFunction& fn, Varying value) {
        apply_all(fn.apply, value);
        return value;
    }

private:
    const Names& names_;
};

/** @brief A value that depends on x inside a program: it lives on the program's stack. */
struct OnStack {};

using interval::Arithmetic;
using interval::Enclosure;

/** @brief A function of the language: its value at a double, and its enclosure over an interval. */
struct LanguageFunction {
    GraphFunction function;
    Enclosure (*enclose)(const Arithmetic&, const Enclosure&);
};

double square_root(double value) { return std::sqrt(value); }

/** @brief The functions a formula may call. */
constexpr std::array<LanguageFunction, 1> kFunctions = {{
    {{"sqrt", square_root}, [](const Arithmetic& m, const Enclosure& a) { return m.sqrt(a); }},
}};

/** @brief The enclosure of the function a step applies; nothing is known of one outside the language. */
Enclosure (*enclosure_of(double (*function)(double)))(const Arithmetic&, const Enclosure&) {
    for (const LanguageFunction& entry : kFunctions) {
        if (entry.function.apply == function) return entry.enclose;
    }
    return [](const Arithmetic&, const Enclosure& a) {
        if (a.defined == interval::Defined::Nowhere) return a;
        return Enclosure{interval::Interval::entire(), interval::Interval::entire(), interval::Defined::Unproven, false};
    };
}

/** @brief A binary operator over enclosures. */
using EnclosureOp = Enclosure (*)(const Arithmetic&, const Enclosure&, const Enclosure&);

/** @brief The binary operators over enclosures, indexed by BinaryOp. */
constexpr std::array<EnclosureOp, 6> kEnclosureOps = {
    [](const Arithmetic& m, const Enclosure& a, const Enclosure& b) { return m.add(a, b); },
    [](const Arithmetic& m, const Enclosure& a, const Enclosure& b) { return m.sub(a, b); },
    [](const Arithmetic& m, const Enclosure& a, const Enclosure& b) { return m.mul(a, b); },
    [](const Arithmetic& m, const Enclosure& a, const Enclosure& b) { return m.div(a, b); },
    [](const Arithmetic& m, const Enclosure& a, const Enclosure& b) { return m.floor_div(a, b); },
    [](const Arithmetic& m, const Enclosure& a, const Enclosure& b) { return m.pow(a, b); },
};

EnclosureOp enclosure_op(BinaryOp op) { return kEnclosureOps[static_cast<std::size_t>(op)]; }

}  // namespace

/**
 * @brief The domain of compile_graph_formula: what depends on x becomes steps.
 * @details Values are used once and in the order they were read, so the one
 *          an operation needs is always on top of the stack (its left operand
 *          right below its right one).
 */
class ProgramBuilder {
public:
    using Varying = OnStack;

    Term<Varying> lookup(std::string_view name) {
        if (name == "X" || name == "x") return push({Step::Form::LoadX});
        for (const LanguageFunction& entry : kFunctions) {
            if (entry.function.name == name) return entry.function;
        }
        throw EvaluationError(Failure::UndefinedName, {.text = std::string(name)});
    }
    Varying both(BinaryOp op, Varying, Varying) { return pop_into({Step::Form::Both, op}); }
    Varying constant_left(BinaryOp op, double left, Varying) { return add({Step::Form::ConstantLeft, op, left}); }
    Varying constant_right(BinaryOp op, Varying, double right) { return add({Step::Form::ConstantRight, op, right}); }
    Varying negate(Varying) { return add({Step::Form::Negate}); }
    Varying apply(const GraphFunction& fn, Varying) { return add({Step::Form::Apply, BinaryOp::Add, 0.0, fn.apply}); }

    /** @brief The program for the formula's value, which is on the stack or a constant. */
    CompiledFormula finish(const Term<Varying>& value) {
        if (const auto* fn = std::get_if<GraphFunction>(&value)) {
            throw EvaluationError(Failure::FunctionFormula, {.text = std::string(fn->name)});
        }
        if (std::holds_alternative<OnStack>(value)) {
            formula_.stack_depth_ = deepest_;
        } else {
            formula_.steps_.clear();
            formula_.constant_ = to_double(value);
        }
        return std::move(formula_);
    }

private:
    OnStack add(const Step& step) {
        formula_.steps_.push_back(step);
        return {};
    }
    OnStack push(const Step& step) {
        deepest_ = std::max(deepest_, ++depth_);
        return add(step);
    }
    OnStack pop_into(const Step& step) {
        --depth_;
        return add(step);
    }

    CompiledFormula formula_;
    std::size_t depth_ = 0;
    std::size_t deepest_ = 0;
};

namespace {

/**
 * @brief Recursive-descent parser that evaluates as it reads, in a domain for what depends on x.
 * @details One method per grammar level, lowest binding first. Every level of
 *          nesting passes through unary(), which is where the depth is bounded.
 */
template <class Domain>
class Parser {
public:
    using Varying = typename Domain::Varying;
    using Val = Term<Varying>;

    Parser(std::vector<Token> tokens, Domain& domain) : tokens_(std::move(tokens)), domain_(domain) {}

    /**
     * @brief Reads the whole formula as one sum.
     * @exception EvaluationError for an empty text, tokens left over and every evaluation failure
     */
    Val formula() {
        if (peek().kind == TokenKind::End) throw EvaluationError(Failure::EmptyFormula);
        Val value = sum();
        if (peek().kind != TokenKind::End) throw EvaluationError(Failure::LeftOver, {.text = std::string(peek().text)});
        if (std::holds_alternative<EmptyGroup>(value)) throw EvaluationError(Failure::EmptyGroupFormula);
        if (std::holds_alternative<Ellipsis>(value)) throw EvaluationError(Failure::EllipsisFormula);
        return value;
    }

private:
    const Token& peek() const { return tokens_[pos_]; }

    bool accept(std::string_view op) {
        if (peek().kind != TokenKind::Operator || peek().text != op) return false;
        ++pos_;
        return true;
    }

    void expect_closing() {
        if (accept(")")) return;
        if (peek().kind == TokenKind::End) throw EvaluationError(Failure::NeverClosed);
        throw EvaluationError(Failure::ExpectedClosing, {.text = std::string(peek().text)});
    }

    template <std::size_t N>
    std::optional<BinaryOp> accept_any(const std::array<OperatorEntry, N>& table) {
        for (const OperatorEntry& entry : table) {
            if (accept(entry.text)) return entry.op;
        }
        return std::nullopt;
    }

    /** @brief A binary operator on any two values. */
    Val binary(BinaryOp op, Val left, Val right) {
        for (const Val* operand : {&left, &right}) {
            if (std::holds_alternative<GraphFunction>(*operand) || std::holds_alternative<Ellipsis>(*operand)) {
                throw EvaluationError(Failure::CannotApply, {.text = describe(*operand), .op = op_text(op)});
            }
        }
        const bool left_empty = std::holds_alternative<EmptyGroup>(left);
        const bool right_empty = std::holds_alternative<EmptyGroup>(right);
        if (left_empty || right_empty) {
            const Val& other = left_empty ? right : left;
            const auto* factor = std::get_if<BigInt>(&other);
            const bool keeps_group = (op == BinaryOp::Add && left_empty && right_empty) ||
                                     (op == BinaryOp::Mul && factor && factor->fits_slong_p());
            if (keeps_group) return EmptyGroup{};
            throw EvaluationError(Failure::CannotApply, {.text = describe(left_empty ? left : right), .op = op_text(op)});
        }
        auto* lv = std::get_if<Varying>(&left);
        auto* rv = std::get_if<Varying>(&right);
        if (lv && rv) return domain_.both(op, std::move(*lv), std::move(*rv));
        if (lv) return domain_.constant_right(op, std::move(*lv), to_double(right));
        if (rv) return domain_.constant_left(op, to_double(left), std::move(*rv));
        const auto* a = std::get_if<BigInt>(&left);
        const auto* b = std::get_if<BigInt>(&right);
        if (a && b) return integer_op<Varying>(op, *a, *b, budget_);
        return double_op(op, to_double(left), to_double(right));
    }

    Val negate(Val value) {
        if (auto* integer = std::get_if<BigInt>(&value)) return BigInt(-*integer);
        if (auto* number = std::get_if<double>(&value)) return -*number;
        if (auto* varying = std::get_if<Varying>(&value)) return domain_.negate(std::move(*varying));
        throw EvaluationError(Failure::CannotApply, {.text = describe(value), .op = "-"});
    }

    /** @brief Applies a called value to its argument (nothing for "()"). */
    Val call(const Val& callee, std::optional<Val> argument) {
        const auto* fn = std::get_if<GraphFunction>(&callee);
        if (!fn) throw EvaluationError(Failure::CannotCall, {.text = describe(callee)});
        if (!argument) throw EvaluationError(Failure::NeedsArgument, {.text = std::string(fn->name)});
        if (auto* varying = std::get_if<Varying>(&*argument)) return domain_.apply(*fn, std::move(*varying));
        if (!is_constant(*argument)) {
            throw EvaluationError(Failure::CannotTake, {.text = describe(*argument), .op = std::string(fn->name)});
        }
        return fn->apply(to_double(*argument));
    }

    /** @brief sum: product, then ("+" | "-") product, left-associative. */
    Val sum() {
        Val value = product();
        while (const auto op = accept_any(kSumOperators)) value = binary(*op, std::move(value), product());
        return value;
    }

    /** @brief product: unary, then ("*" | "/" | "//") unary, left-associative. */
    Val product() {
        Val value = unary();
        while (const auto op = accept_any(kProductOperators)) value = binary(*op, std::move(value), unary());
        return value;
    }

    /** @brief unary: "+" unary | "-" unary | power; binds below "**". */
    Val unary() {
        if (++depth_ > kMaxGraphNesting) throw EvaluationError(Failure::NestedTooDeeply);
        Val value;
        if (accept("-")) {
            value = negate(unary());
        } else if (accept("+")) {
            value = unary();
            if (!is_constant(value) && !std::holds_alternative<Varying>(value)) {
                throw EvaluationError(Failure::CannotApply, {.text = describe(value), .op = "+"});
            }
        } else {
            value = power();
        }
        --depth_;
        return value;
    }

    /** @brief power: call, optionally "**" unary, so "**" groups from the right. */
    Val power() {
        Val base = call_chain();
        if (!accept("**")) return base;
        return binary(BinaryOp::Pow, std::move(base), unary());
    }

    /** @brief call: atom, then any number of bracketed arguments, each applied in turn. */
    Val call_chain() {
        Val value = atom();
        while (accept("(")) {
            std::optional<Val> argument;
            if (!accept(")")) {
                argument = sum();
                expect_closing();
            }
            value = call(value, std::move(argument));
        }
        return value;
    }

    /** @brief atom: a literal, a name, a bracketed sum or an empty bracket pair. */
    Val atom() {
        const Token token = tokens_[pos_];
        switch (token.kind) {
        case TokenKind::Integer: ++pos_; return parse_integer(token.text);
        case TokenKind::Hex: ++pos_; return BigInt(std::string(token.text.substr(2)), 16);
        case TokenKind::Decimal: ++pos_; return nearest_double(token.text);
        case TokenKind::Ellipsis: ++pos_; return Ellipsis{};
        case TokenKind::Name: ++pos_; return domain_.lookup(token.text);
        case TokenKind::End: throw EvaluationError(Failure::EndsEarly);
        case TokenKind::Operator: break;
        }
        if (!accept("(")) throw EvaluationError(Failure::ValueExpected, {.text = std::string(token.text)});
        if (accept(")")) return EmptyGroup{};
        Val value = sum();
        expect_closing();
        return value;
    }

    std::vector<Token> tokens_;
    Domain& domain_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    WorkBudget budget_;  ///< one budget of exact-integer work for the whole formula
};

}  // namespace

GraphValue eval_graph_expr(std::string_view text, const Names& names) {
    VectorDomain domain(names);
    return Parser<VectorDomain>(lex(text), domain).formula();
}

CompiledFormula compile_graph_formula(std::string_view text) {
    ProgramBuilder builder;
    return builder.finish(Parser<ProgramBuilder>(lex(text), builder).formula());
}

void CompiledFormula::operator()(std::span<const double> xs, std::span<double> ys) const {
    if (steps_.empty()) {
        std::fill(ys.begin(), ys.end(), constant_);
        return;
    }
    const std::size_t n = xs.size();
    // The bottom of the stack is ys itself; the values above it live in scratch.
    std::vector<double> scratch(stack_depth_ > 1 ? (stack_depth_ - 1) * n : 0);
    std::size_t top = 0;  // values on the stack
    const auto slot = [&](std::size_t index) {
        return index == 0 ? ys.first(n) : std::span<double>(scratch).subspan((index - 1) * n, n);
    };
    for (const Step& step : steps_) {
        switch (step.form) {
        case Step::Form::LoadX: {
            const std::span<double> out = slot(top++);
            std::copy(xs.begin(), xs.end(), out.begin());
            break;
        }
        case Step::Form::Negate: negate_all(slot(top - 1)); break;
        case Step::Form::Apply: apply_all(step.function, slot(top - 1)); break;
        case Step::Form::Both: {
            const std::span<double> left = slot(top - 2);
            const std::span<double> right = slot(--top);
            fill_op(step.op, left, Elements{left.data()}, Elements{right.data()});
            break;
        }
        case Step::Form::ConstantLeft: {
            const std::span<double> right = slot(top - 1);
            fill_op(step.op, right, Repeated{step.constant}, Elements{right.data()});
            break;
        }
        case Step::Form::ConstantRight: {
            const std::span<double> left = slot(top - 1);
            fill_op(step.op, left, Elements{left.data()}, Repeated{step.constant});
            break;
        }
        }
    }
}

}  // namespace calc

namespace calc {

void CompiledFormula::enclose(std::span<const interval::Interval> xs, std::span<Enclosure> out) const {
    const std::size_t n = xs.size();
    if (steps_.empty()) {
        for (std::size_t i = 0; i < n; ++i) out[i] = xs[i].is_empty() ? Enclosure::nowhere() : Enclosure::constant(constant_);
        return;
    }
    // One batch of twice the rows: each interval, then its midpoint for the mean value form.
    // The midpoints are taken before the rounding turns upward.
    const std::size_t rows = 2 * n;
    // Kept from call to call: a batch of a wide plot's columns takes a few hundred
    // kilobytes, which the allocator would give back to the system and fault in again.
    thread_local std::vector<interval::Interval> at;
    thread_local std::vector<Enclosure> stack;
    at.resize(rows);
    stack.resize(stack_depth_ * rows);
    for (std::size_t i = 0; i < n; ++i) {
        at[i] = xs[i];
        at[n + i] = interval::Interval::point(interval::midpoint(xs[i]));
    }
    const auto slot = [&](std::size_t index) { return std::span<Enclosure>(stack).subspan(index * rows, rows); };
    std::size_t top = 0;  // values on the stack
    // Nothing below computes with doubles itself while the rounding is upward.
    const Arithmetic arithmetic;
    for (const Step& step : steps_) {
        switch (step.form) {
        case Step::Form::LoadX: {
            const std::span<Enclosure> values = slot(top++);
            for (std::size_t i = 0; i < rows; ++i) values[i] = Enclosure::variable(at[i]);
            break;
        }
        case Step::Form::Negate:
            for (Enclosure& value : slot(top - 1)) value = arithmetic.negate(value);
            break;
        case Step::Form::Apply: {
            const auto function = enclosure_of(step.function);
            for (Enclosure& value : slot(top - 1)) value = function(arithmetic, value);
            break;
        }
        case Step::Form::Both: {
            const std::span<Enclosure> left = slot(top - 2);
            const std::span<Enclosure> right = slot(--top);
            const EnclosureOp op = enclosure_op(step.op);
            for (std::size_t i = 0; i < rows; ++i) left[i] = op(arithmetic, left[i], right[i]);
            break;
        }
        case Step::Form::ConstantLeft: {
            const Enclosure constant = Enclosure::constant(step.constant);
            const EnclosureOp op = enclosure_op(step.op);
            for (Enclosure& value : slot(top - 1)) value = op(arithmetic, constant, value);
            break;
        }
        case Step::Form::ConstantRight: {
            const Enclosure constant = Enclosure::constant(step.constant);
            const EnclosureOp op = enclosure_op(step.op);
            for (Enclosure& value : slot(top - 1)) value = op(arithmetic, value, constant);
            break;
        }
        }
    }
    const std::span<const Enclosure> result = slot(0);
    for (std::size_t i = 0; i < n; ++i) out[i] = arithmetic.centered(result[i], xs[i], at[n + i].lo, result[n + i]);
}

}  // namespace calc
