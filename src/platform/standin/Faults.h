#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillfen::standin {

// Failures a test injects into named host members ("Worksheets.Add",
// "FileSystem.CopyFile", ...): while armed, the member raises the given
// error instead of doing its work, as the real host does when it refuses.
//
// Every member checks here first, so this is also where calls are counted,
// by member name: on a real host each of them crosses the automation
// boundary, and the counts show what an action costs there. Checking a
// member allocates nothing once it has been counted and no fault is armed.
class Faults {
public:
    // times < 0: until cleared.
    void Fail(const std::string& member, long number, std::string description, int times = -1);
    void Clear(std::string_view member);
    void ClearAll() { armed_.clear(); }
    bool Armed(std::string_view member) const { return !armed_.empty() && armed_.find(member) != armed_.end(); }
    // Counts the call, then raises the armed error of the member, if any.
    void Check(std::string_view member);
    // Raises the error armed for the member of one object ("member@object"),
    // if any; the call was counted by Check.
    void CheckOn(std::string_view member, std::string_view object);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using CallCounts = std::unordered_map<std::string, long, NameHash, std::equal_to<>>;
    // Calls per member since the start or the last ResetCalls (members
    // called before keep a count of 0, so counting on allocates nothing).
    const CallCounts& Calls() const { return calls_; }
    long CallsOf(std::string_view member) const;
    long TotalCalls() const;
    void ResetCalls();

private:
    struct Fault {
        long number;
        std::string description;
        int times;
    };
    void Raise(std::map<std::string, Fault, std::less<>>::iterator it);

    std::map<std::string, Fault, std::less<>> armed_;
    CallCounts calls_;
};

}  // namespace quillfen::standin
