/**
 * @file text.cpp
 * @brief UTF-8 validity and one-line escaping.
 */
#include "text.hpp"

#include <algorithm>
#include <array>

namespace calc::text {
namespace {

/** @brief One well-formed range of lead and second bytes and the length it starts. */
struct Form {
    unsigned char lead_lo;  ///< first lead byte of the range
    unsigned char lead_hi;  ///< last lead byte of the range
    unsigned char next_lo;  ///< smallest allowed second byte
    unsigned char next_hi;  ///< largest allowed second byte
    std::size_t length;     ///< bytes of the whole character
};

/**
 * @brief The well-formed multi-byte forms.
 * @details The second byte's range is what excludes overlong forms, the
 *          surrogates U+D800..U+DFFF and code points beyond U+10FFFF.
 */
constexpr std::array<Form, 8> kForms{{
    {0xC2, 0xDF, 0x80, 0xBF, 2},
    {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4},
    {0xF4, 0xF4, 0x80, 0x8F, 4},
}};

/** @brief Whether a byte is an ASCII control character (C0 or DEL). */
constexpr bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

/** @brief A byte written as \\xHH. */
std::string hex_escape(unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string{'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

std::size_t char_length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return 1;
    for (const Form& f : kForms) {
        if (lead < f.lead_lo || lead > f.lead_hi) continue;
        if (pos + f.length > text.size()) return 0;
        if (byte(pos + 1) < f.next_lo || byte(pos + 1) > f.next_hi) return 0;
        for (std::size_t k = 2; k < f.length; ++k) {
            if (byte(pos + k) < 0x80 || byte(pos + k) > 0xBF) return 0;
        }
        return f.length;
    }
    return 0;
}

std::vector<std::size_t> char_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size(); pos += std::max<std::size_t>(1, char_length(text, pos))) {
        starts.push_back(pos);
    }
    return starts;
}

std::string quote_char(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = char_length(text, pos);
    if (length == 0 || (length == 1 && is_control(lead))) return hex_escape(lead);
    return std::string(text.substr(pos, length));
}

std::string escape_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        // Runs of printable ASCII, the bulk of every line, go through whole.
        std::size_t end = pos;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
               static_cast<unsigned char>(text[end]) < 0x7F) {
            ++end;
        }
        if (end > pos) {
            out.append(text, pos, end - pos);
            pos = end;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = char_length(text, pos);
        if (length == 0 || length == 1) {
            out += hex_escape(byte);
            ++pos;
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    return out;
}

std::string fill_in(std::string_view form, std::initializer_list<Fill> fills) {
    std::string out;
    for (std::size_t i = 0; i < form.size();) {
        const std::string_view rest = form.substr(i);
        const auto fill =
            std::find_if(fills.begin(), fills.end(), [&](const Fill& f) { return rest.starts_with(f.mark); });
        if (fill == fills.end()) {
            out += form[i++];
        } else {
            out += fill->value;
            i += fill->mark.size();
        }
    }
    return out;
}

}  // namespace calc::text
