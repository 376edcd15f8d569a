/*
 * Compiles a DrawingML preset shape definition (adjust values, guide formulas, text rectangle,
 * connection sites and paths) from XML into numbered value slots, and evaluates it for a given
 * width and height into outline paths. The constructor turns each name into a slot through Compile
 * and SlotFor, recording built-in names in builtins_ and formulas in document order in formulas_.
 * RunGuides fills the built-in slots first and then runs every formula in order, and TextRect and
 * Evaluate read their operands from the resulting vector. Encode flattens the compiled form into
 * 32-bit words plus a table of doubles, and Decode reads them back in the same order, checking
 * each word's range.
 */
#include "standin/drawing/PresetGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <pugixml.hpp>

#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

constexpr double kPi = 3.14159265358979323846;
// DrawingML angles are 60000ths of a degree.
constexpr double kAngleUnit = 60000.0;

// A right angle is 5400000 units: 5400000 / 60000 = 90 degrees, giving pi/2.
double ToRadians(double ooAngle) { return ooAngle / kAngleUnit * kPi / 180.0; }
double FromRadians(double radians) { return radians * 180.0 / kPi * kAngleUnit; }

// Every compile and decode error goes through here, with the preset's name put in front of the
// message.
[[noreturn]] void Fail(const std::string& preset, const std::string& what) {
    throw VbError(vberr::kApplicationDefined, "Preset geometry " + preset + ": " + what);
}

// Accepts a token only when it starts like a number and strtod consumes all of it: "12" and "-0.5"
// parse, "wd2" fails the first check, and "1x" fails because end stops at 'x'. The copy gives
// strtod a terminated string.
bool ParseNumber(std::string_view token, double& out) {
    if (token.empty()) return false;
    const char c = token.front();
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) return false;
    std::string s(token);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Names of the form prefix + number ("wd8", "ssd32", "cd4"); false otherwise.
bool DivisorName(std::string_view name, std::string_view prefix, double& divisor) {
    // The name must be strictly longer than the prefix, and the rest must be a positive number:
    // "wd8" gives 8, while "wd", "wd0" and "wdx" give false.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    double d = 0;
    if (!ParseNumber(name.substr(prefix.size()), d) || d <= 0) return false;
    divisor = d;
    return true;
}

std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) parts.push_back(s.substr(i, j - i));
        i = j;
    }
    return parts;
}

// argc is how many operand tokens must follow the operator token in a formula.
struct OpName {
    const char* name;
    PresetGeometry::Op op;
    int argc;
};

constexpr OpName kOps[] = {
    {"val", PresetGeometry::Op::Val, 1},      {"*/", PresetGeometry::Op::MulDiv, 3},
    {"+-", PresetGeometry::Op::AddSub, 3},    {"+/", PresetGeometry::Op::AddDiv, 3},
    {"?:", PresetGeometry::Op::IfElse, 3},    {"abs", PresetGeometry::Op::Abs, 1},
    {"at2", PresetGeometry::Op::At2, 2},      {"cat2", PresetGeometry::Op::Cat2, 3},
    {"cos", PresetGeometry::Op::Cos, 2},      {"max", PresetGeometry::Op::Max, 2},
    {"min", PresetGeometry::Op::Min, 2},      {"mod", PresetGeometry::Op::Mod, 3},
    {"pin", PresetGeometry::Op::Pin, 3},      {"sat2", PresetGeometry::Op::Sat2, 3},
    {"sin", PresetGeometry::Op::Sin, 2},      {"sqrt", PresetGeometry::Op::Sqrt, 1},
    {"tan", PresetGeometry::Op::Tan, 2},
};

// A path's fill modes; a compiled path refers to its mode by its place here.
constexpr const char* kFillModes[] = {"norm", "none", "lighten", "lightenLess", "darken", "darkenLess"};

// Point on an ellipse arc: DrawingML gives arc angles as the visible angle
// from the centre, not the ellipse parameter, so convert (keeping whole turns
// so sweeps of a full circle survive).
double ParamAngle(double visible, double rx, double ry) {
    // wrapped brings the angle into (-pi, pi] and turns keeps the whole turns removed, which are
    // added back after the conversion. For rx = 2, ry = 1 and a visible angle of pi/4, the
    // parameter is atan2(2, 1), about 1.107 radians; a visible 2pi stays about 2pi instead of 0.
    const double wrapped = std::atan2(std::sin(visible), std::cos(visible));
    const double turns = visible - wrapped;
    return std::atan2(rx * std::sin(visible), ry * std::cos(visible)) + turns;
}

}  // namespace

