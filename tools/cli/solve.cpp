/*
 * Checks that levels can be won as intended and not by luck or neglect, printing one JSON line per
 * level. SolveLevels sets up the headless GL and the data folder, picks the level numbers and
 * calls Validator::Validate for each. Validate loads the level and runs the chosen checks; those
 * that play take fresh games from NewGame and hand them to PlayStrokes, PlayNoInput or
 * LayoutFacts. Findings collect in a failures list, so one failing check does not hide the rest,
 * while *fatal stops the whole command. Some checks must win (hint, realtime) and others must not
 * (idle, naive, twist).
 */
#include "cli/solve.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_scene.h"
#include "cli/finger_run.h"
#include "cli/levels.h"
#include "cli/solve_difficulty.h"
#include "cli/solve_layout.h"
#include "cli/solve_strokes.h"
#include "cli/start_level.h"
#include "game/game_descent.h"
#include "game/master.h"
#include "game/screen_flow.h"
#include "hints/hint_player.h"
#include "level/level_file.h"
#include "level/level_manager.h"
#include "platform/backends/headless/headless_gl.h"
#include "platform/engine.h"
#include "platform/io/asset_store.h"
#include "platform/io/files.h"
#include "platform/render/camera.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_query.h"
#include "terrain/sdf_read_write.h"

