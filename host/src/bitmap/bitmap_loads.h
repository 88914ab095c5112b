// Between the host's bitmap manager and its bitmap map: a load through the shared pictures
// that also gives the one-line reason of a failure.
#pragma once
#include <sdk/bitmap.h>

#include <string>

BMMRES LoadBitmapShared(BitmapInfo* bi, Bitmap** map, std::string& why);
