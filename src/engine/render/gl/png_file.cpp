#include "engine/render/gl/png_file.h"

#include <cerrno>

// The single-header library is not warning-clean; its implementation lives in this file only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_ERRORS
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/platform/file_ops.h"

namespace engine {

int WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return EINVAL;
  // Encoded in memory, then written by the one file writer: it never blocks on a FIFO, never
  // writes into a device and checks the close.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0)
    return ENOMEM;
  return FileOps::Posix().WriteFile(path, png);
}

}  // namespace engine
