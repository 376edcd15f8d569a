#include "runtime/VbRules.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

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

std::int32_t NextCharacter(std::string_view text, std::size_t& i) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    if (s[i] < 0x80) return s[i++];
    const std::size_t start = i;
    UChar32 c;
    U8_NEXT(s, i, text.size(), c);
    if (c < 0) {
        i = start + 1;
        return -1;
    }
    return c;
}

namespace {

// Case mapping is ICU's simple one: one character to one, the same in every
// locale, for every character that has a simple upper- or lower-case form.
// Bytes that start no well-formed character map to themselves.
const std::uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

void AppendCharacter(std::string& out, UChar32 c) {
    char buf[U8_MAX_LENGTH];
    std::size_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);
    out.append(buf, n);
}

// The character at i, made free of case (the lower case of its upper case,
// so that every text equals its UCase), and i moved past it. A byte that
// starts no well-formed character is a unit of its own, beyond every
// character.
std::int32_t NextCaseFree(std::string_view text, std::size_t& i) {
    const std::uint8_t b = Bytes(text)[i];
    if (b < 0x80) {
        ++i;
        return static_cast<unsigned char>(Lower(static_cast<char>(b)));
    }
    const std::int32_t c = NextCharacter(text, i);
    if (c < 0) return 0x110000 + b;
    return u_tolower(u_toupper(c));
}

}  // namespace

std::string UCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::uint8_t* s = Bytes(text);
    for (std::size_t i = 0; i < text.size();) {
        if (s[i] < 0x80) {
            out += Upper(static_cast<char>(s[i++]));
            continue;
        }
        const std::size_t start = i;
        const std::int32_t c = NextCharacter(text, i);
        if (c < 0) out.append(text.substr(start, i - start));
        else AppendCharacter(out, u_toupper(c));
    }
    return out;
}

std::string LCase(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = Lower(c);
    return s;
}

int TextCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::int32_t x = NextCaseFree(a, i);
        const std::int32_t y = NextCaseFree(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == a.size() && j == b.size()) return 0;
    return i == a.size() ? -1 : 1;
}

std::size_t TextHash(std::string_view text) {
    // FNV-1a over the case-free characters.
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < text.size();)
        h = (h ^ static_cast<std::uint64_t>(NextCaseFree(text, i))) * 1099511628211ull;
    return static_cast<std::size_t>(h);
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
