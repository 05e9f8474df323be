#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A TrueType face rasterised at exact pixel sizes, one image per size, so labels stay crisp at
// any window size. Covers Latin-1; other characters show as '?'. Lays text out without a display:
// the images it makes go to whoever draws them (TakeImages), with the faces it dropped.
class FontAtlas {
 public:
  struct Glyph {
    glm::vec2 offset{0.0f};  // from the pen to the glyph's upper-left corner, pixels, y down
    glm::vec2 size{0.0f};
    glm::vec2 uv0{0.0f}, uv1{0.0f};
    float advance = 0;
  };
  struct Face {
    uint64_t serial = 0;  // one per face made, never reused: the key of its image
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    std::array<Glyph, 224> glyphs{};             // code points 32..255
    const Glyph& Get(uint32_t codePoint) const;
  };

  // Font files run to a few MiB (a CJK face to about 20); a bigger one is not a font.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
  // Throws std::runtime_error naming the file when it cannot be read, is not a regular file, is
  // larger than kMaxFileBytes or is not a TrueType font.
  explicit FontAtlas(const std::string& fontFile);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Faces kept made at once, beyond those in use this frame: every window size has sizes of its
  // own, and a window resized for an hour must not keep a face (an image) for each. The least
  // recently used go first; a face used this frame stays until the frame is over.
  static constexpr std::size_t kMaxFaces = 32;
  // A new frame: the faces its labels use are marked as they ask for them.
  void BeginFrame() { ++frame_; }
  // The face at this many pixels (clamped to 4..256), made on first use; one baking on a worker
  // is waited for. What it returns stays valid until the frame after its last use.
  const Face& At(int pixels);
  std::size_t MadeFaces() const { return faces_.size(); }
  // The images of the faces made since the last call, and the serials of those dropped since:
  // each is handed out once.
  struct Image {
    uint64_t serial = 0;
    int side = 0;
    std::vector<unsigned char> pixels;
  };
  std::vector<Image> TakeImages() { return std::exchange(images_, {}); }
  std::vector<uint64_t> TakeDropped() { return std::exchange(dropped_, {}); }
  // Asks for the face at this many pixels ahead of need, so a label showing later does not stall
  // its frame rasterising it; it starts baking on a worker at the next StartAhead().
  void Prefetch(int pixels);
  // Starts the faces asked for ahead on workers, unless made or under way. Called between
  // frames, so the workers do not slow the frame that asked (the first one above all). One
  // worker bakes them in turn and leaves the frames most of the cores; `workers` share them out,
  // for faces that are wanted within the frame.
  void StartAhead(unsigned workers = 1);
  // As many workers as a face baked in place uses.
  static unsigned BakingThreads();
  // Faces rasterised on the calling thread because none was ready or under way.
  int BakedInPlace() const { return bakedInPlace_; }
  // The world labels' face sizes: a fixed ladder about 12% apart, so a label moving in depth
  // keeps its face; this returns the first rung at or above `wanted` pixels (4..256).
  static int Rung(float wanted);
  static int RungBelow(int rung);
  static int RungAbove(int rung);
  // Width of one line in pixels.
  float Measure(const Face& face, const std::string& utf8) const;
  // Code points of a UTF-8 string; broken sequences read as '?'.
  static std::vector<uint32_t> Decode(const std::string& utf8);

  // A face rasterised into a square one-channel image of `side` pixels.
  struct Baked {
    Face face;
    int side = 0;
    std::vector<unsigned char> pixels;
  };
  // Rasterises the TrueType font `ttf` (read by the constructor, which checks it) at `pixels`,
  // on `threads` threads (0: a few, as the machine has them).
  static Baked Bake(const std::vector<unsigned char>& ttf, int pixels, unsigned threads = 0);

 private:
  void ForgetUnused();

  std::vector<unsigned char> ttf_;
  struct Made {
    std::unique_ptr<Face> face;
    long lastUsed = 0;  // the frame
  };
  std::map<int, Made> faces_;
  std::map<int, std::future<Baked>> baking_;  // after ttf_, which the workers read
  std::vector<int> ahead_;
  std::vector<Image> images_;
  std::vector<uint64_t> dropped_;
  uint64_t serials_ = 0;
  struct Worker {
    std::atomic<bool> done{false};
    std::jthread thread;
  };
  std::vector<std::unique_ptr<Worker>> workers_;  // last, so they are joined before the rest goes
  int bakedInPlace_ = 0;
  long frame_ = 0;
};

}  // namespace engine
