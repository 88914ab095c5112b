// Overcoat's class descriptor: how the host creates, names and files the Utility Material,
// and the maker's extension that DroxLib shows in the about panel.
// A constant-initialised static of the library; user-interface thread only.
#pragma once
#include <drox/drox_class_desc.h>

class NullMtlClassDesc : public DroxClassDesc {
public:
    constexpr NullMtlClassDesc() = default;

    int IsPublic() override;
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override;
    const MCHAR* NonLocalizedClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    const MCHAR* Category() override;
    // One published interface: the parameter description (null_mtl_params.h).
    int NumInterfaces() override;
    FPInterface* GetInterfaceAt(int i) override;

    float PluginVersion() override;
    WStr BuildDate() override;
    ULONG HostVersion() override;
    WStr CopyrightText() override;
};

DroxClassDesc* GetNullMtlDesc();
