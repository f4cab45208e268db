// The main() of every test program. The tests run inside one private temporary folder that is
// removed when the program ends, so that a run leaves nothing behind in the system's temporary
// folder. TMPDIR and TEST_TMPDIR point at it, so std::filesystem::temp_directory_path(),
// testing::TempDir() and the programs that the tests start all make their folders inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  std::string root = (std::filesystem::temp_directory_path() / "heartfill-tests-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) {
    std::cerr << "cannot make a temporary folder " << root << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  ::setenv("TMPDIR", root.c_str(), 1);
  ::setenv("TEST_TMPDIR", root.c_str(), 1);
  const int status = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  if (ec)
    std::cerr << "cannot remove the temporary folder " << root << ": " << ec.message() << "\n";
  return status;
}
