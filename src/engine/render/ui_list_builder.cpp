#include "engine/render/ui_list_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/drawn_poses.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Labels not shown for this many builds (about five seconds) give their glyphs back.
constexpr long kUnusedBuilds = 600;

// The six corners of a quad: where they go, their font texels, colour, and the rounded-rect
// shape.
void PushQuad(std::vector<DrawList::UiVertex>& out, const std::array<glm::vec3, 6>& at,
              glm::vec2 lo, glm::vec2 hi, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color,
              float radius, bool text, int icon, const glm::vec4& iconColor) {
  const glm::vec2 half = (hi - lo) * 0.5f;
  const glm::vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (std::size_t i = 0; i < 6; ++i) {
    const glm::vec2 k = corners[i];
    DrawList::UiVertex v;
    v.position = at[i];
    v.uv = glm::mix(uv0, uv1, glm::vec2(k.x, 1 - k.y));
    v.color = color;
    v.local = (k - 0.5f) * 2.0f * half;
    v.half = half;
    v.radius = radius;
    v.text = text ? 1.0f : 0.0f;
    v.icon = static_cast<float>(icon);
    v.iconColor = iconColor;
    out.push_back(v);
  }
}

// A 2D placement in the plane as a 4 x 4 matrix.
glm::mat4 Planar(const glm::mat3& m) {
  glm::mat4 out(1.0f);
  out[0] = glm::vec4(m[0].x, m[0].y, 0, 0);
  out[1] = glm::vec4(m[1].x, m[1].y, 0, 0);
  out[3] = glm::vec4(m[2].x, m[2].y, 0, 1);
  return out;
}

// Pixels per canvas unit where a world canvas stands, for sharp text and edges (1 behind the
// camera).
float WorldPixelsPerUnit(const glm::mat4& viewProj, const glm::mat4& canvasToWorld,
                         glm::ivec2 size) {
  const glm::vec4 a = viewProj * canvasToWorld * glm::vec4(0, 0, 0, 1);
  const glm::vec4 b = viewProj * canvasToWorld * glm::vec4(1, 0, 0, 1);
  if (a.w <= 0 || b.w <= 0)
    return 1;
  const float dx = (b.x / b.w - a.x / a.w) * 0.5f * static_cast<float>(size.x);
  const float dy = (b.y / b.w - a.y / a.w) * 0.5f * static_cast<float>(size.y);
  return std::sqrt(dx * dx + dy * dy);
}

// A screen label's face: its font size in pixels, whole.
int ScreenFace(float fontSize, float pixelsPerUnit) {
  return std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
}

}  // namespace

struct UiListBuilder::Frame {
  bool world = false;
  glm::mat4 canvasToWorld{1.0f};  // world canvases
  float pixelsPerUnit = 1;        // how big one canvas unit shows on screen
  glm::mat3 motion{1.0f};         // canvas units to canvas units, from the elements' motion
  float alpha = 1;                // from the canvas groups above
  // Only moved, not turned or scaled: text can keep to whole pixels.
  bool Upright() const {
    return motion[0] == glm::vec3(1, 0, 0) && motion[1] == glm::vec3(0, 1, 0);
  }
};

UiListBuilder::UiListBuilder(const std::string& fontFile) : font_(fontFile) {}

void UiListBuilder::Build(const std::vector<const Canvas*>& canvases, Canvas::RenderMode mode,
                          const glm::mat4& viewProj, glm::ivec2 size, DrawList::UiLayer& layer,
                          const DrawnPoses* poses) {
  if (canvases.empty())
    return;
  sorted_.assign(canvases.begin(), canvases.end());
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });

  ++builds_;
  ForgetUnused();
  layer_ = &layer;
  batchStart_ = layer.vertices.size();
  // World canvases float over the bottles in the camera's view; screen ones are in pixels.
  layer.projection = mode == Canvas::RenderMode::WorldSpace
                         ? viewProj
                         : glm::ortho(0.0f, static_cast<float>(size.x), 0.0f,
                                      static_cast<float>(size.y), -1.0f, 1.0f);
  for (const Canvas* canvas : sorted_) {
    Frame frame;
    if (mode == Canvas::RenderMode::WorldSpace) {
      frame.world = true;
      frame.canvasToWorld =
          poses ? poses->WorldMatrix(canvas->transform()) : canvas->transform().WorldMatrix();
      frame.pixelsPerUnit = WorldPixelsPerUnit(viewProj, frame.canvasToWorld, size);
    } else {
      frame.pixelsPerUnit = canvas->ScaleFactor();
    }
    AddObject(canvas->object(), frame, nullptr);
  }
  EndBatch();
  layer_ = nullptr;
  if (mode == Canvas::RenderMode::ScreenSpace)
    for (const Canvas* canvas : sorted_)
      PrefetchFaces(*canvas);
}

