// A file's bytes mapped whole, and nothing for what cannot be mapped.
#include "platform/sdl/mapped_file.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

TEST(MappedFile, HoldsTheWholeFileAsItWasOnDisk) {
  TempDir dir("mapped");
  // Past one page, and with zero bytes inside, as a font's tables have.
  std::string bytes(10000, 'x');
  bytes[0] = '\0';
  bytes[4096] = '\0';
  bytes.back() = 'z';
  write_file(dir.path() / "font.ttf", bytes);
  sdl::MappedFile m((dir.path() / "font.ttf").string());
  ASSERT_NE(m.data(), nullptr);
  ASSERT_EQ(m.size(), bytes.size());
  EXPECT_EQ(std::memcmp(m.data(), bytes.data(), bytes.size()), 0);
}

TEST(MappedFile, WhatCannotBeMappedGivesNothing) {
  TempDir dir("mapped");
  write_file(dir.path() / "empty.ttf", "");
  for (const std::string& path :
       {(dir.path() / "absent.ttf").string(), (dir.path() / "empty.ttf").string(), dir.str()}) {
    sdl::MappedFile m(path);
    EXPECT_EQ(m.data(), nullptr) << path;
    EXPECT_EQ(m.size(), 0u) << path;
  }
}

}  // namespace
}  // namespace heartfill::test
