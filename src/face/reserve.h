// A reserve of memory for the moment it runs out.  Some code cannot fail
// where it allocates (the JSON library's destructors allocate, and no
// exception may leave them): when an allocation fails, the new handler gives
// the reserve back and the allocation is tried again, so that the work in
// hand can end cleanly; the next failure raises std::bad_alloc as usual.
// The faces take the reserve again between texts and messages.
#pragma once

#include <cstddef>

namespace face
{

// Sets the new handler and takes a reserve of bytes.
void holdreserve(size_t bytes = size_t{4} << 20);

// Takes the reserve again when it was given back; false when it cannot be
// had (then the next failure raises std::bad_alloc at once).
bool refillreserve() noexcept;

} // namespace face
