#include "engine/render/gl/font_textures.h"

#include <epoxy/gl.h>

namespace engine {

FontTextures::~FontTextures() {
  for (auto& [face, texture] : textures_)
    glDeleteTextures(1, &texture);
}

void FontTextures::Update(const DrawList& list) {
  for (uint64_t face : list.facesDropped) {
    if (auto it = textures_.find(face); it != textures_.end()) {
      glDeleteTextures(1, &it->second);
      textures_.erase(it);
    }
  }
  for (const DrawList::FaceImage& image : list.faceImages) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.side, image.side, 0, GL_RED, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures_[image.face] = texture;
  }
}

unsigned FontTextures::Of(uint64_t face) const {
  const auto it = textures_.find(face);
  return it == textures_.end() ? 0 : it->second;
}

}  // namespace engine
