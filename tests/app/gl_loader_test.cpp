// The GL loader against drivers that lack functions: the one missing is named (the window then
// refuses to open with it) instead of being left null for the first draw to call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/gl.h"

namespace {

void stand_in() {}

// A driver with every function but the one named by `gMissing`.
const char* gMissing = "";
void* allBut(const char* name) {
  return std::strcmp(name, gMissing) == 0 ? nullptr : reinterpret_cast<void*>(&stand_in);
}
void* none(const char*) { return nullptr; }

TEST(GlLoader, NamesTheFunctionTheDriverLacks) {
  for (const char* name : {"glActiveTexture", "glGenVertexArrays", "glViewport"}) {
    gMissing = name;
    EXPECT_EQ(hp::gl::load(allBut), name);
  }
  EXPECT_EQ(hp::gl::load(none), "glActiveTexture");  // the first of the table, not a later one
}

TEST(GlLoader, FillsEveryFunctionFromTheDriver) {
  gMissing = "";
  ASSERT_EQ(hp::gl::load(allBut), "");
#define HP_GL_CHECK(type, name) EXPECT_EQ(reinterpret_cast<void*>(hp::gl::name), reinterpret_cast<void*>(&stand_in)) << #name;
  HP_GL_FUNCTIONS(HP_GL_CHECK)
#undef HP_GL_CHECK
}

}  // namespace