// Slot numbers follow the order in which names first appear. A repeated name shares its slot, so a
// later guide of the same name overwrites the earlier value when the guides run.
int PresetGeometry::SlotFor(std::string_view guideName) {
    for (size_t i = 0; i < slotNames_.size(); ++i) {
        if (slotNames_[i] == guideName) return static_cast<int>(i);
    }
    slotNames_.emplace_back(guideName);
    return static_cast<int>(slotNames_.size() - 1);
}

// A number becomes a literal. Otherwise a name already given a slot wins, so an earlier guide
// shadows a built-in of the same name. Otherwise the name must be a built-in, and it gets a slot
// and an entry in builtins_. Any other name throws, so a formula cannot refer to a guide that is
// defined after it.
PresetGeometry::Operand PresetGeometry::Compile(std::string_view token) {
    Operand o;
    if (ParseNumber(token, o.value)) return o;
    o.literal = false;
    for (size_t i = 0; i < slotNames_.size(); ++i) {
        if (slotNames_[i] == token) {
            o.slot = static_cast<int>(i);
            return o;
        }
    }
    BuiltinSlot b;
    double d = 1;
    if (token == "w") b.kind = Builtin::W;
    else if (token == "h") b.kind = Builtin::H;
    else if (token == "l") b.kind = Builtin::L;
    else if (token == "t") b.kind = Builtin::T;
    else if (token == "r") b.kind = Builtin::R;
    else if (token == "b") b.kind = Builtin::B;
    else if (token == "hc") b.kind = Builtin::HC;
    else if (token == "vc") b.kind = Builtin::VC;
    else if (token == "ss") b.kind = Builtin::SS;
    else if (token == "ls") b.kind = Builtin::LS;
    else if (token == "3cd4") b.kind = Builtin::Cd4x3;
    else if (token == "3cd8") b.kind = Builtin::Cd8x3;
    else if (token == "5cd8") b.kind = Builtin::Cd8x5;
    else if (token == "7cd8") b.kind = Builtin::Cd8x7;
    else if (DivisorName(token, "wd", d)) b.kind = Builtin::WDiv;
    else if (DivisorName(token, "hd", d)) b.kind = Builtin::HDiv;
    else if (DivisorName(token, "ssd", d)) b.kind = Builtin::SSDiv;
    else if (DivisorName(token, "cd", d)) b.kind = Builtin::CDiv;
    else Fail(name_, "unknown guide '" + std::string(token) + "'");
    // d stays 1 for built-ins without a divisor; only the divided kinds read it in RunGuides.
    b.divisor = d;
    // The slot is named by the token itself, so a second "wd8" is found by the loop above and adds
    // no second built-in.
    b.slot = SlotFor(token);
    builtins_.push_back(b);
    o.slot = b.slot;
    return o;
}

