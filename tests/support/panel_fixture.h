// Shared ground of the panel tests: a built plug-in library loaded from the plug-in
// folder, a material editor to show its objects in, and small readers of what the panel's
// controls show. Objects the test creates are freed after the editor has dropped its panel.
#pragma once
#include <gtest/gtest.h>

#include <hostapp/core/ref_ptr.h>
#include <hostapp/ui/material_editor.h>
#include <hostapp/plugins/plugin_library.h>
#include <sdk/iparamb.h>

#include <memory>
#include <string>
#include <vector>

namespace paneltest {

using Text = std::basic_string<MCHAR>;

class PluginPanel : public ::testing::Test {
protected:
    void TearDown() override;

    // Loads library (without suffix) and takes its one class descriptor.
    void Load(const char* library);
    // A new object of the library's class, freed at the end of the test.
    template <class T>
    T* Create() {
        auto* t = static_cast<T*>(desc_->Create(FALSE));
        owned_.emplace_back(t);
        return t;
    }
    // Another object to free at the end of the test.
    void Own(ReferenceTarget* t) { owned_.emplace_back(t); }
    // The dialog of the editor's rollup titled title, or null.
    HWND Page(const MCHAR* title) const;

    std::unique_ptr<PluginLibrary> library_;
    ClassDesc* desc_ = nullptr;
    std::unique_ptr<MaterialEditor> editor_;
    std::vector<RefPtr<ReferenceTarget>> owned_;
};

float SpinnerValue(HWND page, int id);
int SpinnerInt(HWND page, int id);
float SpinnerScale(HWND page, int id);
Text ButtonText(HWND page, int id);
Text ItemText(HWND page, int id);
COLORREF SwatchColor(HWND page, int id);
UINT CheckState(HWND page, int id);
IParamBlock* BlockOf(ReferenceTarget* t, int ref);
Text Literal(const char* ascii);

}  // namespace paneltest
