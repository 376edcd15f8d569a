#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standin/drawing/ShapeGeometry.h"

namespace pugi {
class xml_node;
}

namespace quillfen::standin {

// One DrawingML preset shape (an element of presetShapeDefinitions.xml),
// compiled once and evaluated at any size: the adjust values and guide
// formulas are run in order, then the paths, the text rectangle and the
// connection sites are read off the guide values. The build compiles the
// presets the host's types use into code (Encode) that the program reads
// back (Decode) without parsing any XML.
class PresetGeometry {
public:
    // Compiles the preset element; throws VbError on a formula or name it
    // cannot resolve.
    PresetGeometry(std::string name, const pugi::xml_node& element);

    // The compiled preset as whole numbers, with the numbers it holds kept
    // apart (numbers gives each value's place, adding values not yet there).
    struct Code {
        std::vector<int32_t> words;
        std::vector<double> numbers;
    };
    void Encode(Code& code) const;
    // The preset whose code starts at `words` (which is advanced past it);
    // throws VbError on code that is not a preset's.
    static PresetGeometry Decode(std::string name, std::span<const int32_t>& words, std::span<const double> numbers);

    const std::string& Name() const { return name_; }

    // Geometry at width w and height h (points). Sites are in the preset's
    // own order.
    ShapeGeometry Evaluate(double w, double h) const;

    // Only the text rectangle (cheaper; used by AutoSize's fitting loop).
    GeomRect TextRect(double w, double h) const;

    struct Operand {
        bool literal = true;
        double value = 0;
        int slot = -1;
    };

    enum class Op { Val, MulDiv, AddSub, AddDiv, IfElse, Abs, At2, Cat2, Cos, Max, Min, Mod, Pin, Sat2, Sin, Sqrt, Tan };
    enum class Builtin { W, H, L, T, R, B, HC, VC, SS, LS, WDiv, HDiv, SSDiv, CDiv, Cd4x3, Cd8x3, Cd8x5, Cd8x7 };

private:
    PresetGeometry() = default;

    struct Formula {
        Op op = Op::Val;
        Operand a, b, c;
        int target = 0;
    };
    struct BuiltinSlot {
        Builtin kind = Builtin::W;
        double divisor = 1;
        int slot = 0;
    };
    struct CommandDef {
        enum class Kind { MoveTo, LineTo, ArcTo, QuadTo, CubicTo, Close } kind = Kind::MoveTo;
        std::vector<Operand> args;
    };
    struct PathDef {
        double w = 0;  // 0: the path uses the shape's own coordinates
        double h = 0;
        bool filled = true;
        bool stroked = true;
        const char* fillMode = "norm";
        std::vector<CommandDef> commands;
    };
    struct SiteDef {
        Operand angle, x, y;
    };

    Operand Compile(std::string_view token);
    int SlotFor(std::string_view guideName);
    std::vector<double> RunGuides(double w, double h) const;
    static double Value(const Operand& o, const std::vector<double>& slots);

    std::string name_;
    std::vector<std::string> slotNames_;
    std::vector<BuiltinSlot> builtins_;
    std::vector<Formula> formulas_;
    std::vector<PathDef> paths_;
    bool hasTextRect_ = false;
    Operand rectL_, rectT_, rectR_, rectB_;
    std::vector<SiteDef> sites_;
};

}  // namespace quillfen::standin
