// Grainfield's parameter description: what a tool may set on a Noise texmap by name, with
// the ranges of its panel's controls, the defaults Reset gives, and NoiseType and
// LockToWorld, which the texmap keeps outside its block, read and set as the panel sets them.
// A constant-initialised static of the library; user-interface thread only.
#pragma once
#include <sdk/paramdesc.h>

// The description the descriptor publishes.
IParamDescription* GetNoiseParamDescription();
