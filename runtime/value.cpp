/*
 * Converts a Value between number and text: a number prints without a decimal part when it is
 * whole, and a missing value reads as empty text or 0.
 */
#include "value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

std::string numberText(double d) {
    // The bound lies just under 2^63, so the cast to long long cannot overflow.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) {
        return std::to_string(static_cast<long long>(d));
    }
    char buf[64];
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

} // namespace rt
