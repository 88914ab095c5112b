// libFuzzer target: any byte string through the scene loader. A successful load is freed
// again, so leaks and double frees show up under AddressSanitizer.
#include "scene_test_classes.h"

#include <hostapp/scenefile/scene_file.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegisterSceneTestClasses();
    SceneLoadResult r = LoadScene(data, size);
    r.roots.Clear();
    if (SceneTestNode::live != 0) std::abort();
    return 0;
}
