#include "platform/ui/Value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillfen::ui {

namespace {

bool ParseNumber(const std::string& s, double& out) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    if (b == e) return false;
    const std::string t = s.substr(b, e - b);
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(out);
}

int CompareTextNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::string Value::ToText() const {
    if (IsEmpty()) return "";
    if (IsBool()) return std::get<bool>(v_) ? "True" : "False";
    if (IsLong()) return std::to_string(std::get<long>(v_));
    if (IsText()) return std::get<std::string>(v_);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
    return buf;
}

double Value::ToDouble() const {
    if (IsBool()) return std::get<bool>(v_) ? -1.0 : 0.0;
    if (IsLong()) return static_cast<double>(std::get<long>(v_));
    if (IsDouble()) return std::get<double>(v_);
    double d = 0;
    if (IsText() && ParseNumber(std::get<std::string>(v_), d)) return d;
    return 0.0;
}

bool Value::ReadsAsNumber() const {
    if (IsNumber()) return true;
    double d = 0;
    return IsText() && ParseNumber(std::get<std::string>(v_), d);
}

bool Value::Matches(const Value& other) const {
    if (IsNumber() && other.IsNumber()) return ToDouble() == other.ToDouble();
    if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
    return ToText() == other.ToText();
}

int Value::Compare(const Value& a, const Value& b) {
    auto rank = [](const Value& v) { return v.IsEmpty() ? 0 : v.IsNumber() ? 1 : 2; };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        const double da = a.ToDouble(), db = b.ToDouble();
        return da < db ? -1 : da > db ? 1 : 0;
    }
    if (ra == 2) return CompareTextNoCase(a.ToText(), b.ToText());
    return 0;
}

}  // namespace quillfen::ui
