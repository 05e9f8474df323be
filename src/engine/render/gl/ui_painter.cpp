#include "engine/render/gl/ui_painter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
constexpr int kFloatsPerVertex = 21;
}  // namespace

struct UiPainter::Frame {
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

UiPainter::UiPainter(const std::string& shaderDir, const std::string& fontFile)
    : shader_(std::make_unique<ShaderProgram>(shaderDir, "ui.vert", "ui.frag")), font_(fontFile) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[6] = {3, 2, 4, 4, 4, 4};
  std::size_t offset = 0;
  for (unsigned i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(sizes[i]);
  }
  glBindVertexArray(0);
}

UiPainter::~UiPainter() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiPainter::Draw(const Scene& scene, Canvas::RenderMode mode, const glm::mat4& viewProj,
                     glm::ivec2 size) {
  std::vector<const Canvas*> canvases;
  for (Component* c : scene.AllComponents()) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    if (canvas && canvas->isActiveAndEnabled() && canvas->renderMode == mode &&
        Canvas::RootOf(canvas->object()) == canvas)
      canvases.push_back(canvas);
  }
  if (canvases.empty())
    return;
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });

  shader_->Use();
  shader_->Set("uFont", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  if (mode == Canvas::RenderMode::WorldSpace) {
    // Bars float over the bottles; they are read, not hidden behind glass.
    glDisable(GL_DEPTH_TEST);
    shader_->Set("uProjection", viewProj);
  } else {
    glDisable(GL_DEPTH_TEST);
    shader_->Set("uProjection", glm::ortho(0.0f, static_cast<float>(size.x), 0.0f,
                                           static_cast<float>(size.y), -1.0f, 1.0f));
  }
  for (const Canvas* canvas : canvases) {
    Frame frame;
    if (mode == Canvas::RenderMode::WorldSpace) {
      frame.world = true;
      frame.canvasToWorld = canvas->transform().WorldMatrix();
      // Pixels per canvas unit where the canvas stands, for sharp text and edges.
      const glm::vec4 a = viewProj * frame.canvasToWorld * glm::vec4(0, 0, 0, 1);
      const glm::vec4 b = viewProj * frame.canvasToWorld * glm::vec4(1, 0, 0, 1);
      if (a.w > 0 && b.w > 0) {
        const float dx = (b.x / b.w - a.x / a.w) * 0.5f * static_cast<float>(size.x);
        const float dy = (b.y / b.w - a.y / a.w) * 0.5f * static_cast<float>(size.y);
        frame.pixelsPerUnit = std::sqrt(dx * dx + dy * dy);
      }
    } else {
      frame.pixelsPerUnit = canvas->ScaleFactor();
    }
    DrawObject(canvas->object(), frame);
  }
  Flush();
  glBindVertexArray(0);
}

void UiPainter::DrawObject(const SceneObject& object, const Frame& parentFrame, bool fading) {
  Frame frame = parentFrame;
  const auto* group = object.GetComponent<CanvasGroup>();
  if (!object.activeInHierarchy()) {
    // A panel just switched off may still be fading away; what is under it fades with it.
    if (!object.activeSelf())
      return;
    if (!fading) {
      if (!group || !group->enabled() || group->FadingAlpha() <= 0)
        return;
      frame.alpha *= group->FadingAlpha();
      fading = true;
    }
  } else if (group && group->enabled()) {
    frame.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  if (frame.alpha <= 0)
    return;
  frame.motion = parentFrame.motion * RectTransform::LocalMotionOf(object);
  for (const auto& c : object.components()) {
    if (c->IsDestroyed() || !c->enabled())
      continue;
    if (auto* image = dynamic_cast<const Image*>(c.get()))
      AddImage(*image, frame);
    else if (auto* text = dynamic_cast<const Text*>(c.get()))
      AddText(*text, frame);
    else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get()); ps && !frame.world)
      AddParticles(*ps, frame);
  }
  for (const Transform* child : object.transform().children())
    DrawObject(child->object(), frame, fading);
}

