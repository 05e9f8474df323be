#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/render/draw_list.h"

namespace engine {

// The font faces' images as textures, one per face, made and dropped as a draw list says.
class FontTextures {
 public:
  FontTextures() = default;
  ~FontTextures();
  FontTextures(const FontTextures&) = delete;
  FontTextures& operator=(const FontTextures&) = delete;

  // Uploads the list's new face images and deletes the textures of the faces it dropped.
  void Update(const DrawList& list);
  // The texture of a face the list's labels read (0 for one never uploaded).
  unsigned Of(uint64_t face) const;

 private:
  std::unordered_map<uint64_t, unsigned> textures_;
};

}  // namespace engine
