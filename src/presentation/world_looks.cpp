/*
 * Attaches renderers, materials and pictures to the templates and nodes passed in, and creates the
 * material clock, the camera controller and the iris. BuildWorldLooks runs the steps of one
 * Builder, which share its config, its optional GPU and its failure flag. Mat makes the materials
 * and records the first shader that does not compile; the steps carry on regardless, so the flag
 * is read once at the end. The clock comes first because Zones and Strokes add materials to it.
 * Without a GPU the components are still built, with null pictures and materials that have no
 * shader.
 */
#include "presentation/world_looks.h"

#include <vector>

#include "physics/blob.h"
#include "physics/rigid.h"
#include "platform/gpu/gpu.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "presentation/blob_renderer.h"
#include "presentation/camera_controller.h"
#include "presentation/diaphragm.h"
#include "presentation/material_clock.h"
#include "presentation/pictures.h"
#include "presentation/rigid_renderer.h"
#include "presentation/zone_outline.h"

namespace sb::presentation {
namespace {

using platform::Material;
using platform::Node;

/// A square of side `half` * 2 around the origin in the xy plane, uv 0..1.
std::shared_ptr<platform::Mesh> Square(float half) {
  auto m = std::make_shared<platform::Mesh>();
  m->SetVertices({{-half, -half, 0.0f}, {half, -half, 0.0f}, {half, half, 0.0f}, {-half, half, 0.0f}});
  m->SetUVs({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
  // The corners are listed counter-clockwise, but both triangles run clockwise with y up: the
  // first goes lower left, upper right, lower right. This is the winding of the rigid fan meshes
  // too.
  m->SetTriangles({0, 2, 1, 0, 3, 2});
  return m;
}

// Keeps references to the engine and the config, not copies, so both must outlive it. The error
// string may be null; a failure is then still flagged, only without a message.
class Builder {
 public:
  Builder(platform::Engine& engine, const PresentationConfig& config, std::string* error)
      : engine_(engine), gpu_(engine.gpu()), c_(config), error_(error) {}

  bool failed() const { return failed_; }

  /// A material of a content shader; with a GPU, one that does not compile
  /// fails the build with a message naming the file.
  std::shared_ptr<Material> Mat(const std::string& shader, std::string name) {
    // Without a GPU the shader stays null and the check below is skipped, so such a build does not
    // fail here.
    auto sh = gpu_ != nullptr ? gpu_->LoadShader(shader) : nullptr;
    auto m = std::make_shared<Material>(sh, std::move(name));
    // Testing failed_ keeps the first message: a later broken shader does not overwrite it.
    if (gpu_ != nullptr && !m->valid() && !failed_) {
      failed_ = true;
      if (error_ != nullptr) {
        *error_ = engine_.assets().Resolve("Shaders/" + shader).string() +
                  ": does not compile: " + (sh != nullptr ? sh->log() : std::string("missing"));
      }
    }
    // Returned even after a failure, and not null, so callers set colours and floats on it without
    // checking.
    return m;
  }

  std::shared_ptr<platform::Sprite> Picture(const platform::ShapeImage& img, const char* name) const {
    // The texture is made only with a GPU; otherwise the sprite is null, and callers assign it as
    // it is.
    return gpu_ != nullptr ? platform::Sprite::FromTexture(img.ToTexture(), name) : nullptr;
  }

  void DressBlobs(const std::array<physics::Blob*, 5>& templates) {
    static const char* const kNames[5] = {"Blue", "Pink", "Grey", "Orange", "FrozenBlue"};
    std::array<std::shared_ptr<Material>, 5> bodies;
    // Slot k means the same blob in the config, the names, the colours and the templates, so their
    // orders must agree. All five materials exist before any blob is dressed, because each
    // renderer below also receives the one of slot 0.
    for (size_t k = 0; k < 5; ++k) {
      bodies[k] = Mat("blob_body", std::string("blobBody_") + kNames[k]);
      bodies[k]->SetColor("_Color", c_.blobs[k].color);
      bodies[k]->SetFloat("_Frost", c_.blobs[k].frost ? 1.0f : 0.0f);
      bodies[k]->SetFloat("_Outline", c_.blobOutline);
    }
    // Each colour's eyes show its shape cue (shared/types.h).
    static constexpr ElementColor kColors[5] = {ElementColor::Blue, ElementColor::Pink, ElementColor::Grey,
                                                ElementColor::Orange, ElementColor::FrozenBlue};
    // One eye sprite per shape cue: blobs whose colours have the same cue share the sprite.
    std::array<std::shared_ptr<platform::Sprite>, kNbShapeCues> cueEyes;
    for (int c = 0; c < kNbShapeCues; ++c) {
      cueEyes[static_cast<size_t>(c)] =
          Picture(pictures::EyeOfCue(static_cast<ShapeCue>(c)), c == 0 ? "eye" : "eyeCue");
    }
    auto happy = Picture(pictures::HappyEye(), "eyeHappy");
    for (size_t k = 0; k < 5; ++k) {
      physics::Blob* blob = templates[k];
      // An absent template is skipped; the other slots are still dressed.
      if (blob == nullptr) continue;
      const BlobLook& look = c_.blobs[k];
      Node& root = blob->node();
      auto* rend = root.AddComponent<BlobRenderer>();
      Node* body = root.CreateChild("Body");
      // The filter gets no mesh here; the blob renderer receives it below as mF.
      auto* mf = body->AddComponent<platform::MeshFilter>();
      auto* mr = body->AddComponent<platform::MeshRenderer>();
      mr->material = bodies[k];
      mr->sortingOrder = c_.blobSortingOrder;
      platform::SpriteRenderer* eyes[2] = {nullptr, nullptr};
      Node* eyeNodes[2] = {nullptr, nullptr};
      for (int e = 0; e < 2; ++e) {
        eyeNodes[e] = root.CreateChild(e == 0 ? "Eye1" : "Eye2");
        // The eyes take the body's sorting order, so a depth of 0.01 is what sets them apart from
        // it.
        eyeNodes[e]->localPosition = vec3(0.0f, 0.0f, -0.01f);
        // Volume blobs scale their eyes by their radius at Init.
        if (!look.volume) eyeNodes[e]->localScale = vec3(c_.flatEyeScale, c_.flatEyeScale, 1.0f);
        eyes[e] = eyeNodes[e]->AddComponent<platform::SpriteRenderer>();
        eyes[e]->sprite = cueEyes[static_cast<size_t>(CueOf(kColors[k]))];
        // With the defaults a flat blob's eye is 0.17 * 1.52, about 0.26 units wide before any
        // scale of its root.
        eyes[e]->size = vec2(c_.eyeSize);
        eyes[e]->sortingOrder = c_.blobSortingOrder;
      }
      rend->bodyTrans = body;
      rend->mF = mf;
      rend->eye1Trans = eyeNodes[0];
      rend->eye2Trans = eyeNodes[1];
      rend->volume = look.volume;
      rend->nbLoops = look.nbLoops;
      rend->eye1Rend = eyes[0];
      rend->eye2Rend = eyes[1];
      rend->eyeHappySprite = happy;
      rend->eyeHappyColor = c_.eyeHappyColor;
      // The slot 0 material goes to every blob as its base, whatever its own colour; the body mesh
      // above already wears the blob's own.
      rend->baseMaterial = bodies[0];
    }
  }

  void DressRigids(const std::array<physics::Rigid*, 2>& templates) {
    for (size_t k = 0; k < 2; ++k) {
      physics::Rigid* rigid = templates[k];
      // Tested before Mat, so an absent rigid template loads no shader, unlike an absent blob.
      if (rigid == nullptr) continue;
      auto mat = Mat("rigid_body", k == 0 ? "rigidBox" : "rigidCircle");
      mat->SetColor("_Color", c_.rigidColors[k]);
      // The template's slot selects the pattern: 0 for the box, 1 for the circle.
      mat->SetInt("_Pattern", static_cast<int>(k));
      mat->SetFloat("_Frame", c_.crateFrame);
      Node& root = rigid->node();
      auto* mf = root.AddComponent<platform::MeshFilter>();
      auto* mr = root.AddComponent<platform::MeshRenderer>();
      mr->material = mat;
      mr->sortingOrder = c_.rigidSortingOrder;
      // The filter is still empty: RigidRenderer::Init builds the mesh from the body's outline,
      // and OnCloned points a clone's mF at the clone's own filter.
      root.AddComponent<RigidRenderer>()->mF = mf;
    }
  }

  void Obstacles(std::array<Node*, 2>& templates) {
    // One square of side 1 serves both shapes; the _Shape value set below, 0 or 1, is what tells
    // box from circle.
    auto quad = Square(0.5f);
    for (size_t k = 0; k < 2; ++k) {
      auto mat = Mat("obstacle_display", k == 0 ? "obstacleBox" : "obstacleCircle");
      mat->SetColor("_Color", c_.obstacleColors[k]);
      mat->SetInt("_Shape", static_cast<int>(k));
      // A reference into the caller's array: a template created for an empty slot is handed back
      // through it.
      Node*& t = templates[k];
      if (t == nullptr) t = engine_.scene().CreateTemplate(k == 0 ? "Obstacle Box" : "Obstacle Circle");
      // A template passed in may already have a filter or a renderer. Those are reused, so that
      // the node does not end up with two.
      auto* mf = t->GetComponent<platform::MeshFilter>();
      if (mf == nullptr) mf = t->AddComponent<platform::MeshFilter>();
      mf->mesh = quad;
      auto* mr = t->GetComponent<platform::MeshRenderer>();
      if (mr == nullptr) mr = t->AddComponent<platform::MeshRenderer>();
      mr->material = mat;
      mr->sortingOrder = c_.obstacleSortingOrder;
    }
  }

  /// The outline shader in the colours the game gave its two materials, and
  /// a child line of stripes that the goal fills like the outline itself.
  void Zones(Node* lineTemplate, std::array<std::shared_ptr<Material>, 2>* mats,
             const std::function<std::optional<ElementColor>(int)>& zoneColor, MaterialClock& clock) {
    // Blue zones and Pink ("other") zones take the game's outline colours.
    std::array<vec4, 8> colors = c_.zoneColors;
    // The colour is read from the game's material before that is replaced in the caller's array; a
    // missing material or colour gives white. With null mats, entries 0 and 1 keep the config's
    // values.
    if (mats != nullptr) {
      for (size_t k = 0; k < 2; ++k) {
        const std::shared_ptr<Material>& old = (*mats)[k];
        const vec4 color = old != nullptr ? old->GetVector("_Color").value_or(vec4(1.0f)) : vec4(1.0f);
        colors[k] = color;
        auto m = Mat("zone_line", k == 0 ? "zoneOutline_Blue" : "zoneOutline_Other");
        m->SetColor("_Color", color);
        (*mats)[k] = m;
      }
    }
    // The two materials above are replaced even when there is no line to dress.
    if (lineTemplate == nullptr) return;
    if (zoneColor) {
      static const char* const kNames[8] = {"Blue", "Pink", "Grey", "Orange", "Violet", "Green", "Red", "FrozenBlue"};
      auto* outline = lineTemplate->AddComponent<ZoneOutline>();
      outline->zoneColor = zoneColor;
      // Starts at 2 because Blue and Pink outlines use the two materials in mats.
      for (size_t k = 2; k < 8; ++k) {
        outline->colorMats[k] = Mat("zone_line", std::string("zoneOutline_") + kNames[k]);
        outline->colorMats[k]->SetColor("_Color", c_.zoneColors[k]);
      }
      // The pattern fills of the colours' shape cues, behind the bodies.
      outline->patternSortingOrder = c_.obstacleSortingOrder - 1;
      // Starts at 0, since the patterns cover Blue and Pink as well, in the colours read above. A
      // colour with the Round cue gets no pattern and its entry stays unset.
      for (size_t k = 0; k < 8; ++k) {
        const ShapeCue cue = CueOf(static_cast<ElementColor>(k));
        if (cue == ShapeCue::Round) continue;
        auto m = Mat("zone_fill", std::string("zonePattern_") + kNames[k]);
        // The colour's own alpha is dropped: an outline colour of (1, 0.56, 0.10, 1) gives a
        // pattern of alpha 0.45 by default.
        m->SetColor("_Color", vec4(colors[k].r, colors[k].g, colors[k].b, c_.zonePatternAlpha));
        m->SetFloat("_Pattern", static_cast<float>(cue));
        outline->patternMats[k] = m;
      }
    }
    if (c_.stripeWidth <= 0.0f) return;
    // The stripes copy the loop, space and draw order of the template's own line, so that they
    // follow the same path; without one they are a closed world-space loop at order 0.
    auto* band = lineTemplate->GetComponent<platform::LineRenderer>();
    auto stripes = Mat("zone_line", "zoneStripes");
    stripes->SetColor("_Color", c_.stripeColor);
    stripes->SetFloat("_Stripes", 1.0f);
    // The clock and the line hold the same material object, so a value set through the clock shows
    // on the line.
    clock.materials.push_back(stripes);
    auto* line = lineTemplate->CreateChild("Stripes")->AddComponent<platform::LineRenderer>();
    line->loop = band != nullptr ? band->loop : true;
    line->useWorldSpace = band != nullptr ? band->useWorldSpace : true;
    line->width = c_.stripeWidth;
    line->material = stripes;
    line->sortingOrder = band != nullptr ? band->sortingOrder : 0;
  }

  /// The stroke lines' shader (a soft halo on "LR1", the shimmering path on
  /// "LR2"; their colours tint it) and the pictures of "Dot" and "Arrow".
  void Strokes(Node* stroke, MaterialClock& clock) {
    if (stroke == nullptr) return;
    auto glow = Mat("stroke_line", "strokeGlow");
    glow->SetFloat("_Glow", 1.0f);
    auto line = Mat("stroke_line", "strokeLine");
    // Only the path's material goes to the clock; the halo's does not.
    clock.materials.push_back(line);
    // Gives null when the child or its component is absent, so a stroke lacking a part is dressed
    // as far as it goes.
    auto lineOf = [&](const char* name) -> platform::LineRenderer* {
      Node* n = stroke->FindChild(name);
      return n != nullptr ? n->GetComponent<platform::LineRenderer>() : nullptr;
    };
    if (auto* l = lineOf("LR1")) l->material = glow;
    if (auto* l = lineOf("LR2")) l->material = line;
    auto spriteOf = [&](const char* name) -> platform::SpriteRenderer* {
      Node* n = stroke->FindChild(name);
      return n != nullptr ? n->GetComponent<platform::SpriteRenderer>() : nullptr;
    };
    // Without a GPU this sets the sprite to null.
    if (auto* dot = spriteOf("Dot")) dot->sprite = Picture(pictures::StrokeDot(), "strokeDot");
    if (auto* arrow = spriteOf("Arrow")) arrow->sprite = Picture(pictures::StrokeArrow(), "strokeArrow");
  }

  /// A plaque behind the counter's texts and a caption under them, sized by
  /// the counts' font size; the whole content moved by the authored offset.
  void Counter(Node* counter) {
    if (counter == nullptr) return;
    // Must run before the plaque, caption and faces are created: their positions already include
    // the offset, and a later loop would move them twice, by -4.8 instead of -2.4.
    for (int i = 0; i < counter->ChildCount(); ++i) {
      counter->Child(i)->localPosition += vec3(c_.counterContentOffset, 0.0f);
    }
    // Looked up before the caption is added, so the size, order and colour come from the counter's
    // own text. Without one, size 1.4, order 0 and white stand in.
    const platform::TextRenderer* count = counter->GetComponentInChildren<platform::TextRenderer>();
    const float fs = count != nullptr ? count->fontSize : 1.4f;
    const int order = count != nullptr ? count->sortingOrder : 0;
    const vec4 color = count != nullptr ? count->color : vec4(1.0f);
    Node* plaqueNode = counter->CreateChild("Plaque");
    // At font size 1.4 the plaque's centre lies at y = -2.4 - 0.28 = -2.68. It shares the texts'
    // draw order, so the small z offset sets it behind them.
    plaqueNode->localPosition = vec3(c_.counterContentOffset + vec2(0.0f, -0.2f * fs), 0.001f);
    auto* plaque = plaqueNode->AddComponent<platform::SpriteRenderer>();
    plaque->sprite = Picture(platform::ShapeImage::RoundedRect(256, 144, 60.0f), "counterPlaque");
    plaque->size = c_.counterPlaqueSize;
    plaque->color = c_.counterPlaqueColor;
    plaque->sortingOrder = order;
    // An empty caption leaves out the two faces as well.
    if (c_.counterCaption.empty()) return;
    Node* captionNode = counter->CreateChild("Caption");
    captionNode->localPosition = vec3(c_.counterContentOffset + vec2(0.0f, -0.72f * fs), 0.0f);
    auto* caption = captionNode->AddComponent<platform::TextRenderer>();
    caption->text = c_.counterCaption;
    // At font size 1.4 the caption is 0.476 high in font units, at y = -2.4 - 1.008 = -3.408, and
    // the faces, 0.588 wide, stand at x = -1.33 and 1.33.
    caption->fontSize = 0.34f * fs;
    caption->color = vec4(color.r, color.g, color.b, color.a * 0.8f);
    caption->sortingOrder = order;
    // Who pairs, by face as well as by colour: a blue face left of the
    // caption, a pink one right of it.
    const ElementColor pair[2] = {ElementColor::Blue, ElementColor::Pink};
    for (int k = 0; k < 2; ++k) {
      Node* faceNode = counter->CreateChild(k == 0 ? "FaceBlue" : "FacePink");
      faceNode->localPosition = vec3(c_.counterContentOffset + vec2((k == 0 ? -0.95f : 0.95f) * fs, -0.72f * fs), 0.0f);
      auto* face = faceNode->AddComponent<platform::SpriteRenderer>();
      face->sprite = Picture(pictures::FaceOfCue(CueOf(pair[k])), k == 0 ? "faceBlue" : "facePink");
      face->size = vec2(0.42f * fs);
      // k indexes the blob looks too, which works because slots 0 and 1 are Blue and Pink, in the
      // order of pair.
      face->color = c_.blobs[static_cast<size_t>(k)].color;
      face->sortingOrder = order;
    }
  }

  void Camera(WorldLooks& out, Node* cameraNode) {
    // With a null camera node the controller is still created and returned.
    if (cameraNode != nullptr) cameraNode->AddComponent<CameraSetting>();
    auto* cc = engine_.scene().CreateRoot("CameraController")->AddComponent<CameraController>();
    cc->yOffset = c_.yOffset;
    cc->maxSpeed = c_.maxSpeed;
    cc->delay = c_.delay;
    // A camera the component already holds after being added is kept; the node passed in only
    // fills a gap.
    if (cc->camTrans == nullptr) cc->camTrans = cameraNode;
    out.cameraController = cc;
  }

  void Iris(WorldLooks& out) {
    Node* n = engine_.scene().CreateRoot("Diaphragm");
    // Inactive before its components are added; nothing here switches it on, so the iris stays
    // hidden until it is activated elsewhere.
    n->SetActive(false);
    auto* d = n->AddComponent<Diaphragm>();
    Node* quad = n->CreateChild("IrisQuad");
    // With the defaults the field covers 16 by 128 units, and the square of side 7 below draws 112
    // by 896.
    quad->localScale = vec3(c_.irisQuadScale, 1.0f);
    // The field covers the unit square; the drawn quad reaches three squares
    // beyond it on every side so that no screen shape sees past its edge.
    quad->AddComponent<platform::MeshFilter>()->mesh = Square(3.5f);
    auto* mr = quad->AddComponent<platform::MeshRenderer>();
    mr->sortingOrder = c_.irisSortingOrder;
    d->quadTrans = quad;
    d->dureeAnim_Part1 = c_.dureeAnim_Part1;
    d->dureeAnim_Part2 = c_.dureeAnim_Part2;
    if (gpu_ != nullptr) {
      // The default target gives 16 texels per unit both ways: 256 / 16 and 2048 / 128. Changing
      // the quad's scale or the target alone would make the two densities differ.
      d->diaphragmRT = std::make_shared<platform::RenderTarget>(c_.irisTargetWidth, c_.irisTargetHeight, "diaphragmRT");
      d->diaphragmRT->Clear(1.0f, 0.5f, 0.5f, 1.0f);
    }
    d->initMat = Mat("sdf_init", "diaphragmInit");
    d->initMat->SetInt("_filled", 1);
    // The same range goes to the display material below: distances encoded with one range and read
    // with another would come out wrong.
    d->initMat->SetFloat("_range", c_.irisRange);
    d->displayMat = Mat("iris_display", "diaphragmDisplay");
    if (d->diaphragmRT != nullptr) d->displayMat->SetTexture("_DiaphragmTex", d->diaphragmRT);
    d->displayMat->SetFloat("_range", c_.irisRange);
    // Lies beyond the default range of 8, which is why the config asks for a range below 10.
    d->displayMat->SetFloat("_distance", 10.0f);
    d->displayMat->SetFloat("_Fade", 1.0f);
    d->displayMat->SetColor("_Color", c_.irisColor);
    d->displayMat->SetColor("_RimColor", c_.irisRimColor);
    // The quad wears the very material the diaphragm holds, so values set through displayMat show
    // on screen.
    mr->material = d->displayMat;
    out.diaphragm = d;
  }

 private:
  platform::Engine& engine_;
  platform::Gpu* gpu_;
  const PresentationConfig& c_;
  std::string* error_;
  bool failed_ = false;
};

}  // namespace

// Call it once for a set of parts: a second run would add the renderers again and move the
// counter's content by its offset once more. Empty obstacle slots in parts are filled on return.
std::optional<WorldLooks> BuildWorldLooks(platform::Engine& engine, const PresentationConfig& config, WorldParts& parts,
                                          std::string* error) {
  Builder b(engine, config, error);
  WorldLooks out;
  out.clock = engine.scene().CreateRoot("MaterialClock")->AddComponent<MaterialClock>();
  b.DressBlobs(parts.blobTemplates);
  b.DressRigids(parts.rigidTemplates);
  b.Obstacles(parts.obstacleTemplates);
  b.Zones(parts.zoneLineTemplate, parts.zoneMats, parts.zoneColor, *out.clock);
  b.Strokes(parts.strokeTemplate, *out.clock);
  b.Counter(parts.blobCounterNode);
  b.Camera(out, parts.cameraNode);
  b.Iris(out);
  // Only the result is withheld on failure: the nodes and components already added stay in the
  // scene.
  if (b.failed()) return std::nullopt;
  return out;
}

}  // namespace sb::presentation
