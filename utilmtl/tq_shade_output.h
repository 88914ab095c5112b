// TqShadeOutput: the base layer of a utility-material sample, built on the shading
// thread's stack. Adds nothing to the host's ShadeOutput (no data, no virtual
// operations) but a known starting state: flags, G-buffer ID and element count 0,
// every element value (0, 0, 0, 1).
#pragma once
#include <sdk/shadecontext.h>

class TqShadeOutput : public ShadeOutput {
public:
    // Copied whole from a prepared layer: one block copy instead of 32 element stores.
    TqShadeOutput() : ShadeOutput(Initial()) {}

    // The layer Shade blends into and copies from, with its colour, transparency and
    // IOR. Its element values are left unwritten: its count is 0, MixIn reads none of a
    // layer's elements at or past its count and writes all below the new one, and only
    // elements below the count are copied out. So none of the (0, 0, 0, 1) values the
    // other constructor writes could ever be read from this layer, and 512 bytes of
    // stores per sample are saved. Hand it to nothing else.
    TqShadeOutput(const Color& colour, const Color& transparency, float indexOfRefraction)
        : ShadeOutput(ElementsUnwritten{}) {
        c = colour;
        t = transparency;
        ior = indexOfRefraction;
    }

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
