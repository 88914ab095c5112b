// DroxClassDesc: the maker's extension of the host's class descriptor, which DroxLib reads
// to show a plug-in's about panel. Four operations follow all of ClassDesc's own, in this
// order; HostVersion always answers what the library's LibVersion export answers.
// Threads: user-interface thread, like every descriptor query.
#pragma once
#include <sdk/plugapi.h>
#include <sdk/wstr.h>

class DroxClassDesc : public ClassDesc {
public:
    constexpr DroxClassDesc() = default;

    virtual float PluginVersion() = 0;
    // "Mmm dd yyyy", the day padded with a space to two characters.
    virtual WStr BuildDate() = 0;
    virtual ULONG HostVersion() = 0;
    // One line: years and maker.
    virtual WStr CopyrightText() = 0;
};

// The descriptor as a DroxClassDesc, or null when it is a plain ClassDesc. Descriptors
// come from other libraries, so this relies on the runtime's type identity by name,
// which holds across libraries on both platforms even with hidden symbols.
inline DroxClassDesc* AsDroxClassDesc(ClassDesc* cd) { return dynamic_cast<DroxClassDesc*>(cd); }
