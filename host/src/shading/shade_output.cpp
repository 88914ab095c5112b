#include <maxsdk/shadecontext.h>

namespace {
int ClampedCount(int n) { return n < 0 ? 0 : (n > MAX_SHADEOUTPUT_ELEMENTS ? MAX_SHADEOUTPUT_ELEMENTS : n); }

float Blend(float mine, float f, float theirs, float g) { return f * mine + g * theirs; }
}  // namespace

// Elements past an output's own count hold stale values, so they blend as zero. The
// G-buffer ID is this output's unless it has none, so a layer without an ID keeps the
// other's.
void ShadeOutput::MixIn(ShadeOutput& other, float f) {
    const float g = 1.0f - f;
    c = Color(Blend(c.r, f, other.c.r, g), Blend(c.g, f, other.c.g, g), Blend(c.b, f, other.c.b, g));
    t = Color(Blend(t.r, f, other.t.r, g), Blend(t.g, f, other.t.g, g), Blend(t.b, f, other.t.b, g));
    ior = Blend(ior, f, other.ior, g);
    flags |= other.flags;
    if (gbufId == 0) gbufId = other.gbufId;

    const int mine = ClampedCount(nElements);
    const int theirs = ClampedCount(other.nElements);
    const int n = mine > theirs ? mine : theirs;
    const AColor zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        const AColor a = i < mine ? elementVals[i] : zero;
        const AColor b = i < theirs ? other.elementVals[i] : zero;
        elementVals[i] = AColor(Blend(a.r, f, b.r, g), Blend(a.g, f, b.g, g), Blend(a.b, f, b.b, g),
                                Blend(a.a, f, b.a, g));
    }
    nElements = n;
}
