/*
 * Checks registering, looking up, replacing and removing class descriptors in the process-wide
 * directory. Lookups go by superclass and class id together, or by name. Sizes are compared with a
 * count taken at the start, since other descriptors may already be registered.
 */
#include <hostapp/core/class_directory.h>

#include <gtest/gtest.h>

namespace {

// Only the id and name vary per instance. The name pointer is stored without copying, so the
// string must outlive the descriptor.
class Desc : public ClassDesc {
public:
    Desc(Class_ID id, const MCHAR* name) : id_(id), name_(name) {}
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return nullptr; }
    const MCHAR* ClassName() override { return name_; }
    const MCHAR* NonLocalizedClassName() override { return _M("NonLocalised"); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return id_; }
    const MCHAR* Category() override { return _M(""); }

private:
    Class_ID id_;
    const MCHAR* name_;
};

TEST(ClassDirectory, RegisterFindReplaceAndUnregister) {
    Desc first(Class_ID(0x7E5700F0u, 1), _M("First"));
    Desc twin(Class_ID(0x7E5700F0u, 1), _M("Twin"));
    size_t before = AllClassDescs().size();
    {
        HostClassRegistrar reg(&first);
        EXPECT_EQ(FindClassDesc(TEXMAP_CLASS_ID, Class_ID(0x7E5700F0u, 1)), &first);
        EXPECT_EQ(FindClassDesc(MATERIAL_CLASS_ID, Class_ID(0x7E5700F0u, 1)), nullptr)
            << "superclass is part of the identity";
        EXPECT_EQ(FindClassDesc(TEXMAP_CLASS_ID, Class_ID(0x7E5700F0u, 2)), nullptr);
        EXPECT_EQ(FindClassDescByName(_M("First")), &first);
        // Either name finds the descriptor, the non-localised one included.
        EXPECT_EQ(FindClassDescByName(_M("NonLocalised")), &first);
        RegisterClassDesc(&twin);
        EXPECT_EQ(FindClassDesc(TEXMAP_CLASS_ID, Class_ID(0x7E5700F0u, 1)), &twin)
            << "same identity replaces";
        // Replacing first with twin keeps the count at one above the start.
        EXPECT_EQ(AllClassDescs().size(), before + 1);
        UnregisterClassDesc(&twin);
    }
    EXPECT_EQ(FindClassDesc(TEXMAP_CLASS_ID, Class_ID(0x7E5700F0u, 1)), nullptr);
    EXPECT_EQ(AllClassDescs().size(), before);
    EXPECT_EQ(FindClassDescByName(nullptr), nullptr);
}

}  // namespace
