/*
 * Loads and stores the configuration record through the INI file access object.
 */
#include "foundation/CConfig.h"

#include "foundation/CIniDataAccess.h"
#include "foundation/Trap.h"

namespace quillfen {

void CConfig::LoadConfigData() {
    Trap({"CConfig", "LoadConfigData", kEntryPoint}, [&] {
        // The run-time flags are set before the file is read; none of them is stored.
        LoadTemplate = false;
        BlockDiagram = false;
        Grid = true;
        CIniDataAccess access;
        access.ReadConfigData(*this);
    });
}

void CConfig::StoreConfigData() {
    Trap({"CConfig", "StoreConfigData", kEntryPoint}, [&] {
        CIniDataAccess access;
        access.SaveConfigData(*this);
    });
}

}  // namespace quillfen
