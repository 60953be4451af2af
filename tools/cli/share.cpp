/*
 * Turns a level into a share code and a share code back into a stored level; a code carries a
 * recorded try, and both ways replay that try before accepting it. ShareLevel loads a level, has
 * RecordTry play its solution and record the finger events, replays the proof in a fresh engine
 * and prints the code. ImportLevel decodes a code through SharedLevelOpening, steps the replay to
 * its end and keeps the level if it won. Results go to out as one JSON line, refusals to stderr
 * with status 2.
 */
#include "cli/share.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/play_scene.h"
#include "app/proof_replay.h"
#include "app/shared_level_opening.h"
#include "cli/finger_run.h"
#include "cli/levels.h"
#include "cli/temp_folder.h"
#include "editor/level_store.h"
#include "editor/share_code.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "level/level_writer.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/render/camera.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

// A player's pace: strokes at 4 units a second, a breath between them.
constexpr float kShareGap = 0.4f;

int Refuse(const std::string& msg) {
  std::fprintf(stderr, "sandblobs-cli: %s\n", msg.c_str());
  return 2;
}

// Share plays in a folder of its own (a TemporaryFolder) unless told
// otherwise; import keeps the level among the player's own, in the desktop
// game's data folder unless told otherwise.
fs::path ImportDataDir(const CliArgs& args) {
  return args.dataDir.empty() ? platform::DefaultDataDirectory() : fs::path(args.dataDir);
}

fs::path ContentDir(const CliArgs& args) {
  return args.contentDir.empty() ? platform::AssetStore::DefaultRoot() : fs::path(args.contentDir);
}

// Plays the level's strokes freely with a finger (play tapped with it too)
// and records the try. Returns the proof once won, or nullopt with the
// reason.
std::optional<editor::Proof> RecordTry(Game& game, const std::vector<TracedStroke>& strokes, std::string* why) {
  platform::Input& input = game.input();
  editor::ProofRecorder recorder;
  recorder.Start(static_cast<int32_t>(game.screenSize().x), static_cast<int32_t>(game.screenSize().y),
                 input.frameIndex());
  // A proof holds whole pixels, so the input is told to use them before the first touch; exact()
  // below checks that this held.
  input.SetWholePixels(true);
  input.SetObserver([&](const platform::FingerEvent& e) { recorder.Observe(e); });
  Pace pace;
  pace.speed = kTraceSpeed;
  pace.gap = kShareGap;
  pace.tapWithFinger = true;
  const Outcome outcome = PlayStrokes(game, Planned(strokes), pace);
  // The observer refers to the local recorder, so it has to go before this function returns on any
  // path.
  input.SetObserver(nullptr);
  if (!outcome.won) {
    *why = outcome.reason;
    return std::nullopt;
  }
  // The input's frame index is already one past the winning frame: at index 755 the win is noted
  // for 754.
  recorder.Won(input.frameIndex() - 1);
  if (!recorder.exact()) {
    *why = "the try held positions that are not whole pixels";
    return std::nullopt;
  }
  if (!recorder.complete()) {
    *why = "the try went past a proof's limits (time, events or fingers)";
    return std::nullopt;
  }
  return recorder.proof();
}

}  // namespace

