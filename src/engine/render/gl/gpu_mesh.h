#pragma once

#include "engine/render/mesh_builder.h"

namespace engine {

// A mesh uploaded once: vertex array, vertex buffer and index buffer.
class GpuMesh {
 public:
  explicit GpuMesh(const MeshData& data);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void Draw() const;

 private:
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  int count_ = 0;
};

}  // namespace engine
