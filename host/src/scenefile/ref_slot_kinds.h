// What each reference slot of a loaded object may hold, for the scene loader.
//
// A maker's own declaration (GetRefSlotKind) comes first. Otherwise the kinds are derived
// once per class from a fresh object made through the class's descriptor, which is then
// deleted again: a slot its constructor filled needs an object of the same superclass and
// class; a slot that takes the object handed to SetSubTexmap (SetSubMtl) holds a texmap (a
// material) or none; every other slot holds none.
//
// Threads: user-interface thread only.
#pragma once
#include <sdk/iparamb.h>
#include <sdk/plugapi.h>
#include <sdk/ref.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The layout of a parameter block: its version and its parameters' types.
struct BlockLayout {
    DWORD version = 0;
    std::vector<int> types;
    bool operator==(const BlockLayout&) const = default;
};

class RefSlotKinds {
public:
    // What slot i of maker, an object made through cd, may hold.
    RefSlotKind Of(ReferenceMaker& maker, ClassDesc& cd, int i);
    // The layout of the parameter block a fresh object of cd holds in slot i; null when it
    // holds none there.
    const BlockLayout* FreshBlock(ClassDesc& cd, int i);

    // What a fresh object of a class shows.
    struct Derivation {
        std::vector<RefSlotKind> kinds;
        std::vector<std::pair<int, BlockLayout>> blocks;  // slot, layout
    };

private:
    const Derivation& Derived(ClassDesc& cd);
    std::unordered_map<ClassDesc*, Derivation> derived_;
};

// The layout of block.
BlockLayout LayoutOf(IParamBlock& block);
// "version 3 with 7 parameters", for messages.
std::string DescribeLayout(const BlockLayout& layout);
// The parameters both layouts have whose types differ: "parameter 1 is an integer in the
// file, a float in the class, ..."; empty when none.
std::string DescribeLayoutDifference(const BlockLayout& file, const BlockLayout& cls);

// Empty when target fits kind, else why not as a phrase ("needs a texture map, holds a
// material (Standard)"). unknownClass: the file's object there is of a class this host
// does not know, so target is null.
std::string RefSlotMisfit(const RefSlotKind& kind, ReferenceTarget* target, bool unknownClass);

// "texture map", for messages.
std::string SuperClassName(SClass_ID sc);

// "material (Standard)", for messages.
std::string DescribeObject(ReferenceTarget& t);