namespace sb::tools {
namespace fs = std::filesystem;
namespace {

constexpr int kTallScreenHeight = 2376;

// The no-input run: play, then no touch for kNoInputSeconds. Returns the
// seconds after play of a win, or nullopt when the level stayed unwon;
// *problem is set when play was never taken.
std::optional<double> PlayNoInput(Game& game, std::string* problem) {
  // Negative until play has been taken, which also tells the two phases of the loop apart.
  double playedAt = -1.0;
  while (true) {
    const double now = game.now();
    if (playedAt < 0.0) {
      if (now > kStartSeconds) {
        *problem = "the start screen never took the tap on play";
        return std::nullopt;
      }
      // Tried again before each frame until the tap is taken; the wait for a win is counted from
      // then.
      if (TapPlay(game)) playedAt = now;
    } else if (now - playedAt >= kNoInputSeconds) {
      return std::nullopt;
    }
    game.Frame();
    // Counted from the tap: play taken at 1.0 s and a win seen at 7.5 s give 6.5. A win before any
    // tap would count from 0.
    if (game.wins() > 0) return game.now() - std::max(playedAt, 0.0);
  }
}

double Rounded(double s) { return std::round(s * 100.0) / 100.0; }

nlohmann::ordered_json DifficultyJson(const Difficulty& d) {
  nlohmann::ordered_json out;
  out["figure"] = d.Figure();
  out["strokes"] = d.strokes;
  out["bends"] = d.bends;
  out["ideas"] = d.ideas;
  // Left out when zero, whereas tightness and luck keep their keys and read null when they have no
  // value.
  if (d.pairings > 0.0) out["pairings"] = Rounded(d.pairings);
  out["tightness"] = d.tightness ? nlohmann::ordered_json(Rounded(*d.tightness)) : nlohmann::ordered_json();
  out["luck"] = d.luck ? nlohmann::ordered_json(Rounded(*d.luck)) : nlohmann::ordered_json();
  return out;
}

// A world rectangle spanning the screen rectangle [lo, hi] (pixels).
WorldRect ScreenToWorld(const platform::Camera& cam, vec2 lo, vec2 hi) {
  const vec3 a = cam.ScreenToWorldPoint(vec3(lo, 10.0f));
  const vec3 b = cam.ScreenToWorldPoint(vec3(hi, 10.0f));
  // Ordered again after the conversion, so min stays below max even if an axis runs the other way
  // in the world.
  return {glm::min(vec2(a), vec2(b)), glm::max(vec2(a), vec2(b))};
}

bool UnderNamed(const platform::Node* node, std::string_view name) {
  // Begins with the node itself, so a node with this name counts as under it; a null node gives
  // false.
  for (; node; node = node->parent()) {
    if (node->name == name) return true;
  }
  return false;
}

// What the layout check needs from a game at one screen shape: the start
// screen's panels while it shows, then, once play is tapped and the terrain
// is made, the camera's view and the rock.
bool LayoutFacts(Game& game, LayoutView* view, std::string* problem) {
  while (game.now() < kStartSeconds && game.hasScreens() && game.screen() != "start") game.Frame();
  if (game.hasScreens() && game.screen() != "start") {
    *problem = "the start screen never showed";
    return false;
  }
  platform::Camera* cam = platform::Camera::Main();
  if (!cam) {
    *problem = "no camera";
    return false;
  }
  // Has to be read before play is tapped, while the start screen's panels still show.
  for (const platform::UiControlInfo& c : platform::DescribeInterface(game.engine().scene())) {
    if (c.kind != "image" || !UnderNamed(c.node, "ScreenIn")) continue;
    const platform::Canvas* canvas = platform::FindCanvas(*c.node);
    // Canvas units times the scale give pixels: at a scale of 3, x = 100 becomes 300. An image
    // with no canvas is taken as pixels already.
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    view->panels.push_back(ScreenToWorld(*cam, c.canvasRect.min * scale, c.canvasRect.max * scale));
  }
  while (game.now() < kStartSeconds && !TapPlay(game)) game.Frame();
  for (int i = 0; i < 5; ++i) game.Frame();  // the terrain's copy for the contacts is filled
  view->view = ScreenToWorld(*cam, vec2(0.0f), game.screenSize());
  return true;
}

// A content folder like `content` in which the level file `name` has the
// twist's elements switched off; removed with the object.
class TwistContent {
 public:
  TwistContent(const fs::path& content, const std::string& name, const level::LevelTwist& twist, const fs::path& dir,
               std::string* error)
      : dir_(dir) {
    std::error_code ec;
    // Leftovers have to go first: create_symlink fails on a name that exists.
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_ / "levels", ec);
    if (ec) {
      *error = "cannot create '" + dir_.string() + "': " + ec.message();
      return;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(content, ec)) {
      // Link targets are made absolute, because a relative one would be looked up from the link's
      // own folder, not from the working folder.
      if (e.path().filename() != "levels") fs::create_symlink(fs::absolute(e.path()), dir_ / e.path().filename(), ec);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(content / "levels", ec)) {
      // The changed level is left out, as an edited copy takes its name below. The levels folder
      // has to be a real one for that; a link would put the copy among the source levels.
      if (e.path().stem() != name)
        fs::create_symlink(fs::absolute(e.path()), dir_ / "levels" / e.path().filename(), ec);
    }
    const fs::path file = content / "levels" / (name + ".json");
    std::string readError;
    const auto text = platform::ReadTextFile(file, &readError);
    if (!text) {
      *error = readError;
      return;
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    // The loader has checked every path ("Group/index", the group's first
    // of its name).
    for (const std::string& path : twist.without) {
      // "Rocks/3" splits into group "Rocks" and child 3. Searching from the end lets a group name
      // hold a slash itself.
      const size_t slash = path.rfind('/');
      for (auto& group : doc["tree"]["children"]) {
        if (group.value("name", "") != path.substr(0, slash)) continue;
        group["children"][std::stoul(path.substr(slash + 1))]["active"] = false;
        break;
      }
    }
    const std::string out = doc.dump(1);
    if (!platform::WriteFileAtomic(dir_ / "levels" / (name + ".json"), platform::Bytes(out.begin(), out.end()),
                                   &readError)) {
      *error = readError;
    }
  }
  ~TwistContent() {
    std::error_code ec;
    // Removes the links, not what they point to. It also runs after a constructor that gave up
    // early with *error set, since the object exists by then.
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

class Validator {
 public:
  Validator(fs::path content, fs::path dataRoot, bool ownDataDir, platform::HeadlessGl& gl, SolveGameHook onGame,
            std::vector<std::string> checks, int scribbles)
      : content_(std::move(content)),
        dataRoot_(std::move(dataRoot)),
        ownDataDir_(ownDataDir),
        gl_(gl),
        onGame_(std::move(onGame)),
        checks_(std::move(checks)),
        scribbles_(scribbles) {
    catalogue_.Awake();
  }

  int catalogueSize() const { return static_cast<int>(catalogue_.levelName.size()); }
  /// The intro, then the looping levels twice: every level the catalogue
  /// plays with its own rules.
  int levelsToCheck() const { return catalogue_.nbLevelIntro + 2 * catalogue_.nbLevelLooping; }

  /// Validates level number `level`; fills `line`. False when it failed;
  /// *fatal is set for bad input that stops the whole command.
  bool Validate(int level, nlohmann::ordered_json& line, std::string* fatal) {
    // Written first, so that the line for a level that fails early still says which one it is.
    line["level"] = level;
    const int index = catalogue_.CatalogueIndex(level);
    if (index < 0) {
      line["won"] = false;
      line["seconds"] = nullptr;
      line["reason"] = "level " + std::to_string(level) + " has no catalogue entry";
      return false;
    }
    const std::string& name = catalogue_.levelName[static_cast<size_t>(index)];
    line["name"] = name;
    // For failures after which nothing more can be tried: it overwrites won and seconds and ends
    // the call. Findings of single checks go to failures instead, and the checks go on.
    auto fail = [&](const std::string& reason) {
      line["won"] = false;
      line["seconds"] = nullptr;
      line["reason"] = reason;
      return false;
    };

    const level::LevelResult record = level::LoadLevelAsset(platform::AssetStore(content_), name);
    if (!record.ok()) return fail(record.error);
    const level::LevelData& data = *record.level;
    const GameType type = data.gameType;
    const bool descent = type == GameType::Descent;
    line["type"] = std::string(ToString(type));
    std::string error;
    const std::vector<TracedStroke> strokes = TracedStrokes(data, &error);
    if (!error.empty()) return fail(error);
    if (strokes.empty()) {
      return fail(descent ? "a Descent level needs its solution strokes (group \"Solution\")"
                          : "the level has no hint strokes");
    }
    // The catalogue lists intro levels first: with 10 of them, index 9 is the last and 10 the
    // first beyond. Intro levels skip the naive and scribbles checks.
    const bool afterIntro = index >= catalogue_.nbLevelIntro;
    Difficulty difficulty = LevelDifficulty(data, strokes, game::DescentBlobsNeeded(level, &data));
    std::vector<std::string> failures;
    nlohmann::ordered_json scripts;
    // Only holds the key's place: ordered_json prints keys in the order they were first set, and
    // the real value comes at the end.
    line["won"] = false;

    if (On("hint")) {
      // When NewGame returns null, *fatal holds the reason, and SolveLevels stops without printing
      // this line.
      std::unique_ptr<Game> game = NewGame(level, "hint", content_, fatal);
      if (!game) return fail(*fatal);
      const Outcome solved = PlayStrokes(*game, Planned(strokes), Pace{!descent, kTraceSpeed, -1.0f});
      line["seconds"] = solved.won ? nlohmann::ordered_json(Rounded(solved.seconds)) : nlohmann::ordered_json();
      if (!solved.won) {
        failures.push_back("hint run: " + solved.reason);
        if (solved.unfinishedStroke) line["unfinishedStroke"] = *solved.unfinishedStroke;
      }
    }
    if (On("realtime")) {
      nlohmann::ordered_json runs = nlohmann::ordered_json::array();
      std::vector<std::optional<double>> seconds;
      // Each speed is played with the shortest and the longest gap, each time in a fresh game; a
      // single loss among them fails the level.
      for (float speed : kRealTimeSpeeds) {
        for (float gap : {kHumanGapMin, kHumanGapMax}) {
          std::unique_ptr<Game> game = NewGame(level, "realtime", content_, fatal);
          if (!game) return fail(*fatal);
          const Outcome o = PlayStrokes(*game, Planned(strokes), Pace{false, speed, gap});
          seconds.push_back(o.won ? std::optional<double>(o.seconds) : std::nullopt);
          runs.push_back({{"speed", Rounded(speed)},
                          {"gap", Rounded(gap)},
                          {"seconds", o.won ? nlohmann::ordered_json(Rounded(o.seconds)) : nlohmann::ordered_json()}});
          if (!o.won) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "real-time run at %.0f units/s with gaps of %.1f s: ", speed, gap);
            failures.push_back(buf + o.reason);
          }
        }
      }
      line["realTime"] = runs;
      difficulty.tightness = Tightness(seconds, kSolveSeconds);
    }
    if (On("idle")) {
      std::unique_ptr<Game> game = NewGame(level, "idle", content_, fatal);
      if (!game) return fail(*fatal);
      std::string problem;
      const std::optional<double> idleWin = PlayNoInput(*game, &problem);
      line["idle"] = idleWin ? "won" : "not won";
      // The reverse of the hint run: here a win is the failure. problem is looked at only when
      // nothing was won, to tell a quiet level from one where play was never taken.
      if (idleWin) {
        failures.push_back("won with no input");
        line["wonWithoutInput"] = true;
        line["noInputSeconds"] = Rounded(*idleWin);
      } else if (!problem.empty()) {
        failures.push_back("no-input run: " + problem);
      }
    }
    if (On("naive") && afterIntro) {
      std::vector<PlannedStroke> naive = NaiveStrokes(data);
      std::vector<std::pair<std::string, std::vector<PlannedStroke>>> orders = {{"naive", naive}};
      // A single stroke reversed is the same plan, so it is played once. With strokes A, B, C the
      // second order is C, B, A.
      if (naive.size() > 1) orders.push_back({"naive reversed", {naive.rbegin(), naive.rend()}});
      nlohmann::ordered_json results = nlohmann::ordered_json::array();
      for (const auto& [what, plan] : orders) {
        if (plan.empty()) continue;
        std::unique_ptr<Game> game = NewGame(level, "naive", content_, fatal);
        if (!game) return fail(*fatal);
        const Outcome o = PlayStrokes(*game, plan, Pace{false, kTraceSpeed, -1.0f});
        results.push_back(what + (o.won ? ": won" : ": not won"));
        if (o.won) {
          failures.push_back(what + " digs win (script in \"scripts\")");
          scripts[what] = o.script;
        }
      }
      line["naive"] = results;
    }
    if (On("scribbles") && afterIntro) {
      int won = 0, played = 0;
      nlohmann::ordered_json winners;
      // Ends as soon as one win too many is counted, since the verdict cannot change. The
      // increment still runs after that game, so played counts it: if the third win is too many
      // and comes in game 5, the line says "3 of 5 won".
      for (int i = 0; i < scribbles_ && won <= kScribblesAllowed; ++i, ++played) {
        std::unique_ptr<Game> game = NewGame(level, "scribble", content_, fatal);
        if (!game) return fail(*fatal);
        // Built from the catalogue index, so the same level gets the same scribbles in every run:
        // index 4 and i 7 give 5007. Up to 1000 scribbles, the seeds of two catalogue entries do
        // not overlap.
        const uint32_t seed = static_cast<uint32_t>(1000 * (index + 1) + i);
        const Outcome o =
            PlayStrokes(*game, Scribble(seed, kScribbleStrokes, kScribbleGap), Pace{false, kScribbleSpeed, -1.0f});
        if (o.won) {
          ++won;
          winners["scribble " + std::to_string(seed)] = o.script;
        }
      }
      line["scribbles"] = std::to_string(won) + " of " + std::to_string(played) + " won";
      // Two wins in 20 games give -0.3.
      if (played > 0) difficulty.luck = 0.0 - 3.0 * won / played;  // +0 when none won
      if (won > kScribblesAllowed) {
        failures.push_back(std::to_string(won) + " random scribbles won, more than " +
                           std::to_string(kScribblesAllowed) + " (scripts in \"scripts\")");
        for (auto it = winners.begin(); it != winners.end(); ++it) scripts[it.key()] = it.value();
      }
    }
    if (On("twist")) {
      if (!data.twist) {
        line["twist"] = "none";
      } else {
        std::string twistError;
        const std::vector<TracedStroke> played = TwistStrokes(*data.twist, strokes, &twistError);
        if (!twistError.empty()) return fail(twistError);
        // Declared before the game, so the folder is still there until the game is gone.
        const TwistContent content(content_, name, *data.twist, dataRoot_ / ("twist-content-" + std::to_string(level)),
                                   &twistError);
        if (!twistError.empty()) return fail(twistError);
        std::unique_ptr<Game> game = NewGame(level, "twist", content.dir(), fatal);
        if (!game) return fail(*fatal);
        const Outcome o = PlayStrokes(*game, Planned(played), Pace{false, kTraceSpeed, kHumanGapMin});
        line["twist"] = {{"idea", data.twist->idea}, {"won", o.won}};
        // With the twist's elements switched off, a win means that the level does not need its
        // idea.
        if (o.won) {
          failures.push_back("the twist is skipped: \"" + data.twist->idea + "\", yet won (script in \"scripts\")");
          scripts["twist"] = o.script;
        }
      }
    }
    if (On("spare") && descent) {
      const int needed = game::DescentBlobsNeeded(level, &data);
      const int blue = BlueBlobs(data);
      line["spare"] = {{"blue", blue}, {"needed", needed}};
      // If kSpareBlobs were 3 and 10 were needed, 12 blue blobs would fail and 13 pass.
      if (blue < needed + kSpareBlobs) {
        failures.push_back(std::to_string(blue) + " blue blobs for " + std::to_string(needed) +
                           " pairings: fewer than " + std::to_string(kSpareBlobs) + " to spare");
      }
    }
    if (On("layout")) {
      nlohmann::ordered_json problems = nlohmann::ordered_json::array();
      for (platform::HeadlessGl* gl : {&gl_, TallGl(fatal)}) {
        // Only the tall screen can be null, and *fatal then holds the reason.
        if (!gl) return fail(*fatal);
        std::unique_ptr<Game> game = NewGame(level, "layout", content_, fatal, gl);
        if (!game) return fail(*fatal);
        LayoutView view;
        view.screen = std::to_string(gl->width()) + "x" + std::to_string(gl->height());
        std::string problem;
        if (!LayoutFacts(*game, &view, &problem)) {
          problems.push_back(view.screen + ": " + problem);
          continue;
        }
        const terrain::SDF_ReadWrite* store = game->scene().refs.terrain.store;
        using Sample = vec3 (terrain::SDF_ReadWrite::*)(vec2) const;
        // Turns a member function into a plain point-to-number function for LayoutView. It keeps
        // the game's store pointer, so view must not be used after game is gone; without a store
        // it reads 0.
        const auto field = [store](Sample sample) {
          return [store, sample](vec2 p) {
            // The fields are read more than 0.5 inside the quad's edges.
            p = glm::clamp(p, vec2(-3.4f, -55.4f), vec2(3.4f, 7.4f));
            return store ? (store->*sample)(p).x : 0.0f;
          };
        };
        view.rock = field(&terrain::SDF_ReadWrite::GetRockSDFValuesAtPoint);
        view.sand = field(&terrain::SDF_ReadWrite::GetSandSDFValuesAtPoint);
        for (const std::string& p : LayoutProblems(data, view)) problems.push_back(p);
      }
      // Gives the word "ok" or the list of problems, never an empty list.
      line["layout"] = problems.empty() ? nlohmann::ordered_json("ok") : problems;
      for (const auto& p : problems) failures.push_back("layout: " + p.get<std::string>());
    }

    line["difficulty"] = DifficultyJson(difficulty);
    line["won"] = failures.empty();
    // The hint run is what fills this in; without that check the key is still there, as null.
    if (!line.contains("seconds")) line["seconds"] = nullptr;
    if (!failures.empty()) {
      line["reason"] = failures.front();
      if (failures.size() > 1) line["failures"] = failures;
    }
    if (!scripts.is_null() && !scripts.empty()) line["scripts"] = scripts;
    return failures.empty();
  }

