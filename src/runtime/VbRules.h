#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/VbError.h"
#include "runtime/VbLocale.h"

// The value rules of the host's automation language, in one place: text to
// and from numbers and Booleans, rounding, integer division and the string
// helpers. Conversions raise VbError 13 (type mismatch) for text that is not
// a value of the type and 6 (overflow) for a value outside the type's range.
namespace quillfen::VbRules {

// Spaces only: tabs and line breaks stay, as in the host's Trim.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// The character that starts at byte i of UTF-8 text, with i moved past it.
// UTF-8 is read strictly: an overlong form, a surrogate, a code point past
// U+10FFFF or a cut-off sequence is no character, and each of its bytes
// answers -1 on its own (i moves one byte). Every reader of text, the
// host's and the add-in's, takes characters from here.
std::int32_t NextCharacter(std::string_view text, std::size_t& i);

// Whole characters of UTF-8 text, as the host's UCase maps them: every
// character that has a simple (one-to-one) upper-case form takes it, in
// every script; others (ß, whose upper case is two letters) pass unchanged.
std::string UCase(std::string_view text);
// ASCII letters only; other bytes pass unchanged.
std::string LCase(std::string_view text);

// Text comparison without regard to case, in every script: -1, 0 or 1.
// Characters compare by their case-free form (the lower case of their upper
// case), so a text equals its UCase; ASCII text orders as the lower-case
// bytes do.
int TextCompare(std::string_view a, std::string_view b);
bool TextEquals(std::string_view a, std::string_view b);
// A hash that texts equal under TextEquals share, and both as the function
// objects of a map keyed by text without regard to case.
std::size_t TextHash(std::string_view text);
struct TextHasher {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return TextHash(text); }
};
struct TextEqualTo {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return TextEquals(a, b); }
};

// Half to even at the given number of decimals (2.5 -> 2, 3.5 -> 4).
double Round(double value, int decimals = 0);

// Largest whole number not above the value, and the value cut towards zero.
double Int(double value);
double Fix(double value);

// a \ b and a Mod b: both operands are first rounded half to even to whole
// numbers; the quotient is cut towards zero. Dividing by zero raises 11.
std::int32_t IntDiv(double a, double b);
std::int32_t Mod(double a, double b);

// Reads a number written as the host reads it: blanks around it, a sign,
// digits with the locale's thousands separators, the locale's decimal
// separator, an exponent (E or D), or &H / &O integers. Nothing else.
std::optional<double> ParseNumber(std::string_view text, const VbLocale& locale = {});
bool IsNumeric(std::string_view text, const VbLocale& locale = {});

// Numbers to the integer types: rounded half to even, 6 outside the range.
std::int16_t CInt(double value);
std::int32_t CLng(double value);
float CSng(double value);

// Text to values.
bool CBool(std::string_view text, const VbLocale& locale = {});
std::int16_t CInt(std::string_view text, const VbLocale& locale = {});
std::int32_t CLng(std::string_view text, const VbLocale& locale = {});
float CSng(std::string_view text, const VbLocale& locale = {});
double CDbl(std::string_view text, const VbLocale& locale = {});

// Values to text: "True"/"False"; whole numbers plainly; a Single with up to
// 7 significant digits and a Double with up to 15, trailing zeros dropped,
// with the locale's decimal separator and "1E+20" style exponents.
std::string CStr(bool value);
std::string CStr(long long value);
inline std::string CStr(int value) { return CStr(static_cast<long long>(value)); }
inline std::string CStr(long value) { return CStr(static_cast<long long>(value)); }
std::string CStr(float value, const VbLocale& locale = {});
std::string CStr(double value, const VbLocale& locale = {});

// An object reference that must be set: raises 91 when it is not.
template <class T>
T& Obj(const std::shared_ptr<T>& object) {
    if (!object) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *object;
}

}  // namespace quillfen::VbRules
