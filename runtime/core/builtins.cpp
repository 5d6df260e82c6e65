/*
 * Text, number and date helpers that work on bytes and return new strings, keeping no state
 * between calls. Positions and lengths out of range give shorter or empty text instead of an
 * exception.
 */
#include "runtime/core/builtins.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "runtime/core/value.h"

namespace rt {

static std::string groupThousands(long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    int n = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Testing n first keeps a comma from following the last digit: 1234567 becomes
        // "1,234,567".
        if (n && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    return (v < 0 ? "-" : "") + out;
}

// Knows only the pictures tested below; for others the picture is ignored and numberText decides.
std::string formatNumber(double value, std::string_view picture) {
    char buf[64];
    if (picture == "##0.0" || picture == "0.0") {
        std::snprintf(buf, sizeof buf, "%.1f", value);
        return buf;
    }
    if (picture == "#,###") {
        long long v = std::llround(value);
        // Zero shows as blank, also after rounding: 0.4 gives "", 1234.5 gives "1,235".
        return v == 0 ? std::string() : groupThousands(v);
    }
    if (picture == "0000") {
        // Four is a minimum width: 7 gives "0007", 12345 stays whole.
        std::snprintf(buf, sizeof buf, "%04lld", std::llround(value));
        return buf;
    }
    return numberText(value);
}

// Strips blanks only; tabs and line ends stay.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
    std::string r(s);
    // The cast matters: toupper is undefined for a negative char, as bytes above 127 can be.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

long toLong(std::string_view s) {
    std::string t = trim(s);
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // The whole text must be a number: " 42 " gives 42, "42a" and "" give 0.
    return (end && *end == 0 && !t.empty()) ? v : 0;
}

std::string left(std::string_view s, size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

std::string mid(std::string_view s, size_t start1, size_t n) {
    // Positions count from 1, so mid("ABCDE", 2, 3) is "BCD". Without this test, start 0 would
    // wrap around and substr would throw.
    if (start1 == 0 || start1 > s.size()) return {};
    return std::string(s.substr(start1 - 1, n));
}

bool iequals(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Elapsed time from a steady clock, not processor time; only differences between two calls mean
// anything.
long long cpuMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Local time; "dd/mm/yyyy hh:mm" can give "05/03/2024 09:07". Characters outside the known tokens
// are copied.
std::string dateText(std::chrono::system_clock::time_point t, std::string_view format) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    std::string out;
    bool timeContext = false; // "mm" after "hh" is minutes, before it the month
    for (size_t i = 0; i < format.size();) {
        // Near the end substr returns a shorter piece, which matches no longer token.
        auto take = [&](std::string_view tok) { return format.substr(i, tok.size()) == tok; };
        char buf[12]; // any int, sign included
        if (take("yyyy")) { std::snprintf(buf, sizeof buf, "%04d", tm.tm_year + 1900); out += buf; i += 4; }
        else if (take("dd")) { std::snprintf(buf, sizeof buf, "%02d", tm.tm_mday); out += buf; i += 2; }
        else if (take("hh")) { std::snprintf(buf, sizeof buf, "%02d", tm.tm_hour); out += buf; i += 2; timeContext = true; }
        else if (take("ss")) { std::snprintf(buf, sizeof buf, "%02d", tm.tm_sec); out += buf; i += 2; }
        else if (take("mm")) {
            std::snprintf(buf, sizeof buf, "%02d", timeContext ? tm.tm_min : tm.tm_mon + 1);
            out += buf;
            i += 2;
        } else out += format[i++];
    }
    return out;
}

} // namespace rt
