#include "app/trace_writer.h"

#include <unistd.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/duel_state.h"
#include "engine/core/time.h"
#include "engine/platform/file_ops.h"
#include "engine/platform/haptics.h"
#include "engine/scene/registry.h"
#include "game/game_event_system.h"

namespace app {
namespace {

engine::Json Vec(const glm::vec3& v) {
  return engine::Json::array({v.x, v.y, v.z});
}

engine::Json Bottle(const BottleState& b) {
  // An absent bottle is written as null, not as an object of zeros, so readers must test for it
  // before asking for "hp".
  if (!b.present)
    return nullptr;
  return {{"hp", b.hp},        {"pos", Vec(b.pos)},      {"up", Vec(b.up)},
          {"vel", Vec(b.vel)}, {"launches", b.launches}, {"depth", b.depth}};
}

}  // namespace

TraceWriter::TraceWriter(const std::string& path) : path_(path) {
  if (const int err = engine::FileOps::Posix().OpenForWrite(path, false, fd_); err != 0)
    throw std::runtime_error("cannot create trace file " + path + ": " +
                             engine::FileErrorText(path, err));
  Mirthwell::GameEventSystem::SetRaiseObserver(
      [this](std::string_view name) { events_.emplace_back(name); });
  // Pulses played before the first frame belong to nobody's frame.
  engine::Haptics::Current().Take();
  engine::Audio::Current().SetRecording(true);
}

TraceWriter::~TraceWriter() {
  Mirthwell::GameEventSystem::SetRaiseObserver(nullptr);
  engine::Audio::Current().SetRecording(false);
  if (fd_ >= 0)
    ::close(fd_);
}

void TraceWriter::Record(long frame, const engine::Scene& scene) {
  const DuelSnapshot s = SnapshotDuel(scene);
  engine::Json haptics = engine::Json::array();
  for (engine::HapticPreset p : engine::Haptics::Current().Take())
    haptics.push_back(engine::Haptics::PresetName(p));
  engine::Json sounds = engine::Json::array();
  engine::Audio::Current().TakePlayed(sounds_);
  for (const engine::PlayedSound& p : sounds_) {
    engine::Json sound = {{"name", p.name}, {"gain", p.gain}, {"pitch", p.pitch}, {"pan", p.pan}};
    // Where the sound starts in the device's output, when there is a device to say.
    if (p.deviceTime >= 0)
      sound["at"] = p.deviceTime;
    sounds.push_back(std::move(sound));
  }
  engine::Json log = engine::Json::array();
  for (const engine::Log::Line& line : log_.Take())
    log.push_back(line.text);
  engine::Json record = {
      {"frame", frame},
      {"time", engine::Time::Now()},
      {"started", s.started},
      {"finished", s.finished},
      {"won", s.won},
      {"player", Bottle(s.player)},
      {"bot", Bottle(s.bot)},
      {"arena", engine::Json::array({s.arenaMin.x, s.arenaMin.y, s.arenaMax.x, s.arenaMax.y})},
      {"panels", s.panels},
      {"events", events_},
      {"haptics", std::move(haptics)},
      {"sounds", std::move(sounds)},
      {"log", std::move(log)}};
  // Only once it has begun, so a duel's records before then are those of a scene without it.
  if (s.suddenDeath)
    record["suddenDeath"] = true;
  events_.clear();
  // Log text may carry bytes of a broken file name; never let them stop the trace.
  const std::string line =
      record.dump(-1, ' ', false, engine::Json::error_handler_t::replace) + '\n';
  // Each record goes out as it is made, so that a run that crashes or is killed keeps its trace
  // to its last frame.
  if (fd_ < 0 || failed_ || engine::FileOps::Posix().Write(fd_, line) != 0)
    failed_ = true;
}

bool TraceWriter::Finish() {
  if (fd_ < 0)
    return !failed_;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  failed_ = failed_ || !closed;
  return !failed_;
}

}  // namespace app