void UiPainter::AddQuad(const Frame& frame, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv0,
                        glm::vec2 uv1, const glm::vec4& color, float radius, bool text, int icon,
                        const glm::vec4& iconColor) {
  const glm::vec2 half = (hi - lo) * 0.5f;
  const glm::vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (const glm::vec2& k : corners) {
    const glm::vec2 p = glm::vec2(frame.motion * glm::vec3(lo + (hi - lo) * k, 1.0f));
    glm::vec3 pos(p, 0.0f);
    if (frame.world)
      pos = glm::vec3(frame.canvasToWorld * glm::vec4(p, 0, 1));
    else
      pos = glm::vec3(p * frame.pixelsPerUnit, 0.0f);
    const glm::vec2 uv = glm::mix(uv0, uv1, glm::vec2(k.x, 1 - k.y));
    const glm::vec2 local = (k - 0.5f) * 2.0f * half;
    verts_.insert(verts_.end(), {pos.x,
                                 pos.y,
                                 pos.z,
                                 uv.x,
                                 uv.y,
                                 color.r,
                                 color.g,
                                 color.b,
                                 color.a * frame.alpha,
                                 local.x,
                                 local.y,
                                 half.x,
                                 half.y,
                                 radius,
                                 text ? 1.0f : 0.0f,
                                 static_cast<float>(icon),
                                 0.0f,
                                 iconColor.r,
                                 iconColor.g,
                                 iconColor.b,
                                 iconColor.a * frame.alpha});
  }
}

void UiPainter::AddImage(const Image& image, const Frame& frame) {
  const RectTransform* rt = image.object().GetComponent<RectTransform>();
  if (!rt)
    return;
  const glm::vec4 rect = rt->CanvasRect();
  glm::vec4 color = image.color;
  if (const auto* control = image.object().GetComponent<Selectable>()) {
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

void UiPainter::AddText(const Text& text, const Frame& frame) {
  if (text.text.empty() || text.color.a <= 0)
    return;
  const glm::vec4 rect = RectTransform::CanvasRectOf(text.object());
  // Rasterise at the size it shows on screen, then lay out in canvas units.
  const int pixels =
      std::max(1, static_cast<int>(std::lround(text.fontSize * frame.pixelsPerUnit)));
  const FontAtlas::Face& face = font_.At(pixels);
  const float toUnits = static_cast<float>(pixels) / std::max(text.fontSize, 1e-3f);
  const float unit = 1.0f / toUnits;  // canvas units per atlas pixel
  if (batchTexture_ != face.texture) {
    Flush();
    batchTexture_ = face.texture;
  }

  std::vector<std::string> lines;
  std::istringstream in(text.text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  const float lineHeight = (face.ascent - face.descent + face.lineGap) * unit;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const int align = static_cast<int>(text.alignment);
  const int column = align % 3, row = align / 3;  // 0 left/upper, 1 centre, 2 right/lower
  float top = rect.y + rect.w;
  if (row == 1)
    top = rect.y + (rect.w + blockHeight) * 0.5f;
  else if (row == 2)
    top = rect.y + blockHeight;
  const bool snap = !frame.world && frame.Upright();
  struct GlyphQuad {
    glm::vec2 lo, hi, uv0, uv1;
  };
  std::vector<GlyphQuad> glyphs;
  auto snapped = [&](float v) {
    return snap ? std::round(v * frame.pixelsPerUnit) / frame.pixelsPerUnit : v;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float width = font_.Measure(face, lines[i]) * unit;
    float x = rect.x;
    if (column == 1)
      x = rect.x + (rect.z - width) * 0.5f;
    else if (column == 2)
      x = rect.x + rect.z - width;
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
  auto stamp = [&](glm::vec2 by, const glm::vec4& color) {
    for (const GlyphQuad& q : glyphs)
      AddQuad(frame, q.lo + by, q.hi + by, q.uv0, q.uv1, color, 0, true);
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

void UiPainter::AddParticles(const ParticleSystem& ps, const Frame& frame) {
  if (ps.particles().empty())
    return;
  // Inside a screen canvas the emitter stands at its layout point; particles keep their offset
  // from it in canvas units.
  const glm::vec4 rect = RectTransform::CanvasRectOf(ps.object());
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

void UiPainter::Flush() {
  if (verts_.empty())
    return;
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)),
               verts_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size() / kFloatsPerVertex));
  verts_.clear();
}

}  // namespace engine