void UiListBuilder::TakeFaces(DrawList& list) {
  for (FontAtlas::Image& image : font_.TakeImages())
    list.faceImages.push_back({image.serial, image.side, std::move(image.pixels)});
  const std::vector<uint64_t> dropped = font_.TakeDropped();
  list.facesDropped.insert(list.facesDropped.end(), dropped.begin(), dropped.end());
}

void UiListBuilder::PrefetchFaces(const Canvas& canvas) {
  const float scale = canvas.ScaleFactor();
  auto [it, added] = prefetchedAt_.try_emplace(&canvas, scale);
  if (!added && it->second == scale)
    return;
  it->second = scale;
  PrefetchFaces(canvas.object(), [scale](float fontSize) { return ScreenFace(fontSize, scale); });
}

template <typename Face>
void UiListBuilder::PrefetchFaces(const SceneObject& object, const Face& face) {
  for (const auto& c : object.components())
    if (!c->IsDestroyed() && (kinds_.Of(*c) & DrawKinds::kText))
      font_.Prefetch(face(static_cast<const Text&>(*c).fontSize));
  for (const Transform* child : object.transform().children())
    PrefetchFaces(child->object(), face);
}

void UiListBuilder::StartBakesAhead(const Scene& scene, glm::ivec2 size) {
  if (&scene == prefetchedScene_) {
    font_.StartAhead();
    return;
  }
  // Wanted in this very frame: shared out, as a face baked in place would be.
  prefetchedScene_ = &scene;
  PrefetchFaces(scene, size);
  font_.StartAhead(FontAtlas::BakingThreads());
}

void UiListBuilder::PrefetchFaces(const Scene& scene, glm::ivec2 size) {
  const Camera* camera = Camera::Main(scene);
  const glm::ivec4 picture = camera ? camera->PixelRect(size) : glm::ivec4(0, 0, size.x, size.y);
  const glm::mat4 viewProj =
      camera && picture.w > 0
          ? camera->ViewProjection(static_cast<float>(picture.z) / static_cast<float>(picture.w))
          : glm::mat4(1.0f);
  for (Component* c : scene.AllComponents()) {
    if (!(kinds_.Of(*c) & DrawKinds::kCanvas) || !c->isActiveAndEnabled())
      continue;
    const auto* canvas = static_cast<const Canvas*>(c);
    if (kinds_.RootCanvas(canvas->object()) != canvas)
      continue;
    if (canvas->renderMode == Canvas::RenderMode::ScreenSpace) {
      PrefetchFaces(*canvas);
    } else {
      const float scale =
          WorldPixelsPerUnit(viewProj, canvas->transform().WorldMatrix(), {picture.z, picture.w});
      PrefetchFaces(canvas->object(),
                    [scale](float fontSize) { return FontAtlas::Rung(fontSize * scale); });
    }
  }
}

