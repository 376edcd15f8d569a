/*
 * Attaches no UI services; the host is left as it is.
 */
#include "platform/standin/Host.h"

namespace quillfen::standin {

void AttachUiServices(Host&) {}

}  // namespace quillfen::standin
