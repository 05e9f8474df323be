#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_renderer.h"

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

// Triangles, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

// The built-in shapes, on the CPU so they can be checked without a display. Sizes follow the
// colliders they stand for: box, sphere and quad 1 across; cylinder, capsule and bottle 1 across
// and 2 tall, centred on the origin.
class MeshBuilder {
 public:
  static MeshData Build(MeshKind kind);
  // The bottle's inside, where the liquid goes: a little narrower, from the base up to the
  // shoulder.
  static MeshData LiquidVolume();
  // Lowest and highest point of the liquid volume on its axis.
  static constexpr float kLiquidBottom = -0.9f;
  static constexpr float kLiquidTop = 0.45f;
  static constexpr float kLiquidRadius = 0.44f;

  // The world height of the liquid's surface when it fills `level` (0..1) of the volume, for the
  // volume placed by `model`: the same amount of liquid whatever the tilt.
  // Found from the closed-form share below a height, so it costs no sort or samples per frame.
  static float LiquidSurfaceHeight(const glm::mat4& model, float level);
  // The share (0..1) of that volume lying below the world height `height`.
  static float LiquidShareBelow(const glm::mat4& model, float height);

  // A surface of revolution about y through the profile points (radius, height), bottom to top.
  static MeshData Lathe(const std::vector<glm::vec2>& profile, int segments);
};

}  // namespace engine
