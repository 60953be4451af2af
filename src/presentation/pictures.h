#pragma once
// The game's pictures, painted from shapes (no image files): the blobs'
// eyes, the hint stroke's dot and arrow, the counter's plaque and the
// interface icons. Every picture is white or light where the component's
// tint should show, so one picture serves every colour; sizes are pixels of
// a square picture unless said otherwise (256 keeps icons sharp on a
// 4K-tall window, since buttons stay below 256 pixels there).

#include "platform/render/shape_image.h"
#include "shared/types.h"

namespace sb::presentation::pictures {

/// The size the interface paints its icons at.
inline constexpr int kIconPixels = 256;

/// An open eye: white with a dark outline, a dark pupil looking slightly
/// down and a glint.
platform::ShapeImage Eye(int size = 128);
/// The open eye of a shape cue: Round is Eye(); Lidded has its upper part
/// under a dark lid; Dark is a dark eye with two glints; Closed is a dark
/// bar (a sleeping eye).
platform::ShapeImage EyeOfCue(ShapeCue cue, int size = 128);
/// A blob's face for icons: a white disc (tinted by the sprite) with two
/// eyes of the shape cue.
platform::ShapeImage FaceOfCue(ShapeCue cue, int size = 128);
/// A happy eye: a thick arc bowed upward, white (tinted by the renderer).
platform::ShapeImage HappyEye(int size = 128);
/// The stroke's start: a white disc in a dark ring.
platform::ShapeImage StrokeDot(int size = 128);
/// The stroke's end: a white arrow head pointing up (+y) with a dark edge.
platform::ShapeImage StrokeArrow(int size = 128);
/// A circular arrow (restart).
platform::ShapeImage RestartIcon(int size = kIconPixels);
/// Two triangles and a bar (skip to the next level).
platform::ShapeImage SkipIcon(int size = kIconPixels);
/// A light bulb (hint).
platform::ShapeImage BulbIcon(int size = kIconPixels);
/// A film camera (a hint for a video, when no free hint is left).
platform::ShapeImage VideoIcon(int size = kIconPixels);
/// A tick (the hint is taken).
platform::ShapeImage TickIcon(int size = kIconPixels);
/// A finger's tap: a disc with two ripples.
platform::ShapeImage TapIcon(int size = kIconPixels);
/// A five-pointed star.
platform::ShapeImage StarIcon(int size = kIconPixels);
/// A right-pointing arrow (continue).
platform::ShapeImage ContinueIcon(int size = kIconPixels);
/// A three-by-three grid of rounded squares (the level grid).
platform::ShapeImage LevelsIcon(int size = kIconPixels);
/// A left-pointing arrow (back).
platform::ShapeImage BackIcon(int size = kIconPixels);
/// A padlock (a level not reached yet).
platform::ShapeImage LockIcon(int size = kIconPixels);
/// A pencil (the start screen's level editor button).
platform::ShapeImage PencilIcon(int size = kIconPixels);
/// The goal of a level type: Reach two discs meeting, Fit a disc in a
/// square frame, Descent a disc over a down arrow.
platform::ShapeImage GoalIcon(GameType type, int size = kIconPixels);
/// A cog wheel with eight teeth (settings).
platform::ShapeImage GearIcon(int size = kIconPixels);
/// A loudspeaker with a cross beside it (sound off).
platform::ShapeImage SoundOffIcon(int size = kIconPixels);
/// A cross (close).
platform::ShapeImage CloseIcon(int size = kIconPixels);

}  // namespace sb::presentation::pictures
