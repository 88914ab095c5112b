// The one translation unit holding stb_perlin's implementation.
#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>
