#pragma once

#include <cassert>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/handle_table.h"
#include "engine/core/log_sinks.h"
#include "engine/core/random_generator.h"

namespace engine {

class Scene;

// Everything one run of the game holds: its clock, generator, handle slots, log, the scene that
// runs, and the parts the layers above keep per run (screen, input, settings, sound, the game's
// current instances). A run owns one and passes it down; the static accessors the game calls
// (Time::DeltaTime(), Random::Range, GameManager::Instance()) read the context of the run that
// the calling thread runs, so several runs can go on side by side on their own threads.
class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The context of the run on this thread; a run, test or tool sets one with ContextScope.
  static Context& Current() {
    assert(t_current && "no engine context on this thread");
    return *t_current;
  }
  static Context* CurrentOrNull() { return t_current; }

  Clock clock;
  RandomGenerator random;
  HandleTable handles;
  LogSinks log;
  // The scene whose frame is running, or the first scene while it loads.
  Scene* scene = nullptr;

  // This run's T: the one given to Use, else one of its own made on first ask and kept until
  // the context ends (in reverse order of making).
  template <class T>
  T& Get() {
    if (Part* part = Find(&kKey<T>); part && part->used)
      return *static_cast<T*>(part->used);
    // Made before it is listed: making it may ask for another part.
    std::shared_ptr<T> made = std::make_shared<T>();
    Part& part = PartOf(&kKey<T>);
    part.owned = made;
    part.used = made.get();
    return *made;
  }
  // Makes `provided` (not owned; nullptr goes back to the context's own) this run's T; returns
  // the one it replaces, or nullptr when that was the context's own or none.
  template <class T>
  T* Use(T* provided) {
    Part& part = PartOf(&kKey<T>);
    T* previous = part.used == part.owned.get() ? nullptr : static_cast<T*>(part.used);
    part.used = provided != nullptr ? provided : part.owned.get();
    return previous;
  }

 private:
  friend class ContextScope;

  // One address per type: what tells the parts apart without comparing type names.
  template <class T>
  static constexpr char kKey = 0;

  struct Part {
    const char* key = nullptr;
    std::shared_ptr<void> owned;
    void* used = nullptr;
  };
  Part* Find(const char* key) {
    for (Part& part : parts_) {
      if (part.key == key)
        return &part;
    }
    return nullptr;
  }
  Part& PartOf(const char* key);

  std::vector<Part> parts_;

  static constinit thread_local Context* t_current;
};

// Makes a context the current one of this thread while it lives (a run's loading, frames and
// teardown), and puts back the one before.
class ContextScope {
 public:
  explicit ContextScope(Context& context) : previous_(Context::t_current) {
    Context::t_current = &context;
  }
  ~ContextScope() { Context::t_current = previous_; }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* previous_;
};

}  // namespace engine
