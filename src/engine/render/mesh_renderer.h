#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/material.h"

namespace engine {

class Registry;

// Shapes the renderer builds itself, each in a unit box centred on the object (-0.5..0.5 on
// every axis) and sized by the object's scale.
enum class MeshKind {
  Box,
  Sphere,
  Capsule,      // round ends, along y
  Cylinder,     // along y
  Bottle,       // lathed about y: base, body, shoulder, neck, lip
  Shard,        // a thin irregular sliver of glass
  Quad,         // facing -z, for backdrops and flat effects
  CurvedShard,  // a jagged piece of a round glass wall, bulging towards -z
  SliverShard,  // a long, narrow jagged splinter of the same wall
};

// Draws one of the built-in meshes with a shared material. Plain data.
class MeshRenderer : public Component {
 public:
  static void Register(Registry& registry);
  MeshKind mesh = MeshKind::Box;
  Handle<Material> material;
  // 0..1: how far this one object is drawn towards white this frame (a hit's flash), whatever
  // its shared material says.
  float flash = 0;
};

}  // namespace engine
