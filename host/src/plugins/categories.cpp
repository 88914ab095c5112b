/*
 * Defines the constant category text "3D Maps" for texture maps.
 */
#include <sdk/plugapi.h>

const MCHAR* const TEXMAP_CAT_3D = _M("3D Maps");
