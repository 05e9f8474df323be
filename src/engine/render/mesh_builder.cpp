#include "engine/render/mesh_builder.h"

#include <algorithm>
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

// A piece broken out of a round glass wall: a jagged outline (star-shaped about its centroid,
// counter-clockwise, within -0.5..0.5) laid on the front of a cylinder that bulges towards -z,
// with a little thickness behind it. Smooth normals on its faces catch the light like the bottle
// did; its broken edges are flat.
MeshData WallPiece(const std::vector<glm::vec2>& outline) {
  constexpr float kBulge = 0.35f, kThickness = 0.1f;
  auto front = [](glm::vec2 p) { return glm::vec3(p, -0.5f + kBulge * 4.0f * p.x * p.x); };
  auto normal = [](glm::vec2 p) {
    return glm::normalize(glm::vec3(kBulge * 8.0f * p.x, 0.0f, -1.0f));
  };
  const glm::vec3 back(0, 0, kThickness);
  glm::vec2 centre(0.0f);
  for (const glm::vec2& p : outline)
    centre += p / static_cast<float>(outline.size());
  MeshData m;
  auto vertex = [&m](glm::vec3 p, glm::vec3 n) {
    m.vertices.push_back({p, n});
    m.indices.push_back(static_cast<uint32_t>(m.vertices.size() - 1));
  };
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
    // The outer face turned to the viewer, the inner one away, each wound to face its own side.
    for (const glm::vec2& p : {centre, b, a})
      vertex(front(p), normal(p));
    for (const glm::vec2& p : {centre, a, b})
      vertex(front(p) + back, -normal(p));
    const glm::vec3 fa = front(a), fb = front(b);
    const glm::vec3 side = glm::normalize(glm::vec3(b.y - a.y, a.x - b.x, 0.0f));
    AddQuad(m, fa, fb, fb + back, fa + back, side);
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
    case MeshKind::CurvedShard:
      return WallPiece({{-0.5f, -0.3f},
                        {-0.18f, -0.5f},
                        {0.27f, -0.41f},
                        {0.5f, -0.04f},
                        {0.36f, 0.31f},
                        {0.04f, 0.5f},
                        {-0.22f, 0.18f},
                        {-0.42f, 0.27f}});
    case MeshKind::SliverShard:
      return WallPiece({{-0.08f, -0.5f},
                        {0.3f, -0.28f},
                        {0.5f, 0.08f},
                        {0.22f, 0.5f},
                        {0.02f, 0.14f},
                        {-0.28f, 0.22f},
                        {-0.5f, -0.18f}});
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

namespace {

// Share of a unit disc on the side x <= s of a chord, and its integral over s (both carried on
// linearly past the rim), for the liquid's cross-sections cut by the surface.
float DiscShareBelow(float s) {
  if (s <= -1.0f)
    return 0.0f;
  if (s >= 1.0f)
    return 1.0f;
  return 0.5f + (s * std::sqrt(1.0f - s * s) + std::asin(s)) / glm::pi<float>();
}
float DiscShareIntegral(float s) {
  if (s <= -1.0f)
    return 0.0f;
  if (s >= 1.0f)
    return s;
  const float c = std::sqrt(1.0f - s * s);
  return 0.5f * s + (s * std::asin(s) + c - c * c * c / 3.0f) / glm::pi<float>();
}

}  // namespace

float MeshBuilder::LiquidShareBelow(const glm::mat4& model, float height) {
  // World height over the cylinder: base + along * y + across * (the point's offset from the
  // axis, measured in the direction that rises fastest), in the volume's own units.
  const float base = model[3][1];
  const float along = model[1][1];
  const float across = std::hypot(model[0][1], model[2][1]) * kLiquidRadius;
  const float lo = base + along * kLiquidBottom, hi = base + along * kLiquidTop;
  if (across < 1e-6f * (std::fabs(along) + 1e-6f)) {  // upright: slices one above the other
    if (std::fabs(hi - lo) < 1e-12f)
      return height >= lo ? 1.0f : 0.0f;
    return std::clamp((height - std::min(lo, hi)) / std::fabs(hi - lo), 0.0f, 1.0f);
  }
  // Each cross-section is a disc cut by a chord at s = (height - its centre's height) / across;
  // the volume's share is s's disc share averaged along the axis.
  const float s0 = (height - lo) / across, s1 = (height - hi) / across;
  if (std::fabs(s1 - s0) < 1e-4f)
    return DiscShareBelow(0.5f * (s0 + s1));
  return (DiscShareIntegral(s0) - DiscShareIntegral(s1)) / (s0 - s1);
}

float MeshBuilder::LiquidSurfaceHeight(const glm::mat4& model, float level) {
  const float base = model[3][1];
  const float along = model[1][1];
  const float across = std::hypot(model[0][1], model[2][1]) * kLiquidRadius;
  const float a = base + along * kLiquidBottom, b = base + along * kLiquidTop;
  float lo = std::min(a, b) - across, hi = std::max(a, b) + across;
  if (!(level > 0.0f))
    return lo - 1.0f;  // empty (or not a number): everything is cut away
  if (level >= 1.0f)
    return hi + 1.0f;  // full: nothing is cut away
  // The share below a height only grows with it: halve the bracket until it is far finer than a
  // pixel.
  for (int i = 0; i < 32 && hi - lo > 1e-5f; ++i) {
    const float mid = 0.5f * (lo + hi);
    (LiquidShareBelow(model, mid) < level ? lo : hi) = mid;
  }
  return 0.5f * (lo + hi);
}

}  // namespace engine
