/*
 * Converts a grid or dialog value between its held kinds (text, numbers, truth values, empty) and
 * matches or orders two values. Number parsing, number-to-text and text ordering follow the
 * runtime's rules in VbRules, so text such as "12" can read as a number while text that fails to
 * parse reads as 0.
 */
#include "platform/ui/Value.h"

#include "runtime/VbRules.h"

namespace quillfen::ui {

namespace {

// Turns the optional result of VbRules::ParseNumber into a success flag; out stays untouched when
// parsing fails.
bool ParseNumber(const std::string& s, double& out) {
    const auto n = VbRules::ParseNumber(s);
    if (!n) return false;
    out = *n;
    return true;
}

}  // namespace

std::string Value::ToText() const {
    if (IsEmpty()) return "";
    if (IsBool()) return std::get<bool>(v_) ? "True" : "False";
    if (IsLong()) return std::to_string(std::get<long>(v_));
    if (IsText()) return std::get<std::string>(v_);
    return VbRules::CStr(std::get<double>(v_));
}

double Value::ToDouble() const {
    // True reads as -1 and False as 0.
    if (IsBool()) return std::get<bool>(v_) ? -1.0 : 0.0;
    if (IsLong()) return static_cast<double>(std::get<long>(v_));
    if (IsDouble()) return std::get<double>(v_);
    double d = 0;
    if (IsText() && ParseNumber(std::get<std::string>(v_), d)) return d;
    // Both empty values and text that does not parse end here as 0.
    return 0.0;
}

bool Value::ReadsAsNumber() const {
    if (IsNumber()) return true;
    double d = 0;
    return IsText() && ParseNumber(std::get<std::string>(v_), d);
}

bool Value::Matches(const Value& other) const {
    if (IsNumber() && other.IsNumber()) return ToDouble() == other.ToDouble();
    // Past the number check, an empty value matches only another empty one, so empty against ""
    // answers false.
    if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
    return ToText() == other.ToText();
}

int Value::Compare(const Value& a, const Value& b) {
    // Empty ranks before numbers and numbers before all else; for example Compare(empty, 5) is -1
    // and Compare(5, "a") is -1.
    auto rank = [](const Value& v) { return v.IsEmpty() ? 0 : v.IsNumber() ? 1 : 2; };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        const double da = a.ToDouble(), db = b.ToDouble();
        return da < db ? -1 : da > db ? 1 : 0;
    }
    if (ra == 2) return VbRules::TextCompare(a.ToText(), b.ToText());
    return 0;
}

}  // namespace quillfen::ui
