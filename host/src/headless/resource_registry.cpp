// Resources of loaded modules: each module's generated tables, found by module
// handle (the module's load base, as on Windows), and the string lookup on them.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

#include <resource_registry.h>
#include <windows.h>

namespace {

struct ModuleTables {
    const void* base;
    const ResourceTables* tables;
};

// The one registry of the process. Built on first use, since modules register
// from their static initialisers, and never destroyed, since they withdraw
// from their static destructors, which may run after this library's.
class Registry {
public:
    static Registry& Instance() {
        alignas(Registry) static unsigned char storage[sizeof(Registry)];
        static Registry* const registry = new (storage) Registry();
        return *registry;
    }

    void Add(const void* base, const ResourceTables* tables) {
        std::unique_lock lock(mutex_);
        modules_.push_back({base, tables});
    }

    void Remove(const void* base, const ResourceTables* tables) {
        std::unique_lock lock(mutex_);
        const auto it = std::find_if(modules_.begin(), modules_.end(), [&](const ModuleTables& m) {
            return m.base == base && m.tables == tables;
        });
        if (it != modules_.end()) modules_.erase(it);
    }

    // Calls visit(tables) for each table set of the module until it returns non-null.
    template <typename Result, typename Visit>
    Result* Find(const void* base, Visit visit) const {
        std::shared_lock lock(mutex_);
        for (const ModuleTables& m : modules_) {
            if (m.base != base) continue;
            if (Result* found = visit(*m.tables)) return found;
        }
        return nullptr;
    }

private:
    Registry() = default;
    mutable std::shared_mutex mutex_;
    std::vector<ModuleTables> modules_;
};

const void* ModuleBase(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

const void* MainProgramBase() {
    static const void* const base = [] {
        void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
        const void* found = self ? static_cast<const void*>(HostModuleHandleOf(self)) : nullptr;
        if (self) dlclose(self);
        return found;
    }();
    return base;
}

const void* ResolveInstance(HINSTANCE instance) {
    return instance ? static_cast<const void*>(instance) : MainProgramBase();
}

bool SameName(const WCHAR* a, LPCWSTR b) {
    if (a == nullptr) return false;
    for (;; ++a, ++b) {
        WCHAR cb = *b;
        if (cb >= u'a' && cb <= u'z') cb = static_cast<WCHAR>(cb - u'a' + u'A');
        if (*a != cb) return false;
        if (*a == 0) return true;
    }
}

template <typename Resource>
const Resource* FindNamed(const Resource* list, std::size_t count, LPCWSTR name) {
    for (std::size_t i = 0; i < count; ++i) {
        const Resource& r = list[i];
        if (IS_INTRESOURCE(name) ? (r.name == nullptr && r.id == reinterpret_cast<ULONG_PTR>(name))
                                 : SameName(r.name, name)) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

void HostRegisterModuleResources(const void* addressInModule, const ResourceTables* tables) {
    const void* base = ModuleBase(addressInModule);
    if (base && tables) Registry::Instance().Add(base, tables);
}

void HostUnregisterModuleResources(const void* addressInModule, const ResourceTables* tables) {
    const void* base = ModuleBase(addressInModule);
    if (base && tables) Registry::Instance().Remove(base, tables);
}

HINSTANCE HostModuleHandleOf(void* dlopenHandle) {
    if (dlopenHandle == nullptr) return nullptr;
    link_map* map = nullptr;
    if (dlinfo(dlopenHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
    // The dynamic section lies inside the module; its mapping gives the load base.
    return HostModuleHandleOfAddress(map->l_ld);
}

HINSTANCE HostModuleHandleOfAddress(const void* addressInModule) {
    return static_cast<HINSTANCE>(const_cast<void*>(ModuleBase(addressInModule)));
}

const ResourceString* HostFindStringResource(HINSTANCE instance, UINT id) {
    const WORD key = static_cast<WORD>(id & 0xFFFF);
    return Registry::Instance().Find<const ResourceString>(
        ResolveInstance(instance), [key](const ResourceTables& t) -> const ResourceString* {
            const ResourceString* end = t.strings + t.stringCount;
            const ResourceString* it = std::lower_bound(
                t.strings, end, key, [](const ResourceString& s, WORD k) { return s.id < k; });
            return it != end && it->id == key ? it : nullptr;
        });
}

const DialogResource* HostFindDialogResource(HINSTANCE instance, LPCWSTR name) {
    return Registry::Instance().Find<const DialogResource>(
        ResolveInstance(instance),
        [name](const ResourceTables& t) { return FindNamed(t.dialogs, t.dialogCount, name); });
}

const BitmapResource* HostFindBitmapResource(HINSTANCE instance, LPCWSTR name) {
    return Registry::Instance().Find<const BitmapResource>(
        ResolveInstance(instance),
        [name](const ResourceTables& t) { return FindNamed(t.bitmaps, t.bitmapCount, name); });
}

// The platform's semantics: counts in UTF-16 code units; copies at most
// bufferMax - 1 of them and a terminating zero; bufferMax 0 hands out a
// read-only pointer to the text itself (not zero-terminated in general).
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr) return 0;
    const ResourceString* s = HostFindStringResource(instance, id);
    if (bufferMax == 0) {
        if (s == nullptr) return 0;
        *reinterpret_cast<LPCWSTR*>(buffer) = s->text;
        return s->length;
    }
    if (bufferMax < 0) return 0;
    const int copied = s ? std::min<int>(s->length, bufferMax - 1) : 0;
    if (copied > 0) std::memcpy(buffer, s->text, static_cast<std::size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}

// Modules are never told of threads here, so there is nothing to switch off.
BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

}  // extern "C"
