/*
 * Checks a running duel against its rules and keeps the first broken one as text. OnEvent counts
 * the start, win and lose events, and AfterFrame compares those counts with the snapshot's flags,
 * so a frame's events have to be passed in before its snapshot. AfterFrame then checks both
 * bottles and the finish panels and ends in AtEnd, which can also be called alone after the last
 * frame. CheckFinite searches the whole scene for NaN and infinity. Once a failure is stored it
 * stays, and the public checks return false from then on.
 */
#include "soak/duel_checker_support.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"

namespace soak {
namespace {

// N must match the number of floats in T, 3 for a vec3 and 4 for a quaternion, or the loop reads
// past the value.
template <int N, class T>
bool Finite(const T& v) {
  const float* p = glm::value_ptr(v);
  return std::all_of(p, p + N, [](float f) { return std::isfinite(f); });
}

std::string Str(const glm::vec3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

bool Shown(const app::DuelSnapshot& s, std::string_view panel) {
  return std::find(s.panels.begin(), s.panels.end(), panel) != s.panels.end();
}

}  // namespace

void DuelChecker::OnEvent(std::string_view name) {
  if (name == "GameStart")
    ++starts_;
  else if (name == "GameWin")
    ++wins_;
  else if (name == "GameLose")
    ++losses_;
}

// Returns false in every case, so a check can end with "return Fail(...)". what must not be empty,
// as ok() takes an empty failure_ for no failure.
bool DuelChecker::Fail(std::string what) {
  if (failure_.empty())
    failure_ = std::move(what);
  return false;
}

bool DuelChecker::CheckBottle(const char* name, const app::BottleState& b,
                              const app::DuelSnapshot& s) {
  if (!b.present)
    return true;
  const std::string who(name);
  // Comes first because a NaN makes the comparisons of the arena and plane tests false, so they
  // would let it pass.
  if (!Finite<3>(b.pos) || !Finite<3>(b.up) || !Finite<3>(b.vel) || !std::isfinite(b.hp))
    return Fail(who + " bottle not finite: pos " + Str(b.pos) + " up " + Str(b.up) + " vel " +
                Str(b.vel));
  if (!(b.hp >= 0 && b.hp <= b.maxHp))
    return Fail(who + " hp " + std::to_string(b.hp) + " outside [0, " + std::to_string(b.maxHp) +
                "]");
  // A shattered bottle's body is hidden and touches nothing any more: only its pieces are seen.
  const bool shattered = s.finished && b.hp <= 0;
  // Without real bounds, for example all zeros, the wall test is skipped.
  const bool hasArena = s.arenaMax.x > s.arenaMin.x && s.arenaMax.y > s.arenaMin.y;
  if (hasArena && !shattered &&
      (b.pos.x < s.arenaMin.x - kArenaMargin || b.pos.x > s.arenaMax.x + kArenaMargin ||
       b.pos.y < s.arenaMin.y - kArenaMargin || b.pos.y > s.arenaMax.y + kArenaMargin))
    return Fail(who + " bottle left the arena: pos " + Str(b.pos));
  // Bottles move in the x-y plane only.
  std::optional<float>& z = who == "player" ? playerZ_ : botZ_;
  // The first z seen becomes the reference for the rest of the duel, so slow drift adds up instead
  // of passing frame by frame.
  if (!z)
    z = b.pos.z;
  if (std::abs(b.pos.z - *z) > kArenaMargin)
    return Fail(who + " bottle left its plane: pos " + Str(b.pos));
  return true;
}

bool DuelChecker::AfterFrame(const app::DuelSnapshot& s, double now) {
  if (!ok())
    return false;
  if (s.finished && !s.started)
    return Fail("finished before it started");
  if (s.won && !s.finished)
    return Fail("won but not finished");
  if (starts_ > 1)
    return Fail("\"GameStart\" raised " + std::to_string(starts_) + " times");
  if (s.started != (starts_ == 1))
    return Fail(std::string("started is ") + (s.started ? "true" : "false") + " after " +
                std::to_string(starts_) + " \"GameStart\"");
  if (wins_ + losses_ > 1)
    return Fail("finish raised " + std::to_string(wins_) + " \"GameWin\" and " +
                std::to_string(losses_) + " \"GameLose\"");
  if (s.finished != (wins_ + losses_ == 1) || s.won != (wins_ == 1))
    return Fail(std::string("finished/won ") + (s.finished ? "true" : "false") + "/" +
                (s.won ? "true" : "false") + " after " + std::to_string(wins_) +
                " \"GameWin\" and " + std::to_string(losses_) + " \"GameLose\"");
  if (!CheckBottle("player", s.player, s) || !CheckBottle("bot", s.bot, s))
    return false;
  if (s.finished && !finishedAt_)
    finishedAt_ = now;
  if (!s.finished && (Shown(s, "gameWinMenu") || Shown(s, "gameLoseMenu")))
    return Fail("a finish panel shown before the finish");
  // Before the finish won is false, so this names gameWinMenu, which the check above has already
  // ruled out.
  const char* wrongPanel = s.won ? "gameLoseMenu" : "gameWinMenu";
  if (Shown(s, wrongPanel))
    return Fail(std::string(wrongPanel) + " shown after a " + (s.won ? "win" : "loss"));
  return AtEnd(s, now);
}

bool DuelChecker::AtEnd(const app::DuelSnapshot& s, double now) {
  // With a finish at 10 s a missing panel is accepted up to and including 15 s. After that it must
  // be in every snapshot checked, not just have appeared once.
  if (!finishedAt_ || now - *finishedAt_ <= kFinishPanelWait)
    return ok();
  if (!Shown(s, s.won ? "gameWinMenu" : "gameLoseMenu"))
    return Fail("no finish panel " + std::to_string(now - *finishedAt_) + " s after the finish");
  return ok();
}

bool DuelChecker::CheckFinite(const engine::Scene& scene) {
  if (!ok())
    return false;
  std::string bad;
  // The return ends just this call, not the walk, so once bad is set the remaining objects are
  // passed over and the first one found is reported.
  scene.ForEachObject([&](engine::SceneObject& o) {
    if (!bad.empty())
      return;
    const engine::Transform& t = o.transform();
    if (!Finite<3>(t.position()) || !Finite<4>(t.rotation()) || !Finite<3>(t.lossyScale()))
      bad = o.Path() + " pose not finite: position " + Str(t.position());
  });
  if (!bad.empty())
    return Fail(bad);
  for (engine::Component* c : scene.AllComponents()) {
    auto* body = dynamic_cast<engine::RigidBody*>(c);
    if (body && (!Finite<3>(body->velocity()) || !Finite<3>(body->angularVelocity())))
      return Fail(c->object().Path() + " velocity not finite: " + Str(body->velocity()) + " spin " +
                  Str(body->angularVelocity()));
  }
  return true;
}

}  // namespace soak
