#include <hostapp/render/mirror_mtl.h>

#include <maxsdk/lightdesc.h>
#include <maxsdk/render.h>

#include <new>

namespace render {

namespace {

constexpr USHORT_ID kBaseChunk = 0x4000;
constexpr USHORT_ID kColoursChunk = 0x1000;

class MirrorMtlClassDesc : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new (std::nothrow) MirrorMtl; }
    const MCHAR* ClassName() override { return _M("Mirror"); }
    const MCHAR* NonLocalizedClassName() override { return _M("Mirror"); }
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    Class_ID ClassID() override { return MIRROR_MTL_CLASS_ID; }
    const MCHAR* Category() override { return _M("Materials"); }
};

MirrorMtlClassDesc mirrorDesc;

}  // namespace

ClassDesc* GetMirrorMtlDesc() { return &mirrorDesc; }

void MirrorMtl::Reset() {
    tint = Color(0.9f, 0.9f, 0.9f);
    diffuse = Color(0.05f, 0.05f, 0.05f);
}

void MirrorMtl::Shade(ShadeContext& sc) {
    sc.out.t = Color(0.0f, 0.0f, 0.0f);
    sc.out.c = Color(0.0f, 0.0f, 0.0f);
    if (sc.mode == SCMODE_SHADOW) return;
    Color lit = sc.ambientLight;
    for (int i = 0; i < sc.nLights; ++i) {
        LightDesc* l = sc.Light(i);
        Point3 n = sc.Normal(), dir;
        Color col;
        float dotNL = 0.0f, diff = 0.0f;
        if (l && l->Illuminate(sc, n, col, dir, dotNL, diff)) lit += col * diff;
    }
    Color c = lit * diffuse;
    Color reflected;
    if (sc.globContext && sc.globContext->TraceRay(sc, sc.ReflectVector(), reflected)) c += reflected * tint;
    sc.out.c = c;
}

RefTargetHandle MirrorMtl::Clone(RemapDir& remap) {
    auto* copy = new (std::nothrow) MirrorMtl;
    if (!copy) return nullptr;
    *static_cast<MtlBase*>(copy) = *this;
    copy->tint = tint;
    copy->diffuse = diffuse;
    BaseClone(this, copy, remap);
    return copy;
}

IOResult MirrorMtl::Save(ISave* isave) {
    isave->BeginChunk(kBaseChunk);
    IOResult r = MtlBase::Save(isave);
    isave->EndChunk();
    if (r != IO_OK) return r;
    float v[6] = {tint.r, tint.g, tint.b, diffuse.r, diffuse.g, diffuse.b};
    ULONG n = 0;
    isave->BeginChunk(kColoursChunk);
    r = isave->Write(v, sizeof v, &n);
    isave->EndChunk();
    return r;
}

IOResult MirrorMtl::Load(ILoad* iload) {
    IOResult r = IO_OK;
    while ((r = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
            case kBaseChunk: r = MtlBase::Load(iload); break;
            case kColoursChunk: {
                float v[6];
                ULONG n = 0;
                r = iload->Read(v, sizeof v, &n);
                if (r == IO_OK) {
                    tint = Color(v[0], v[1], v[2]);
                    diffuse = Color(v[3], v[4], v[5]);
                }
                break;
            }
            default: break;
        }
        iload->CloseChunk();
        if (r != IO_OK) return r;
    }
    return r == IO_END ? IO_OK : r;
}

}  // namespace render
