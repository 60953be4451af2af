// Replays every committed input of every fuzz target (tests/fuzz/corpus/
// <target>/: the seeds and the inputs of past findings) through the target's
// contract check, on the fuzzers' small stack, so that the normal and
// sanitizer test runs hold every finding fixed without libFuzzer.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/contracts.h"

namespace sb::fuzz {

// Test names show the target's name.
void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

namespace {

namespace fs = std::filesystem;

struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Throw(const std::string& what) { throw Broken(what); }

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SeedReplayTest : public testing::TestWithParam<Target> {
 protected:
  void SetUp() override { previous_ = SetViolationHandler(Throw); }
  void TearDown() override { SetViolationHandler(previous_); }

 private:
  ViolationHandler previous_ = nullptr;
};

TEST_P(SeedReplayTest, EveryCommittedInputKeepsTheContract) {
  const fs::path folder = fs::path(SB_FUZZ_CORPUS) / std::string(GetParam().name);
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no inputs in " << folder;
  for (const fs::path& file : files) {
    const std::vector<uint8_t> bytes = ReadBytes(file);
    try {
      RunOnCheckStack(GetParam().check, bytes);
    } catch (const Broken& e) {
      ADD_FAILURE() << file.filename().string() << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, SeedReplayTest, testing::ValuesIn(Targets().begin(), Targets().end()),
                         [](const testing::TestParamInfo<Target>& info) {
                           std::string name(info.param.name);
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

}  // namespace
}  // namespace sb::fuzz
