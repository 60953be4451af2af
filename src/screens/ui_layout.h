#pragma once
// Layout: the helpers the screens' builders place their interface with
// (elements in canvas units of the 1080 x 1920 reference, images, texts,
// pictures painted from shapes, the "bump" press animation, icon buttons).

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/ui/ui_element.h"
#include "presentation/presentation_config.h"

namespace sb::platform {
class Animator;
class Node;
class ShapeImage;
struct Sprite;
class UiButton;
class UiImage;
class UiText;
}  // namespace sb::platform

namespace sb::screens {

/// Asks for the button-press sound where `button` is on the screen.
void EmitButtonSound(const platform::Node& button);

class Layout {
 public:
  Layout(platform::Engine& engine, const presentation::ScreensLook& look) : engine_(engine), look_(look) {}

  const presentation::ScreensLook& look() const { return look_; }

  /// A child of `parent` with an element: `pos` from the anchor, `size`
  /// and `pivot` (canvas units).
  platform::Node* Element(platform::Node* parent, const char* name, platform::Anchor anchor, vec2 pos, vec2 size,
                          vec2 pivot = vec2(0.5f));
  /// A child filling `parent` less `margin` on each side.
  platform::Node* Fill(platform::Node* parent, const char* name, vec2 margin = vec2(0.0f));
  /// A rectangle of `color` with rounded corners, or `sprite` tinted by it.
  platform::UiImage* Image(platform::Node* n, vec4 color, float radius,
                           std::shared_ptr<platform::Sprite> sprite = nullptr);
  platform::UiText* Text(platform::Node* n, const std::string& text, float size, vec4 color);
  /// The picture as a sprite (null without a GPU: CPU tests).
  std::shared_ptr<platform::Sprite> Picture(const platform::ShapeImage& img, const char* name) const;
  /// An icon of presentation::pictures, painted at kIconPixels, as a sprite
  /// (null without a GPU, and then nothing is painted). It is painted at its
  /// first draw or at the end of a frame after the first (Engine::Defer),
  /// whichever comes first: the icons of screens not shown yet cost the
  /// first frame nothing.
  std::shared_ptr<platform::Sprite> Icon(platform::ShapeImage (*paint)(int size), const char* name) const;
  /// The "bump" press animation on `n`.
  platform::Animator* Bump(platform::Node* n);
  /// A square button (150 units) with an icon; its node goes to *node.
  platform::UiButton* IconButton(platform::Node* parent, const char* name, platform::Anchor anchor, vec2 pos,
                                 std::shared_ptr<platform::Sprite> icon, platform::Node** node);

 private:
  platform::Engine& engine_;
  const presentation::ScreensLook& look_;
};

}  // namespace sb::screens