int ShareLevel(const CliArgs& args, std::ostream& out) {
  level::LevelResult loaded;
  std::string name = args.levelName;
  if (!args.levelFile.empty()) {
    loaded = level::LoadLevelFile(args.levelFile);
    // "caves/deep.json" gives the name "deep".
    if (name.empty()) name = fs::path(args.levelFile).stem().string();
  } else {
    // Needs args.level to be set whenever no file is given.
    const int n = *args.level;
    level::LevelManager catalogue;
    catalogue.Awake();  // fills the names
    platform::AssetStore store(args.contentDir.empty() ? platform::AssetStore::DefaultRoot()
                                                       : fs::path(args.contentDir));
    loaded = level::LoadLevelAsset(store, catalogue.levelName[static_cast<size_t>(catalogue.CatalogueIndex(n))]);
    if (name.empty()) name = "Level " + std::to_string(n);
  }
  if (!loaded.ok()) return Refuse(loaded.error);
  if (std::string problem = editor::CheckLevelName(name); !problem.empty()) return Refuse("--name: " + problem);
  // What is played, proven and shared is the level as its text reads back.
  const std::string text = level::WriteLevel(*loaded.level);
  const auto level = level::ParseLevel(text, "level").level;
  std::string error;
  const auto strokes = TracedStrokes(*level, &error);
  if (!error.empty()) return Refuse(error);

  std::optional<TemporaryFolder> own;
  if (args.dataDir.empty()) {
    own.emplace("sandblobs-share", &error);
    if (!own->ok()) return Refuse("cannot make a data folder: " + error);
  }
  const fs::path dataDir = own ? own->path() : fs::path(args.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  auto gl = platform::HeadlessGl::Create(kScreenWidth, kScreenHeight, &error);
  if (!gl) return Refuse("headless GL: " + error);
  std::optional<editor::Proof> proof;
  std::string why;
  {
    // This scope ends the game before the checking engine starts on the same GL and data folder.
    auto game = Game::Start(dataDir, ContentDir(args), *gl, {}, "share", &error);
    if (!game) return Refuse(error);
    // Has to be set before RecordTry, whose tap on play starts the level.
    game->scene().refs.levelManager->customLevel = level;
    proof = RecordTry(*game, strokes, &why);
  }
  nlohmann::ordered_json line;
  line["name"] = name;
  if (!proof) {
    line["won"] = false;
    line["reason"] = why;
    out << JsonLine(line) << "\n";
    return 1;
  }
  // The proof is checked as an importer checks it, in a fresh game.
  auto check = HeadlessEngine(*gl, dataDir, ContentDir(args));
  const app::ProofReplay replay = app::ReplayProof(*check, level, *proof);
  check->Shutdown();
  line["won"] = replay.won;
  // Hundredths of a second: with frames of 1/60 s, frame 754 is 12.5667 s and prints as 12.57.
  line["seconds"] = std::round(proof->wonFrame * kFrame * 100.0) / 100.0;
  // Winning is not enough; the win must come in the very frame that was recorded. A win at 755 for
  // a recorded 754 means the replay ran differently, and no code is printed, although "won" then
  // reads true.
  if (!replay.won || replay.frame != proof->wonFrame) {
    line["reason"] = "the recorded try did not win again when replayed";
    out << JsonLine(line) << "\n";
    return 1;
  }
  // The code carries the same text that the played level was parsed from.
  line["code"] = editor::EncodeShareCode(name, text, *proof);
  out << JsonLine(line) << "\n";
  return 0;
}

int ImportLevel(const CliArgs& args, std::ostream& out) {
  std::string code = args.code;
  std::string error;
  // A code file takes the place of args.code when both are set.
  if (!args.codeFile.empty()) {
    auto text = platform::ReadTextFile(args.codeFile, &error);
    if (!text) return Refuse("cannot read code: " + error);
    code = *text;
  }
  app::SharedLevelOpening opening(code);
  if (opening.refused()) return Refuse(opening.error());
  // The target folder is made before the replay, so an unusable one is reported without playing
  // first.
  const fs::path dataDir = ImportDataDir(args);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return Refuse("cannot create data folder '" + dataDir.string() + "': " + ec.message());
  // The replay plays in a folder of its own: its win must not advance the
  // player's saved level.
  TemporaryFolder scratch("sandblobs-import", &error);
  if (!scratch.ok()) return Refuse("cannot make a folder for the replay: " + error);
  const editor::Proof& proof = opening.shared()->proof;
  // The proof's finger positions are pixels of the screen it was recorded on, so the replay needs
  // a screen of that size.
  auto gl = platform::HeadlessGl::Create(proof.screenWidth, proof.screenHeight, &error);
  if (!gl) return Refuse("headless GL: " + error);
  {
    platform::Engine engine(opening.ReplayConfig(scratch.path(), ContentDir(args)));
    gl->AttachTo(engine);
    // Step plays on until it returns true. When Start returns false the loop is skipped; either
    // way the outcome is read from replay() below.
    if (opening.Start(engine)) {
      while (!opening.Step()) {
      }
    }
    engine.Shutdown();
  }
  const app::ProofReplay& replay = opening.replay();
  if (!replay.error.empty()) return Refuse(replay.error);
  nlohmann::ordered_json line;
  line["name"] = opening.shared()->name;
  line["won"] = replay.won;
  line["frame"] = replay.frame;
  const std::string told = opening.Finish(dataDir);
  if (!replay.won) {
    line["reason"] = "its proof does not win the level: it was not kept";
    out << JsonLine(line) << "\n";
    return 1;
  }
  // Here the replay won but the level was not stored; the message goes to stderr and no JSON line
  // is printed.
  if (!opening.kept()) {
    std::fprintf(stderr, "sandblobs-cli: %s\n", told.c_str());
    return 1;
  }
  line["file"] = opening.kept()->file.string();
  out << JsonLine(line) << "\n";
  return 0;
}

}  // namespace sb::tools
