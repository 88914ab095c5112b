// libFuzzer target: any byte string compiled as a resource script by the resource
// compiler, its headers and bitmaps found in the plug-in folders (DROX_SOURCE_ROOT).
// A script may be refused with a compile error; nothing else may happen to it.
#include "cpp_emitter.h"
#include "script_parser.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::vector<std::string> IncludeDirs() {
    const char* root = std::getenv("DROX_SOURCE_ROOT");
    const std::string r = root ? root : ".";
    return {r + "/noise", r + "/utilmtl", r + "/clipboard"};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> includes = IncludeDirs();
    static const std::string path = "/tmp/drox_rc_fuzz_" + std::to_string(getpid()) + ".rc";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        rc::ResourceScript script = rc::compileScript(path, includes);
        (void)rc::emitCpp(script, "fuzz.rc");
    } catch (const rc::CompileError&) {
    }
    return 0;
}
