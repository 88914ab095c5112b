// Classes by the name a user types: the host's Create, with the nearest class names
// suggested when no class goes by the name.
// Threads: user-interface thread only.
#pragma once
#include "demo_scene.h"

#include <string>
#include <vector>

// The shown names of the public classes (those a user picks from a list) of superclass
// sclass (0: any); the host's parts, such as parameter blocks, are left out.
std::vector<std::string> ClassNames(SClass_ID sclass);
// A new object of the class, as RenderHost::Create; an unknown name's reason ends with
// "did you mean ...?" or the list of classes.
ReferenceTarget* CreateByName(RenderHost& host, const std::string& name, SClass_ID sclass,
                              std::string* error);
// The class descriptor of that name (shown, non-localised or internal, any case), or null.
ClassDesc* FindClassNamed(const std::string& name);
