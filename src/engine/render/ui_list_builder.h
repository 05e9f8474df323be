#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/draw_kinds.h"
#include "engine/render/draw_list.h"
#include "engine/render/font_atlas.h"
#include "engine/ui/canvas.h"

namespace engine {

class Image;
class Scene;
class Text;
class ParticleSystem;
class DrawnPoses;
class RectTransform;
class Selectable;

// Turns canvases into a UI layer of a draw list: images (rounded, filled part only, darker while
// their control is pressed), labels, and particle systems placed inside a screen canvas. Screen
// canvases are laid out in pixels from the lower left; world canvases in the plane of their
// object. An element's own transform moves, turns and scales it (and what is under it) about its
// pivot on top of its rectangle, so animators and followers show on UI too. A panel switched off
// is still drawn while its canvas group fades it away. Labels are laid out with the font's glyph
// metrics; their glyphs are kept from frame to frame until what they show changes.
class UiListBuilder {
 public:
  explicit UiListBuilder(const std::string& fontFile);
  UiListBuilder(const UiListBuilder&) = delete;
  UiListBuilder& operator=(const UiListBuilder&) = delete;

  // Fills `layer` with the root canvases of `mode` (active ones, found in the walk of the scene)
  // by their sorting order. `viewProj` is the camera's for world canvases; screen canvases are
  // laid out on `size` pixels. World canvases are placed where `poses` draws them, so a bar keeps
  // to its bottle between physics steps. What `layer` shows stays valid until the next frame.
  void Build(const std::vector<const Canvas*>& canvases, Canvas::RenderMode mode,
             const glm::mat4& viewProj, glm::ivec2 size, DrawList::UiLayer& layer,
             const DrawnPoses* poses = nullptr);
  // Starts baking the faces the last frame asked for ahead; before a frame is built. On the
  // first frame of a scene, drawn on `size` pixels, that is every face its labels show now: they
  // bake on workers while the frame's first draws are made (a software driver compiles its
  // shaders then), instead of in the frame itself.
  void StartBakesAhead(const Scene& scene, glm::ivec2 size);
  // Before a frame is built: the faces it uses are kept.
  void BeginFrame() { font_.BeginFrame(); }
  // Hands the faces' new images and dropped serials to the list that draws them.
  void TakeFaces(DrawList& list);
  // Faces rasterised while building because none was ready (each is a slow frame).
  int FacesBakedInPlace() const { return font_.BakedInPlace(); }
  std::size_t MadeFaces() const { return font_.MadeFaces(); }

 private:
  struct Frame;  // where a canvas's units go: pixels or world, and the elements' own scaling
  // `parentRect` is the canvas rectangle of the object's parent; a canvas's own object has none.
  void AddObject(const SceneObject& object, const Frame& frame, const glm::vec4* parentRect,
                 bool fading = false);
  void AddImage(const Image& image, const Frame& frame, const glm::vec4& rect,
                const Selectable* control);
  void AddText(const Text& text, const Frame& frame, const glm::vec4& rect);
  void AddParticles(const ParticleSystem& ps, const Frame& frame, const glm::vec4& rect);
  // A quad from canvas-unit corners; `local` and `half` feed the rounded-corner shape.
  void AddQuad(const Frame& frame, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv0, glm::vec2 uv1,
               const glm::vec4& color, float radius, bool text, int icon = 0,
               const glm::vec4& iconColor = glm::vec4(0.0f));
  // Ends the batch of quads gathered since the last draw, if any.
  void EndBatch();

  // A label's glyphs and what they were laid out for.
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
    DrawList::GlyphRun run;

    // Snapped glyphs stand on the pixel grid of one scale only.
    // `face` is the face's now: one forgotten and made again is another.
    bool Shows(const Text& text, int pixels, uint64_t face, glm::vec2 size, bool snap,
               float pixelsPerUnit) const;
  };
  // A world label's pixel size flips between two neighbours as its bottle moves across the
  // view, so the glyphs it showed before are kept beside the ones it shows, to flip back to.
  struct Label {
    TextMesh current, previous;
    long lastUsed = 0;
  };
  TextMesh& MeshOf(const Text& text, int pixels, glm::vec2 size, float pixelsPerUnit, bool snap,
                   bool world);
  void Layout(TextMesh& mesh, const Text& text, float pixelsPerUnit);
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

  FontAtlas font_;
  const Scene* prefetchedScene_ = nullptr;  // whose labels' faces were asked for on its first frame
  DrawKinds kinds_;
  std::vector<const Canvas*> sorted_;
  DrawList::UiLayer* layer_ = nullptr;  // the one being built
  std::size_t batchStart_ = 0;
  std::unordered_map<const Text*, Label> texts_;
  std::unordered_map<const Canvas*, float> prefetchedAt_;  // the scale its faces were started for
  long builds_ = 0;
  uint64_t runs_ = 0;  // glyph runs made and laid out, for their ids
};

}  // namespace engine
