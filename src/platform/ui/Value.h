#pragma once

#include <string>
#include <variant>

namespace quillfen::ui {

// A value of any kind held by a control: a grid cell, a row tag, a list item.
// Empty, Boolean, whole number, floating number or text, as the host's
// controls hold them.
class Value {
public:
    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<long>(n)) {}
    Value(long n) : v_(n) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsLong() const { return std::holds_alternative<long>(v_); }
    bool IsDouble() const { return std::holds_alternative<double>(v_); }
    bool IsText() const { return std::holds_alternative<std::string>(v_); }
    // Numbers in the sense of sorting: whole and floating numbers (and Booleans, as -1 and 0).
    bool IsNumber() const { return IsLong() || IsDouble() || IsBool(); }

    // The value as the host shows it: "" for empty, "True"/"False", numbers
    // without trailing zeros.
    std::string ToText() const;
    // The numeric value; empty is 0, text is read when it is a number, otherwise 0.
    double ToDouble() const;
    // True when the value reads as a number (numbers, and texts holding one).
    bool ReadsAsNumber() const;

    // Equality as a combo list matches a cell's value to an item: numbers by
    // value, anything else by its text.
    bool Matches(const Value& other) const;
    // Sort order of a plain column sort: empty first, then numbers by value,
    // then texts without regard to case. Answers <0, 0 or >0.
    static int Compare(const Value& a, const Value& b);

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, bool, long, double, std::string> v_;
};

}  // namespace quillfen::ui
