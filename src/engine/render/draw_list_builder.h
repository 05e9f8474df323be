#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/draw_kinds.h"
#include "engine/render/draw_list.h"
#include "engine/render/drawn_poses.h"
#include "engine/render/ui_list_builder.h"

namespace engine {

class Scene;
class Canvas;
class LiquidDisplay;
class ParticleSystem;
class BlobShadow;
class RigidBody;
class Transform;
class Camera;
class Material;

// Turns a scene after its frame into the frame's draw list: opaque meshes, blob shadows, liquids,
// glass back to front, world particles, world-space canvases, the camera's post-processing passes,
// then the screen-space canvases. Reads the scene only and needs no display; it keeps what it
// laid out (labels' glyphs, font faces) from frame to frame.
class DrawListBuilder {
 public:
  // `fontFile` is the labels' font; throws std::runtime_error when it cannot be read.
  explicit DrawListBuilder(const std::string& fontFile);
  DrawListBuilder(const DrawListBuilder&) = delete;
  DrawListBuilder& operator=(const DrawListBuilder&) = delete;

  // The frame drawn on `size` pixels, the screen canvases laid out at `layout` (the size the game
  // sees) and scaled to it. A size or layout with no pixels (a minimised window) gives an empty
  // list of size 0. The list stays valid until the next Build.
  const DrawList& Build(const Scene& scene, glm::ivec2 size, glm::ivec2 layout);
  // Font faces rasterised while building because none was ready: each made its frame slow.
  int FontFacesBakedInPlace() const { return ui_.FacesBakedInPlace(); }
  // Font faces kept made, at most FontAtlas::kMaxFaces beyond those of this frame.
  std::size_t FontFacesMade() const { return ui_.MadeFaces(); }

 private:
  struct Item {
    const Transform* transform;
    const Material* material;
    MeshKind mesh;
    float flash;
  };
  void AddMeshes(const std::vector<Item>& items, std::vector<DrawList::Mesh>& out, glm::vec3 eye,
                 glm::vec3 forward);
  void AddShadows();
  void AddLiquids();
  void AddParticles(glm::vec3 right, glm::vec3 up);
  void AddPasses(const Camera* camera);

  UiListBuilder ui_;
  DrawKinds kinds_;
  DrawnPoses poses_;
  DrawList list_;
  // What a frame draws, gathered in one walk of the scene; kept to reuse their memory.
  std::vector<Item> opaque_, glass_;
  std::vector<const LiquidDisplay*> liquids_;
  std::vector<const ParticleSystem*> particles_;
  std::vector<const BlobShadow*> shadows_;
  std::vector<const RigidBody*> bodies_;
  std::vector<DrawnPoses::Follow> follows_;
  std::vector<const Canvas*> worldCanvases_, screenCanvases_;
};

}  // namespace engine
