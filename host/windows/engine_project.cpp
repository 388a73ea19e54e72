/*
 * Fills the engine's C struct with pointers borrowed from a project's own strings, so no text is
 * copied.
 */
#include "engine_project.h"

namespace quorvel::host {

EngineProject::View::View(const EngineProject& project) {
    for (const std::string& argument : project.arguments)
        arguments_.push_back(argument.c_str());
    project_.assetsPath = project.assetsPath.c_str();
    project_.icuDataPath = project.icuDataPath.c_str();
    project_.modulePath = project.modulePath.c_str();
    project_.entryPoint = project.entryPoint.c_str();
    project_.argumentCount = static_cast<int32_t>(arguments_.size());
    // Taken after the last push_back, which may move the array.
    project_.arguments = arguments_.data();
    project_.options = 0;
}

}  // namespace quorvel::host
