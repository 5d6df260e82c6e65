#pragma once
// Built-in functions of the scripts that the system uses. Pure functions, any thread.
#include <chrono>
#include <string>
#include <string_view>

namespace rt {

// String(number, picture) for the pictures the system uses: "##0.0" (one decimal, at least one
// integer digit), "#,###" (thousands grouped with commas, no decimals; 0 shows as empty text, as
// the picture has no forced digit), "0.0", "0000"; any other picture: plain String(number).
std::string formatNumber(double value, std::string_view picture);
std::string trim(std::string_view s);     // Trim: leading and trailing blanks removed
std::string upper(std::string_view s);    // Upper
std::string lower(std::string_view s);    // Lower
long toLong(std::string_view s);          // Long(text): 0 when the text is no number
std::string left(std::string_view s, size_t n);
std::string mid(std::string_view s, size_t start1, size_t n = std::string::npos); // Mid, 1-based
bool iequals(std::string_view a, std::string_view b);
// The text with its line breaks made blanks: a database's words kept to one line of a log.
std::string oneLine(std::string s);

// A monotonic millisecond clock, for elapsed times (CPU() of the scripts).
long long cpuMillis();

// A moment in the forms the log file and print-outs use.
std::string dateText(std::chrono::system_clock::time_point t, std::string_view format); // dd, mm, yyyy, hh, mm(in time), ss

} // namespace rt
