#pragma once
// Test support: an engine per test, with an optional headless GL context,
// a fresh data directory and the source tree's content folder.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"

namespace sb::test {

/// A new empty directory under the system's temporary folder.
std::filesystem::path MakeTempDir(const std::string& name);

class TestEngine {
 public:
  struct Options {
    bool gpu = false;
    int width = 1080;
    int height = 1920;
  };
  TestEngine() : TestEngine(Options{}) {}
  explicit TestEngine(Options options);
  ~TestEngine();

  platform::Engine& operator*() { return *engine_; }
  platform::Engine* operator->() { return engine_.get(); }
  platform::Engine& engine() { return *engine_; }
  platform::HeadlessGl* gl() { return gl_.get(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  /// Runs `n` frames of exactly 1/60 s.
  void Frames(int n);

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<platform::HeadlessGl> gl_;
  std::unique_ptr<platform::Engine> engine_;
};

}  // namespace sb::test
