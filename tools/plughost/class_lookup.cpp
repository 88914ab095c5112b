/*
 * Walks the host's class directory to list classes or find one by name, and uses both to reword a
 * failed creation.
 */
#include "class_lookup.h"

#include "suggest.h"

#include <hostapp/core/class_directory.h>

std::vector<std::string> ClassNames(SClass_ID sclass) {
    std::vector<std::string> names;
    for (ClassDesc* cd : AllClassDescs())
        if (cd->IsPublic() && (sclass == 0 || cd->SuperClassID() == sclass) && cd->ClassName())
            names.push_back(MSTR(cd->ClassName()).ToUTF8());
    return names;
}

ClassDesc* FindClassNamed(const std::string& name) {
    auto matches = [&](const MCHAR* text) { return text && SameName(MSTR(text).ToUTF8(), name); };
    // Non-public classes match here too, though ClassNames leaves them out; when two share a name,
    // the first in directory order wins.
    for (ClassDesc* cd : AllClassDescs())
        if (matches(cd->ClassName()) || matches(cd->NonLocalizedClassName()) ||
            matches(cd->InternalName()))
            return cd;
    return nullptr;
}

ReferenceTarget* CreateByName(RenderHost& host, const std::string& name, SClass_ID sclass,
                              std::string* error) {
    ReferenceTarget* made = host.Create(name, sclass, error);
    // If the name does belong to a class, of whatever superclass, the host's own reason stands.
    if (!made && error && !FindClassNamed(name))
        *error = "unknown class \"" + name + "\"" + SuggestionFor(name, ClassNames(sclass));
    return made;
}
