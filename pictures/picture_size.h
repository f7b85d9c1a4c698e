// Pixel size of a picture from its header.
#pragma once

#include <cstddef>

// Reads width and height of a picture of `kind` (QLN_KIND_BMP ... QLN_KIND_WMF): 0; -102 when
// the bytes end before the size; -1 when they are not readable as that kind. Vector pictures
// (EMF, WMF) are measured at 96 pixels an inch.
int qln_picture_size(int kind, const unsigned char* bytes, size_t length, int& width, int& height);
