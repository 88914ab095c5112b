// Scene files as plughost's commands read them: a file that cannot be read is refused with
// the system's reason, a damaged one naming the file; and what the commands show of a file
// that holds a material or texture map (as edit --save writes), not a render scene.
// Threads: user-interface thread only.
#pragma once
#include <hostapp/scenefile/scene_file.h>
#include <sdk/imtl.h>

#include <string>
#include <vector>

// Whether a command's argument names a scene file (".drs", any case) rather than a class.
bool IsSceneFileName(const std::string& text);

// The file's objects. On failure, one line naming the file: "cannot read NAME: REASON" with
// the system's reason when it cannot be opened (missing, a folder, not readable), "cannot
// load NAME: REASON" when it holds no sound scene.
SceneLoadResult ReadSceneFile(const std::string& name);

// The materials and texture maps reachable from the roots, each once, depth first from the
// first root: what edit --object counts, and the first of which render and preview show of
// a file without a render scene.
std::vector<MtlBase*> EditableObjects(const SceneRoots& roots);

// The material a preview shows object on: a texture map on a new standard material's
// diffuse slot (the material then references it), a material as it is. Null with a reason
// when memory runs out.
Mtl* SampleMaterial(MtlBase* object, std::string* error);
