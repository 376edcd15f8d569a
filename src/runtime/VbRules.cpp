#include "runtime/VbRules.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quillfen::VbRules {

namespace {

VbError TypeMismatch() { return VbError(vberr::kTypeMismatch, "Type mismatch"); }
VbError Overflow() { return VbError(vberr::kOverflow, "Overflow"); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<double> ParseRadix(std::string_view digits, int radix) {
    if (digits.empty() || digits.size() > (radix == 16 ? 8u : 11u)) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        char u = Upper(c);
        if (IsDigit(u)) d = u - '0';
        else if (radix == 16 && u >= 'A' && u <= 'F') d = u - 'A' + 10;
        else return std::nullopt;
        if (d >= radix) return std::nullopt;
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    }
    if (v > 0xFFFFFFFFull) return std::nullopt;
    // Short literals are 16-bit values, as the host types them.
    bool shortForm = radix == 16 ? digits.size() <= 4 : v <= 0xFFFF;
    if (shortForm) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

std::string FormatSignificant(double value, int digits, const VbLocale& locale) {
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, value);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = locale.decimalSeparator;
    return s;
}

double ToNumber(std::string_view text, const VbLocale& locale) {
    auto v = ParseNumber(text, locale);
    if (!v) throw TypeMismatch();
    return *v;
}

}  // namespace

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

std::string LTrim(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return std::string(text.substr(i));
}

std::string RTrim(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text.substr(0, n));
}

namespace {

// The upper case of a character as the host maps it, for the letters users
// type: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic. Anything else
// is its own upper case.
char32_t UpperCharacter(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddLower = (c < 0x130) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower && (c % 2 == 1)) return c - 1;
        if (evenLower && (c % 2 == 0)) return c - 1;
        if (c == 0x131) return U'I';
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string UCase(std::string_view text) {
    // Whole characters of the UTF-8 text; a byte that starts no well-formed
    // character stays as it is.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += Upper(static_cast<char>(c));
            ++i;
            continue;
        }
        const std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool wellFormed = len != 0 && i + len <= text.size();
        char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; wellFormed && k < len; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!wellFormed) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        AppendUtf8(out, UpperCharacter(cp));
        i += len;
    }
    return out;
}

std::string LCase(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = Lower(c);
    return s;
}

int TextCompare(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(Lower(a[i]));
        auto y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool TextEquals(std::string_view a, std::string_view b) { return TextCompare(a, b) == 0; }

double Round(double value, int decimals) {
    if (decimals == 0) return std::nearbyint(value);
    double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

std::int32_t IntDiv(double a, double b) {
    std::int32_t x = CLng(a);
    std::int32_t y = CLng(b);
    if (y == 0) throw VbError(vberr::kDivisionByZero, "Division by zero");
    if (x == std::numeric_limits<std::int32_t>::min() && y == -1) throw Overflow();
    return x / y;
}

std::int32_t Mod(double a, double b) {
    std::int32_t x = CLng(a);
    std::int32_t y = CLng(b);
    if (y == 0) throw VbError(vberr::kDivisionByZero, "Division by zero");
    if (y == -1) return 0;
    return x % y;
}

std::optional<double> ParseNumber(std::string_view text, const VbLocale& locale) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return std::nullopt;

    if (s.size() > 2 && s[0] == '&') {
        char k = Upper(s[1]);
        if (k == 'H') return ParseRadix(s.substr(2), 16);
        if (k == 'O') return ParseRadix(s.substr(2), 8);
        return std::nullopt;
    }

    std::string norm;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') norm += '-';
        ++i;
    }
    bool digits = false;
    // Integer part: thousands separators may stand between digits.
    while (i < s.size()) {
        if (IsDigit(s[i])) {
            norm += s[i];
            digits = true;
        } else if (s[i] == locale.thousandsSeparator && digits && s[i] != locale.decimalSeparator) {
            // skipped, as the host does
        } else {
            break;
        }
        ++i;
    }
    if (i < s.size() && s[i] == locale.decimalSeparator) {
        norm += '.';
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            norm += s[i++];
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (Upper(s[i]) == 'E' || Upper(s[i]) == 'D')) {
        norm += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
        bool expDigits = false;
        while (i < s.size() && IsDigit(s[i])) {
            norm += s[i++];
            expDigits = true;
        }
        if (!expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;

    double v = 0;
    auto [ptr, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too large is an overflow for the caller; too small is zero.
        bool huge = norm.find("e-") == std::string::npos;
        if (!huge) return 0.0;
        return norm[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc() || ptr != norm.data() + norm.size()) return std::nullopt;
    return v;
}

bool IsNumeric(std::string_view text, const VbLocale& locale) { return ParseNumber(text, locale).has_value(); }

std::int16_t CInt(double value) {
    double r = std::nearbyint(value);
    if (!(r >= -32768.0 && r <= 32767.0)) throw Overflow();
    return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double value) {
    double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw Overflow();
    return static_cast<std::int32_t>(r);
}

float CSng(double value) {
    if (std::isnan(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) throw Overflow();
    return static_cast<float>(value);
}

bool CBool(std::string_view text, const VbLocale& locale) {
    std::string t = Trim(text);
    if (TextEquals(t, "True")) return true;
    if (TextEquals(t, "False")) return false;
    double v = ToNumber(text, locale);
    if (std::isinf(v)) throw Overflow();
    return v != 0;
}

std::int16_t CInt(std::string_view text, const VbLocale& locale) { return CInt(ToNumber(text, locale)); }
std::int32_t CLng(std::string_view text, const VbLocale& locale) { return CLng(ToNumber(text, locale)); }
float CSng(std::string_view text, const VbLocale& locale) { return CSng(ToNumber(text, locale)); }

double CDbl(std::string_view text, const VbLocale& locale) {
    double v = ToNumber(text, locale);
    if (std::isinf(v)) throw Overflow();
    return v;
}

std::string CStr(bool value) { return value ? "True" : "False"; }
std::string CStr(long long value) { return std::to_string(value); }
std::string CStr(float value, const VbLocale& locale) { return FormatSignificant(value, 7, locale); }
std::string CStr(double value, const VbLocale& locale) { return FormatSignificant(value, 15, locale); }

}  // namespace quillfen::VbRules
