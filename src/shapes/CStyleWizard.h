#pragma once

#include <string>

namespace quillfen {

// Gives every symbol, label, flow line and line of the active worksheet the
// look the configuration and the symbol list prescribe, inside groups too,
// leaving the symbol key and template decoration alone.
class CStyleWizard {
public:
    CStyleWizard();

    void ApplyDefaultStyles();

private:
    std::string m_ModuleName;
};

}  // namespace quillfen
