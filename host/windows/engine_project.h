#pragma once
// What the host starts the engine with: the data paths, the entry point and its arguments.
#include <string>
#include <vector>

#include "quorvel_embedding.h"

namespace quorvel::host {

struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring modulePath;
    std::string entryPoint;  // "" starts the module's default entry point
    std::vector<std::string> arguments;

    // The C view of this project for createEngine. Valid while this project and the returned
    // object live, and until either is changed.
    class View {
    public:
        explicit View(const EngineProject& project);
        const QvEngineProject* get() const { return &project_; }

    private:
        std::vector<const char*> arguments_;
        QvEngineProject project_{};
    };
};

}  // namespace quorvel::host
