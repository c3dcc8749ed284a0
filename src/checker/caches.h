// The one switch of the checker's caches within a check, all in
// caches.cpp: the kept instance searches and their putting back, the kept
// refutations with the evaluations walked past (skipclosed), and the cases
// decided by what closes them (fastwalk), all of which start only for a
// check of more than one evaluation (checkinfer.cpp).  Off, every
// evaluation is refuted by the plain walk, which must give every check the
// same result: the tests run both ways, since a cache that decides wrongly
// is a fault of soundness.
#pragma once

namespace quor {

// On unless a check asks otherwise (CheckOptions::caches; the entry point
// sets it before every check).
extern bool checkercaches;

} // namespace quor
