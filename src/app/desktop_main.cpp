// sandblobs: the game in a desktop window.
//
//   sandblobs [--screen WxH] [--data-dir DIR] [--level N]
//             [--frames N [--screenshot FILE.png]]
//   sandblobs --version
//
// A portrait window, 540 x 960 unless --screen says otherwise; resizable and
// high-DPI aware (the game draws at the window's pixel size). The mouse is
// one finger; the fingers of a touch screen are fingers too. The progress
// lives in the per-user data folder ($XDG_DATA_HOME/sandblobs, else
// ~/.local/share/sandblobs) or in --data-dir; --level N first writes level N
// into its save file, keeping the other saved values, as the headless runner
// does. The game saves whenever its progress changes (a win, a skip, a
// hint), so closing the window (its close button or Escape) saves nothing
// new and loses nothing. --frames N stops after N frames and --screenshot
// writes the last one as a PNG (checks without a person at the window).
// --version prints the game's version and the content folder it reads.
// Bad arguments: exit status 2 with a one-line message.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/play_scene.h"
#include "game/save_file.h"
#include "platform/backends/sdl/desktop.h"
#include "platform/io/echo.h"
#include "platform/io/files.h"
#include "platform/io/version_text.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: sandblobs [--screen WxH] [--data-dir DIR] [--level N] [--frames N [--screenshot FILE.png]]\n"
    "       sandblobs --version\n";

int BadArgs(const std::string& message) {
  std::fprintf(stderr, "sandblobs: %s\n%s", message.c_str(), kUsage);
  return 2;
}

bool ParseInt(const std::string& text, long lo, long hi, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseScreen(const std::string& text, int* w, int* h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), 64, 8192, w) && ParseInt(text.substr(x + 1), 64, 8192, h);
}

// Level N into the save file of `dataDir`, the other values kept (a missing
// file starts from the first-start values; an unreadable one is refused,
// since its values cannot be kept).
bool WriteStartLevel(const fs::path& dataDir, int level, std::string* error) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    *error = "--level: cannot create the data folder " + dataDir.string() + ": " + ec.message();
    return false;
  }
  const fs::path path = dataDir / std::string(sb::game::kSaveFileName);
  sb::game::PlayerData data = sb::game::PlayerData::FirstStart();
  if (sb::platform::FileExists(path)) {
    std::string readError;
    auto loaded = sb::game::LoadSaveFile(path, &readError);
    if (!loaded) {
      *error = "--level: cannot keep the other saved values: " + readError;
      return false;
    }
    data = *loaded;
  }
  data.level = level;
  std::string writeError;
  if (!sb::game::WriteSaveFile(path, data, &writeError)) {
    *error = "--level: " + writeError;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  sb::platform::DesktopOptions options;
  std::optional<int> level;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--screen") {
      if (!value(&v) || !ParseScreen(v, &options.width, &options.height)) {
        return BadArgs("--screen needs WxH (64 to 8192 each), for example 540x960");
      }
    } else if (a == "--data-dir") {
      if (!value(&v) || v.empty()) return BadArgs("--data-dir needs a folder");
      options.dataDirectory = v;
    } else if (a == "--level") {
      int n = 0;
      if (!value(&v) || !ParseInt(v, 1, 1000000000, &n)) return BadArgs("--level needs a level number of 1 or more");
      level = n;
    } else if (a == "--frames") {
      if (!value(&v) || !ParseInt(v, 1, 100000000, &options.maxFrames)) {
        return BadArgs("--frames needs a number of frames of 1 or more");
      }
    } else if (a == "--screenshot") {
      if (!value(&v) || v.empty()) return BadArgs("--screenshot needs a file");
      options.screenshot = v;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::fputs(sb::platform::VersionText("sandblobs").c_str(), stdout);
      return 0;
    } else {
      return BadArgs("unknown argument '" + sb::platform::Echo(a) + "'");
    }
  }
  if (!options.screenshot.empty() && options.maxFrames == 0) return BadArgs("--screenshot needs --frames N");

  if (level) {
    const fs::path dataDir =
        options.dataDirectory.empty() ? sb::platform::DefaultDataDirectory() : options.dataDirectory;
    std::string error;
    if (!WriteStartLevel(dataDir, *level, &error)) return BadArgs(error);
  }

  // Lives as long as the window: the controls and state of the built scene.
  std::optional<sb::app::PlayScene> scene;
  return sb::platform::RunDesktop(options, [&](sb::platform::Engine& engine, std::string* error) {
    scene = sb::app::BuildPlayScene(engine, error);
    return scene.has_value();
  });
}
