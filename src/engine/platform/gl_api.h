#pragma once

namespace engine {

// Which OpenGL the window draws with: desktop 3.3 core where the driver makes it and OpenGL ES
// 3.0 where it does not (phones), or one of the two and nothing else.
enum class GlApi { Any, Core, Es };

}  // namespace engine
