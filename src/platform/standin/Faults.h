#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quillfen::standin {

// Failures a test injects into named host members ("Worksheets.Add",
// "FileSystem.CopyFile", ...): while armed, the member raises the given
// error instead of doing its work, as the real host does when it refuses.
class Faults {
public:
    // times < 0: until cleared.
    void Fail(const std::string& member, long number, std::string description, int times = -1);
    void Clear(const std::string& member) { armed_.erase(member); }
    void ClearAll() { armed_.clear(); }
    bool Armed(std::string_view member) const { return armed_.find(std::string(member)) != armed_.end(); }
    // Raises the armed error of the member, if any.
    void Check(std::string_view member);

private:
    struct Fault {
        long number;
        std::string description;
        int times;
    };
    std::map<std::string, Fault> armed_;
};

}  // namespace quillfen::standin
