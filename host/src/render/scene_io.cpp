/*
 * Saves a render scene as chunks and loads it back. Scene::Save and Scene::Load must agree on the
 * ids and on the order and type of the fields in each chunk, because nothing in a chunk names its
 * fields. Nodes are nested chunks that store a mesh recipe instead of triangles, and LoadNode
 * rebuilds the mesh from it. Loading checks counts against the render limits as it goes, and the
 * shading work is judged in a callback after the load.
 */
#include <hostapp/render/scene.h>
#include <hostapp/render/shading_work.h>
#include <hostapp/scenefile/scene_file.h>

#include <hostapp/scenefile/scene_file.h>
#include <sdk/ioapi.h>

#include <core/host_class_desc.h>

#include <cmath>
#include <new>
#include <string>

namespace render {

namespace {

// These ids are part of the file format: changing one makes existing files lose that part, since
// the loaders skip ids they do not know. The four NODE_ ids after NODE_CHUNK occur only inside it.
constexpr USHORT_ID CAMERA_CHUNK = 0x0100;
constexpr USHORT_ID BACKGROUND_CHUNK = 0x0110;
constexpr USHORT_ID AMBIENT_CHUNK = 0x0120;
constexpr USHORT_ID LIGHT_CHUNK = 0x0130;
constexpr USHORT_ID NODE_CHUNK = 0x0140;
constexpr USHORT_ID NODE_NAME_CHUNK = 0x0141;
constexpr USHORT_ID NODE_RECIPE_CHUNK = 0x0142;
constexpr USHORT_ID NODE_FLAGS_CHUNK = 0x0143;
constexpr USHORT_ID NODE_KEY_CHUNK = 0x0144;

// The scene's numbers travel as raw little-endian 32-bit words, like the rest of the file.
class Writer {
public:
    explicit Writer(ISave* s) : s_(s) {}
    void F(float v) { Raw(&v, 4); }
    void I(int v) { Raw(&v, 4); }
    void P(const Point3& p) {
        F(p.x);
        F(p.y);
        F(p.z);
    }
    void C(const Color& c) {
        F(c.r);
        F(c.g);
        F(c.b);
    }
    // Once false it stays false, so Save can write everything and test it once at the end.
    bool ok = true;

private:
    void Raw(const void* p, ULONG n) {
        ULONG w = 0;
        // A short write counts as a failure even when the call itself reports success.
        if (s_->Write(p, n, &w) != IO_OK || w != n) ok = false;
    }
    ISave* s_;
};

// The counterpart of Writer. A new one is made for each chunk, so ok tells whether that chunk's
// fields were all read, and is tested after the chunk is closed.
class Reader {
public:
    explicit Reader(ILoad* l) : l_(l) {}
    float F() {
        float v = 0;
        Raw(&v, 4);
        // NaN and infinity count as a failed read, so a chunk that holds one makes the load fail.
        if (!std::isfinite(v)) ok = false;
        return v;
    }
    int I() {
        int v = 0;
        Raw(&v, 4);
        return v;
    }
    Point3 P() {
        // Declared one after another because that fixes the reading order to x, y, z; the
        // arguments of an ordinary function call could be evaluated in any order.
        float x = F(), y = F(), z = F();
        return {x, y, z};
    }
    Color C() {
        float r = F(), g = F(), b = F();
        return {r, g, b};
    }
    bool ok = true;

private:
    void Raw(void* p, ULONG n) {
        ULONG r = 0;
        if (l_->Read(p, n, &r) != IO_OK || r != n) ok = false;
    }
    ILoad* l_;
};

HostClassDesc<Scene> sceneDesc(_M("Render Scene"), REF_TARGET_CLASS_ID, RENDER_SCENE_CLASS_ID);

// triangles: what the scene's nodes so far have; the node's own are added.
// The limit and the count that passed it, for the loader's message ("scene: 4097 nodes, the
// limit is 4096"), where the loader is the host's own.
template <typename Count, typename Limit>
void RefuseAtLimit(ILoad* iload, const char* what, Count count, Limit limit) {
    // This only passes on the message, and only when the loader is a MemoryLoad; callers must
    // still fail the load themselves.
    if (auto* memory = dynamic_cast<MemoryLoad*>(iload))
        memory->Refuse("scene: " + std::to_string(count) + " " + what + ", the limit is " +
                       std::to_string(limit));
}

// Gathers the node's chunks in locals, in whatever order they come, and builds the node only after
// the last one. out is set on success alone. triangles is the running total for the whole scene
// and is raised before the mesh is built.
IOResult LoadNode(ILoad* iload, std::unique_ptr<RenderNode>& out, long long& triangles) {
    MSTR name;
    MeshRecipe recipe;
    bool haveRecipe = false;
    bool castShadows = true;
    int gbuf = 0;
    std::vector<std::pair<TimeValue, NodeTransform>> keys;
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        Reader in(iload);
        switch (iload->CurChunkID()) {
            case NODE_NAME_CHUNK:
                if (iload->ReadWStringChunk(name) != IO_OK) in.ok = false;
                break;
            case NODE_RECIPE_CHUNK:
                // The number is cast unchecked. Custom is refused after the loop, and a value that
                // Build has no case for yields an empty mesh, which is refused there as well.
                recipe.kind = static_cast<MeshRecipe::Kind>(in.I());
                recipe.size1 = in.F();
                recipe.size2 = in.F();
                recipe.segments = in.I();
                haveRecipe = true;
                break;
            case NODE_FLAGS_CHUNK:
                castShadows = in.I() != 0;
                gbuf = in.I();
                break;
            case NODE_KEY_CHUNK: {
                TimeValue t = in.I();
                NodeTransform tm;
                tm.position = in.P();
                tm.rotation = in.P();
                tm.scale = in.P();
                // Counts key chunks as they are read, so two keys at the same time both count
                // although SetTransform later keeps one.
                if (keys.size() >= static_cast<size_t>(RENDER_MAX_KEYS_PER_NODE)) {
                    RefuseAtLimit(iload, "keys in a node", keys.size() + 1,
                                  RENDER_MAX_KEYS_PER_NODE);
                    in.ok = false;
                }
                keys.push_back({t, tm});
                break;
            }
            default: break;
        }
        iload->CloseChunk();
        if (!in.ok) return IO_ERROR;
    }
    // The loop must have ended at IO_END and not on a read error, and a recipe is required; name,
    // flags and keys may be absent and keep their defaults.
    if (r != IO_END || !haveRecipe || recipe.kind == MeshRecipe::Custom) return IO_ERROR;
    // Segments and triangles are both checked before Build, so an oversized recipe is refused from
    // its numbers without allocating its mesh.
    if (recipe.segments > RENDER_MAX_SEGMENTS) {
        RefuseAtLimit(iload, "segments in a mesh", recipe.segments, RENDER_MAX_SEGMENTS);
        return IO_ERROR;
    }
    triangles += recipe.TriangleCount();
    if (triangles > RENDER_MAX_TRIANGLES) {
        RefuseAtLimit(iload, "triangles", triangles, RENDER_MAX_TRIANGLES);
        return IO_ERROR;
    }
    auto mesh = std::make_shared<Mesh>(recipe.Build());
    if (mesh->faces.empty() || !mesh->IsValid()) return IO_ERROR;
    out = std::make_unique<RenderNode>(name.data(), std::move(mesh), recipe);
    out->castShadows = castShadows;
    out->gbufId = gbuf;
    // SetTransform sorts the keys, so their order in the file does not matter; for equal times the
    // later one wins. The first call replaces the constructor's identity key, which stays if the
    // file had no keys.
    for (const auto& [t, tm] : keys) out->SetTransform(tm, t);
    return IO_OK;
}

}  // namespace

