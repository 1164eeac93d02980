#include "uMemoria.h"

#include <malloc.h>

namespace ug {

bool TrimAppMemorySize() { return malloc_trim(0) == 1; }

}  // namespace ug
