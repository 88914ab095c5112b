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
#include <sdk/plugapi.h>
#include <sdk/ref.h>

#include <string>
#include <unordered_map>
#include <vector>

class RefSlotKinds {
public:
    // What slot i of maker, an object made through cd, may hold.
    RefSlotKind Of(ReferenceMaker& maker, ClassDesc& cd, int i);

private:
    const std::vector<RefSlotKind>& Derived(ClassDesc& cd);
    std::unordered_map<ClassDesc*, std::vector<RefSlotKind>> derived_;
};

// Empty when target fits kind, else why not as a phrase ("needs a texture map, holds a
// material (Standard)"). unknownClass: the file's object there is of a class this host
// does not know, so target is null.
std::string RefSlotMisfit(const RefSlotKind& kind, ReferenceTarget* target, bool unknownClass);

// "material (Standard)", for messages.
std::string DescribeObject(ReferenceTarget& t);
