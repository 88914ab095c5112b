// Reference slot kinds: declared by the maker or derived from a fresh object of its class.
#include "ref_slot_kinds.h"

#include "object_holder.h"

#include <hostapp/core/class_directory.h>
#include <hostapp/mtl/inert_mtl.h>
#include <sdk/imtl.h>

#include <algorithm>
#include <cstdio>

namespace {

// Stand-ins handed to SetSubTexmap and SetSubMtl to see which slot takes them; never
// shaded, never registered.
class ProbeTexmap : public InertTexmap {
public:
    AColor EvalColor(ShadeContext&) override { return AColor(0, 0, 0, 0); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(0, 0, 0); }
};

class ProbeMtl : public InertMtl {
public:
    void Shade(ShadeContext&) override {}
};

// Gates the static_cast to MtlBase in DeriveKinds, so it may name only superclasses whose objects
// derive from MtlBase.
bool IsMtlBase(SClass_ID sc) {
    return sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID || sc == XYZGEN_CLASS_ID ||
           sc == TEXOUTPUT_CLASS_ID;
}

// Marks the slots of t that hold probe as holding superClass or none.
void MarkProbed(ReferenceTarget& t, ReferenceTarget* probe, SClass_ID superClass,
                std::vector<RefSlotKind>& kinds) {
    for (int s = 0; s < static_cast<int>(kinds.size()); ++s) {
        RefSlotKind& k = kinds[static_cast<size_t>(s)];
        // A slot the constructor filled keeps its stricter kind, superclass and class, even if the
        // probe has displaced that object.
        if (t.GetReference(s) != probe || k.required) continue;
        k.holds = RefSlotKind::SUPERCLASS;
        k.superClass = superClass;
        // Class_ID(0, 0) stands for any class of the superclass; RefSlotMisfit reads it that way.
        k.classID = Class_ID(0, 0);
    }
}

// Hands probe, held by holder, to each of `count` slots through set(j, probe), notes where
// it went, and takes it back; then lets go of the probe.
template <class Set>
void ProbeSlots(ReferenceTarget& t, ObjectHolder& holder, ReferenceTarget* probe,
                SClass_ID superClass, int count, std::vector<RefSlotKind>& kinds, Set set) {
    // The holder's reference counts as a dependent, so the probe survives being handed in and
    // taken back on each round.
    const int held = holder.Add(probe);
    for (int j = 0; j < count; ++j) {
        set(j, probe);
        // Must come before the probe is taken back, since the slots are compared with the probe's
        // address.
        MarkProbed(t, probe, superClass, kinds);
        set(j, nullptr);
        // A maker that kept it anyway lets go of it here.
        for (int s = 0; s < t.NumRefs(); ++s) {
            if (t.GetReference(s) == probe) t.ReplaceReference(s, nullptr, FALSE);
        }
    }
    // Empties the holder's slot but keeps its place, so the indices of earlier entries stay valid.
    holder.DeleteReference(held);
}

// Makes one throwaway object of the class, records what its constructor put in each slot, then
// probes the remaining slots of materials and maps. The result is empty when the class yields no
// reference target, and Of then answers every slot with a default kind.
RefSlotKinds::Derivation DeriveKinds(ClassDesc& cd) {
    RefSlotKinds::Derivation derived;
    std::vector<RefSlotKind>& kinds = derived.kinds;
    // Must precede Create: what a utility hands out is no reference target, so the cast below
    // would not apply to it.
    if (cd.SuperClassID() == UTILITY_CLASS_ID) return derived;
    void* made = cd.Create(TRUE);
    // A void pointer carries no type, so it goes back to Animatable first; only then can
    // dynamic_cast test for a reference target.
    auto* t = made ? dynamic_cast<ReferenceTarget*>(static_cast<Animatable*>(made)) : nullptr;
    if (!t) return derived;
    ObjectHolder holder;
    // Held from here on, the object is freed on any way out of the function.
    holder.Add(t);
    // Slots that neither the constructor nor a probe fills keep the default RefSlotKind. The max
    // stops a negative count from turning into a huge size.
    kinds.resize(static_cast<size_t>(std::max(t->NumRefs(), 0)));
    for (int s = 0; s < t->NumRefs(); ++s) {
        if (ReferenceTarget* r = t->GetReference(s)) {
            RefSlotKind& k = kinds[static_cast<size_t>(s)];
            k.holds = RefSlotKind::SUPERCLASS;
            k.superClass = r->SuperClassID();
            k.classID = r->ClassID();
            // Set before any probing, because MarkProbed passes over required slots.
            k.required = true;
            // The layout is copied out by value, since the block itself goes when the holder frees
            // the fresh object.
            if (r->SuperClassID() == PARAMETER_BLOCK_CLASS_ID)
                derived.blocks.emplace_back(s, LayoutOf(*static_cast<IParamBlock*>(r)));
        }
    }
    if (IsMtlBase(t->SuperClassID())) {
        auto* m = static_cast<MtlBase*>(t);
        ProbeSlots(*t, holder, new ProbeTexmap(), TEXMAP_CLASS_ID, m->NumSubTexmaps(), kinds,
                   [&](int j, ReferenceTarget* p) { m->SetSubTexmap(j, static_cast<Texmap*>(p)); });
    }
    // Sub-materials exist only on Mtl, so this test is narrower than the one for maps above.
    if (t->SuperClassID() == MATERIAL_CLASS_ID) {
        auto* mtl = static_cast<Mtl*>(t);
        ProbeSlots(*t, holder, new ProbeMtl(), MATERIAL_CLASS_ID, mtl->NumSubMtls(), kinds,
                   [&](int j, ReferenceTarget* p) { mtl->SetSubMtl(j, static_cast<Mtl*>(p)); });
    }
    return derived;  // the holder deletes the object and the probes
}

std::string ClassNameOf(SClass_ID sc, Class_ID id) {
    ClassDesc* cd = FindClassDesc(sc, id);
    const MCHAR* name = cd ? cd->NonLocalizedClassName() : nullptr;
    return name ? MSTR(name).ToUTF8() : std::string();
}

// Looks only at a lower-case first letter: "output stage" gets "an", while "UV stage" rightly gets
// "a" because a capital U is not in the list.
std::string Article(const std::string& noun) {
    return (!noun.empty() && std::string("aeiou").find(noun[0]) != std::string::npos ? "an "
                                                                                     : "a ") +
           noun;
}

}  // namespace

