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
// Static, so that a program with its own copy of the reader links too.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <climits>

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

RgbaImage DecodePng(const unsigned char* data, std::size_t size) {
  RgbaImage image;
  if (size > INT_MAX)
    return image;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &image.width, &image.height,
                                          &channels, 4);
  if (!pixels) {
    image.width = image.height = 0;
    return image;
  }
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) *
                                         static_cast<std::size_t>(image.height) * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace engine
