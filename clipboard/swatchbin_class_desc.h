// Swatchbin's class descriptor: how the host finds the clipboard utility, names it and
// sorts it into the Utilities panel. A plain host descriptor, without the maker's extension.
// A constant-initialised static of the library; user-interface thread only.
#pragma once
#include <sdk/plugapi.h>

class SwatchbinClassDesc : public ClassDesc {
public:
    constexpr SwatchbinClassDesc() = default;

    int IsPublic() override;
    // The library's one utility object, the same on every call.
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override;
    const MCHAR* NonLocalizedClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    const MCHAR* Category() override;
};

ClassDesc* GetSwatchbinDesc();
