// Overcoat's parameter description: what a tool may set on a Utility Material by name, with
// the ranges of its panel's controls (amounts in the block's units, the panel showing them x
// 100) and the defaults Reset gives, and the names of its map slots, which the material gives
// none of its own. A constant-initialised static of the library; user-interface thread only.
#pragma once
#include <sdk/paramdesc.h>

// The description the descriptor publishes.
IParamDescription* GetNullMtlParamDescription();