PresetGeometry::PresetGeometry(std::string name, const pugi::xml_node& element) : name_(std::move(name)) {
    // Each gd becomes one Formula, appended in the order given, which is also the order RunGuides
    // runs them.
    auto compileGuides = [&](const pugi::xml_node& list) {
        for (const pugi::xml_node gd : list.children("gd")) {
            const auto parts = Split(gd.attribute("fmla").value());
            // A gd with no fmla attribute yields an empty value and therefore no tokens.
            if (parts.empty()) Fail(name_, "empty formula");
            const OpName* op = nullptr;
            // There is no break, but the operator names are distinct, so at most one entry
            // matches.
            for (const OpName& candidate : kOps) {
                if (parts[0] == candidate.name) op = &candidate;
            }
            // The shipped data has a formula with a stray extra operand
            // (circularArrow); extra operands are ignored.
            if (!op || static_cast<int>(parts.size()) < op->argc + 1) {
                Fail(name_, std::string("bad formula '") + gd.attribute("fmla").value() + "'");
            }
            Formula f;
            f.op = op->op;
            // Operands past argc are left as constructed (literals), so RunGuides can read all
            // three without indexing a slot.
            if (op->argc > 0) f.a = Compile(parts[1]);
            if (op->argc > 1) f.b = Compile(parts[2]);
            if (op->argc > 2) f.c = Compile(parts[3]);
            // The target is bound after the operands: a guide may refer to an
            // earlier value of its own name.
            f.target = SlotFor(gd.attribute("name").value());
            formulas_.push_back(f);
        }
    };
    // Adjust values are compiled before the guides so that their slots exist when gdLst formulas
    // name them.
    compileGuides(element.child("avLst"));
    compileGuides(element.child("gdLst"));

    if (const pugi::xml_node rect = element.child("rect")) {
        hasTextRect_ = true;
        rectL_ = Compile(rect.attribute("l").value());
        rectT_ = Compile(rect.attribute("t").value());
        rectR_ = Compile(rect.attribute("r").value());
        rectB_ = Compile(rect.attribute("b").value());
    }

    // The angle is in 60000ths of a degree; Evaluate turns it into degrees.
    for (const pugi::xml_node cxn : element.child("cxnLst").children("cxn")) {
        SiteDef s;
        s.angle = Compile(cxn.attribute("ang").value());
        s.x = Compile(cxn.child("pos").attribute("x").value());
        s.y = Compile(cxn.child("pos").attribute("y").value());
        sites_.push_back(s);
    }

    for (const pugi::xml_node path : element.child("pathLst").children("path")) {
        PathDef p;
        // A width or height of 0 means the path uses the shape's own coordinates (see sx and sy in
        // Evaluate).
        p.w = path.attribute("w").as_double(0);
        p.h = path.attribute("h").as_double(0);
        const std::string fill = path.attribute("fill").as_string("norm");
        // fillMode points at an entry of kFillModes, which lets Encode find its index with strcmp.
        // An unrecognised fill leaves PathDef's default mode in place, but it still counts as
        // filled, since only "none" turns filling off.
        for (const char* mode : kFillModes) {
            if (fill == mode) p.fillMode = mode;
        }
        p.filled = fill != "none";
        p.stroked = path.attribute("stroke").as_bool(true);
        // Each child element becomes one command, in document order.
        for (const pugi::xml_node cmd : path.children()) {
            CommandDef c;
            const std::string tag = cmd.name();
            auto pt = [&](const pugi::xml_node& n) {
                c.args.push_back(Compile(n.attribute("x").value()));
                c.args.push_back(Compile(n.attribute("y").value()));
            };
            if (tag == "moveTo" || tag == "lnTo") {
                c.kind = tag == "moveTo" ? CommandDef::Kind::MoveTo : CommandDef::Kind::LineTo;
                pt(cmd.child("pt"));
            } else if (tag == "arcTo") {
                c.kind = CommandDef::Kind::ArcTo;
                // The operand order wR, hR, stAng, swAng is the order Evaluate reads as arg(0) to
                // arg(3).
                for (const char* a : {"wR", "hR", "stAng", "swAng"}) c.args.push_back(Compile(cmd.attribute(a).value()));
            } else if (tag == "quadBezTo" || tag == "cubicBezTo") {
                c.kind = tag == "quadBezTo" ? CommandDef::Kind::QuadTo : CommandDef::Kind::CubicTo;
                for (const pugi::xml_node p2 : cmd.children("pt")) pt(p2);
                // A quadratic curve needs two points (four operands) and a cubic three (six); any
                // other count throws.
                const size_t want = c.kind == CommandDef::Kind::QuadTo ? 4 : 6;
                if (c.args.size() != want) Fail(name_, "bad curve in path");
            } else if (tag == "close") {
                c.kind = CommandDef::Kind::Close;
            } else {
                Fail(name_, "unknown path command '" + tag + "'");
            }
            p.commands.push_back(std::move(c));
        }
        paths_.push_back(std::move(p));
    }
}

