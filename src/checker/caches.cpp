#include "caches.h"

namespace quor {

bool checkercaches = true;

} // namespace quor
