// A plug-in library shows the host its five entry points (and, on Linux, DllMain) and
// nothing else: no descriptor, no buffer, no helper of the frame.
#include "module_frame_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <elf.h>
#endif

namespace {

using frametest::PluginFile;

// Collects the names a built plug-in exports from the binary itself and compares the whole set
// with a fixed list, so an extra name fails just as a missing one does. On Windows the library is
// loaded and its export directory is walked in memory; elsewhere the file is read from disk as a
// 64-bit ELF image without being loaded. A second test goes through the host's loader and asks by
// name for internal functions, which must not be found. Both tests run once for each library
// listed here.
const char* const kPlugins[] = {"Grainfield", "Overcoat", "Swatchbin"};

#if defined(_WIN32)

// The names in the export directory of a loaded module.
std::set<std::string> ExportedNames(HMODULE module) {
    std::set<std::string> names;
    // A module handle is the address the image is mapped at. The offsets in its headers are
    // relative to that address, so adding them to base is enough.
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero address means there is no export directory; going on would read the image's own
    // header as one.
    if (dir.VirtualAddress == 0) return names;
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    // NumberOfNames counts named exports, so one exported by ordinal alone would not appear in the
    // set.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
    return names;
}

const std::set<std::string> kExpected = {"CanAutoDefer", "LibClassDesc", "LibDescription",
                                         "LibNumberClasses", "LibVersion"};

#else

// Defined global and weak symbols of the file's dynamic symbol table.
std::set<std::string> ExportedNames(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> image((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    // Headers are copied out with memcpy because a char buffer promises no alignment for the ELF
    // structures.
    std::memcpy(&header, image.data(), sizeof header);
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section,
                    image.data() + header.e_shoff + static_cast<size_t>(i) * header.e_shentsize,
                    sizeof section);
        // The dynamic symbol table is what the dynamic linker searches; the full symbol table may
        // also list internal names and does not count here.
        if (section.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        // For a symbol table, sh_link is the index of the section that holds its names.
        std::memcpy(&strings,
                    image.data() + header.e_shoff +
                        static_cast<size_t>(section.sh_link) * header.e_shentsize,
                    sizeof strings);
        // The bound stops before a partial entry: with 24-byte symbols, a 50-byte section would
        // give offsets 0 and 24, since 48 + 24 exceeds 50.
        for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size;
             offset += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + section.sh_offset + offset, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are imports. Weak and unique symbols count as exports because
            // inline functions and templates can leak out that way.
            if (sym.st_shndx == SHN_UNDEF ||
                (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE)) {
                continue;
            }
            names.insert(image.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

const std::set<std::string> kExpected = {"CanAutoDefer",   "DllMain",          "LibClassDesc",
                                         "LibDescription", "LibNumberClasses", "LibVersion"};

#endif

class ExportTableTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportTableTest, OnlyTheEntryPoints) {
    const std::filesystem::path file = PluginFile(GetParam());
#if defined(_WIN32)
    frametest::ResidentLibrary library(file);
    ASSERT_TRUE(library.loaded()) << file;
    // Looking names up one by one tells which is missing; the set comparison after it also catches
    // extras.
    for (const std::string& name : kExpected)
        EXPECT_NE(library.symbol(name.c_str()), nullptr) << name;
    EXPECT_EQ(ExportedNames(static_cast<HMODULE>(library.handle())), kExpected);
#else
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(ExportedNames(file), kExpected);
#endif
}

TEST_P(ExportTableTest, InternalNamesAreNotFound) {
    PluginLoadResult loaded = LoadPluginLibrary(PluginFile(GetParam()));
    ASSERT_TRUE(loaded) << loaded.message;
    // The _Z spellings are the Itanium C++ mangled forms, such as _Z17GetResourceStringi for
    // GetResourceString(int), so a function is caught with or without C linkage.
    for (const char* name :
         {"hInstance", "PluginLibraryDescription", "_Z24PluginLibraryDescriptionv",
          "_Z22PluginLibraryClassDescv", "_Z17GetResourceStringi", "GetResourceString",
          "_Z12GetNoiseDescv", "_Z14GetNullMtlDescv", "_Z16GetSwatchbinDescv"}) {
        EXPECT_EQ(loaded.library->FindExport(name), nullptr) << name;
    }
    // A lookup that must succeed, so the nulls above cannot come from a FindExport that finds
    // nothing.
    EXPECT_NE(loaded.library->FindExport("LibVersion"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Plugins, ExportTableTest, ::testing::ValuesIn(kPlugins),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
