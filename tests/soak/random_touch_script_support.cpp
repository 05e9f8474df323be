#include "soak/random_touch_script_support.h"

#include <cstdio>
#include <random>

namespace soak {
namespace {

class Writer {
 public:
  Writer(uint64_t seed, int w, int h) : rng_(seed), w_(w), h_(h) {}

  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  // Mostly anywhere, sometimes right on an edge or a corner of the screen.
  void Point(int& x, int& y) {
    x = Chance(0.05) ? (Chance(0.5) ? 0 : w_ - 1) : Int(0, w_ - 1);
    y = Chance(0.05) ? (Chance(0.5) ? 0 : h_ - 1) : Int(0, h_ - 1);
  }

  void Line(double t, const char* kind, int x, int y, int id = -1) {
    char buf[96];
    if (id < 0)
      std::snprintf(buf, sizeof buf, "%.4f %s %d %d\n", t, kind, x, y);
    else
      std::snprintf(buf, sizeof buf, "%.4f %s %d %d %d\n", t, kind, x, y, id);
    text_ += buf;
  }

  std::string& text() { return text_; }

 private:
  std::mt19937_64 rng_;
  int w_, h_;
  std::string text_;
};

// One gesture from `t`; returns when it ends. Every finger that goes down comes up again.
double Gesture(Writer& out, double t) {
  int x = 0, y = 0;
  out.Point(x, y);
  const double pick = out.Uniform(0, 1);
  if (pick < 0.30) {  // tap: released after one frame or a little more, or in the same frame
    out.Line(t, "down", x, y);
    t += out.Chance(0.1) ? 0 : out.Uniform(0.01, 0.15);
    out.Line(t, "up", x, y);
  } else if (pick < 0.42) {  // hold
    out.Line(t, "down", x, y);
    t += out.Uniform(0.3, 3.0);
    out.Line(t, "up", x, y);
  } else if (pick < 0.56) {  // drag, off the press point and back over the screen
    out.Line(t, "down", x, y);
    for (int i = out.Int(1, 12); i > 0; --i) {
      t += out.Uniform(0, 0.12);
      out.Point(x, y);
      out.Line(t, "drag", x, y);
    }
    t += out.Uniform(0, 0.2);
    out.Line(t, "up", x, y);
  } else if (pick < 0.68) {  // a second finger while the first is down, lifted in either order
    out.Line(t, "down", x, y, 0);
    int x2 = 0, y2 = 0;
    out.Point(x2, y2);
    t += out.Uniform(0, 0.3);
    out.Line(t, "down", x2, y2, 1);
    t += out.Uniform(0, 0.3);
    if (out.Chance(0.5)) {
      out.Point(x2, y2);
      out.Line(t, "drag", x2, y2, 1);
      out.Line(t, "up", x, y, 0);
      t += out.Uniform(0, 0.3);
      out.Line(t, "up", x2, y2, 1);
    } else {
      out.Line(t, "up", x2, y2, 1);
      t += out.Uniform(0, 0.3);
      out.Line(t, "up", x, y, 0);
    }
  } else if (pick < 0.82) {  // burst of presses, some of them in one frame
    for (int i = out.Int(3, 10); i > 0; --i) {
      out.Point(x, y);
      out.Line(t, "down", x, y);
      t += out.Chance(0.3) ? 0 : out.Uniform(0.005, 0.05);
      out.Line(t, "up", x, y);
      t += out.Uniform(0, 0.08);
    }
  } else if (pick < 0.90) {
    out.Line(t, "click", x, y);
  } else {  // a long idle spell
    t += out.Uniform(2, 15);
  }
  return t;
}

}  // namespace

std::string RandomTouchScript(uint64_t seed, int screenWidth, int screenHeight, double seconds) {
  Writer out(seed, screenWidth, screenHeight);
  out.text() = "# soak script, seed " + std::to_string(seed) + "\n";
  double t = out.Uniform(0, 1.5);
  while (t < seconds) {
    t = Gesture(out, t);
    t += out.Uniform(0.02, 1.5);
  }
  return out.text();
}

}  // namespace soak
