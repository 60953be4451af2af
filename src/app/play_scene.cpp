/*
 * Builds the playable scene from its JSON description and returns callbacks that press its
 * controls. BuildPlayScene passes one SceneRefs through the part builders; they add nodes to the
 * engine's scene and store pointers that later parts read, so the order of the calls matters. A
 * builder that can fail returns false with a message, and the build ends there with nullopt, while
 * nodes already made stay in the scene. MakeControls then wraps the finished links in lambdas that
 * mostly test the current screen before they act, and WriteState turns the live game into JSON.
 */
#include "app/play_scene.h"

#include <nlohmann/json.hpp>

#include "app/presentation_scene.h"
#include "app/scene_config.h"
#include "audio/audio_system.h"
#include "audio/sound_bank.h"
#include "editor/editor_builder.h"
#include "editor/editor_screen.h"
#include "game/blob_counter.h"
#include "game/game_descent.h"
#include "game/game_fit.h"
#include "game/game_manager.h"
#include "game/game_reach.h"
#include "game/master.h"
#include "game/play_data.h"
#include "game/progress_transfer.h"
#include "game/screen_flow.h"
#include "game/settings_store.h"
#include "hints/hint_manager.h"
#include "hints/hint_player.h"
#include "level/level_manager.h"
#include "physics/blob.h"
#include "physics/physics_manager.h"
#include "physics/rigid.h"
#include "physics/tuning.h"
#include "platform/gpu/gpu.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/shape_image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "presentation/diaphragm.h"
#include "screens/settings_panel.h"
#include "screens/ui_manager.h"
#include "terrain/sdf_manager.h"
#include "terrain/sdf_read_write.h"

