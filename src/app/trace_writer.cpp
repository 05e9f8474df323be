#include "app/trace_writer.h"

#include <stdexcept>

#include "app/duel_state.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"
#include "engine/scene/registry.h"
#include "game/game_event_system.h"

namespace app {
namespace {

engine::Json Vec(const glm::vec3& v) {
  return engine::Json::array({v.x, v.y, v.z});
}

engine::Json Bottle(const BottleState& b) {
  if (!b.present)
    return nullptr;
  return {{"hp", b.hp},        {"pos", Vec(b.pos)},      {"up", Vec(b.up)},
          {"vel", Vec(b.vel)}, {"launches", b.launches}, {"depth", b.depth}};
}

}  // namespace

TraceWriter::TraceWriter(const std::string& path) : path_(path), out_(path) {
  if (!out_)
    throw std::runtime_error("cannot create trace file " + path);
  Mirthwell::GameEventSystem::SetRaiseObserver(
      [this](std::string_view name) { events_.emplace_back(name); });
  // Pulses played before the first frame belong to nobody's frame.
  engine::Haptics::Current().Take();
  engine::Audio::Current().SetRecording(true);
}

TraceWriter::~TraceWriter() {
  Mirthwell::GameEventSystem::SetRaiseObserver(nullptr);
  engine::Audio::Current().SetRecording(false);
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
  engine::Json record = {{"frame", frame},
                         {"time", engine::Time::Now()},
                         {"started", s.started},
                         {"finished", s.finished},
                         {"won", s.won},
                         {"player", Bottle(s.player)},
                         {"bot", Bottle(s.bot)},
                         {"panels", s.panels},
                         {"events", events_},
                         {"haptics", std::move(haptics)},
                         {"sounds", std::move(sounds)},
                         {"log", std::move(log)}};
  events_.clear();
  // Log text may carry bytes of a broken file name; never let them stop the trace.
  out_ << record.dump(-1, ' ', false, engine::Json::error_handler_t::replace) << '\n';
}

bool TraceWriter::Finish() {
  out_.flush();
  return static_cast<bool>(out_);
}

}  // namespace app
