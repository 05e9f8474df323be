#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/draw_kinds.h"
#include "engine/render/gl/font_atlas.h"
#include "engine/render/gl/shader_program.h"
#include "engine/ui/canvas.h"

namespace engine {

class Image;
class Scene;
class Text;
class ParticleSystem;
class DrawnPoses;
class RectTransform;
class Selectable;

// Draws canvases: images (rounded, filled part only, darker while their control is pressed),
// labels, and particle systems placed inside a screen canvas. Screen canvases are drawn in
// pixels from the lower left; world canvases in the plane of their object. An element's own
// transform moves, turns and scales it (and what is under it) about its pivot on top of its
// rectangle, so animators and followers show on UI too. A panel switched off is still drawn
// while its canvas group fades it away.
class UiPainter {
 public:
  UiPainter(const std::string& shaderDir, const std::string& fontFile);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // Draws the root canvases of `mode` (active ones, found in the renderer's walk of the scene)
  // by their sorting order. `viewProj` is the camera's for world canvases; screen canvases
  // ignore it. World canvases are drawn where `poses` draws them, so a bar keeps to its bottle
  // between physics steps.
  void Draw(const std::vector<const Canvas*>& canvases, Canvas::RenderMode mode,
            const glm::mat4& viewProj, glm::ivec2 size, const DrawnPoses* poses = nullptr);
  // Starts baking the faces the last frame asked for ahead; before a frame's drawing. On the
  // first frame of a scene, drawn on `size` pixels, that is every face its labels show now: they
  // bake on workers while the frame's first draws are made (a software driver compiles its
  // shaders then), instead of in the frame itself.
  void StartBakesAhead(const Scene& scene, glm::ivec2 size);
  // Before a frame's drawing: the faces it uses are kept.
  void BeginFrame() { font_.BeginFrame(); }
  // Faces rasterised while drawing because none was ready (each is a slow frame).
  int FacesBakedInPlace() const { return font_.BakedInPlace(); }
  std::size_t MadeFaces() const { return font_.MadeFaces(); }

 private:
  struct Frame;  // where a canvas's units go: pixels or world, and the elements' own scaling
  // `parentRect` is the canvas rectangle of the object's parent; a canvas's own object has none.
  void DrawObject(const SceneObject& object, const Frame& frame, const glm::vec4* parentRect,
                  bool fading = false);
  void AddImage(const Image& image, const Frame& frame, const glm::vec4& rect,
                const Selectable* control);
  void AddText(const Text& text, const Frame& frame, const glm::vec4& rect);
  void AddParticles(const ParticleSystem& ps, const Frame& frame, const glm::vec4& rect);
  // A quad from canvas-unit corners; `local` and `half` feed the rounded-corner shape.
  void AddQuad(const Frame& frame, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv0, glm::vec2 uv1,
               const glm::vec4& color, float radius, bool text, int icon = 0,
               const glm::vec4& iconColor = glm::vec4(0.0f));
  void Flush();

  // A label's glyph quads, laid out once per change of what they show and kept on the GPU, in
  // canvas units from the label's lower-left corner; drawn where the label stands each frame.
  struct TextMesh {
    std::string text;
    int pixels = 0;
    float fontSize = 0;
    int alignment = 0;
    glm::vec2 size{0.0f};
    glm::vec4 color{0.0f}, outlineColor{0.0f}, shadowColor{0.0f};
    float outlineWidth = 0, shadowOffset = 0;
    bool snap = false;
    float pixelsPerUnit = 0;  // what snapped glyphs were placed for
    unsigned texture = 0;
    unsigned vao = 0, vbo = 0;
    int vertices = 0;

    // Snapped glyphs stand on the pixel grid of one scale only.
    // `texture` is the face's now: one forgotten and made again has another.
    bool Shows(const Text& text, int pixels, unsigned texture, glm::vec2 size, bool snap,
               float pixelsPerUnit) const;
    void Free();
  };
  // A world label's pixel size flips between two neighbours as its bottle moves across the
  // view, so the mesh it showed before is kept beside the one it shows, to flip back to.
  struct Label {
    TextMesh current, previous;
    long lastUsed = 0;
  };
  TextMesh& MeshOf(const Text& text, int pixels, glm::vec2 size, float pixelsPerUnit, bool snap,
                   bool world);
  void Build(TextMesh& mesh, const Text& text, float pixelsPerUnit);
  void ForgetUnused();
  // Starts the faces of every label under a screen canvas, shown or not, on workers, so a
  // panel's first showing does not rasterise its faces in that frame.
  void PrefetchFaces(const Canvas& canvas);
  // `face` gives the pixels of a label's face from its font size.
  template <typename Face>
  void PrefetchFaces(const SceneObject& object, const Face& face);
  // The faces of the scene's screen canvases, and of its world canvases as its main camera sees
  // them on `size` pixels.
  void PrefetchFaces(const Scene& scene, glm::ivec2 size);

  std::unique_ptr<ShaderProgram> shader_;
  ShaderProgram::Uniform fontUniform_, modelUniform_, alphaUniform_, projectionUniform_;
  FontAtlas font_;
  const Scene* prefetchedScene_ = nullptr;  // whose labels' faces were asked for on its first frame
  DrawKinds kinds_;
  std::vector<const Canvas*> sorted_;
  unsigned vao_ = 0, vbo_ = 0;
  std::vector<float> verts_;
  std::unordered_map<const Text*, Label> texts_;
  std::unordered_map<const Canvas*, float> prefetchedAt_;  // the scale its faces were started for
  long draws_ = 0;
};

}  // namespace engine