std::string SuperClassName(SClass_ID sc) {
    switch (sc) {
        case MATERIAL_CLASS_ID: return "material";
        case TEXMAP_CLASS_ID: return "texture map";
        case PARAMETER_BLOCK_CLASS_ID: return "parameter block";
        case XYZGEN_CLASS_ID: return "coordinates stage";
        case TEXOUTPUT_CLASS_ID: return "output stage";
        case UVGEN_CLASS_ID: return "UV stage";
        case REF_TARGET_CLASS_ID: return "reference target";
        default: {
            // The fixed text takes 23 characters, so eight hex digits and the terminator fill the
            // 32 bytes exactly; snprintf would cut anything longer.
            char text[32];
            std::snprintf(text, sizeof text, "object of superclass 0x%lX",
                          static_cast<unsigned long>(sc));
            return text;
        }
    }
}

// Asks the maker first and falls back on the derivation cached for cd, so cd has to be the
// descriptor that made the maker. An index outside the derived slots gives a default RefSlotKind.
RefSlotKind RefSlotKinds::Of(ReferenceMaker& maker, ClassDesc& cd, int i) {
    RefSlotKind kind;
    if (maker.GetRefSlotKind(i, kind)) return kind;
    const auto& derived = Derived(cd).kinds;
    return i >= 0 && i < static_cast<int>(derived.size()) ? derived[static_cast<size_t>(i)]
                                                          : RefSlotKind();
}

// The pointer leads into the cache. An unordered_map does not move its elements when it grows, so
// it stays valid through later lookups, for as long as this RefSlotKinds lives.
const BlockLayout* RefSlotKinds::FreshBlock(ClassDesc& cd, int i) {
    for (const auto& [slot, layout] : Derived(cd).blocks)
        if (slot == i) return &layout;
    return nullptr;
}

