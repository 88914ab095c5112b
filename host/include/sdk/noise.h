// noise4: the host's 4-D gradient noise of a point and a phase.
//
// Value in [-1, 1] (scaled so the observed extreme is just below 1, then clamped),
// mean 0, continuous with a continuous first derivative in all four coordinates
// (quintic fade). Pure 32-bit float arithmetic without FMA: the same inputs give the
// same bits on every machine, build, thread and SIMD path. Safe to call from any
// number of threads at once; allocates nothing.
//
// Inputs: a NaN or infinite coordinate gives 0. Every other input is defined, but
// precision runs out with magnitude: a coordinate of magnitude 2^k (k < 23) resolves
// only 2^(23-k) positions per lattice cell, and from 2^23 on every float is an integer,
// so that coordinate only selects a lattice slice (its distance to the slice is 0);
// with all four coordinates at 2^23 or more the result is exactly 0. Beyond 2^31 in
// magnitude all values of a coordinate, of either sign, share one slice.
#pragma once
#include "types.h"
#include "point3.h"

// The noise at point p and phase t.
HOST_API float noise4(Point3 p, float t);
