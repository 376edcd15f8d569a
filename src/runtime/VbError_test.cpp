#include "runtime/VbError.h"

#include <gtest/gtest.h>

namespace quillfen {
TEST(VbError, CarriesNumberAndEditableDescription) {
    try {
        throw VbError(vberr::kTypeMismatch, "Type mismatch");
    } catch (VbError& e) {
        EXPECT_EQ(e.Number(), 13);
        e.SetDescription(e.Description() + " (Proc)");
        EXPECT_EQ(e.Description(), "Type mismatch (Proc)");
    }
}
}  // namespace quillfen
