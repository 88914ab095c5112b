// Swatchbin's class descriptor: how the host finds the clipboard utility, names it and
// sorts it into the Utilities panel. A plain host descriptor, without the maker's extension.
// A constant-initialised static of the library; user-interface thread only.
#pragma once
#include <sdk/plugapi.h>

ClassDesc* GetSwatchbinDesc();
