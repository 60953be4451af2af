/*
 * Keeps the player's own levels as JSON files, one per level, holding a name, an optional proof
 * and the level itself. Saving puts the text together by hand, while reading parses it strictly
 * and rebuilds the level's text through the level loader and writer. The search for an identical
 * level compares whole file texts, so it depends on saving and searching sharing one text builder.
 * The functions keep no state between calls; a level's file path is what ties it to the disk.
 */
#include "editor/level_store.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <nlohmann/json.hpp>

#include "editor/share_code.h"
#include "level/level_file.h"
#include "level/level_writer.h"
#include "platform/io/files.h"

namespace sb::editor {
namespace fs = std::filesystem;
namespace {

std::string Quoted(const std::string& s) { return nlohmann::json(s).dump(); }

// A file name from the level's name: lower-case letters, digits and dashes.
std::string Slug(const std::string& name) {
  // Runs of other characters collapse into one dash and dashes at the ends go: "My Level #2!"
  // gives "my-level-2". A name with no letter or digit gives "level".
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c)) {
      out += static_cast<char>(std::tolower(c));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
    if (out.size() >= 32) break;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "level" : out;
}

// The text of a level's file.
std::string FileText(const OwnLevel& level) {
  // Only the name is escaped here; the level text and the proof go in as they are, so both must
  // already be valid JSON.
  std::string text = "{\"name\":" + Quoted(level.name);
  if (level.proof) text += ",\"proof\":" + WriteProof(*level.proof);
  text += ",\"level\":" + level.levelText + "}\n";
  return text;
}

}  // namespace

fs::path OwnLevelsFolder(const fs::path& dataDir) { return dataDir / "levels"; }

bool SaveOwnLevel(const fs::path& dataDir, OwnLevel& level, std::string* error) {
  if (std::string problem = CheckLevelName(level.name); !problem.empty()) {
    *error = problem;
    return false;
  }
  // The file name is chosen only at the first save. A level renamed later keeps its file and
  // overwrites it.
  if (level.file.empty()) {
    const fs::path folder = OwnLevelsFolder(dataDir);
    const std::string base = Slug(level.name);
    fs::path file = folder / (base + ".json");
    std::error_code ec;
    // A taken name gets a number, starting at 2: "cave.json", then "cave-2.json".
    for (int i = 2; fs::exists(file, ec) && i < 10000; ++i) file = folder / (base + "-" + std::to_string(i) + ".json");
    level.file = file;
  }
  const std::string text = FileText(level);
  return platform::WriteFileAtomic(level.file, platform::Bytes(text.begin(), text.end()), error);
}

std::optional<fs::path> FindSameOwnLevel(const fs::path& dataDir, const OwnLevel& level) {
  const std::string text = FileText(level);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(OwnLevelsFolder(dataDir), ec)) {
    // Comparing sizes first avoids reading files that can't match. If the folder is missing, the
    // loop doesn't run and nothing is found.
    if (e.path().extension() != ".json" || !e.is_regular_file(ec) || e.file_size(ec) != text.size()) continue;
    std::string error;
    auto existing = platform::ReadTextFile(e.path(), &error);
    if (existing && *existing == text) return e.path();
  }
  return std::nullopt;
}

std::optional<OwnLevel> ReadOwnLevel(const fs::path& file, std::string* error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxOwnLevelBytes) {
    *error = ec ? ec.message() : "larger than " + std::to_string(kMaxOwnLevelBytes / 1024) + " KiB";
    return std::nullopt;
  }
  auto text = platform::ReadTextFile(file, error);
  if (!text) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "name" && it.key() != "proof" && it.key() != "level") {
      *error = "unknown key \"" + it.key().substr(0, 40) + "\"";
      return std::nullopt;
    }
  }
  OwnLevel own;
  own.file = file;
  if (!doc.contains("name") || !doc["name"].is_string()) {
    *error = "name: missing";
    return std::nullopt;
  }
  own.name = doc["name"].get<std::string>();
  if (std::string problem = CheckLevelName(own.name); !problem.empty()) {
    *error = problem;
    return std::nullopt;
  }
  if (!doc.contains("level")) {
    *error = "level: missing";
    return std::nullopt;
  }
  level::LevelResult r = level::ParseLevel(doc["level"].dump(), "level");
  if (!r.ok()) {
    *error = r.error;
    return std::nullopt;
  }
  own.levelText = level::WriteLevel(*r.level);
  // A missing proof is fine, but a malformed one refuses the whole level.
  if (doc.contains("proof")) {
    auto proof = ParseProof(doc["proof"].dump(), error);
    if (!proof) return std::nullopt;
    own.proof = std::move(*proof);
  }
  return own;
}

std::vector<OwnLevel> ListOwnLevels(const fs::path& dataDir, std::vector<std::string>* problems) {
  std::vector<OwnLevel> out;
  std::error_code ec;
  const fs::path folder = OwnLevelsFolder(dataDir);
  if (!fs::is_directory(folder, ec)) return out;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() == ".json" && e.is_regular_file(ec)) files.push_back(e.path());
  }
  // Directory order is unspecified; sorting by path first lets the stable sort below keep levels
  // of equal name in path order.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::string error;
    auto level = ReadOwnLevel(f, &error);
    if (level) {
      out.push_back(std::move(*level));
    } else if (problems) {
      problems->push_back(f.filename().string() + ": " + error);
    }
  }
  // The comparison is by bytes, so "Zoo" comes before "ant".
  std::stable_sort(out.begin(), out.end(), [](const OwnLevel& a, const OwnLevel& b) { return a.name < b.name; });
  return out;
}

}  // namespace sb::editor
