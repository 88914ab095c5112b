// The directory of creatable classes.
#include <hostapp/core/class_directory.h>

#include <algorithm>

namespace {

// Built on first use so that registrars of every translation unit find it constructed,
// and destroyed after them.
std::vector<ClassDesc*>& Directory() {
    static std::vector<ClassDesc*> descs;
    return descs;
}

// Compares the text, not the pointers; a null name matches nothing, not even another null.
bool SameName(const MCHAR* a, const MCHAR* b) {
    return a && b && std::basic_string_view<MCHAR>(a) == std::basic_string_view<MCHAR>(b);
}

}  // namespace

// Keeps at most one entry per pair of superclass and class ID: a later descriptor with the same
// pair takes over the earlier one's position.
void RegisterClassDesc(ClassDesc* cd) {
    if (!cd) return;
    auto& dir = Directory();
    for (auto& existing : dir) {
        if (existing == cd) return;
        if (existing->SuperClassID() == cd->SuperClassID() &&
            existing->ClassID() == cd->ClassID()) {
            existing = cd;
            return;
        }
    }
    dir.push_back(cd);
}

// A descriptor that was replaced is no longer listed, so removing it leaves its successor
// registered.
void UnregisterClassDesc(ClassDesc* cd) {
    auto& dir = Directory();
    dir.erase(std::remove(dir.begin(), dir.end(), cd), dir.end());
}

ClassDesc* FindClassDesc(SClass_ID superClass, Class_ID id) {
    for (ClassDesc* cd : Directory()) {
        if (cd->SuperClassID() == superClass && cd->ClassID() == id) return cd;
    }
    return nullptr;
}

ClassDesc* FindClassDescByName(const MCHAR* className) {
    if (!className) return nullptr;
    for (ClassDesc* cd : Directory()) {
        // Both names are tried per descriptor, so the earliest entry matching by either wins.
        if (SameName(cd->ClassName(), className) ||
            SameName(cd->NonLocalizedClassName(), className))
            return cd;
    }
    return nullptr;
}

// Returns a copy, which later registrations do not change.
std::vector<ClassDesc*> AllClassDescs() { return Directory(); }
