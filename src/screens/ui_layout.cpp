/*
 * Small factory methods from which the screens are put together: Element makes a placed node, and
 * Image, Text and Bump add one component each to a node. Fill and IconButton are composed from
 * these. Pictures need a GPU, so without one the sprite is null and the rest of the layout is
 * still built. EmitButtonSound stands apart and is called from the buttons' onPress.
 */
#include "screens/ui_layout.h"

#include <utility>

#include "platform/render/painted_texture.h"
#include "platform/render/shape_image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/node.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/pictures.h"

namespace sb::screens {

using platform::Anchor;
using platform::Node;

void EmitButtonSound(const Node& button) {
  platform::Engine& engine = platform::Engine::Current();
  // Stays at 0 when the button has no frame or no canvas; the sound is emitted all the same.
  float pan = 0.0f;
  const auto frame = platform::ComputeFrame(button);
  const platform::Canvas* canvas = platform::FindCanvas(button);
  if (frame && canvas != nullptr) {
    // The frame is in canvas units while the pan is worked out from screen pixels, so the centre
    // is converted first.
    const vec2 at = canvas->CanvasToScreen(frame->CanvasBounds().Center());
    pan = platform::SoundCues::PanOfScreenX(at.x, static_cast<float>(engine.screen().width));
  }
  engine.sounds().Emit(SoundCue::Button, pan);
}

Node* Layout::Element(Node* parent, const char* name, Anchor anchor, vec2 pos, vec2 size, vec2 pivot) {
  Node* n = parent->CreateChild(name);
  auto* el = n->AddComponent<platform::UiElement>();
  el->anchor = anchor;
  el->anchoredPosition = pos;
  el->size = size;
  el->pivot = pivot;
  return n;
}

Node* Layout::Fill(Node* parent, const char* name, vec2 margin) {
  // A stretched element's size is taken relative to its parent, so the margin counts twice and
  // negative: a margin of 30 gives -60, and a 150 unit button leaves 90 for its icon.
  return Element(parent, name, Anchor::Stretch, vec2(0.0f), -2.0f * margin);
}

platform::UiImage* Layout::Image(Node* n, vec4 color, float radius, std::shared_ptr<platform::Sprite> sprite) {
  auto* img = n->AddComponent<platform::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  img->sprite = std::move(sprite);
  // Only a picture has proportions to keep; a plain colour fills the whole element.
  img->preserveAspect = img->sprite != nullptr;
  return img;
}

platform::UiText* Layout::Text(Node* n, const std::string& text, float size, vec4 color) {
  auto* t = n->AddComponent<platform::UiText>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  return t;
}

std::shared_ptr<platform::Sprite> Layout::Picture(const platform::ShapeImage& img, const char* name) const {
  return engine_.gpu() != nullptr ? platform::Sprite::FromTexture(img.ToTexture(), name) : nullptr;
}

// Returns at once with a sprite whose painting is put off through Defer, so building the screens
// does not wait for every icon to be painted.
std::shared_ptr<platform::Sprite> Layout::Icon(platform::ShapeImage (*paint)(int size), const char* name) const {
  if (engine_.gpu() == nullptr) return nullptr;
  constexpr int kSize = presentation::pictures::kIconPixels;
  auto texture = std::make_shared<platform::PaintedTexture>(kSize, kSize, [paint] { return paint(kSize); });
  // The weak pointer lets an icon dropped before its turn go unpainted instead of being kept alive
  // by the queue. It must be taken before `texture` is moved into the sprite below.
  engine_.Defer([weak = std::weak_ptr<platform::PaintedTexture>(texture)] {
    if (auto t = weak.lock()) t->Paint();
  });
  return platform::Sprite::FromTexture(std::move(texture), name);
}

platform::Animator* Layout::Bump(Node* n) {
  auto* a = n->AddComponent<platform::Animator>();
  // The clip's name is the trigger that callers pass to SetTrigger, so the two must match.
  a->clips.push_back(platform::AnimationClip::Pulse("bump"));
  return a;
}

// Makes the look only: the caller adds the bump, the sound and the click. `node` is written
// without a check and must not be null.
platform::UiButton* Layout::IconButton(Node* parent, const char* name, Anchor anchor, vec2 pos,
                                       std::shared_ptr<platform::Sprite> icon, Node** node) {
  Node* n = Element(parent, name, anchor, pos, vec2(150.0f));
  Image(n, look_.buttonColor, 44.0f);
  auto* button = n->AddComponent<platform::UiButton>();
  Image(Fill(n, "Icon", vec2(30.0f)), look_.iconColor, 0.0f, std::move(icon));
  *node = n;
  return button;
}

}  // namespace sb::screens
