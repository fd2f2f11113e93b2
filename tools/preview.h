// PNG previews of the output frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats.h"

namespace tool {

// The picture of a frame of an output format as 8-bit RGB rows, top line first. RGB24
// and RGB32 frames are read bottom-up, as the library writes them; YUV is read as
// BT.601 with studio range (Y 16..235), the library's YUV.
std::vector<uint8_t> picture_rgb(Format f, const uint8_t* frame, uint32_t w, uint32_t h);

// Encodes top-down RGB rows as a PNG into `png`; returns an error message, empty on
// success. The caller writes the bytes, so that a failed write reports its own reason.
std::string encode_png(const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h,
                       std::vector<uint8_t>& png);

}  // namespace tool
