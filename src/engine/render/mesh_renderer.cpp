/*
 * Describes the mesh component to the scene registry, listing the shape names in the order of
 * MeshKind's enumerators, from Box to SliverShard.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/scene/registry.h"

namespace engine {

void MeshRenderer::Register(Registry& r) {
  r.Add<MeshRenderer>("MeshRenderer")
      .Enum("mesh", &MeshRenderer::mesh,
            {"Box", "Sphere", "Capsule", "Cylinder", "Bottle", "Shard", "Quad", "CurvedShard",
             "SliverShard"})
      .Field("material", &MeshRenderer::material)
      .Required();
}

}  // namespace engine
