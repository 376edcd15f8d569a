/*
 * Keeps one process-wide Services value. Current hands out a reference to it, and Install
 * overwrites it whole, so every pointer set by an earlier Install is replaced, with null where the
 * new set has null.
 */
#include "platform/Platform.h"

namespace quillfen::platform {

namespace {
Services g_services;
}

Services& Current() { return g_services; }
void Install(const Services& services) { g_services = services; }

}  // namespace quillfen::platform
