// A small reference target for scene-file tests, the fuzzer and its corpus: three
// references (the last one a parameter block its constructor makes, as plug-ins do in
// Reset), an integer and a name stored as its own chunks.
#pragma once
#include <hostapp/core/class_directory.h>
#include <sdk/ioapi.h>
#include <sdk/paramdesc.h>

#include <cstdint>

// Gives scene saving and loading a small object graph to work on, and a count that shows whether
// it was freed again. RegisterSceneTestClasses has to run first; the loader then finds a
// descriptor by superclass and class ID, Create makes the node, and Load fills it from its own
// chunks. The legacy node shares the storage, references and chunks of its base and adds the
// conversion of its parameter block. Both kinds count in the same static live.
class SceneTestNode : public ReferenceTarget {
public:
    static constexpr Class_ID kClassID{0x7E570001u, 0x00000001u};
    static constexpr USHORT_ID kValueChunk = 0x0100;
    static constexpr USHORT_ID kNameChunk = 0x0101;
    static constexpr int kBlockRef = 2;
    // Legacy nodes count too, through the base constructor and destructor. The scene loader fuzz
    // target aborts unless this is 0 once the roots are cleared, so it must change nowhere else.
    static inline int live = 0;

    SceneTestNode() {
        ++live;
        static ParamBlockDescID layout[] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                                            {TYPE_RGBA, nullptr, TRUE, 1}};
        // The initialiser of refs has already run, so it cannot wipe the block stored here.
        ReplaceReference(kBlockRef, CreateParameterBlock(layout, 2, 1));
    }
    ~SceneTestNode() override { --live; }

    Class_ID ClassID() override { return kClassID; }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    int NumRefs() override { return 3; }
    RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? refs[i] : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    IParamBlock* Block() { return static_cast<IParamBlock*>(refs[kBlockRef]); }
    // References 0 and 1 hold anything or nothing; the block is derived from the constructor.
    BOOL GetRefSlotKind(int i, RefSlotKind& kind) override {
        if (i != 0 && i != 1) return FALSE;
        kind.holds = RefSlotKind::ANY;
        return TRUE;
    }

    IOResult Save(ISave* isave) override {
        ULONG n = 0;
        isave->BeginChunk(kValueChunk);
        IOResult r = isave->Write(&value, sizeof value, &n);
        // Closed before r is tested, so that a failed write still leaves the chunk calls paired.
        isave->EndChunk();
        if (r != IO_OK) return r;
        isave->BeginChunk(kNameChunk);
        r = isave->WriteWString(name);
        isave->EndChunk();
        return r;
    }
    IOResult Load(ILoad* iload) override {
        IOResult r = IO_OK;
        // Chunks may come in any order: an unknown ID is skipped by CloseChunk, a repeated one
        // overwrites the earlier value, and a missing one leaves the member as it was. A failed
        // read still closes its chunk, then ends the loop.
        while (r == IO_OK && iload->OpenChunk() == IO_OK) {
            ULONG n = 0;
            if (iload->CurChunkID() == kValueChunk)
                r = iload->Read(&value, sizeof value, &n);
            else if (iload->CurChunkID() == kNameChunk)
                r = iload->ReadWStringChunk(name);
            iload->CloseChunk();
        }
        return r;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* c = new SceneTestNode();
        c->value = value;
        c->name = name;
        // At i = 2 this replaces the block that the constructor of c has just made with the clone
        // of this node's block.
        for (int i = 0; i < 3; ++i) c->ReplaceReference(i, remap.CloneRef(refs[i]));
        BaseClone(this, c, remap);
        return c;
    }

    ReferenceTarget* refs[3] = {nullptr, nullptr, nullptr};
    std::int32_t value = 0;
    MSTR name;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < 3) refs[i] = t;
    }
};

// The block's two values by name, as a plug-in describes its parameters.
constexpr ParamDesc kSceneTestParams[] = {
    {.name = _M("Size"), .type = PARAM_DESC_FLOAT, .ref = SceneTestNode::kBlockRef, .index = 0},
    {.name = _M("Tint"), .type = PARAM_DESC_COLOR, .ref = SceneTestNode::kBlockRef, .index = 1},
};

class SceneTestNodeDesc : public ClassDesc {
public:
    int NumInterfaces() override { return 1; }
    FPInterface* GetInterfaceAt(int i) override { return i == 0 ? &params_ : nullptr; }
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new SceneTestNode(); }
    const MCHAR* ClassName() override { return _M("SceneTestNode"); }
    const MCHAR* NonLocalizedClassName() override { return _M("SceneTestNode"); }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    Class_ID ClassID() override { return SceneTestNode::kClassID; }
    const MCHAR* Category() override { return _M(""); }

private:
    // GetInterfaceAt hands out the address of this member, so the descriptor must outlive every
    // user of the table.
    ParamDescTable params_{kSceneTestParams};
};

// A node whose Load hands its block to the host's converter, so that loading also runs
// the version conversion: its current layout is (float 0, colour 1, float 2), version 2.
class SceneTestLegacyNode : public SceneTestNode {
public:
    static constexpr Class_ID kClassID{0x7E570001u, 0x00000002u};
    Class_ID ClassID() override { return kClassID; }
    IOResult Load(ILoad* iload) override {
        static ParamBlockDescID v1[] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                                        {TYPE_POINT3, nullptr, TRUE, 1}};
        static ParamBlockDescID v2[] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                                        {TYPE_RGBA, nullptr, TRUE, 1},
                                        {TYPE_FLOAT, nullptr, TRUE, 2}};
        static ParamVersionDesc old[] = {ParamVersionDesc(v1, 2, 1)};
        static ParamVersionDesc current(v2, 3, 2);
        // The callback runs after Load has returned, which is why the tables it points to are
        // static. From version 1 to 2 the block grows from two entries to three: ID 1 turns from a
        // point into a colour, and ID 2 is new.
        iload->RegisterPostLoadCallback(new ParamBlockPLCB(old, 1, &current, this, kBlockRef));
        return SceneTestNode::Load(iload);
    }
};

// Only the class ID and Create differ; the class name and parameter table are inherited, and
// indices 0 and 1 still mean float and colour in the three-entry layout.
class SceneTestLegacyNodeDesc : public SceneTestNodeDesc {
public:
    void* Create(BOOL) override { return new SceneTestLegacyNode(); }
    Class_ID ClassID() override { return SceneTestLegacyNode::kClassID; }
};

// Registers the test classes once per program.
inline void RegisterSceneTestClasses() {
    // Each descriptor is declared before its registrar, so it is built earlier and destroyed
    // later. Repeated calls, one per fuzz input, find the statics already built.
    static SceneTestNodeDesc desc;
    static HostClassRegistrar registrar(&desc);
    static SceneTestLegacyNodeDesc legacyDesc;
    static HostClassRegistrar legacyRegistrar(&legacyDesc);
}