namespace {

// Writes the code: an operand is its slot, or a literal as minus one less
// than its number's place.
class CodeWriter {
public:
    explicit CodeWriter(PresetGeometry::Code& code) : code_(code) {}
    // The value is narrowed to 32 bits.
    void Word(int64_t w) { code_.words.push_back(static_cast<int32_t>(w)); }
    void Number(double v) { Word(NumberAt(v)); }
    // Slot k is written as k, and a literal at number place i as -1 - i, so place 0 becomes -1 and
    // place 5 becomes -6; slots are never negative, so the two never collide.
    void Operand(const PresetGeometry::Operand& o) { Word(o.literal ? -1 - NumberAt(o.value) : o.slot); }

private:
    int32_t NumberAt(double v) {
        for (size_t i = 0; i < code_.numbers.size(); ++i)
            if (code_.numbers[i] == v && std::signbit(code_.numbers[i]) == std::signbit(v)) return static_cast<int32_t>(i);
        code_.numbers.push_back(v);
        return static_cast<int32_t>(code_.numbers.size() - 1);
    }
    PresetGeometry::Code& code_;
};

// Reads it back, checking every word against what it may be.
class CodeReader {
public:
    // words_ refers to the caller's span, and each read advances it. After Decode the caller's
    // span therefore starts just past this geometry, so several geometries can be read back to
    // back.
    CodeReader(const std::string& name, std::span<const int32_t>& words, std::span<const double> numbers)
        : name_(name), words_(words), numbers_(numbers) {}
    // Accepts only 0 to most; a negative or larger word throws.
    int32_t Word(int32_t most) {
        if (words_.empty()) Fail(name_, "compiled code ends early");
        const int32_t w = words_.front();
        words_ = words_.subspan(1);
        if (w < 0 || w > most) Fail(name_, "compiled code is damaged");
        return w;
    }
    // With an empty number table most is -1, so every index word fails.
    double Number() { return numbers_[static_cast<size_t>(Word(static_cast<int32_t>(numbers_.size()) - 1))]; }
    PresetGeometry::Operand Operand(int slots) {
        if (words_.empty()) Fail(name_, "compiled code ends early");
        const int32_t w = words_.front();
        words_ = words_.subspan(1);
        PresetGeometry::Operand o;
        if (w >= 0) {
            if (w >= slots) Fail(name_, "compiled code is damaged");
            o.literal = false;
            o.slot = w;
        } else {
            // The arithmetic is done in 64 bits so that -1 - INT32_MIN does not overflow. For
            // example, w = -3 gives place 2.
            const int64_t at = -1 - static_cast<int64_t>(w);
            if (at >= static_cast<int64_t>(numbers_.size())) Fail(name_, "compiled code is damaged");
            o.value = numbers_[static_cast<size_t>(at)];
        }
        return o;
    }

private:
    const std::string& name_;
    std::span<const int32_t>& words_;
    std::span<const double> numbers_;
};

// 1 << 20 = 1048576 caps every count read back, so a damaged count cannot make resize ask for more
// elements than that.
constexpr int32_t kMostCount = 1 << 20;

}  // namespace

// The order written here is the order Decode reads. All three formula operands and all four rect
// operands are written even when unused, so the reader needs no per-operator table.
void PresetGeometry::Encode(Code& code) const {
    CodeWriter out(code);
    out.Word(static_cast<int64_t>(slotNames_.size()));
    out.Word(static_cast<int64_t>(builtins_.size()));
    for (const BuiltinSlot& b : builtins_) {
        out.Word(static_cast<int>(b.kind));
        out.Number(b.divisor);
        out.Word(b.slot);
    }
    out.Word(static_cast<int64_t>(formulas_.size()));
    for (const Formula& f : formulas_) {
        out.Word(static_cast<int>(f.op));
        out.Operand(f.a);
        out.Operand(f.b);
        out.Operand(f.c);
        out.Word(f.target);
    }
    out.Word(hasTextRect_ ? 1 : 0);
    for (const Operand* o : {&rectL_, &rectT_, &rectR_, &rectB_}) out.Operand(*o);
    out.Word(static_cast<int64_t>(sites_.size()));
    for (const SiteDef& site : sites_) {
        out.Operand(site.angle);
        out.Operand(site.x);
        out.Operand(site.y);
    }
    out.Word(static_cast<int64_t>(paths_.size()));
    for (const PathDef& p : paths_) {
        out.Number(p.w);
        out.Number(p.h);
        out.Word(p.filled ? 1 : 0);
        out.Word(p.stroked ? 1 : 0);
        int mode = 0;
        // There is no break; a mode not in the table is written as 0, "norm".
        for (int i = 0; i < static_cast<int>(std::size(kFillModes)); ++i)
            if (std::strcmp(p.fillMode, kFillModes[i]) == 0) mode = i;
        out.Word(mode);
        out.Word(static_cast<int64_t>(p.commands.size()));
        for (const CommandDef& c : p.commands) {
            out.Word(static_cast<int>(c.kind));
            // The count is written so that Decode can check it against the kind.
            out.Word(static_cast<int64_t>(c.args.size()));
            for (const Operand& a : c.args) out.Operand(a);
        }
    }
}

