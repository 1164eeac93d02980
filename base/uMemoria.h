#pragma once
// Long runs (the fiscal-book conversion) free many small blocks per document;
// handing the allocator's spare pages back keeps the process from growing.

namespace ug {

// Returns true when some memory went back to the system.
bool TrimAppMemorySize();

}  // namespace ug
