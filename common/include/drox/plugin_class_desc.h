// A plug-in library's one class as data, and the descriptor the host reads it through.
//
// A library writes what its descriptor answers into one constexpr PluginClass (names,
// superclass and class ID, category, visibility, how objects are made and, for the maker's
// extension, the version, build date and copyright) and keeps one constant-initialised
// static PluginClassDesc<thatTable>. The table decides the descriptor's kind: with maker
// values it is a DroxClassDesc, which DroxLib reads; without, a plain ClassDesc. Either way
// it holds nothing beyond its host base, and every other operation keeps the base's answer.
// Threads: user-interface thread, like every descriptor query.
#pragma once
#include <drox/drox_class_desc.h>
#include <drox/resource_string.h>
#include <sdk/paramdesc.h>
#include <sdk/plugapi.h>
#include <sdk/wstr.h>

#include <optional>

namespace drox {

// A text the descriptor answers: a literal, an entry of the library's string table (asked
// through GetResourceString on every call, so it shares that buffer), or a text the host
// owns, read where it lies on every call. Made by Literal, StringTable or HostText.
struct ClassText {
    enum class From { Literal, StringTable, Host };
    From from = From::Literal;
    const MCHAR* literal = nullptr;
    int resource = 0;
    const MCHAR* const* host = nullptr;
};

constexpr ClassText Literal(const MCHAR* text) {
    return {ClassText::From::Literal, text, 0, nullptr};
}
constexpr ClassText StringTable(int id) {
    return {ClassText::From::StringTable, nullptr, id, nullptr};
}
constexpr ClassText HostText(const MCHAR* const* where) {
    return {ClassText::From::Host, nullptr, 0, where};
}

// The maker's extension values; HostVersion is always the library's LibVersion word.
struct MakerValues {
    float pluginVersion = 0.0f;
    const MCHAR* buildDate = nullptr;  // "Mmm dd yyyy", the day padded with a space
    const MCHAR* copyright = nullptr;  // one line: years and maker
};

struct PluginClass {
    ClassText name;  // ClassName and NonLocalizedClassName alike
    SClass_ID superClassID = 0;
    Class_ID classID;
    ClassText category;
    int isPublic = 0;  // 1: the class shows in the host's browsers
    // A new object (or the library's one static object); null when there is no memory.
    void* (*create)(BOOL loading) = nullptr;
    // The class's parameter description, its one published interface; null for none.
    IParamDescription* (*parameters)() = nullptr;
    std::optional<MakerValues> maker;
};

namespace class_desc_detail {

// Each answer is a constant of the table, so the table itself never needs to exist at run
// time, and only a library that keeps a text in its string table links that table's buffer.
template <const PluginClass& C, ClassText PluginClass::*Which>
const MCHAR* Answer() {
    constexpr ClassText text = C.*Which;
    if constexpr (text.from == ClassText::From::StringTable)
        return GetResourceString(text.resource);
    else if constexpr (text.from == ClassText::From::Host)
        return *text.host;
    else
        return text.literal;
}

// The host base, with the maker's four operations where the table has their values.
template <const PluginClass& C, bool Maker = C.maker.has_value()>
class Base : public ClassDesc {
public:
    constexpr Base() = default;
};

template <const PluginClass& C>
class Base<C, true> : public DroxClassDesc {
public:
    constexpr Base() = default;

    float PluginVersion() override {
        constexpr float version = C.maker->pluginVersion;
        return version;
    }
    WStr BuildDate() override {
        constexpr const MCHAR* date = C.maker->buildDate;
        return WStr(date);
    }
    ULONG HostVersion() override { return HOST_VERSION_WORD; }
    WStr CopyrightText() override {
        constexpr const MCHAR* copyright = C.maker->copyright;
        return WStr(copyright);
    }
};

}  // namespace class_desc_detail

template <const PluginClass& C>
class PluginClassDesc final : public class_desc_detail::Base<C> {
public:
    constexpr PluginClassDesc() = default;

    int IsPublic() override {
        constexpr int isPublic = C.isPublic;
        return isPublic;
    }
    void* Create(BOOL loading = FALSE) override {
        constexpr auto create = C.create;
        return create(loading);
    }
    const MCHAR* ClassName() override { return class_desc_detail::Answer<C, &PluginClass::name>(); }
    const MCHAR* NonLocalizedClassName() override {
        return class_desc_detail::Answer<C, &PluginClass::name>();
    }
    SClass_ID SuperClassID() override {
        constexpr SClass_ID superClassID = C.superClassID;
        return superClassID;
    }
    Class_ID ClassID() override {
        constexpr Class_ID classID = C.classID;
        return classID;
    }
    const MCHAR* Category() override {
        return class_desc_detail::Answer<C, &PluginClass::category>();
    }
    // Compared at run time: a sanitizer build cannot compare a function's address at compile
    // time.
    int NumInterfaces() override {
        constexpr auto parameters = C.parameters;
        return parameters != nullptr ? 1 : 0;
    }
    FPInterface* GetInterfaceAt(int i) override {
        constexpr auto parameters = C.parameters;
        return parameters != nullptr && i == 0 ? parameters() : nullptr;
    }
};

}  // namespace drox
