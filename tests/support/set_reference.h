// Calls a maker's SetReference directly, as any host may, past its protected access: the
// call a plug-in's own slot checks must withstand.
#pragma once
#include <sdk/ref.h>

struct DirectHost : ReferenceMaker {
    static void Set(ReferenceMaker* maker, int i, RefTargetHandle target) {
        (maker->*&DirectHost::SetReference)(i, target);
    }
};
