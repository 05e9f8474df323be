#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_renderer.h"
#include "engine/render/post_process_pass.h"

namespace engine {

// One frame of drawing as plain data, built from the scene without a display: a backend only
// uploads and draws it. The sections are drawn in the order they are declared here; within each,
// items are drawn in the order they are listed. The vertex types match the shaders' attributes
// float for float, so a backend uploads them as they are.
struct DrawList {
  // A lit mesh: one of the built-in shapes placed by `model` as it is drawn this frame.
  struct Mesh {
    MeshKind mesh = MeshKind::Box;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    int shading = 0;  // 0 lit, 1 unlit, 2 glass, as the mesh shader reads it
    float flash = 0;
    float depth = 0;  // along the camera's view, which the sections are sorted by
  };
  // The liquid inside a bottle, cut at its surface.
  struct Liquid {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    float flash = 0;
    float surfaceY = 0;         // world height of the surface
    glm::vec2 surfaceSlope{0};  // the axis's world x and the slope the surface pivots on it by
  };
  // A corner of a sprite (a particle or a blob shadow), in world units.
  struct SpriteVertex {
    glm::vec3 position{0.0f};
    glm::vec2 corner{0.0f};  // -1..1 across the sprite
    glm::vec4 color{1.0f};
    float shape = 0;  // ParticleSystem::Shape, or 3 for a shadow
  };
  // A corner of a UI quad: where it goes, its font texel, colour, and the rounded-rect shape.
  struct UiVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
    glm::vec2 local{0.0f}, half{0.0f};  // the point and the half size, for the rounded corners
    float radius = 0;
    float text = 0;  // 1: a glyph, coverage from the font face
    float icon = 0;  // Image::Icon
    float unused = 0;
    glm::vec4 iconColor{0.0f};
  };
  // A label's glyph quads, in canvas units from its lower-left corner. Laid out once per change
  // of what the label shows: `id` stays with the glyphs while the label keeps them, and `layout`
  // changes whenever they are laid out again, so a backend keeps them uploaded in between.
  struct GlyphRun {
    uint64_t id = 0;
    uint64_t layout = 0;
    int facePixels = 0;
    uint64_t face = 0;  // the serial of the font face whose image the glyphs read
    std::vector<UiVertex> vertices;
  };
  // One draw of a UI layer: a batch of quads from the layer's vertices, or a label's glyphs placed
  // by `model` and faded by `alpha`.
  struct UiDraw {
    std::size_t first = 0, count = 0;  // quads: a range of the layer's vertices
    const GlyphRun* text = nullptr;    // glyphs when set (the builder keeps it for the frame)
    glm::mat4 model{1.0f};
    float alpha = 1;
  };
  // The canvases of one render mode, by sorting order.
  struct UiLayer {
    glm::mat4 projection{1.0f};
    std::vector<UiVertex> vertices;
    std::vector<UiDraw> draws;
  };
  // A font face's image, made this frame: one channel, `side` x `side` texels.
  struct FaceImage {
    uint64_t face = 0;
    int side = 0;
    std::vector<unsigned char> pixels;
  };

  // Font faces: images made since the last list, and faces dropped since (no label reads them).
  std::vector<FaceImage> faceImages;
  std::vector<uint64_t> facesDropped;

  // The drawable size in pixels, and the camera's picture inside it (x, y from the lower left,
  // width, height); around a picture narrower or shorter than the window lie bars.
  glm::ivec2 size{0};
  glm::ivec4 picture{0};
  glm::vec3 clear{0.0f};  // the whole window, bars included
  glm::vec3 sky{0.0f};    // the picture's background
  // The camera and the light.
  glm::mat4 viewProj{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 toLight{0.0f}, lightColor{1.0f}, ambient{0.45f};

  std::vector<Mesh> opaque;             // nearest first
  std::vector<SpriteVertex> shadows;    // on the floor, under all that is see-through
  std::vector<Liquid> liquids;          // inside the glass, so before it
  std::vector<Mesh> glass;              // farthest first; each inner faces, then outer
  std::vector<SpriteVertex> particles;  // camera-facing
  UiLayer worldUi;                      // in the world, over the bottles
  // Full-screen ripples, each reading the frame the last one left; none leaves the frame as drawn.
  std::vector<PostProcessPass::Wave> passes;
  UiLayer screenUi;  // on top, in pixels of the layout size, scaled to the window
};

static_assert(sizeof(DrawList::SpriteVertex) == 10 * sizeof(float));
static_assert(sizeof(DrawList::UiVertex) == 21 * sizeof(float));

}  // namespace engine
