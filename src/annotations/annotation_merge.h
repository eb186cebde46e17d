#pragma once

#include "annotations/annotation_tables.h"

namespace velmorax {

// Brings what another reader saved into this reader's chapter stops and keywords, as sets:
// base is what this reader read, theirs what the file holds now. What either reader added is
// kept, what either removed stays removed, and equal entries (chapter stops of the same title
// and line, keywords of the same bytes) are kept once. When a table fills up, this reader's
// entries come first, then the other's additions in their order. The entries are left unsorted;
// nothing else in ours changes.
void MergeAnnotations(Annotations& ours, const Annotations& base, const Annotations& theirs);

}  // namespace velmorax
