#include "runtime/VbError.h"
