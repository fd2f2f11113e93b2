// YUV-input and interlaced converters, 8-pixel path.
#include "core/drivers.h"
#include "p3/path.h"
#include "yuv/frames.h"

namespace orvelin {

PPL_YUV_DRIVERS(P3, p3)

}  // namespace orvelin