// Points to a static object, so callers must not delete it.
ClassDesc* GetRenderSceneDesc() { return &sceneDesc; }

IOResult Scene::Save(ISave* isave) {
    Writer out(isave);
    isave->BeginChunk(CAMERA_CHUNK);
    out.P(camera.position);
    out.P(camera.target);
    out.P(camera.up);
    out.F(camera.fovDegrees);
    isave->EndChunk();
    isave->BeginChunk(BACKGROUND_CHUNK);
    out.C(background.color1);
    out.C(background.color2);
    out.I(background.checkerPixels);
    isave->EndChunk();
    isave->BeginChunk(AMBIENT_CHUNK);
    out.C(ambient);
    isave->EndChunk();
    for (const PointLight& l : lights) {
        isave->BeginChunk(LIGHT_CHUNK);
        out.P(l.position);
        out.C(l.color);
        out.F(l.multiplier);
        out.I(l.castShadows ? 1 : 0);
        isave->EndChunk();
    }
    for (const auto& n : nodes_) {
        // A custom mesh has no recipe to rebuild it from, and the triangles are not stored, so the
        // whole save fails.
        if (n->Recipe().kind == MeshRecipe::Custom) return IO_ERROR;
        isave->BeginChunk(NODE_CHUNK);
        isave->BeginChunk(NODE_NAME_CHUNK);
        isave->WriteWString(n->Name().data());
        isave->EndChunk();
        isave->BeginChunk(NODE_RECIPE_CHUNK);
        out.I(n->Recipe().kind);
        out.F(n->Recipe().size1);
        out.F(n->Recipe().size2);
        out.I(n->Recipe().segments);
        isave->EndChunk();
        isave->BeginChunk(NODE_FLAGS_CHUNK);
        out.I(n->castShadows ? 1 : 0);
        out.I(n->gbufId);
        isave->EndChunk();
        // Each key gets a chunk of its own, so no key count has to be stored.
        for (const auto& [t, tm] : n->Keys()) {
            isave->BeginChunk(NODE_KEY_CHUNK);
            out.I(t);
            out.P(tm.position);
            out.P(tm.rotation);
            out.P(tm.scale);
            isave->EndChunk();
        }
        isave->EndChunk();
    }
    return out.ok ? IO_OK : IO_ERROR;
}

