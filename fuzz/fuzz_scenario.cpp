// The scenario parser: any text as a scenario file.
#include "Scenario.h"
#include "fuzz/FuzzHost.h"

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        app::Scenario::Parse(fuzz::AsText(data, size));
    } catch (const app::ScenarioError&) {
    }
    return 0;
}
