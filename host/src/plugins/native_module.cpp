#include "native_module.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#else
#include <dlfcn.h>
#include <elf.h>
#include <resource_registry.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#endif

#include <system_error>

namespace plugins {

#if defined(_WIN32)

namespace {
// The system's text for code, its inserts (%1, %2, ...) filled with the file's name.
std::string SystemMessage(DWORD code, const std::filesystem::path& file) {
    const std::wstring name = file.wstring();
    DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(name.c_str()),
                        reinterpret_cast<DWORD_PTR>(name.c_str()),
                        reinterpret_cast<DWORD_PTR>(name.c_str())};
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, reinterpret_cast<va_list*>(args));
    std::string message;
    if (n && text) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0,
                                              nullptr, nullptr);
        message.resize(static_cast<size_t>(bytes > 0 ? bytes : 0));
        if (bytes > 0)
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), message.data(), bytes,
                                nullptr, nullptr);
    }
    if (text) LocalFree(text);
    if (message.empty()) message = "error " + std::to_string(code);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    for (char& c : message)
        if (c == '\r' || c == '\n') c = ' ';
    return message;
}
// T read from bytes at offset; false when it is not all inside.
template <class T>
bool ReadAt(const std::vector<char>& bytes, std::size_t offset, T& value) {
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

// The first library file imports that the loader cannot find, or empty. "Module not found"
// for a file that is there means one of its imports is missing, and the system's text does
// not say which: the import table does.
std::string MissingImport(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    if (!ReadAt(bytes, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        !ReadAt(bytes, static_cast<std::size_t>(dos.e_lfanew), nt) ||
        nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return {};
    const std::size_t sections = static_cast<std::size_t>(dos.e_lfanew) +
                                 offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    // Where the section holding rva keeps it in the file; 0 for none.
    const auto inFile = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER s{};
            if (!ReadAt(bytes, sections + i * sizeof s, s)) return 0;
            const DWORD size =
                s.Misc.VirtualSize > s.SizeOfRawData ? s.Misc.VirtualSize : s.SizeOfRawData;
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size)
                return s.PointerToRawData + (rva - s.VirtualAddress);
        }
        return 0;
    };
    const DWORD table =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    const std::size_t first = table ? inFile(table) : 0;
    for (std::size_t k = 0; first && k < 1024; ++k) {
        IMAGE_IMPORT_DESCRIPTOR entry{};
        if (!ReadAt(bytes, first + k * sizeof entry, entry) || entry.Name == 0) break;
        const std::size_t at = inFile(entry.Name);
        if (at == 0 || at >= bytes.size()) continue;
        const std::string name(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at));
        // Sets of the system's own API are no files to find.
        if (name.empty() || name.starts_with("api-ms-") || name.starts_with("ext-ms-")) continue;
        if (GetModuleHandleA(name.c_str())) continue;
        HMODULE found = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!found) return name;
        FreeLibrary(found);
    }
    return {};
}

}  // namespace

NativeModule OpenNativeModule(const std::filesystem::path& file, std::string& reason) {
    // No message boxes for files the loader rejects: the caller reports them.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE module = LoadLibraryW(file.c_str());
    const DWORD code = GetLastError();
    const std::string missing = !module && code == ERROR_MOD_NOT_FOUND ? MissingImport(file) : "";
    SetThreadErrorMode(oldMode, nullptr);
    if (module == nullptr) {
        reason = SystemMessage(code, file);
        if (!missing.empty()) reason += " (" + missing + ", which it imports, is not found)";
        return {};
    }
    return {module, module};
}

void* NativeModuleExport(const NativeModule& module, const char* name) {
    if (module.handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module.handle), name));
}

void CloseNativeModule(NativeModule& module) {
    if (module.handle) FreeLibrary(static_cast<HMODULE>(module.handle));
    module = {};
}

std::filesystem::path RunningProgramFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

#else

namespace {
using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
#error "no ELF machine for this build"
#endif

// Whether [offset, offset + size) lies in a file of `length` bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t length) {
    return offset <= length && size <= length - offset;
}

// The system loader maps a library's segments as the headers describe them and faults
// when they reach past the end of the file; what it is given is checked here first.
bool CheckElfLibrary(const std::filesystem::path& file, std::string& reason) {
    std::error_code ec;
    const std::uint64_t length = std::filesystem::file_size(file, ec);
    if (ec) {
        reason = "cannot read the file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    Elf64_Ehdr eh{};
    if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) {
        reason = "not a shared library: shorter than an ELF header";
        return false;
    }
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
        reason = "not a shared library: no ELF header";
        return false;
    }
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_machine != kMachine || eh.e_type != ET_DYN) {
        reason = "not a shared library for this machine";
        return false;
    }
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 ||
        !Inside(eh.e_phoff, std::uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr), length) ||
        (eh.e_shnum != 0 &&
         (eh.e_shentsize != sizeof(Elf64_Shdr) ||
          !Inside(eh.e_shoff, std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr), length)))) {
        reason = "damaged library: its header tables lie outside the file (" +
                 std::to_string(length) + " bytes)";
        return false;
    }
    in.seekg(static_cast<std::streamoff>(eh.e_phoff));
    for (Elf64_Half i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph{};
        if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) {
            reason = "damaged library: cannot read its program headers";
            return false;
        }
        if (ph.p_type == PT_LOAD && !Inside(ph.p_offset, ph.p_filesz, length)) {
            reason = "damaged library: cut short (" + std::to_string(length) +
                     " bytes, its segments need " + std::to_string(ph.p_offset + ph.p_filesz) + ")";
            return false;
        }
    }
    return true;
}
}  // namespace

NativeModule OpenNativeModule(const std::filesystem::path& file, std::string& reason) {
    std::error_code ec;
    // A name without a slash would send dlopen searching the library path.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    const std::string name = (ec ? file : absolute).string();
    if (!CheckElfLibrary(file, reason)) return {};
    // The platform loader notifies a library once, when it is first mapped.
    void* already = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    void* handle = already ? already : dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error ? error : "unknown error";
        return {};
    }
    NativeModule module{handle, HostModuleHandleOf(handle)};
    if (already == nullptr) {
        if (auto dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"))) {
            // Done with before the library closes (see the loader's entry-point calls).
            bool threw = false;
            try {
                dllMain(module.instance, DLL_PROCESS_ATTACH, nullptr);
            } catch (...) {
                threw = true;
            }
            if (threw) {
                dlclose(handle);
                reason = "DllMain threw an exception";
                return {};
            }
        }
    }
    return module;
}

// dlsym also searches the library's dependencies; only the library's own symbols count.
void* NativeModuleExport(const NativeModule& module, const char* name) {
    if (module.handle == nullptr) return nullptr;
    void* symbol = dlsym(module.handle, name);
    if (symbol == nullptr || HostModuleHandleOfAddress(symbol) != module.instance) return nullptr;
    return symbol;
}

// No detach notification: whether this closes the last reference is not known here, and
// the library's static objects are torn down by its own exit processing either way.
void CloseNativeModule(NativeModule& module) {
    if (module.handle) dlclose(module.handle);
    module = {};
}

std::filesystem::path RunningProgramFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

#endif

}  // namespace plugins
