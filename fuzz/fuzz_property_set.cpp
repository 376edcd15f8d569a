// The template property-set reader: any bytes as a property set stream.
// What it accepts it must write back, and read again to the same sections.
#include <cstdlib>
#include <span>

#include "runtime/VbError.h"
#include "standin/templates/OlePropertySet.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    standin::OlePropertySet set;
    try {
        set = standin::OlePropertySet::Parse(std::span<const uint8_t>(data, size));
    } catch (const VbError&) {
        return 0;
    }
    const std::vector<uint8_t> bytes = set.Serialize();
    standin::OlePropertySet again = standin::OlePropertySet::Parse(bytes);
    if (again.sections.size() != set.sections.size()) std::abort();
    return 0;
}
