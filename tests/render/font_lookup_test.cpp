#include "engine/render/gl/font_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FontLookup, FindsAFamilyByNameAndNeverTakesFontconfigsNearestOtherFamily) {
  // fontconfig answers an unknown family with its default face; that must not count.
  const std::string dejavu = engine::FindFontFile({"No Such Family 7f3a", "DejaVu Sans"});
  EXPECT_NE(dejavu.find("DejaVuSans"), std::string::npos) << dejavu;
  try {
    engine::FindFontFile({"No Such Family 7f3a", "Nor This One"});
    FAIL() << "found a font of a family that is not installed";
  } catch (const engine::FontError& e) {
    EXPECT_NE(std::string(e.what()).find("No Such Family 7f3a, Nor This One"), std::string::npos)
        << e.what();
  }
}

}  // namespace
