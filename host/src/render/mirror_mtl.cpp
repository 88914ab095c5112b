/*
 * Shades a surface as diffuse light plus a tinted traced reflection, and copies, saves and loads
 * its two colours. Save writes the base data and then one chunk of six floats; Load accepts the
 * chunks in whatever order they come.
 */
#include <hostapp/render/mirror_mtl.h>

#include <sdk/render.h>

#include <core/host_class_desc.h>
#include <mtl/mtl_chunks.h>
#include "diffuse_light.h"

#include <new>

namespace render {

namespace {

using mtl_chunks::BASE_CHUNK;
constexpr USHORT_ID COLOURS_CHUNK = 0x1000;

HostClassDesc<MirrorMtl> mirrorDesc(_M("Mirror"), MATERIAL_CLASS_ID, MIRROR_MTL_CLASS_ID, 1,
                                    _M("Materials"));

}  // namespace

ClassDesc* GetMirrorMtlDesc() { return &mirrorDesc; }

void MirrorMtl::Reset() {
    tint = Color(0.9f, 0.9f, 0.9f);
    diffuse = Color(0.05f, 0.05f, 0.05f);
}

void MirrorMtl::Shade(ShadeContext& sc) {
    // Opaque before anything else: the early return for shadow rays then blocks the light
    // entirely, without tracing or lighting.
    sc.out.t = Color(0.0f, 0.0f, 0.0f);
    sc.out.c = Color(0.0f, 0.0f, 0.0f);
    if (sc.mode == SCMODE_SHADOW) return;
    Color c = DiffuseLight(sc) * diffuse;
    Color reflected;
    // Without a global context, or when the trace fails, only the diffuse part remains.
    if (sc.globContext && sc.globContext->TraceRay(sc, sc.ReflectVector(), reflected))
        c += reflected * tint;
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
    IOResult r = mtl_chunks::SaveBaseChunk(isave, *this);
    if (r != IO_OK) return r;
    float v[6] = {tint.r, tint.g, tint.b, diffuse.r, diffuse.g, diffuse.b};
    ULONG n = 0;
    isave->BeginChunk(COLOURS_CHUNK);
    // The result is kept until EndChunk has run, so a failed write still closes its chunk.
    r = isave->Write(v, sizeof v, &n);
    isave->EndChunk();
    return r;
}

IOResult MirrorMtl::Load(ILoad* iload) {
    IOResult r = IO_OK;
    while ((r = iload->OpenChunk()) == IO_OK) {
        switch (iload->CurChunkID()) {
            case BASE_CHUNK: r = MtlBase::Load(iload); break;
            case COLOURS_CHUNK: {
                float v[6];
                ULONG n = 0;
                r = iload->Read(v, sizeof v, &n);
                // The colours change only after a successful read, in the order Save wrote them.
                if (r == IO_OK) {
                    tint = Color(v[0], v[1], v[2]);
                    diffuse = Color(v[3], v[4], v[5]);
                }
                break;
            }
            // An unknown chunk is passed over: r is still IO_OK, and CloseChunk below ends it.
            default: break;
        }
        iload->CloseChunk();
        if (r != IO_OK) return r;
    }
    // IO_END is the normal way out of the loop.
    return r == IO_END ? IO_OK : r;
}

}  // namespace render