PresetGeometry PresetGeometry::Decode(std::string name, std::span<const int32_t>& words, std::span<const double> numbers) {
    PresetGeometry g;
    g.name_ = std::move(name);
    CodeReader in(g.name_, words, numbers);
    // If slots is 0, every later slot bound is -1, so any built-in, formula target or slot operand
    // makes decoding throw.
    const int slots = in.Word(kMostCount);
    // Only their number matters once compiled.
    g.slotNames_.assign(static_cast<size_t>(slots), std::string());
    g.builtins_.resize(static_cast<size_t>(in.Word(kMostCount)));
    for (BuiltinSlot& b : g.builtins_) {
        // A kind is only accepted up to the last enumerator, so an out-of-range word cannot become
        // a Builtin.
        b.kind = static_cast<Builtin>(in.Word(static_cast<int32_t>(Builtin::Cd8x7)));
        b.divisor = in.Number();
        b.slot = in.Word(slots - 1);
    }
    g.formulas_.resize(static_cast<size_t>(in.Word(kMostCount)));
    for (Formula& f : g.formulas_) {
        f.op = static_cast<Op>(in.Word(static_cast<int32_t>(Op::Tan)));
        f.a = in.Operand(slots);
        f.b = in.Operand(slots);
        f.c = in.Operand(slots);
        f.target = in.Word(slots - 1);
    }
    // Word(1) accepts only 0 or 1.
    g.hasTextRect_ = in.Word(1) == 1;
    for (Operand* o : {&g.rectL_, &g.rectT_, &g.rectR_, &g.rectB_}) *o = in.Operand(slots);
    g.sites_.resize(static_cast<size_t>(in.Word(kMostCount)));
    for (SiteDef& site : g.sites_) {
        site.angle = in.Operand(slots);
        site.x = in.Operand(slots);
        site.y = in.Operand(slots);
    }
    g.paths_.resize(static_cast<size_t>(in.Word(kMostCount)));
    for (PathDef& p : g.paths_) {
        p.w = in.Number();
        p.h = in.Number();
        p.filled = in.Word(1) == 1;
        p.stroked = in.Word(1) == 1;
        p.fillMode = kFillModes[in.Word(static_cast<int32_t>(std::size(kFillModes)) - 1)];
        p.commands.resize(static_cast<size_t>(in.Word(kMostCount)));
        for (CommandDef& c : p.commands) {
            c.kind = static_cast<CommandDef::Kind>(in.Word(static_cast<int32_t>(CommandDef::Kind::Close)));
            // What Evaluate reads of each kind.
            static constexpr int32_t kArgs[] = {2, 2, 4, 4, 6, 0};
            const int32_t want = kArgs[static_cast<int>(c.kind)];
            // The count word must equal the kind's fixed count, so, for example, a cubic stored
            // with four operands is rejected.
            if (in.Word(want) != want) Fail(g.name_, "compiled code is damaged");
            c.args.resize(static_cast<size_t>(want));
            for (Operand& a : c.args) a = in.Operand(slots);
        }
    }
    return g;
}

// There is no bounds check here; Compile and Decode only produce slots below the slot count.
double PresetGeometry::Value(const Operand& o, const std::vector<double>& slots) {
    return o.literal ? o.value : slots[static_cast<size_t>(o.slot)];
}

