#pragma once

// The symbol pictures live in the shape engine so that the settings dialogs
// can load them too; flowcharting code may keep including them from here.
#include "shapes/SymbolPictures.h"
