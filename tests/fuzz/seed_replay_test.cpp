// Replays every committed input of every fuzz target (tests/fuzz/corpus/
// <target>/: the seeds and the inputs of past findings) through the target's
// contract check, on a stack as small as the fuzzers', so that the normal and
// sanitizer test runs hold every finding fixed without libFuzzer.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pthread.h>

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

// Runs `check` on `bytes` on a thread with the fuzzers' 512 KB stack (so
// that an input nested past it fails here as it does under the fuzzer);
// returns the broken promise, or "" when the contract held.
std::string CheckOnSmallStack(void (*check)(std::span<const uint8_t>), const std::vector<uint8_t>& bytes) {
  struct Job {
    void (*check)(std::span<const uint8_t>);
    const std::vector<uint8_t>* bytes;
    std::string broken;
  } job{check, &bytes, {}};
  auto run = [](void* arg) -> void* {
    Job& j = *static_cast<Job*>(arg);
    try {
      j.check(*j.bytes);
    } catch (const Broken& e) {
      j.broken = e.what();
    }
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  const int started = pthread_create(&thread, &attr, run, &job);
  pthread_attr_destroy(&attr);
  if (started != 0) {
    run(&job);  // no thread: the caller's stack
  } else {
    pthread_join(thread, nullptr);
  }
  return job.broken;
}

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
    const std::string broken = CheckOnSmallStack(GetParam().check, ReadBytes(file));
    EXPECT_EQ(broken, "") << file.filename().string();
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
