// Inference checker: acceptance of a simple justification by refutation.
#pragma once

#include "../containers/containers.h"

// Judges the justification held in `labels` (entry 0 the statement,
// then the cited sentences, then -1); records "Not accepted" on the line of
// loc when the refutation fails.
void checkinfer(Token loc);
