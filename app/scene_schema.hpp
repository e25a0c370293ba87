#pragma once
// The JSON Schema of scene and template files, built from the component registry, so editors
// know every component type and field the loader accepts.
#include <nlohmann/json.hpp>

#include "platform/core/registry.hpp"

namespace app {

nlohmann::json scene_schema(const platform::ComponentRegistry& registry);

}  // namespace app
