#pragma once
// Shortest round-trip text of a float or double, as std::to_chars(first, last, value) writes
// it: the fewest significant digits that read back to the same value, in fixed notation
// unless scientific is shorter.
//
// Emscripten's C++ library (libc++ 13) has no floating-point std::to_chars; libc++ 14 added
// it. The web build includes this header ahead of every file, so the engine's number text
// (traces, recordings) is written there as on the desktop.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace trinchera_compat {

namespace detail {

// `digits` (no point) times ten to the power `exponent - digits.size() + 1`, as C text.
inline std::string scientific(const std::string& digits, int exponent) {
    std::string out(1, digits[0]);
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return out + e;
}

// The decimal one unit away in the last digit, up or down; the exponent follows a carry.
inline void step(std::string& digits, int& exponent, bool up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
        char& d = digits[static_cast<std::size_t>(i)];
        if (up ? d != '9' : d != '0') {
            d = static_cast<char>(d + (up ? 1 : -1));
            break;
        }
        d = up ? '0' : '9';
    }
    if (up && i < 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
    } else if (!up && digits[0] == '0') {
        digits.erase(digits.begin());
        digits.push_back('9');
        --exponent;
    }
}

template <class F>
F parse(const std::string& text) {
    if constexpr (sizeof(F) == sizeof(float))
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

}  // namespace detail

template <class F>
std::string shortest_text(F value) {
    static_assert(sizeof(F) == sizeof(float) || sizeof(F) == sizeof(double));
    char buf[400];
    if (!std::isfinite(value)) {
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
        return buf;
    }
    std::string sign;
    if (std::signbit(value)) {
        sign = "-";
        value = -value;
    }
    if (value == 0) return sign + "0";
    // Whole numbers below 100000: their own digits, never longer than the scientific form.
    if (value < static_cast<F>(100000) && value == std::trunc(value)) {
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
        return sign + buf;
    }
    // The fewest significant digits that read back exactly: the nearest decimal of that many
    // digits (printf rounds correctly), else, at a power of two, where the spacing of floats
    // changes, its neighbour nearer the value's far edge. A count that reads back
    // makes every larger count read back, so the fewest is found by halving the range.
    constexpr int kMaxDigits = sizeof(F) == sizeof(float) ? 9 : 17;
    int binary_exponent = 0;
    const bool power_of_two = std::frexp(value, &binary_exponent) == static_cast<F>(0.5);
    auto reads_back = [&](int count, std::string& digits, int& exponent) {
        std::snprintf(buf, sizeof buf, "%.*e", count - 1, static_cast<double>(value));
        const char* e = std::strchr(buf, 'e');
        digits.clear();
        for (const char* p = buf; p != e; ++p)
            if (*p != '.') digits += *p;
        exponent = std::atoi(e + 1);
        if (detail::parse<F>(detail::scientific(digits, exponent)) == value) return true;
        if (!power_of_two) return false;  // an even interval: the neighbours are farther out
        for (bool up : {true, false}) {
            std::string d = digits;
            int x = exponent;
            detail::step(d, x, up);
            if (detail::parse<F>(detail::scientific(d, x)) == value) {
                digits = d;
                exponent = x;
                return true;
            }
        }
        return false;
    };
    std::string digits, candidate;
    int exponent = 0, candidate_exponent = 0;
    int low = 1, high = kMaxDigits;  // the fewest lies in [low, high]
    while (low < high) {
        const int middle = (low + high) / 2;
        if (reads_back(middle, candidate, candidate_exponent)) {
            high = middle;
            digits = candidate;
            exponent = candidate_exponent;
        } else {
            low = middle + 1;
        }
    }
    if (digits.empty()) reads_back(kMaxDigits, digits, exponent);  // that many always read back
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const std::string sci = detail::scientific(digits, exponent);
    const int count = static_cast<int>(digits.size());
    std::string fixed;
    if (exponent >= count - 1) {
        // A whole number: its exact digits, which are as many and nearer than zeros.
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(value));
        fixed = buf;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

template <class F>
std::to_chars_result shortest_to_chars(char* first, char* last, F value) {
    const std::string text = shortest_text(value);
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace trinchera_compat

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
    return trinchera_compat::shortest_to_chars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return trinchera_compat::shortest_to_chars(first, last, value);
}
}  // namespace std
#endif
