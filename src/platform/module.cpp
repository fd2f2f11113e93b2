// Module entry and unload of the host's driver model.
#include <cstdint>

#include "orvelin/orvelin.h"

namespace orvelin {
void clear_pool();
}

extern "C" {

int32_t driver_entry(void*, void*) {
  orvelin::clear_pool();
  return 0;
}

int32_t DllUnload(void) { return 0; }

}  // extern "C"
