#include <gtest/gtest.h>

#include <memory>

#include "engine/core/handle.h"

namespace {

struct Thing : engine::Object {};

// The slot of a dead object goes to the next one made; a handle to the dead one must stay empty
// and must not come back as the newcomer.
TEST(HandleTest, ReusedSlotDoesNotReviveAnOldHandle) {
  auto old = std::make_unique<Thing>();
  const uint32_t slot = old->HandleSlot();
  engine::Handle<Thing> handle(old.get());
  ASSERT_EQ(handle.Get(), old.get());
  old.reset();
  EXPECT_FALSE(handle);

  auto fresh = std::make_unique<Thing>();
  ASSERT_EQ(fresh->HandleSlot(), slot) << "the test needs the slot reused";
  EXPECT_FALSE(handle);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(engine::Handle<Thing>(fresh.get()).Get(), fresh.get());
}

}  // namespace