namespace {

// Once every reference is restored, the loaded graph's shading work is judged.
class ShadingWorkCheck : public PostLoadCallback {
public:
    explicit ShadingWorkCheck(Scene& scene) : scene_(scene) {}
    void proc(ILoad* iload) override {
        std::string why = ShadingWorkRefusal(scene_);
        if (!why.empty())
            if (auto* host = dynamic_cast<MemoryLoad*>(iload)) host->Refuse(std::move(why));
        // The object owns itself: it must come from new, and nothing may touch it after this call.
        delete this;
    }

private:
    Scene& scene_;
};

}  // namespace

IOResult Scene::Load(ILoad* iload) {
    if (auto* check = new (std::nothrow) ShadingWorkCheck(*this))
        iload->RegisterPostLoadCallback(check);
    long long triangles = 0;
    // Loading adds to the nodes already present, so their triangles count towards the limit too.
    for (const auto& n : nodes_) triangles += n->Recipe().TriangleCount();
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        Reader in(iload);
        IOResult sub = IO_OK;
        switch (iload->CurChunkID()) {
            case CAMERA_CHUNK:
                camera.position = in.P();
                camera.target = in.P();
                camera.up = in.P();
                camera.fovDegrees = in.F();
                break;
            case BACKGROUND_CHUNK:
                background.color1 = in.C();
                background.color2 = in.C();
                background.checkerPixels = in.I();
                // Zero is accepted; only a negative size fails the load.
                if (background.checkerPixels < 0) in.ok = false;
                break;
            case AMBIENT_CHUNK: ambient = in.C(); break;
            case LIGHT_CHUNK: {
                PointLight l;
                l.position = in.P();
                l.color = in.C();
                l.multiplier = in.F();
                l.castShadows = in.I() != 0;
                // The light is still added below, but the cleared flag ends the load right after
                // this chunk.
                if (lights.size() >= static_cast<size_t>(RENDER_MAX_LIGHTS)) {
                    RefuseAtLimit(iload, "lights", lights.size() + 1, RENDER_MAX_LIGHTS);
                    in.ok = false;
                }
                lights.push_back(l);
                break;
            }
            case NODE_CHUNK: {
                std::unique_ptr<RenderNode> node;
                // Tested before LoadNode, so no mesh is built for a node beyond the limit.
                if (nodes_.size() >= static_cast<size_t>(RENDER_MAX_NODES)) {
                    RefuseAtLimit(iload, "nodes", nodes_.size() + 1, RENDER_MAX_NODES);
                    sub = IO_ERROR;
                    break;
                }
                sub = LoadNode(iload, node, triangles);
                if (sub == IO_OK) nodes_.push_back(std::move(node));
                break;
            }
            default: break;
        }
        iload->CloseChunk();
        // The first failed chunk ends the load; what earlier chunks stored stays in the scene, so
        // a caller must not take it for complete.
        if (!in.ok || sub != IO_OK) return IO_ERROR;
    }
    // IO_END is the normal end of the chunks; any other result that stopped the loop is passed on
    // as it is.
    return r == IO_END ? IO_OK : r;
}

}  // namespace render
