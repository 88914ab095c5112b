// The descriptor of one of the host's own classes: fixed names and identity, objects made
// on the host heap (null when it cannot supply one). Threads: user-interface thread only.
#pragma once
#include <sdk/plugapi.h>

#include <new>

template <class T>
class HostClassDesc : public ClassDesc {
public:
    constexpr HostClassDesc(const MCHAR* name, SClass_ID superClass, Class_ID id, int isPublic = 0,
                            const MCHAR* category = _M(""))
        : name_(name), category_(category), superClass_(superClass), id_(id), isPublic_(isPublic) {}

    int IsPublic() override { return isPublic_; }
    void* Create(BOOL) override { return new (std::nothrow) T(); }
    const MCHAR* ClassName() override { return name_; }
    const MCHAR* NonLocalizedClassName() override { return name_; }
    SClass_ID SuperClassID() override { return superClass_; }
    Class_ID ClassID() override { return id_; }
    const MCHAR* Category() override { return category_; }

private:
    const MCHAR* name_;
    const MCHAR* category_;
    SClass_ID superClass_;
    Class_ID id_;
    int isPublic_;
};
