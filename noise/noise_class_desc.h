// Grainfield's class descriptor: how the host creates, names and files the Noise texmap,
// and the maker's extension that DroxLib shows in the about panel.
// A constant-initialised static of the library; user-interface thread only.
#pragma once
#include <drox/drox_class_desc.h>

DroxClassDesc* GetNoiseDesc();