namespace sb::app {
namespace {

using nlohmann::json;

// Used twice through engine.assets(): to load the text and to resolve the path that messages show.
constexpr const char* kSceneFile = "scene.json";

// Returning false lets a builder report and leave in one statement. A null error pointer drops the
// message but still gives false.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// 1. The scene file, parsed.
bool LoadSceneFile(platform::Engine& engine, json* out, std::string* fileName, std::string* error) {
  *fileName = engine.assets().Resolve(kSceneFile).string();
  // The file name is stored before the first step that can fail, because messages here and in the
  // later parts begin with it.
  std::string readError;
  auto text = engine.assets().LoadText(kSceneFile, &readError);
  if (!text) return Fail(error, readError);
  *out = json::parse(*text, nullptr, false);
  // Exceptions are turned off in the parse call, so a syntax error comes back as a discarded value
  // instead of a throw and has to be tested before the value is used.
  if (out->is_discarded()) return Fail(error, *fileName + ": not valid JSON");
  // Valid JSON need not be an object: a file holding [1, 2] parses without error, but the later
  // parts look up keys by name.
  if (!out->is_object()) return Fail(error, *fileName + ": expected an object at the top level");
  return true;
}

// 2. The main camera at (0, 0, -10), looking along +z at the plane z = 0.
void BuildCamera(SceneRefs& refs) {
  platform::Node* camNode = refs.engine->scene().CreateRoot("Main Camera");
  camNode->localPosition = vec3(0.0f, 0.0f, -10.0f);
  auto* cam = camNode->AddComponent<platform::Camera>();
  cam->background = vec4(0.52f, 0.78f, 0.93f, 1.0f);
  // Both the node and its component are kept; the presentation receives the node as
  // parts.cameraNode.
  refs.cameraNode = camNode;
  refs.camera = cam;
}

// 3. The store loads or creates the save file when it is made.
void BuildProgressAndLevels(SceneRefs& refs) {
  platform::Scene& scene = refs.engine->scene();
  // The pointer goes into refs, yet WriteState and the sound switches reach the store through the
  // static PlayDataSP::control and allow for it being null.
  refs.playData = scene.CreateRoot("PlayDataSP")->AddComponent<game::PlayDataSP>();
  refs.settings = scene.CreateRoot("SettingsStore")->AddComponent<game::SettingsStore>();
  // No later part links to this component, so no pointer to it is kept in refs.
  scene.CreateRoot("DroppedProgressImporter")->AddComponent<game::DroppedProgressImporter>();
  refs.levelManager = scene.CreateRoot("LevelManager")->AddComponent<level::LevelManager>();
}

// 4. The terrain store and manager with their fields and materials (the
// "terrain" key).
bool BuildTerrainPart(SceneRefs& refs, std::string* error) {
  const json& file = *refs.sceneFile;
  auto it = file.find("terrain");
  // For a missing key the message is the resolved path followed by ": terrain: missing".
  if (it == file.end()) return Fail(error, refs.sceneFileName + ": terrain: missing");
  auto config = terrain::ParseTerrainConfig(*it, refs.sceneFileName, error);
  if (!config) return false;
  // BuildTerrain writes into a string of its own, not into *error, so that the file name can still
  // be put in front of the message.
  std::string buildError;
  auto built = terrain::BuildTerrain(*refs.engine, *config, &buildError);
  if (!built) {
    // Target sizes are named by their key; a shader by its own file.
    const bool keyed = buildError.rfind("terrain.", 0) == 0;
    // Searching backwards from position 0 tests only the start of the text. A message such as
    // "terrain.size: too small" gives 0 and gets the scene file's name in front; one that starts
    // with a shader's path gives npos and is passed on unchanged.
    return Fail(error, keyed ? refs.sceneFileName + ": " + buildError : buildError);
  }
  refs.terrain = *built;
  return true;
}

// 5. The world and the templates its population copies; the presentation
// adds the views to the templates.
bool BuildPhysicsPart(SceneRefs& refs, std::string* error) {
  // The parser takes the whole file, since the blob and rigid templates have separate top-level
  // keys. It runs before any node is made, so a wrong value leaves no physics manager behind.
  auto tuning = physics::ParsePhysicsTuning(*refs.sceneFile, refs.sceneFileName, error);
  if (!tuning) return false;
  platform::Scene& scene = refs.engine->scene();
  refs.physicsManager = scene.CreateRoot("PhysicsManager")->AddComponent<physics::PhysicsManager>();
  // One index ties together the template array, its name, its tuning and the manager's slot. The
  // loop runs to the length of the array in refs, so the other three need at least as many entries
  // in the same order.
  for (size_t s = 0; s < refs.blobTemplates.size(); ++s) {
    refs.blobTemplates[s] = physics::CreateBlobTemplate(scene, "Blob " + std::string(physics::kBlobTemplateNames[s]),
                                                        tuning->blobTemplates[s]);
    // The manager and refs share the same template pointer, so a renderer that the presentation
    // adds to the template later is there for the manager as well.
    refs.physicsManager->blobTemplate[s] = refs.blobTemplates[s];
  }
  for (size_t s = 0; s < refs.rigidTemplates.size(); ++s) {
    const std::string name(physics::kRigidTemplateNames[s]);
    refs.rigidTemplates[s] = physics::CreateRigidTemplate(scene, "Rigid " + name, tuning->rigidTemplates[s]);
    refs.physicsManager->rigidTemplate[s] = refs.rigidTemplates[s];
    // An obstacle template is a bare node without tuning at this stage. Because its pointer is not
    // null, BuildPresentationScene leaves the manager's slot as it is set here.
    refs.obstacleTemplates[s] = scene.CreateTemplate("Obstacle " + name);
    refs.physicsManager->obstacleTemplate[s] = refs.obstacleTemplates[s];
  }
  return true;
}

// Null is an expected result: without a GPU the node and its renderer are still made, only without
// a picture, so the scene has the same structure either way.
std::shared_ptr<platform::Sprite> PictureSprite(platform::Engine& engine, const platform::ShapeImage& image,
                                                const char* name) {
  if (engine.gpu() == nullptr) return nullptr;  // no textures without a GPU (CPU tests)
  return platform::Sprite::FromTexture(image.ToTexture(), name);
}

// Shared by the stroke's two lines and the zone outline. Points are taken as world positions,
// whatever the node's transform. Lines start open; the zone outline turns loop on after the call.
platform::LineRenderer* AddLine(platform::Node& node, float width, vec4 color, int sortingOrder) {
  auto* line = node.AddComponent<platform::LineRenderer>();
  line->width = width;
  line->color = color;
  line->loop = false;
  line->useWorldSpace = true;
  line->roundCaps = true;
  line->sortingOrder = sortingOrder;
  return line;
}

// The stroke template: the wide band to trace ("LR1"), the stroke itself
// ("LR2"), a target dot at the start and an arrow head at the end.
platform::Node* BuildStrokeTemplate(platform::Engine& engine, const StrokeLook& look) {
  platform::Scene& scene = engine.scene();
  platform::Node* stroke = scene.CreateTemplate("Stroke");
  // Sorting orders count up from the configured one: with 10, the band gets 10, the stroke 11, and
  // the dot and the arrow head 12 each.
  AddLine(*stroke->CreateChild("LR1"), look.guideWidth, look.guideColor, look.sortingOrder);
  AddLine(*stroke->CreateChild("LR2"), look.lineWidth, look.lineColor, look.sortingOrder + 1);

  platform::ShapeImage dotImage(64, 64);
  // Both circles share the centre of the 64 by 64 image. Radius 31 leaves a margin of one pixel
  // (32 - 31) around the pale disc, and the circle of radius 17 is drawn after it, so it stays
  // visible as the core. The hint's own colour is set on the renderer, not painted into the image.
  dotImage.FillCircle(vec2(32.0f), 31.0f, vec4(1.0f, 1.0f, 1.0f, 0.45f)).FillCircle(vec2(32.0f), 17.0f);
  auto* dot = stroke->CreateChild("Dot")->AddComponent<platform::SpriteRenderer>();
  dot->sprite = PictureSprite(engine, dotImage, "hint dot");
  dot->size = vec2(look.dotSize);
  dot->color = look.dotColor;
  dot->sortingOrder = look.sortingOrder + 2;

  auto* arrow = stroke->CreateChild("Arrow")->AddComponent<platform::SpriteRenderer>();
  arrow->sprite = PictureSprite(engine, platform::ShapeImage::Arrow(64), "hint arrow");
  arrow->size = vec2(look.arrowSize);
  arrow->color = look.arrowColor;
  arrow->sortingOrder = look.sortingOrder + 2;
  return stroke;
}

// 6. The hint data and playback, with the stroke template (the "hints" key).
bool BuildHintsPart(SceneRefs& refs, std::string* error) {
  // Parsing comes first, so a wrong value ends this part before the stroke template or either hint
  // node exists.
  auto config = ParseHintsConfig(*refs.sceneFile, refs.sceneFileName, error);
  if (!config) return false;
  platform::Scene& scene = refs.engine->scene();
  refs.strokeTemplate = BuildStrokeTemplate(*refs.engine, config->stroke);
  refs.hintManager = scene.CreateRoot("HintManager")->AddComponent<hints::HintManager>();
  refs.hintPlayer = scene.CreateRoot("HintPlayer")->AddComponent<hints::HintPlayer>();
  // Manager and player point at each other, so both have to exist before either link is set.
  refs.hintManager->hintPlayer = refs.hintPlayer;
  refs.hintManager->strokeTemplate = refs.strokeTemplate;
  refs.hintPlayer->hintManager = refs.hintManager;
  // The terrain store and the world come from parts 4 and 5. Building the hints earlier would copy
  // null pointers here, and nothing sets these links again later.
  refs.hintPlayer->sdfReadWrite = refs.terrain.store;
  refs.hintPlayer->physicsManager = refs.physicsManager;
  return true;
}

// Makes one piece of the counter as a child node. The factor scales only the font size: 50 with
// 0.8 gives 40. The text itself is left for the caller or the counter to fill in.
platform::TextRenderer* AddCount(platform::Node& parent, const char* name, vec3 position, platform::TextAlign alignment,
                                 const BlobCounterLook& look, float sizeFactor) {
  platform::Node* n = parent.CreateChild(name);
  n->localPosition = position;
  auto* text = n->AddComponent<platform::TextRenderer>();
  text->fontSize = look.fontSize * sizeFactor;
  text->alignment = alignment;
  text->color = look.color;
  text->sortingOrder = look.sortingOrder;
  return text;
}

// 7. The goals sit on their own nodes, switched off until GameManager.SetGame
// switches the current one on.
bool BuildGoalsPart(SceneRefs& refs, std::string* error) {
  auto config = ParseGameConfig(*refs.sceneFile, refs.sceneFileName, error);
  if (!config) return false;
  platform::Engine& engine = *refs.engine;
  platform::Scene& scene = engine.scene();

  // The Descent counter: "current / target", switched on by the screens.
  const BlobCounterLook& look = config->blobCounter;
  platform::Node* counterNode = scene.CreateRoot("BlobCounter");
  counterNode->SetActive(false);
  refs.blobCounter = counterNode->AddComponent<game::BlobCounter>();
  refs.blobCounter->counterOffset = look.counterOffset;
  // The numbers sit at equal distances on both sides of the slash and are aligned towards it, so
  // longer numbers grow outwards. With a spacing of 0.5, the current count ends at x = -0.5 and
  // the target begins at x = 0.5.
  refs.blobCounter->currentNbTxt =
      AddCount(*counterNode, "Current", vec3(-look.spacing, 0.0f, 0.0f), platform::TextAlign::Right, look, 1.0f);
  // The slash is constant, so its text is set once and its pointer dropped, while the pointers to
  // the two numbers are handed to the counter.
  AddCount(*counterNode, "Slash", vec3(0.0f), platform::TextAlign::Center, look, 0.8f)->text = "/";
  refs.blobCounter->targetNbTxt =
      AddCount(*counterNode, "Target", vec3(look.spacing, 0.0f, 0.0f), platform::TextAlign::Left, look, 1.0f);
  refs.blobCounterGO = counterNode;

  // The zone outline template and its two materials.
  const ZoneOutlineLook& outline = config->zoneOutline;
  platform::Node* lineTemplate = scene.CreateTemplate("Zone Outline");
  // The line itself is white; the zone colours are carried by the two materials made below.
  platform::LineRenderer* line = AddLine(*lineTemplate, outline.width, vec4(1.0f), outline.sortingOrder);
  line->loop = true;
  std::shared_ptr<platform::Shader> lineShader = engine.gpu() ? engine.gpu()->LoadShader("line_default") : nullptr;
  // Without a GPU the null shader is accepted and the materials are made around it. With one, a
  // shader that is null or not valid ends the build with its path in the message.
  if (engine.gpu() != nullptr && (lineShader == nullptr || !lineShader->valid())) {
    return Fail(error, engine.assets().Resolve("Shaders/line_default").string() + ": does not compile");
  }
  // Both materials share one shader and differ only in their _Color value.
  auto blueMat = std::make_shared<platform::Material>(lineShader, "zoneLine_Blue");
  blueMat->SetColor("_Color", outline.blueZoneColor);
  auto otherMat = std::make_shared<platform::Material>(lineShader, "zoneLine_Other");
  otherMat->SetColor("_Color", outline.otherZoneColor);
  refs.zoneLineTemplate = lineTemplate;

  platform::Node* managerNode = scene.CreateRoot("GameManager");
  refs.gameManager = managerNode->AddComponent<game::GameManager>();
  // The order here fixes the slot of each goal in gameplayGO. The AddComponent calls below use the
  // same indices (0 reach, 1 fit, 2 descent), so a change of order has to be made in both places.
  const char* names[3] = {"Game_Reach", "Game_Fit", "Game_Descent"};
  platform::Node* goalNodes[3];
  for (int i = 0; i < 3; ++i) {
    goalNodes[i] = managerNode->CreateChild(names[i]);
    // The node is switched off before its goal component is added further down, so the goal begins
    // life on an inactive node.
    goalNodes[i]->SetActive(false);
    refs.gameManager->gameplayGO[static_cast<size_t>(i)] = goalNodes[i];
  }
  refs.reach = goalNodes[0]->AddComponent<game::Game_Reach>();
  refs.reach->gameManager = refs.gameManager;
  refs.fit = goalNodes[1]->AddComponent<game::Game_Fit>();
  refs.fit->gameManager = refs.gameManager;
  refs.fit->lineRend = lineTemplate;
  // Slot 0 holds the blue material and slot 1 the other one. BuildPresentationScene later passes
  // on the address of this array, so it has to be filled by then.
  refs.fit->lRMats = {blueMat, otherMat};
  refs.descent = goalNodes[2]->AddComponent<game::Game_Descent>();
  refs.descent->gameManager = refs.gameManager;
  // Only the Descent goal gets the counter, which was made at the top of this function.
  refs.descent->blobCounter = refs.blobCounter;
  return true;
}

// 8. The controller loads the stored level when it is first active (the
// first frame), after every manager has been made.
void BuildController(SceneRefs& refs) {
  // The links to the camera controller and the screens are not set here: the presentation makes
  // those objects, and its controls in turn need this Master. WirePresentation closes the circle
  // afterwards.
  refs.master = refs.engine->scene().CreateRoot("Master")->AddComponent<game::Master>();
  game::Master& m = *refs.master;
  m.gameManager = refs.gameManager;
  m.levelManager = refs.levelManager;
  m.sdfManager = refs.terrain.manager;
  m.physicsManager = refs.physicsManager;
  m.hintManager = refs.hintManager;
}

// 11. The sound, after every other part: its fixed step watches the world
// after the world's, and its frame step renders what the others asked for.
bool BuildAudioPart(SceneRefs& refs, std::string* error) {
  // The bank is loaded before the node is made, so a failure here adds no AudioSystem to the
  // scene.
  auto bank = audio::LoadSoundBank(refs.engine->assets(), error);
  if (!bank) return false;
  auto* sound = refs.engine->scene().CreateRoot("AudioSystem")->AddComponent<audio::AudioSystem>();
  sound->bank = *bank;
  // The switch is a function, not a stored flag, so it reads the store's value at the time it is
  // called. Without a store, sound and haptics both count as off.
  sound->soundOn = [] { return game::PlayDataSP::control != nullptr && game::PlayDataSP::control->soundOn; };
  sound->hapticsOn = [] { return game::PlayDataSP::control != nullptr && game::PlayDataSP::control->hapticsOn; };
  sound->sdfReadWrite = refs.terrain.store;
  refs.audioSystem = sound;
  return true;
}

// 12. The level editor over the play scene, opened by the start screen's
// pencil.
void BuildEditorPart(SceneRefs& refs, const presentation::ScreensLook& look) {
  editor::EditorLinks links;
  links.master = refs.master;
  links.gameManager = refs.gameManager;
  links.levelManager = refs.levelManager;
  links.physicsManager = refs.physicsManager;
  links.sdfManager = refs.terrain.manager;
  // The cast gives null when refs.uiManager is null or is an object of another class, so this link
  // may be empty even though the rest are set.
  links.uiManager = dynamic_cast<screens::UIManager*>(refs.uiManager);
  links.cameraController = refs.cameraController;
  // The screens were built earlier and already hold a copy of the shared pointer to a still empty
  // function. The assignment after this one fills that function in place; replacing the pointer
  // instead would leave the screens with the empty one.
  refs.editor = editor::BuildEditor(*refs.engine, look, links);
  *refs.openEditor = [ed = refs.editor] { ed->Open(); };
}

// 10. The presentation's links into the controller and the goals: the
// camera controller, the screens and the iris.
void WirePresentation(SceneRefs& refs) {
  refs.master->cameraController = refs.cameraController;
  refs.master->uiManager = refs.uiManager;
  // The three goals share a single iris. WriteState reads it back through the reach goal's link,
  // so that link stands for all three in the state object.
  refs.reach->diaphragm = refs.diaphragm;
  refs.fit->diaphragm = refs.diaphragm;
  refs.descent->diaphragm = refs.diaphragm;
  refs.descent->uiManager = refs.uiManager;
}

json Point(vec2 p) { return json::array({p.x, p.y}); }

// Reads the live objects at the time of the call. A part that is absent is written as null, false
// or "none" rather than left out, so the top-level keys are the same in each state.
void WriteState(const SceneRefs& refs, json& state) {
  const game::PlayDataSP* store = game::PlayDataSP::control;
  // Both branches have to be of type json for the conditional to compile, hence the explicit
  // json(nullptr) here and below.
  state["storedLevel"] = store ? json(store->level) : json(nullptr);
  state["nbHint"] = store ? json(store->nbHint) : json(nullptr);
  // levelLoaded is a level number, not a position in levelName. CatalogueIndex translates it, and
  // a negative result means there is no name to show.
  const int index = refs.levelManager->CatalogueIndex(refs.master->levelLoaded);
  state["levelName"] = index >= 0 ? json(refs.levelManager->levelName[static_cast<size_t>(index)]) : json(nullptr);
  const auto& data = level::LevelManager::data;
  state["gameType"] = data ? json(std::string(ToString(data->gameType))) : json(nullptr);
  // The links as the controller and the goals hold them now.
  const game::ScreenFlow* flow = refs.master->uiManager;
  const presentation::Diaphragm* iris = refs.reach->diaphragm;
  state["screen"] = flow ? flow->CurrentScreen() : std::string("none");
  state["wins"] = refs.master->nbWins;
  // The stored replay level is written only while a replay is running; otherwise the key is null,
  // so an old number can't be mistaken for a current one.
  state["replayLevel"] = refs.master->Replaying() ? json(refs.master->replayLevel) : json(nullptr);
  state["reducedMotion"] = refs.engine->motion().Reduced();
  state["settingsOpen"] = refs.settingsPanel != nullptr && refs.settingsPanel->IsOpen();
  const auto& lastImport = game::LastImport();
  state["lastImport"] = lastImport ? json{{"ok", lastImport->ok}, {"message", lastImport->message}} : json(nullptr);
  if (const editor::EditorScreen* ed = refs.editor; ed != nullptr) {
    state["editor"] = {{"editing", ed->editing()}, {"trying", ed->trying()},   {"name", ed->ownLevel().name},
                       {"proven", ed->proven()},   {"message", ed->message()}, {"undo", ed->document().CanUndo()}};
  } else {
    state["editor"] = nullptr;
  }
  state["diggingOn"] = refs.terrain.manager->diggingOn;
  state["simulate"] = refs.physicsManager->simulate;
  state["boundaryWidth"] = refs.physicsManager->boundaryWidth;

  // Asks for the main camera at this moment instead of using refs.camera, so the state shows the
  // camera that is in charge now.
  const platform::Camera* cam = platform::Camera::Main();
  if (cam != nullptr) {
    const vec3 p = cam->node().WorldPosition();
    state["camera"] = {{"position", {p.x, p.y, p.z}}, {"fov", cam->fieldOfView}};
  } else {
    state["camera"] = {{"position", nullptr}, {"fov", nullptr}};
  }
  if (iris != nullptr) {
    state["iris"] = {{"visible", iris->Visible()}, {"distance", iris->Distance()}};
  } else {
    state["iris"] = {{"visible", false}, {"distance", nullptr}};
  }
  // Without a flow the default-made button state is written, so the keys below exist in both
  // cases.
  game::ScreenFlow::HintButtonState button;
  if (flow != nullptr) button = flow->HintButton();
  // The count is optional and is tested before it is read: null means that no count is given,
  // which differs from a count of 0.
  state["hintButton"] = {{"visible", button.visible},
                         {"count", button.count ? json(*button.count) : json(nullptr)},
                         {"videoIcon", button.videoIcon},
                         {"tickIcon", button.tickIcon}};

  json blobs = json::array();
  // The bodies come from the manager's static lists, so these are the ones in the world, not the
  // templates held in refs.
  for (const physics::Blob* b : physics::PhysicsManager::blobs) {
    blobs.push_back({{"color", std::string(ToString(b->color))},
                     {"state", static_cast<int32_t>(b->state)},
                     {"simulated", b->simulated},
                     {"center", Point(b->centerMass)},
                     {"nbPoints", b->nbPoints}});
  }
  state["blobs"] = std::move(blobs);
  json rigids = json::array();
  for (const physics::Rigid* r : physics::PhysicsManager::rigids) {
    rigids.push_back({{"center", Point(r->lastPosCM)}, {"angle", r->lastAngle}, {"nbPoints", r->nbPoints}});
  }
  state["rigids"] = std::move(rigids);

  // The reports as analytics.jsonl holds them, in the order sent.
  json reports = json::array();
  for (const platform::AnalyticsEvent& e : refs.engine->analytics().events()) {
    // ToJson gives text, which is parsed again so that each report becomes a nested object and not
    // a quoted string.
    reports.push_back(json::parse(platform::Analytics::ToJson(e)));
  }
  state["analytics"] = std::move(reports);
}

// The lambdas capture pointers and copies by value, so they still work after this function
// returns, for as long as the scene keeps the nodes they point to.
PlayScene MakeControls(const SceneRefs& refs) {
  PlayScene out;
  out.refs = refs;
  game::Master* master = refs.master;
  // A control acts only while its screen shows it (see play_scene.h); the
  // screens are the ones the controller is linked to at the time.
  auto shown = [master](const char* screen) {
    // A null link lets any screen name pass, so a control that needs a real screen has to test for
    // it separately.
    return master->uiManager == nullptr || master->uiManager->CurrentScreen() == screen;
  };
  screens::SettingsPanel* panel = refs.settingsPanel;
  auto panelOpen = [panel] { return panel != nullptr && panel->IsOpen(); };
  // The open panel has to be tested as well, because the screen name alone does not tell whether
  // the panel covers the start screen.
  out.play = [=] {
    if (shown("start") && !panelOpen()) master->Play();
  };
  out.settings = [=] {
    if (panel != nullptr && shown("start") && !panelOpen()) panel->Open();
  };
  out.pressSetting = [panel](const std::string& name) { return panel != nullptr && panel->Press(name); };
  platform::Engine* engine = refs.engine;
  // The press goes in through the engine's input and not straight to the panel, so it takes the
  // same path as a real key press.
  out.back = [engine] { engine->input().PressBack(); };
  out.hint = [=] {
    if (!shown("ingame")) return;
    const auto& data = level::LevelManager::data;
    const game::ScreenFlow* flow = master->uiManager;
    // With screens, the button's visibility decides. Without them, everything after the colon is
    // one condition: a level must be loaded and its goal must not be Descent. So a loaded Fit
    // level offers a hint, and no level at all offers none.
    const bool offered =
        flow != nullptr ? flow->HintButton().visible : data != nullptr && data->gameType != GameType::Descent;
    if (offered) master->Hint();
  };
  out.reset = [=] {
    if (shown("ingame")) master->Reset();
  };
  out.skip = [=] {
    if (shown("ingame")) master->Skip();
  };
  out.next = [=] {
    if (shown("end")) master->Next();
  };
  // The grid is the interface manager's; without screens it never shows.
  auto* ui = dynamic_cast<screens::UIManager*>(refs.uiManager);
  out.levels = [=] {
    if (ui != nullptr && shown("start")) ui->ShowLevels();
  };
  out.chooseLevel = [=](int level) {
    // The pointer is tested on its own because shown("levels") is also true without any screens;
    // in that case a choice is refused with false.
    if (ui == nullptr || !shown("levels")) return false;
    return master->ChooseLevel(level);
  };
  out.writeState = [refs](json& state) { WriteState(refs, state); };
  out.wins = [master] { return static_cast<int>(master->nbWins); };
  return out;
}

}  // namespace

// The result holds pointers and callbacks into the engine and its scene, so the engine has to
// outlive it.
std::optional<PlayScene> BuildPlayScene(platform::Engine& engine, std::string* error) {
  // The shaders of the first screen, in the order the build below asks for
  // them: they compile (where the driver can do so on its own) while the
  // scene is built, and the terrain's, asked for first, are first in line.
  // A shader left out is compiled when asked for, one not used costs its
  // compile.
  if (engine.gpu() != nullptr) {
    engine.gpu()->PrepareShaders({"sdf_init", "sdf_update_dot", "sdf_update_segment", "terrain_foreground",
                                  "terrain_interior", "line_default", "blob_body", "rigid_body", "obstacle_display",
                                  "zone_line", "zone_fill", "stroke_line", "iris_display", "sprite_default",
                                  "ui_default", "text_sdf"});
  }
  // The parsed file is a local of this function, and refs.sceneFile merely points at it, so the
  // pointer is good only until the build returns.
  json sceneFile;
  SceneRefs refs;
  refs.engine = &engine;
  if (!LoadSceneFile(engine, &sceneFile, &refs.sceneFileName, error)) return std::nullopt;
  refs.sceneFile = &sceneFile;

  BuildCamera(refs);
  BuildProgressAndLevels(refs);
  if (!BuildTerrainPart(refs, error)) return std::nullopt;
  if (!BuildPhysicsPart(refs, error)) return std::nullopt;
  if (!BuildHintsPart(refs, error)) return std::nullopt;
  if (!BuildGoalsPart(refs, error)) return std::nullopt;
  // Master receives copies of the pointers in refs. Called before the parts above, it would be
  // left with null links.
  BuildController(refs);

  // ---- The presentation's part: renderers on the templates, camera
  // controller, iris and screens (presentation_scene.h). ----
  refs.openEditor = std::make_shared<std::function<void()>>();
  // openEditor has to be non-null before this call, because the presentation adds the editor
  // control only if the pointer is set.
  auto presentation = BuildPresentationScene(refs, error);
  if (!presentation) return std::nullopt;
  WirePresentation(refs);
  if (!BuildAudioPart(refs, error)) return std::nullopt;
  // The editor takes the camera controller and the screens from refs, which the presentation
  // filled in, and reuses the look of the screens from its configuration.
  BuildEditorPart(refs, presentation->config.screens);

  // Cleared before MakeControls copies refs, so neither the returned scene nor the state writer
  // keeps a pointer to the local.
  refs.sceneFile = nullptr;  // parsed text, gone after the build
  PlayScene out = MakeControls(refs);
  out.openOwnLevel = [ed = refs.editor](const editor::OwnLevel& level) { ed->OpenOwnLevel(level); };
  return out;
}

}  // namespace sb::app
