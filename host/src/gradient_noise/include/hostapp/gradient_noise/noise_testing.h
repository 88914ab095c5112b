// Test-only hooks into noise4. Production code never includes this header.
//
// The override is the one piece of global mutable state of noise4: while set, noise4
// returns whatever the override function returns for each call (it may count calls
// and answer from a script), without scaling or clamping. Reading it is thread-safe
// and costs the normal path one relaxed atomic load; set or reset it only while no
// other thread is calling noise4.
#pragma once
#include <sdk/types.h>
#include <sdk/point3.h>

using Noise4Override = float (*)(void* user, Point3 p, float t);

// fn == nullptr restores the real noise.
HOST_APP_API void SetNoise4OverrideForTesting(Noise4Override fn, void* user);

// Sets an override for the lifetime of a scope.
class HOST_APP_API ScopedNoise4Override {
public:
    ScopedNoise4Override(Noise4Override fn, void* user) { SetNoise4OverrideForTesting(fn, user); }
    ~ScopedNoise4Override() { SetNoise4OverrideForTesting(nullptr, nullptr); }
    ScopedNoise4Override(const ScopedNoise4Override&) = delete;
    ScopedNoise4Override& operator=(const ScopedNoise4Override&) = delete;
};

// The kernels behind noise4, each callable directly so tests can compare their bits.
enum class Noise4Kernel { Scalar, Sse2, Avx2, Sse41 };

// False when the kernel is not compiled in or the CPU lacks it.
HOST_APP_API bool Noise4KernelAvailableForTesting(Noise4Kernel kernel);
// noise4 through one kernel, ignoring any override; the scalar kernel for an unavailable one.
HOST_APP_API float Noise4WithKernelForTesting(Noise4Kernel kernel, Point3 p, float t);
// noise4 before the final clamp to [-1, 1] (scaled, override ignored).
HOST_APP_API float Noise4UnclampedForTesting(Point3 p, float t);
