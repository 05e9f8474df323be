#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/shader_program.h"
#include "render_test_support.h"

namespace {

namespace fs = std::filesystem;
using Dialect = engine::ShaderProgram::Dialect;

// Every shader of the game must build for desktop GL and for phones and browsers (GLSL ES 3.00)
// from the same file; the reference compiler checks both texts the loader would hand on.
TEST(ShaderDialects, EveryShaderCompilesAsGlsl330CoreAndAsGlslEs300) {
  if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "glslangValidator is not installed (scripts/install-deps adds glslang-tools)";
  const fs::path dir = fs::temp_directory_path() / ("spinduel-glsl-" + std::to_string(getpid()));
  fs::create_directories(dir);
  int shaders = 0;
  for (const auto& entry : fs::directory_iterator(render_test::SourcePath("assets/shaders"))) {
    const std::string name = entry.path().filename().string();
    for (Dialect d : {Dialect::Glsl330, Dialect::GlslEs300}) {
      const std::string tag = d == Dialect::Glsl330 ? "330" : "es300";
      SCOPED_TRACE(name + " as " + tag);
      // The validator picks the stage from the last extension.
      const fs::path file = dir / tag / name;
      fs::create_directories(file.parent_path());
      std::ofstream(file) << engine::ShaderProgram::Source(entry.path().string(), d);
      const fs::path log = dir / (tag + "-" + name + ".log");
      const std::string command =
          "glslangValidator '" + file.string() + "' > '" + log.string() + "' 2>&1";
      const int status = std::system(command.c_str());
      std::ifstream in(log);
      const std::string output((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(status, 0) << output;
    }
    ++shaders;
  }
  EXPECT_GT(shaders, 0) << "no shader found";
  fs::remove_all(dir);
}

}  // namespace