// Types are stored in parameter order, so comparing two layouts compares the version, the count
// and the type at each index.
BlockLayout LayoutOf(IParamBlock& block) {
    BlockLayout layout;
    layout.version = block.GetVersion();
    for (int i = 0; i < block.NumParams(); ++i)
        layout.types.push_back(static_cast<int>(block.GetParameterType(i)));
    return layout;
}

std::string DescribeLayout(const BlockLayout& layout) {
    return "version " + std::to_string(layout.version) + " with " +
           std::to_string(layout.types.size()) + " parameters";
}

// Only indices present in both layouts are compared. With a float and an integer in the file
// against a float, a float and a switch in the class, the text is "parameter 1 is an integer in
// the file, a float in the class"; the extra third parameter goes unmentioned.
std::string DescribeLayoutDifference(const BlockLayout& file, const BlockLayout& cls) {
    const auto type = [](int t) -> std::string {
        switch (t) {
            case TYPE_FLOAT: return "a float";
            case TYPE_INT: return "an integer";
            case TYPE_RGBA: return "a colour";
            case TYPE_POINT3: return "a point";
            case TYPE_BOOL: return "a switch";
            default: return "of type " + std::to_string(t);
        }
    };
    std::string text;
    const std::size_t shared = std::min(file.types.size(), cls.types.size());
    for (std::size_t i = 0; i < shared; ++i)
        if (file.types[i] != cls.types[i])
            text += (text.empty() ? "" : ", ") + std::string("parameter ") + std::to_string(i) +
                    " is " + type(file.types[i]) + " in the file, " + type(cls.types[i]) +
                    " in the class";
    return text;
}

// The cache is keyed by the descriptor's address. An empty derivation is stored too, so a class
// that makes no object is tried just once.
const RefSlotKinds::Derivation& RefSlotKinds::Derived(ClassDesc& cd) {
    auto it = derived_.find(&cd);
    if (it == derived_.end()) it = derived_.emplace(&cd, DeriveKinds(cd)).first;
    return it->second;
}

// The object's own class name comes first, then the directory's; with neither, the superclass name
// stands alone.
std::string DescribeObject(ReferenceTarget& t) {
    MSTR name;
    t.GetClassName(name, false);
    std::string cls =
        name.data() && name.data()[0] ? name.ToUTF8() : ClassNameOf(t.SuperClassID(), t.ClassID());
    std::string text = SuperClassName(t.SuperClassID());
    return cls.empty() ? text : text + " (" + cls + ")";
}

// Builds both halves of the message first, then decides whether they are needed.
std::string RefSlotMisfit(const RefSlotKind& kind, ReferenceTarget* target, bool unknownClass) {
    std::string needs;
    switch (kind.holds) {
        case RefSlotKind::ANY: needs = "a reference target"; break;
        case RefSlotKind::SUPERCLASS: {
            needs = Article(SuperClassName(kind.superClass));
            if (!(kind.classID == Class_ID(0, 0))) {
                std::string cls = ClassNameOf(kind.superClass, kind.classID);
                if (!cls.empty()) needs += " (" + cls + ")";
            }
            break;
        }
        case RefSlotKind::NOTHING: needs = "none"; break;
    }
    std::string holds = target         ? "holds " + Article(DescribeObject(*target))
                        : unknownClass ? "holds an object of a class this host does not know"
                                       : "holds none";
    if (!target) {
        // An empty slot is a misfit only where the constructor or the maker's declaration requires
        // an object. A reference to an object of an unknown class therefore loads as empty in an
        // optional slot and is refused in a required one.
        if (!kind.required) return {};
        return "needs " + needs + ", " + holds;
    }
    bool fits = false;
    switch (kind.holds) {
        case RefSlotKind::ANY: fits = true; break;
        case RefSlotKind::SUPERCLASS:
            // The superclass must match exactly, and so must the class when the kind names one.
            fits = target->SuperClassID() == kind.superClass &&
                   (kind.classID == Class_ID(0, 0) || target->ClassID() == kind.classID);
            break;
        case RefSlotKind::NOTHING: fits = false; break;
    }
    return fits ? std::string() : "needs " + needs + ", " + holds;
}
