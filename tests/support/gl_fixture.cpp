/*
 * Gives each test an engine with its own empty data folder and, on request, a headless GL context
 * attached once both exist.
 */
#include "support/gl_fixture.h"

#include <atomic>
#include <cstdlib>

#include <gtest/gtest.h>
#include <unistd.h>

namespace sb::test {
namespace fs = std::filesystem;

fs::path MakeTempDir(const std::string& name) {
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 ("sandblobs-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TestEngine::TestEngine(Options options) {
  dataDir_ = MakeTempDir("data");
  if (options.gpu) {
    std::string error;
    gl_ = platform::HeadlessGl::Create(options.width, options.height, &error);
    // The failure is recorded but construction goes on, leaving gl() null.
    if (!gl_) ADD_FAILURE() << "headless GL: " << error;
  }
  platform::EngineConfig config;
  config.screen = {options.width, options.height};
  config.dataDirectory = dataDir_;
  config.contentDirectory = SB_CONTENT_DIR;
  engine_ = std::make_unique<platform::Engine>(config);
  if (gl_) {
    gl_->AttachTo(*engine_);
  }
}

TestEngine::~TestEngine() {
  // The engine goes before the context it was attached to. The error_code overload below keeps a
  // failed removal from throwing in a destructor.
  engine_.reset();
  gl_.reset();
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void TestEngine::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(1.0 / 60.0);
}

}  // namespace sb::test