 private:
  bool On(std::string_view check) const {
    return checks_.empty() || std::find(checks_.begin(), checks_.end(), check) != checks_.end();
  }

  // The second screen shape (a taller phone), made on first use.
  platform::HeadlessGl* TallGl(std::string* fatal) {
    // Made when the first layout check asks for it and then shared by all later levels.
    if (!tallGl_) {
      std::string error;
      tallGl_ = platform::HeadlessGl::Create(kScreenWidth, kTallScreenHeight, &error);
      if (!tallGl_) *fatal = "headless GL: " + error;
    }
    return tallGl_.get();
  }

  // A fresh game whose save file holds `level`.
  std::unique_ptr<Game> NewGame(int level, const char* run, const fs::path& content, std::string* fatal,
                                platform::HeadlessGl* gl = nullptr) {
    fs::path dir = dataRoot_;
    // Each kind of run gets its own folder, such as "12-hint", emptied before each game, so
    // progress saved by an earlier run cannot change this one. A folder named by the caller is
    // used as it is and not emptied.
    if (ownDataDir_) {
      dir = dataRoot_ / (std::to_string(level) + "-" + run);
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      *fatal = "cannot create data folder '" + dir.string() + "': " + ec.message();
      return nullptr;
    }
    // Has to come before Game::Start, which begins at the level found in the save.
    if (!WriteStartLevel(dir, level, fatal)) return nullptr;
    std::string error;
    auto game = Game::Start(dir, content, gl ? *gl : gl_, onGame_, run, &error);
    if (!game) *fatal = error;
    return game;
  }