// Built-ins are filled before any formula, and formulas then run in order, each writing its
// target, so a formula sees only values written before it. full is 360 degrees in 60000ths. For w
// = 200 and h = 100: ss = 100, wd8 = 25, cd4 = 5400000 and 3cd4 = 16200000.
std::vector<double> PresetGeometry::RunGuides(double w, double h) const {
    std::vector<double> v(slotNames_.size(), 0.0);
    const double ss = std::min(w, h);
    const double full = 21600000.0;
    for (const BuiltinSlot& b : builtins_) {
        double x = 0;
        switch (b.kind) {
            case Builtin::W: case Builtin::R: x = w; break;
            case Builtin::H: case Builtin::B: x = h; break;
            case Builtin::L: case Builtin::T: x = 0; break;
            case Builtin::HC: x = w / 2; break;
            case Builtin::VC: x = h / 2; break;
            case Builtin::SS: x = ss; break;
            case Builtin::LS: x = std::max(w, h); break;
            case Builtin::WDiv: x = w / b.divisor; break;
            case Builtin::HDiv: x = h / b.divisor; break;
            case Builtin::SSDiv: x = ss / b.divisor; break;
            case Builtin::CDiv: x = full / b.divisor; break;
            case Builtin::Cd4x3: x = full * 3 / 4; break;
            case Builtin::Cd8x3: x = full * 3 / 8; break;
            case Builtin::Cd8x5: x = full * 5 / 8; break;
            case Builtin::Cd8x7: x = full * 7 / 8; break;
        }
        v[static_cast<size_t>(b.slot)] = x;
    }
    for (const Formula& f : formulas_) {
        const double a = Value(f.a, v);
        const double b = Value(f.b, v);
        const double c = Value(f.c, v);
        double r = 0;
        switch (f.op) {
            case Op::Val: r = a; break;
            // A zero divisor gives 0 rather than an infinity.
            case Op::MulDiv: r = c == 0 ? 0 : a * b / c; break;
            case Op::AddSub: r = a + b - c; break;
            case Op::AddDiv: r = c == 0 ? 0 : (a + b) / c; break;
            // a must be strictly positive to choose b; a = 0 chooses c.
            case Op::IfElse: r = a > 0 ? b : c; break;
            case Op::Abs: r = std::fabs(a); break;
            // The result is in 60000ths of a degree: at2 1 1 is 45 degrees, which is 2700000.
            case Op::At2: r = FromRadians(std::atan2(b, a)); break;
            // This scales a by the cosine of the direction (b, c): a = 10, b = 3, c = 4 gives 10 *
            // 0.6 = 6, and sat2 with the same operands gives 8.
            case Op::Cat2: r = a * std::cos(std::atan2(c, b)); break;
            case Op::Cos: r = a * std::cos(ToRadians(b)); break;
            case Op::Max: r = std::max(a, b); break;
            case Op::Min: r = std::min(a, b); break;
            // This is the Euclidean length of (a, b, c): 3 4 0 gives 5.
            case Op::Mod: r = std::sqrt(a * a + b * b + c * c); break;
            // This clamps b into [a, c]: pin 0 150 100 gives 100, and pin 0 -5 100 gives 0.
            case Op::Pin: r = b < a ? a : (b > c ? c : b); break;
            case Op::Sat2: r = a * std::sin(std::atan2(c, b)); break;
            case Op::Sin: r = a * std::sin(ToRadians(b)); break;
            // A zero or negative operand gives 0.
            case Op::Sqrt: r = a > 0 ? std::sqrt(a) : 0; break;
            case Op::Tan: r = a * std::tan(ToRadians(b)); break;
        }
        v[static_cast<size_t>(f.target)] = r;
    }
    return v;
}

GeomRect PresetGeometry::TextRect(double w, double h) const {
    // Without a rect the text box is the whole shape, and no guides are run.
    if (!hasTextRect_) return GeomRect{0, 0, w, h};
    const std::vector<double> v = RunGuides(w, h);
    return GeomRect{Value(rectL_, v), Value(rectT_, v), Value(rectR_, v), Value(rectB_, v)};
}

