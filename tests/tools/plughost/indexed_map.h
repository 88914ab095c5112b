// A texture map as a plug-in from elsewhere may be: a parameter block (a colour, a number,
// a whole number and a switch) that it shades the colour of, and no parameter description.
// Its class is in the class directory while an IndexedMapClass lives, so the commands, run
// in the test's process, find it by name.
#pragma once
#include <hostapp/core/class_directory.h>
#include <sdk/iparamb.h>
#include <sdk/plugapi.h>
#include <stub_mtl.h>

#include <new>

inline constexpr Class_ID INDEXED_MAP_CLASS_ID(0x1D3E5A7C, 0x2B4D6F81);

class IndexedMap : public StubTexmap {
public:
    IndexedMap() {
        ParamBlockDescID layout[] = {{TYPE_RGBA, nullptr, TRUE, 0},
                                     {TYPE_FLOAT, nullptr, TRUE, 1},
                                     {TYPE_INT, nullptr, FALSE, 2},
                                     {TYPE_BOOL, nullptr, FALSE, 3}};
        ReplaceReference(0, CreateParameterBlock(layout, 4, 1));
        if (block_) block_->SetValue(0, 0, Color(0.2f, 0.4f, 0.9f));
    }
    Class_ID ClassID() override { return INDEXED_MAP_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block_ : nullptr; }
    void Update(TimeValue t, Interval& valid) override {
        if (block_) block_->GetValue(0, t, colour_, valid);
    }
    AColor EvalColor(ShadeContext&) override { return AColor(colour_); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return {}; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) block_ = static_cast<IParamBlock*>(target);
    }

private:
    IParamBlock* block_ = nullptr;
    Color colour_;
};

class IndexedMapClass : public ClassDesc {
public:
    IndexedMapClass() { RegisterClassDesc(this); }
    ~IndexedMapClass() override { UnregisterClassDesc(this); }
    IndexedMapClass(const IndexedMapClass&) = delete;
    IndexedMapClass& operator=(const IndexedMapClass&) = delete;
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new (std::nothrow) IndexedMap(); }
    const MCHAR* ClassName() override { return _M("Indexed Map"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Indexed Map"); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return INDEXED_MAP_CLASS_ID; }
    const MCHAR* Category() override { return _M(""); }
};
