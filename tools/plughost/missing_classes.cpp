/*
 * Joins the scene's name, the description of its missing classes and the default plug-in folder
 * into one sentence.
 */
#include "missing_classes.h"

#include <hostapp/plugins/plugin_library.h>

std::string MissingClassesLine(const SceneLoadResult& loaded, const std::string& scene) {
    if (loaded.missingClasses.empty()) return {};
    return scene + " needs " + DescribeMissingClasses(loaded.missingClasses) + ", which no " +
           "library in " + PathToUtf8(DefaultPluginFolder()) + " provides";
}
