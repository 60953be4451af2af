#pragma once
// FileTransfer: how the player moves a file of the data directory out of
// the game and a file of their own in, as the platform allows. The engine
// holds one (Engine::fileTransfer()); the desktop and headless targets keep
// this default, the web backend sets its own.
//
//   default  Export names the folder that holds the file (the player copies
//            it from there); import is by dropping a file on the window
//            (Input::TakeDroppedFiles), so RequestImport offers nothing.
//   web      Export downloads the file; RequestImport opens the browser's
//            file chooser and hands the chosen file's bytes back later; the
//            storage line says whether the browser keeps the site's storage
//            for good.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sb::platform {

class FileTransfer {
 public:
  virtual ~FileTransfer() = default;
  /// Hands `file` to the player; returns what the player should be told.
  virtual std::string Export(const std::filesystem::path& file);
  /// Asks the player for a file; `done` gets its bytes later (never, when
  /// the player picks none). False when this platform imports otherwise.
  virtual bool RequestImport(std::function<void(std::vector<uint8_t> bytes)> done);
  /// How to bring a file in, for the player ("Drop a progress file ...").
  virtual std::string ImportHint() const;
  /// Whether the platform keeps the data for good; empty where that is not
  /// a question (a desktop's home folder).
  virtual std::string StorageStatus() const { return {}; }
};

}  // namespace sb::platform
