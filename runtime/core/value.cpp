/*
 * Converts values to and from text along two paths: Value goes through double, while parseDecimal
 * and wholeValue work on the digits themselves and stay exact.
 */
#include "runtime/core/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

std::string numberText(double d) {
    // The bound lies just under 2^63 (about 9.22e18), so the cast cannot overflow.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) {
        return std::to_string(static_cast<long long>(d));
    }
    char buf[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

std::string Value::text() const {
    if (auto s = std::get_if<std::string>(&v_)) return *s;
    if (auto d = std::get_if<double>(&v_)) return numberText(*d);
    return {};
}

double Value::number() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto s = std::get_if<std::string>(&v_)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

bool Value::isIntegral() const {
    auto d = std::get_if<double>(&v_);
    return d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18;
}

bool parseDecimal(const char* s, size_t n, Decimal& out) {
    out = Decimal{};
    size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    if (i < n && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
    std::string all; // every digit of the mantissa
    int before = 0;  // digits before the point
    bool point = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            all += c;
            before += point ? 0 : 1;
        } else if (c == '.' && !point) point = true;
        else break;
    }
    if (all.empty()) return false;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool minus = i < n && s[i] == '-';
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (i == n) return false;
        // Growth stops at six digits, so exponent cannot overflow; the remaining digits are still
        // consumed.
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        if (minus) exponent = -exponent;
    }
    if (i != n) return false;
    size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) return true; // zero
    size_t last = all.find_last_not_of('0');
    out.digits = all.substr(lead, last - lead + 1);
    // "0.00125e1" has before 1, lead 3 and exponent 1: digits "125", point -1, which is 0.0125.
    out.point = before - static_cast<int>(lead) + static_cast<int>(exponent);
    return true;
}

bool wholeValue(const Decimal& d, long long& out) {
    if (d.decimals() > 0 || d.integerDigits() > 19) return false;
    unsigned long long v = 0, limit = d.negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (int k = 0; k < d.point; ++k) {
        // Positions past the stored digits are the stripped trailing zeros: "1200" is held as "12"
        // with point 4.
        unsigned digit = k < static_cast<int>(d.digits.size()) ? static_cast<unsigned>(d.digits[k] - '0') : 0;
        // Tested before multiplying, so v never passes limit: 9223372036854775808 is refused when
        // positive, taken when negative.
        if (v > (limit - digit) / 10) return false;
        v = v * 10 + digit;
    }
    // Negated while unsigned, as -2^63 has no positive counterpart in long long.
    out = d.negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

} // namespace rt
