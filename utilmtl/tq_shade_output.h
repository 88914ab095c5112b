// TqShadeOutput: the base layer of a utility-material sample, built on the shading
// thread's stack. Adds nothing to the host's ShadeOutput (no data, no virtual
// operations) but a known starting state: flags, G-buffer ID and element count 0,
// every element value (0, 0, 0, 1).
#pragma once
#include <maxsdk/shadecontext.h>

class TqShadeOutput : public ShadeOutput {
public:
    // Copied whole from a prepared layer: one pass over the element array instead of
    // the base's zeroing followed by a second pass.
    TqShadeOutput() : ShadeOutput(Initial()) {}
    ~TqShadeOutput() override = default;

private:
    static constexpr ShadeOutput MakeInitial() {
        ShadeOutput o;
        for (AColor& e : o.elementVals) e = AColor(0.0f, 0.0f, 0.0f, 1.0f);
        return o;
    }
    // Built by the compiler, so no render thread ever initialises it.
    static const ShadeOutput& Initial() {
        static constexpr ShadeOutput initial = MakeInitial();
        return initial;
    }
};