void UiListBuilder::AddObject(const SceneObject& object, const Frame& parentFrame,
                              const glm::vec4* parentRect, bool fading) {
  Frame frame = parentFrame;
  // The object's parts that drawing reads, as GetComponent would find them.
  const CanvasGroup* group = nullptr;
  const RectTransform* rt = nullptr;
  const Canvas* own = nullptr;
  const Selectable* control = nullptr;
  uint32_t drawn = 0;
  for (const auto& c : object.components()) {
    if (c->IsDestroyed())
      continue;
    const uint32_t kind = kinds_.Of(*c);
    drawn |= kind;
    if ((kind & DrawKinds::kCanvasGroup) && !group)
      group = static_cast<const CanvasGroup*>(c.get());
    if ((kind & DrawKinds::kRectTransform) && !rt)
      rt = static_cast<const RectTransform*>(c.get());
    if ((kind & DrawKinds::kCanvas) && !own)
      own = static_cast<const Canvas*>(c.get());
    if ((kind & DrawKinds::kSelectable) && !control)
      control = static_cast<const Selectable*>(c.get());
  }
  if (!object.activeInHierarchy()) {
    // A panel just switched off may still be fading away; what is under it fades with it.
    if (!object.activeSelf())
      return;
    if (!fading) {
      const float fade = group && group->enabled() ? group->FadingAlpha() : 0.0f;
      if (fade <= 0)
        return;
      frame.alpha *= fade;
      fading = true;
    }
  } else if (group && group->enabled()) {
    frame.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  if (frame.alpha <= 0)
    return;
  // Rectangles from the canvas down, each from its parent's, as RectTransform lays them out.
  glm::vec4 rect;
  if (parentRect) {
    rect = RectTransform::ChildRect(object, rt, *parentRect);
    frame.motion = parentFrame.motion * RectTransform::ChildMotion(object, rt, rect);
  } else {
    rect = RectTransform::RootRect(*own, rt);
  }
  if (drawn & (DrawKinds::kImage | DrawKinds::kText | DrawKinds::kParticleSystem)) {
    for (const auto& c : object.components()) {
      if (c->IsDestroyed() || !c->enabled())
        continue;
      const uint32_t kind = kinds_.Of(*c);
      if (kind & DrawKinds::kImage) {
        if (rt)
          AddImage(static_cast<const Image&>(*c), frame, rect, control);
      } else if (kind & DrawKinds::kText) {
        AddText(static_cast<const Text&>(*c), frame, rect);
      } else if ((kind & DrawKinds::kParticleSystem) && !frame.world) {
        AddParticles(static_cast<const ParticleSystem&>(*c), frame, rect);
      }
    }
  }
  for (const Transform* child : object.transform().children())
    AddObject(child->object(), frame, &rect, fading);
}

void UiListBuilder::AddQuad(const Frame& frame, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv0,
                            glm::vec2 uv1, const glm::vec4& color, float radius, bool text,
                            int icon, const glm::vec4& iconColor) {
  const glm::vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  std::array<glm::vec3, 6> at;
  for (std::size_t i = 0; i < 6; ++i) {
    const glm::vec2 p = glm::vec2(frame.motion * glm::vec3(lo + (hi - lo) * corners[i], 1.0f));
    at[i] = frame.world ? glm::vec3(frame.canvasToWorld * glm::vec4(p, 0, 1))
                        : glm::vec3(p * frame.pixelsPerUnit, 0.0f);
  }
  PushQuad(layer_->vertices, at, lo, hi, uv0, uv1,
           glm::vec4(glm::vec3(color), color.a * frame.alpha), radius, text, icon,
           glm::vec4(glm::vec3(iconColor), iconColor.a * frame.alpha));
}

void UiListBuilder::AddImage(const Image& image, const Frame& frame, const glm::vec4& rect,
                             const Selectable* control) {
  glm::vec4 color = image.color;
  if (control) {
    if (control->IsPressed())
      color = glm::vec4(glm::vec3(color) * 0.78f, color.a);
    else if (!control->interactable)
      color.a *= 0.5f;
  }
  if (color.a <= 0 && (image.icon == Image::Icon::None || image.iconColor.a <= 0))
    return;
  // The filled share, cut from the rectangle the way FilledScreenRect does, in canvas units.
  const float fill = image.ClampedFill();
  if (fill <= 0)
    return;
  glm::vec2 lo(rect.x, rect.y), hi(rect.x + rect.z, rect.y + rect.w);
  const int axis = image.fillMethod == Image::FillMethod::Horizontal ? 0 : 1;
  const float length = (hi[axis] - lo[axis]) * fill;
  if (image.fillOrigin == 0)
    hi[axis] = lo[axis] + length;
  else
    lo[axis] = hi[axis] - length;
  const float radius = std::min({image.cornerRadius, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
  AddQuad(frame, lo, hi, {0, 0}, {0, 0}, color, std::max(radius, 0.0f), false,
          static_cast<int>(image.icon), image.iconColor);
}

void UiListBuilder::AddText(const Text& text, const Frame& frame, const glm::vec4& rect) {
  if (text.text.empty() || text.color.a <= 0)
    return;
  // Rasterised at the size it shows on screen, laid out in canvas units. A world label's size
  // drifts as its bottle moves, so it takes the ladder's face at or above it, scaled down.
  const float wanted = text.fontSize * frame.pixelsPerUnit;
  const int pixels =
      frame.world ? FontAtlas::Rung(wanted) : ScreenFace(text.fontSize, frame.pixelsPerUnit);
  const bool snap = !frame.world && frame.Upright();
  TextMesh& mesh = MeshOf(text, pixels, {rect.z, rect.w}, frame.pixelsPerUnit, snap, frame.world);
  if (mesh.run.vertices.empty())
    return;
  const glm::mat4 toCorner = glm::translate(glm::mat4(1.0f), glm::vec3(rect.x, rect.y, 0));
  glm::mat4 model;
  if (frame.world) {
    model = frame.canvasToWorld * Planar(frame.motion) * toCorner;
  } else if (snap) {
    // On whole pixels, so small labels stay crisp.
    const glm::vec2 corner = glm::vec2(frame.motion * glm::vec3(rect.x, rect.y, 1.0f));
    model =
        glm::translate(glm::mat4(1.0f), glm::vec3(glm::round(corner * frame.pixelsPerUnit), 0.0f)) *
        glm::scale(glm::mat4(1.0f), glm::vec3(frame.pixelsPerUnit, frame.pixelsPerUnit, 1));
  } else {
    model = glm::scale(glm::mat4(1.0f), glm::vec3(frame.pixelsPerUnit, frame.pixelsPerUnit, 1)) *
            Planar(frame.motion) * toCorner;
  }
  EndBatch();
  layer_->draws.push_back({0, 0, &mesh.run, model, frame.alpha});
}

UiListBuilder::TextMesh& UiListBuilder::MeshOf(const Text& text, int pixels, glm::vec2 size,
                                               float pixelsPerUnit, bool snap, bool world) {
  Label& label = texts_[&text];
  label.lastUsed = builds_;
  // Asked for every frame a label shows, so its face is kept while it does.
  const uint64_t face = font_.At(pixels).serial;
  if (label.current.Shows(text, pixels, face, size, snap, pixelsPerUnit))
    return label.current;
  std::swap(label.current, label.previous);
  TextMesh& mesh = label.current;
  if (mesh.Shows(text, pixels, face, size, snap, pixelsPerUnit))
    return mesh;
  // The older of the two is laid out again, in its own run; a world label's neighbouring
  // rungs start baking, ready before it drifts onto them.
  if (world) {
    font_.Prefetch(FontAtlas::RungBelow(pixels));
    font_.Prefetch(FontAtlas::RungAbove(pixels));
  }
  mesh.text = text.text;
  mesh.pixels = pixels;
  mesh.fontSize = text.fontSize;
  mesh.alignment = static_cast<int>(text.alignment);
  mesh.size = size;
  mesh.color = text.color;
  mesh.outlineColor = text.outlineColor;
  mesh.shadowColor = text.shadowColor;
  mesh.outlineWidth = text.outlineWidth;
  mesh.shadowOffset = text.shadowOffset;
  mesh.snap = snap;
  mesh.pixelsPerUnit = pixelsPerUnit;
  Layout(mesh, text, pixelsPerUnit);
  return mesh;
}

bool UiListBuilder::TextMesh::Shows(const Text& t, int atPixels, uint64_t atFace, glm::vec2 atSize,
                                    bool snapped, float atPixelsPerUnit) const {
  return run.layout != 0 && text == t.text && pixels == atPixels && run.face == atFace &&
         fontSize == t.fontSize && alignment == static_cast<int>(t.alignment) && size == atSize &&
         color == t.color && outlineColor == t.outlineColor && shadowColor == t.shadowColor &&
         outlineWidth == t.outlineWidth && shadowOffset == t.shadowOffset && snap == snapped &&
         (!snap || pixelsPerUnit == atPixelsPerUnit);
}

void UiListBuilder::Layout(TextMesh& mesh, const Text& text, float pixelsPerUnit) {
  const FontAtlas::Face& face = font_.At(mesh.pixels);
  if (mesh.run.id == 0)
    mesh.run.id = ++runs_;
  mesh.run.layout = ++runs_;
  mesh.run.face = face.serial;
  mesh.run.facePixels = mesh.pixels;
  const float toUnits = static_cast<float>(mesh.pixels) / std::max(text.fontSize, 1e-3f);
  const float unit = 1.0f / toUnits;  // canvas units per atlas pixel

  std::vector<std::string> lines;
  std::istringstream in(text.text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  const float lineHeight = (face.ascent - face.descent + face.lineGap) * unit;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const int column = mesh.alignment % 3, row = mesh.alignment / 3;  // 0 left/upper, 1 centre
  float top = mesh.size.y;
  if (row == 1)
    top = (mesh.size.y + blockHeight) * 0.5f;
  else if (row == 2)
    top = blockHeight;
  struct GlyphQuad {
    glm::vec2 lo, hi, uv0, uv1;
  };
  std::vector<GlyphQuad> glyphs;
  auto snapped = [&](float v) {
    return mesh.snap ? std::round(v * pixelsPerUnit) / pixelsPerUnit : v;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float width = font_.Measure(face, lines[i]) * unit;
    float x = 0;
    if (column == 1)
      x = (mesh.size.x - width) * 0.5f;
    else if (column == 2)
      x = mesh.size.x - width;
    const float baseline = snapped(top - static_cast<float>(i) * lineHeight - face.ascent * unit);
    x = snapped(x);
    for (uint32_t cp : FontAtlas::Decode(lines[i])) {
      const FontAtlas::Glyph& g = face.Get(cp);
      if (g.size.x > 0) {
        const glm::vec2 lo(x + g.offset.x * unit, baseline - (g.offset.y + g.size.y) * unit);
        glyphs.push_back({lo, lo + g.size * unit, g.uv0, g.uv1});
      }
      x += g.advance * unit;
    }
  }
  // Shadow first, then the rim as the glyphs stamped around a small circle, then the letters.
  std::vector<DrawList::UiVertex>& verts = mesh.run.vertices;
  verts.clear();
  auto stamp = [&](glm::vec2 by, const glm::vec4& color) {
    for (const GlyphQuad& q : glyphs) {
      const glm::vec2 lo = q.lo + by, hi = q.hi + by;
      const std::array<glm::vec3, 6> at = {glm::vec3(lo, 0), glm::vec3(hi.x, lo.y, 0),
                                           glm::vec3(hi, 0), glm::vec3(lo, 0),
                                           glm::vec3(hi, 0), glm::vec3(lo.x, hi.y, 0)};
      PushQuad(verts, at, lo, hi, q.uv0, q.uv1, color, 0, true, 0, glm::vec4(0.0f));
    }
  };
  const float size = text.fontSize;
  if (text.shadowColor.a > 0)
    stamp(glm::vec2(0.5f, -1.0f) * text.shadowOffset * size, text.shadowColor);
  if (text.outlineColor.a > 0) {
    const float r = text.outlineWidth * size;
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * 0.7853982f;
      stamp(glm::vec2(std::cos(a), std::sin(a)) * r, text.outlineColor);
    }
  }
  stamp(glm::vec2(0.0f), text.color);
}

void UiListBuilder::ForgetUnused() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (builds_ - it->second.lastUsed > kUnusedBuilds) {
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void UiListBuilder::AddParticles(const ParticleSystem& ps, const Frame& frame,
                                 const glm::vec4& rect) {
  if (ps.particles().empty())
    return;
  // Inside a screen canvas the emitter stands at its layout point; particles keep their offset
  // from it in canvas units.
  const glm::vec2 anchor(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
  const glm::vec3 emitter = ps.transform().position();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    const glm::vec3 at = ps.WorldPosition(p) - emitter;
    const glm::vec2 c = anchor + glm::vec2(at);
    const float half = ps.SizeAt(p) * 0.5f;
    // Canvas sprites are drawn as round dots whatever their shape: the font batch has no
    // star texture, and at these sizes a dot reads the same.
    AddQuad(frame, c - half, c + half, {0, 0}, {0, 0}, ps.ColorAt(p), half, false);
  }
}

void UiListBuilder::EndBatch() {
  const std::size_t end = layer_->vertices.size();
  if (end > batchStart_)
    layer_->draws.push_back({batchStart_, end - batchStart_, nullptr, glm::mat4(1.0f), 1});
  batchStart_ = end;
}

}  // namespace engine