  fs::path content_;
  fs::path dataRoot_;
  bool ownDataDir_;
  // Not owned: the caller has to keep it alive longer than the Validator.
  platform::HeadlessGl& gl_;
  std::unique_ptr<platform::HeadlessGl> tallGl_;
  SolveGameHook onGame_;
  std::vector<std::string> checks_;
  int scribbles_;
  level::LevelManager catalogue_;
};

}  // namespace

int SolveLevels(const CliArgs& args, std::ostream& out, const SolveGameHook& onGame) {
  const bool ownDataDir = args.dataDir.empty();
  // The process id keeps two solves running at once out of each other's folders.
  const fs::path dataRoot = ownDataDir ? fs::temp_directory_path() / ("sandblobs-solve-" + std::to_string(::getpid()))
                                       : fs::path(args.dataDir);
  const fs::path content = args.contentDir.empty() ? platform::AssetStore::DefaultRoot() : fs::path(args.contentDir);

  std::string error;
  platform::HeadlessGl::DrawOnOneThread();
  auto gl = platform::HeadlessGl::Create(kScreenWidth, kScreenHeight, &error);
  if (!gl) {
    std::fprintf(stderr, "sandblobs-cli: headless GL: %s\n", error.c_str());
    return 1;
  }
  Validator validator(content, dataRoot, ownDataDir, *gl, onGame, args.checks, args.scribbles);
  std::vector<int> levels;
  int status = 0;
  if (args.all) {
    for (int n = 1; n <= validator.levelsToCheck(); ++n) levels.push_back(n);
  } else if (args.lastLevel && *args.lastLevel > validator.levelsToCheck()) {
    // levels stays empty here, so the loop below does nothing and the clean-up still runs. The
    // test is for ranges; a single number without a catalogue entry is reported by Validate.
    std::fprintf(stderr, "sandblobs-cli: --level %d-%d: there are %d levels to check\n", *args.level, *args.lastLevel,
                 validator.levelsToCheck());
    status = 2;
  } else {
    for (int n = *args.level; n <= args.lastLevel.value_or(*args.level); ++n) levels.push_back(n);
  }

  for (int level : levels) {
    nlohmann::ordered_json line;
    std::string fatal;
    // A failed level sets 1 and the next one goes on; a fatal error sets 2, stops the loop and
    // leaves this level's line unprinted.
    if (!validator.Validate(level, line, &fatal)) status = 1;
    if (!fatal.empty()) {
      std::fprintf(stderr, "sandblobs-cli: %s\n", fatal.c_str());
      status = 2;
      break;
    }
    // endl flushes, so each result is seen as soon as its level is done, even through a pipe.
    out << JsonLine(line) << std::endl;
  }
  if (ownDataDir) {
    std::error_code ec;
    fs::remove_all(dataRoot, ec);
  }
  return status;
}

}  // namespace sb::tools