ShapeGeometry PresetGeometry::Evaluate(double w, double h) const {
    // One guide run feeds the text rectangle, the sites and every path.
    const std::vector<double> v = RunGuides(w, h);
    ShapeGeometry g;
    g.textRect = hasTextRect_ ? GeomRect{Value(rectL_, v), Value(rectT_, v), Value(rectR_, v), Value(rectB_, v)}
                              : GeomRect{0, 0, w, h};
    for (const SiteDef& s : sites_) {
        // The site angle becomes degrees: 5400000 / 60000 = 90.
        g.sites.push_back(ConnectionSite{{Value(s.x, v), Value(s.y, v)}, Value(s.angle, v) / kAngleUnit});
    }
    for (const PathDef& p : paths_) {
        OutlinePath out;
        out.filled = p.filled;
        out.stroked = p.stroked;
        out.fillMode = p.fillMode;
        // Paths with their own coordinate space are scaled to the shape.
        const double sx = p.w > 0 ? w / p.w : 1.0;
        const double sy = p.h > 0 ? h / p.h : 1.0;
        auto scaled = [&](double x, double y) { return GeomPoint{x * sx, y * sy}; };
        // The current point is kept unscaled, so quadratic and arc steps compute in path space and
        // only their output points are scaled.
        double cx = 0, cy = 0;  // current point, path space
        double startX = 0, startY = 0;
        for (const CommandDef& c : p.commands) {
            auto arg = [&](size_t i) { return Value(c.args[i], v); };
            PathCommand pc;
            switch (c.kind) {
                case CommandDef::Kind::MoveTo:
                case CommandDef::Kind::LineTo:
                    cx = arg(0);
                    cy = arg(1);
                    pc.kind = c.kind == CommandDef::Kind::MoveTo ? PathCommand::Kind::MoveTo : PathCommand::Kind::LineTo;
                    pc.pts[0] = scaled(cx, cy);
                    if (c.kind == CommandDef::Kind::MoveTo) {
                        startX = cx;
                        startY = cy;
                    }
                    out.commands.push_back(pc);
                    break;
                case CommandDef::Kind::QuadTo: {
                    const double qx = arg(0), qy = arg(1), ex = arg(2), ey = arg(3);
                    pc.kind = PathCommand::Kind::CubicTo;
                    // The quadratic is raised to a cubic with control points two thirds of the way
                    // from each end towards q. Start (0,0), q (3,3) and end (6,0) give (2,2) and
                    // (4,2).
                    pc.pts[0] = scaled(cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy));
                    pc.pts[1] = scaled(ex + 2.0 / 3.0 * (qx - ex), ey + 2.0 / 3.0 * (qy - ey));
                    pc.pts[2] = scaled(ex, ey);
                    cx = ex;
                    cy = ey;
                    out.commands.push_back(pc);
                    break;
                }
                case CommandDef::Kind::CubicTo:
                    pc.kind = PathCommand::Kind::CubicTo;
                    pc.pts[0] = scaled(arg(0), arg(1));
                    pc.pts[1] = scaled(arg(2), arg(3));
                    pc.pts[2] = scaled(arg(4), arg(5));
                    cx = arg(4);
                    cy = arg(5);
                    out.commands.push_back(pc);
                    break;
                // The arc starts at the current point; its centre is found by stepping back from
                // that point along the start angle by the radii.
                case CommandDef::Kind::ArcTo: {
                    const double rx = arg(0), ry = arg(1);
                    const double st = ToRadians(arg(2));
                    const double sw = ToRadians(arg(3));
                    const double p0 = ParamAngle(st, rx, ry);
                    const double p1 = ParamAngle(st + sw, rx, ry);
                    const double ox = cx - rx * std::cos(p0);
                    const double oy = cy - ry * std::sin(p0);
                    // The sweep is split into pieces of at most a quarter turn: 270 degrees gives
                    // 3 pieces. The 1e-9 keeps an exact 90 degrees at one piece, and a zero sweep
                    // still yields one piece.
                    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(p1 - p0) / (kPi / 2) - 1e-9)));
                    const double step = (p1 - p0) / n;
                    for (int i = 0; i < n; ++i) {
                        const double a = p0 + step * i;
                        const double b = a + step;
                        // 4/3 tan(step/4) is the usual cubic control length for a circular piece,
                        // about 0.5523 of the radius for a quarter turn.
                        const double k = 4.0 / 3.0 * std::tan(step / 4);
                        const double x0 = ox + rx * std::cos(a), y0 = oy + ry * std::sin(a);
                        const double x3 = ox + rx * std::cos(b), y3 = oy + ry * std::sin(b);
                        PathCommand arc;
                        arc.kind = PathCommand::Kind::CubicTo;
                        arc.pts[0] = scaled(x0 - k * rx * std::sin(a), y0 + k * ry * std::cos(a));
                        arc.pts[1] = scaled(x3 + k * rx * std::sin(b), y3 - k * ry * std::cos(b));
                        arc.pts[2] = scaled(x3, y3);
                        out.commands.push_back(arc);
                    }
                    // The end point is computed from p1 directly, and it becomes the start of the
                    // next command.
                    cx = ox + rx * std::cos(p1);
                    cy = oy + ry * std::sin(p1);
                    break;
                }
                case CommandDef::Kind::Close:
                    pc.kind = PathCommand::Kind::Close;
                    out.commands.push_back(pc);
                    // Close returns the current point to where the last moveTo began, so a
                    // following relative step starts from there.
                    cx = startX;
                    cy = startY;
                    break;
            }
        }
        g.paths.push_back(std::move(out));
    }
    return g;
}

}  // namespace quillfen::standin
