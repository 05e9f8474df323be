#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr int kRoundSegments = 32;

void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (const glm::vec3& p : {a, b, c, d})
    m.vertices.push_back({p, n});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float s : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = s;
      glm::vec3 u(0.0f), v(0.0f);
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      if (s < 0)
        std::swap(u, v);
      const glm::vec3 c = n * h;
      AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  }
  return m;
}

MeshData Quad() {
  MeshData m;
  const glm::vec3 n(0, 0, -1);
  AddQuad(m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, n);
  return m;
}

// A profile point on a half circle, for spheres and capsule ends.
std::vector<glm::vec2> Arc(glm::vec2 centre, float radius, float from, float to, int steps) {
  std::vector<glm::vec2> out;
  for (int i = 0; i <= steps; ++i) {
    const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
    out.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
  }
  return out;
}

MeshData Shard() {
  // An uneven triangle, thickened a little, so a cloud of them reads as broken glass.
  const glm::vec3 top(0.05f, 0.5f, 0), left(-0.5f, -0.4f, 0), right(0.45f, -0.5f, 0);
  const glm::vec3 depth(0, 0, 0.04f);
  MeshData m;
  auto tri = [&m](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    // One push per element: GCC 12 at -O3 flags a range insert here with a false
    // stringop-overflow.
    for (const glm::vec3& corner : {a, b, c}) {
      m.vertices.push_back({corner, n});
      m.indices.push_back(static_cast<uint32_t>(m.vertices.size() - 1));
    }
  };
  tri(top - depth, right - depth, left - depth);
  tri(top + depth, left + depth, right + depth);
  const glm::vec3 ring[3] = {top, left, right};
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 a = ring[i], b = ring[(i + 1) % 3];
    const glm::vec3 n = glm::normalize(glm::cross(b - a, depth));
    AddQuad(m, a - depth, b - depth, b + depth, a + depth, n);
  }
  return m;
}

}  // namespace

MeshData MeshBuilder::Lathe(const std::vector<glm::vec2>& profile, int segments) {
  MeshData m;
  const auto rows = static_cast<int>(profile.size());
  for (int i = 0; i < rows; ++i) {
    // The profile's normal: its tangent turned outward.
    const glm::vec2 prev = profile[static_cast<std::size_t>(i > 0 ? i - 1 : i)];
    const glm::vec2 next = profile[static_cast<std::size_t>(i + 1 < rows ? i + 1 : i)];
    glm::vec2 t = next - prev;
    glm::vec2 n2 = glm::length(t) > 0 ? glm::normalize(glm::vec2(t.y, -t.x)) : glm::vec2(1, 0);
    for (int s = 0; s <= segments; ++s) {
      const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      const glm::vec2 p = profile[static_cast<std::size_t>(i)];
      m.vertices.push_back(
          {{p.x * c, p.y, p.x * sn}, glm::normalize(glm::vec3(n2.x * c, n2.y, n2.x * sn))});
    }
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(rows); ++i) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

MeshData MeshBuilder::Build(MeshKind kind) {
  const float pi = glm::pi<float>();
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Quad:
      return Quad();
    case MeshKind::Shard:
      return Shard();
    case MeshKind::Sphere:
      return Lathe(Arc({0, 0}, 0.5f, -pi / 2, pi / 2, 16), kRoundSegments);
    case MeshKind::Capsule: {
      std::vector<glm::vec2> p = Arc({0, -0.5f}, 0.5f, -pi / 2, 0, 8);
      std::vector<glm::vec2> top = Arc({0, 0.5f}, 0.5f, 0, pi / 2, 8);
      p.insert(p.end(), top.begin(), top.end());
      return Lathe(p, kRoundSegments);
    }
    case MeshKind::Cylinder:
      // Repeated rim points keep the edges sharp.
      return Lathe({{0, -1}, {0.5f, -1}, {0.5f, -1}, {0.5f, 1}, {0.5f, 1}, {0, 1}}, kRoundSegments);
    case MeshKind::Bottle: {
      std::vector<glm::vec2> p = {{0, -1}, {0.42f, -1}};
      std::vector<glm::vec2> heel = Arc({0.42f, -0.92f}, 0.08f, -pi / 2, 0, 4);
      p.insert(p.end(), heel.begin() + 1, heel.end());
      p.insert(p.end(), {{0.5f, 0.2f},
                         {0.47f, 0.35f},
                         {0.38f, 0.5f},
                         {0.26f, 0.6f},
                         {0.19f, 0.68f},
                         {0.18f, 0.86f},
                         {0.23f, 0.88f},
                         {0.23f, 0.97f},
                         {0.19f, 1.0f},
                         {0, 1.0f}});
      return Lathe(p, kRoundSegments);
    }
  }
  return Box();
}

MeshData MeshBuilder::LiquidVolume() {
  const float r = kLiquidRadius;
  return Lathe({{0, kLiquidBottom},
                {r, kLiquidBottom},
                {r, kLiquidBottom},
                {r, kLiquidTop},
                {r * 0.8f, kLiquidTop + 0.08f},
                {0, kLiquidTop + 0.1f}},
               kRoundSegments);
}

float MeshBuilder::LiquidSurfaceHeight(const glm::mat4& model, float level) {
  // Points spread evenly through the liquid's cylinder; the surface is the height below which
  // that share of them lies.
  constexpr int kRings = 4, kSpokes = 12, kLayers = 24;
  static const std::array<glm::vec3, kRings* kSpokes* kLayers> samples = [] {
    std::array<glm::vec3, kRings * kSpokes * kLayers> out{};
    std::size_t n = 0;
    for (int l = 0; l < kLayers; ++l) {
      const float y = kLiquidBottom + (kLiquidTop - kLiquidBottom) *
                                          (static_cast<float>(l) + 0.5f) /
                                          static_cast<float>(kLayers);
      for (int r = 0; r < kRings; ++r) {
        // Equal areas per ring.
        const float radius = kLiquidRadius * std::sqrt((static_cast<float>(r) + 0.5f) / kRings);
        for (int s = 0; s < kSpokes; ++s) {
          const float a = glm::two_pi<float>() *
                          (static_cast<float>(s) + 0.5f * static_cast<float>(r)) /
                          static_cast<float>(kSpokes);
          out[n++] = {radius * std::cos(a), y, radius * std::sin(a)};
        }
      }
    }
    return out;
  }();
  std::array<float, samples.size()> heights{};
  for (std::size_t i = 0; i < samples.size(); ++i)
    heights[i] = (model * glm::vec4(samples[i], 1.0f)).y;
  std::sort(heights.begin(), heights.end());
  const float f = std::clamp(level, 0.0f, 1.0f) * static_cast<float>(heights.size());
  const auto i =
      static_cast<std::size_t>(std::clamp(f, 0.0f, static_cast<float>(heights.size() - 1)));
  if (level >= 1.0f)
    return heights.back() + 1.0f;  // full: nothing is cut away
  if (level <= 0.0f)
    return heights.front() - 1.0f;
  // Between two samples, move linearly, so the surface does not jump in steps.
  const float t = f - static_cast<float>(i);
  return i == 0 ? heights.front() : heights[i - 1] + (heights[i] - heights[i - 1]) * t;
}

}  // namespace engine
