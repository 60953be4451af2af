#pragma once
// The level editor's interface, built as authored content on a canvas of
// its own above the screens' (1080 x 1920 reference):
//
//   top row      Back, the goal (Reach, Fit, Descent), My levels
//   second row   Undo, Redo, the snap switch, the bin, Play, Share
//   message line what the last edit said (a refusal's reason)
//   Descent row  pairs needed and the shaft's depth, with - and + (Descent
//                levels only)
//   palette      two rows at the bottom: Add/Cut, sand Box, Circle, Points,
//                rock Box, Circle, Points; Blob, Bar (obstacle box), Peg
//                (obstacle circle), Crate (rigid box), Zone, the colour of
//                blobs and zones; Done above them while a polygon's corners
//                are being tapped
//   My levels    a list over the editor: New, Close, each level's name
//                (opens it) and Delete
// Buttons are 120 to 130 canvas units tall (over 7 mm on a phone), their
// labels 38 to 50 units.

#include "editor/editor_screen.h"
#include "platform/engine.h"
#include "presentation/presentation_config.h"

namespace sb::editor {

/// Builds the editor's canvas (hidden) and its EditorScreen.
EditorScreen* BuildEditor(platform::Engine& engine, const presentation::ScreensLook& look, const EditorLinks& links);

}  // namespace sb::editor
