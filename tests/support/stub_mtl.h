// The tests' names for the host's inert material and map (hostapp/mtl/inert_mtl.h): test
// doubles derive from them and write only what they show.
#pragma once
#include <hostapp/mtl/inert_mtl.h>

template <class Base>
using StubMtlBase = InertMtlBase<Base>;
using StubTexmap = InertTexmap;
using StubMtl = InertMtl;
