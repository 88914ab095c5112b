// A change by the host's own controls to what one slot of an object holds (a drop, a pick
// in the browser, Clear): one entry of the undo history called `name`, whose record keeps
// both the old and the new object alive so that undo puts the old one back and redo the new.
// Threads: user-interface thread only.
#pragma once
#include <sdk/imtl.h>

namespace hostui {

// owner's sub-map slot (material false) or sub-material slot takes target (null empties it),
// through the owner's own setter. A target the owner does not keep is not deleted here.
void ChangeSlot(MtlBase* owner, int slot, bool material, MtlBase* target, const MCHAR* name);

}  // namespace hostui
