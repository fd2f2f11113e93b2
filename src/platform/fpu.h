// Stand-in for the host's floating-point save and restore. Vector work is bracketed by a
// save and a restore; a failed save makes the bracket skip its vector work.
#pragma once
#include <cstdint>

namespace orvelin {

struct fp_save_area {
  uint32_t token;
};

// Returns false when the state could not be saved.
bool platform_save_fp_state(fp_save_area* area);
void platform_restore_fp_state(fp_save_area* area);

// One bracket: saves on construction, restores on destruction when the save succeeded.
class fp_bracket {
 public:
  fp_bracket() : ok_(platform_save_fp_state(&area_)) {}
  ~fp_bracket() {
    if (ok_) platform_restore_fp_state(&area_);
  }
  fp_bracket(const fp_bracket&) = delete;
  fp_bracket& operator=(const fp_bracket&) = delete;
  bool ok() const { return ok_; }

 private:
  fp_save_area area_;
  bool ok_;
};

}  // namespace orvelin
