#pragma once
// A host value of embedded SQL and of the scripts: null, text or number.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace rt {

class Value {
public:
    Value() = default;                                  // null
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(double d) : v_(d) {}
    Value(int i) : v_(static_cast<double>(i)) {}
    Value(long i) : v_(static_cast<double>(i)) {}
    Value(long long i) : v_(static_cast<double>(i)) {}
    static Value null() { return {}; }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }

    // The text of a text value; a number as the runtime's String() shows it; "" for null.
    std::string text() const;
    // The number of a number value; a text read as a number (0 when it is none); 0 for null.
    double number() const;
    // True when the number has no fraction and fits 64 bits.
    bool isIntegral() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::string, double> v_;
};

// The runtime's String() of a number: integral values without a decimal point.
std::string numberText(double d);

// A number written as decimal text ("-12.50", "1.0e+20", blanks around it allowed), measured exactly
// rather than through a binary fraction, so that a value is refused or taken by what it truly holds.
struct Decimal {
    bool negative = false;
    std::string digits; // the significant digits, without leading or trailing zeros ("" for zero)
    int point = 0;      // how many of them stand before the decimal point (may be < 0 or > digits.size())
    // Digits before the point, and after it (trailing zeros not counted).
    int integerDigits() const { return point > 0 ? point : 0; }
    int decimals() const { return static_cast<int>(digits.size()) > point ? static_cast<int>(digits.size()) - point : 0; }
};
// False when the text is no number.
bool parseDecimal(const char* s, size_t n, Decimal& out);
// The whole number d is, when it has no decimals and fits 64 bits.
bool wholeValue(const Decimal& d, long long& out);

} // namespace rt
