#include "app/services.h"

namespace app {

Services::Services(const Options& o)
    : settings(o.settings.empty() ? engine::SettingsStore::DefaultPath() : o.settings),
      analytics(o.analytics.empty() ? engine::Analytics::DefaultPath() : o.analytics) {
  engine::SettingsStore::SetCurrent(&settings);
  engine::Analytics::SetCurrent(&analytics);
  engine::Haptics::SetCurrent(&haptics);
}

Services::~Services() {
  engine::Haptics::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  engine::SettingsStore::SetCurrent(nullptr);
}

}  // namespace app
