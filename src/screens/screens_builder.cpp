/*
 * Builds the whole interface under one canvas: the start, in-game, end and level grid screens,
 * then the settings panel, and a UIManager on a root of its own that holds the screens' nodes.
 * Each screen is a hidden node whose children are made through Layout; their pointers go to the
 * screen's component and the outward handles to the returned Screens. Button actions come from
 * ScreenControls, wrapped so that an unbound one does nothing. The handlers that need the panel or
 * the manager are set last, once those exist.
 */
#include "screens/screens_builder.h"

#include <memory>
#include <utility>

#include "platform/render/sprite_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/pictures.h"
#include "screens/screen_in.h"
#include "screens/screen_in_game.h"
#include "screens/screen_levels.h"
#include "screens/screen_out.h"
#include "screens/settings_panel.h"
#include "screens/top_block_mover.h"
#include "screens/ui_layout.h"
#include "screens/ui_manager.h"
#include "shared/version.h"

namespace sb::screens {
namespace {

using platform::Anchor;
using platform::Node;

/// Calls `op` if it is bound.
std::function<void()> Call(std::function<void()> op) {
  // Calling an empty std::function throws, hence the test. The operation is moved into the lambda,
  // so the handler does not depend on the caller's ScreenControls staying alive.
  return [op = std::move(op)] {
    if (op) op();
  };
}

}  // namespace

// Leaves the four screens hidden, to be switched on through the nodes given to UIManager.
// `diaphragm` and `blobCounterNode` are made elsewhere and only passed on to it.
Screens BuildScreens(platform::Engine& engine, const presentation::ScreensLook& look, const ScreenControls& controls,
                     presentation::Diaphragm* diaphragm, Node* blobCounterNode) {
  platform::Scene& scene = engine.scene();
  Layout l(engine, look);
  Screens out;

  Node* canvasNode = scene.CreateRoot("Canvas");
  canvasNode->AddComponent<platform::Canvas>();
  out.canvas = canvasNode;
  const vec4 caption(look.textColor.r, look.textColor.g, look.textColor.b, look.textColor.a * 0.8f);

  // Start screen.
  Node* in = l.Fill(canvasNode, "ScreenIn");
  // Hidden before its component is added, so that ScreenIn's OnEnable finds its pointers set when
  // the screen is first shown.
  in->SetActive(false);
  {
    Node* area = l.Fill(in, "PlayArea");
    // Covers the whole screen and comes first among its children, so that the buttons made later
    // lie over it.
    out.playButton = area->AddComponent<platform::UiButton>();
    out.playButton->onClick = Call(controls.play);

    // One line, "LEVEL 7", over the screen's top edge and the invitation
    // at its bottom edge, where levels place no blobs: the level shows
    // whole under them.
    Node* block = l.Element(in, "LevelBlock", Anchor::Top, vec2(0.0f, -30.0f), vec2(640.0f, 170.0f), vec2(0.5f, 1.0f));
    block->AddComponent<TopBlockMover>();
    l.Image(block, look.panelColor, 70.0f);
    platform::UiText* captionTxt =
        l.Text(l.Element(block, "Caption", Anchor::Center, vec2(-90.0f, 0.0f), vec2(260.0f, 80.0f)), look.levelCaption,
               58.0f, caption);
    platform::UiText* number =
        l.Text(l.Element(block, "Number", Anchor::Center, vec2(150.0f, -5.0f), vec2(220.0f, 160.0f)), "", 130.0f,
               look.textColor);

    Node* invite = l.Element(in, "Invite", Anchor::Bottom, vec2(0.0f, 145.0f), vec2(780.0f, 140.0f));
    l.Image(invite, look.panelColor, 95.0f);
    platform::Animator* inviteAnim = invite->AddComponent<platform::Animator>();
    // The clip's name must match the "bump" trigger that ScreenIn::Update sets.
    inviteAnim->clips.push_back(platform::AnimationClip::Pulse("bump", 1.08f, 0.5f));
    l.Image(l.Element(invite, "Icon", Anchor::Left, vec2(105.0f, 0.0f), vec2(120.0f)), look.textColor, 0.0f,
            l.Icon(presentation::pictures::TapIcon, "tap"));
    l.Text(l.Element(invite, "Text", Anchor::Center, vec2(70.0f, 0.0f), vec2(560.0f, 130.0f)), look.invitation, 76.0f,
           look.textColor);

    // The level grid's button, over the tap area.
    Node* levelsNode = nullptr;
    out.levelsButton = l.IconButton(in, "Levels", Anchor::TopLeft, vec2(40.0f, -95.0f),
                                    l.Icon(presentation::pictures::LevelsIcon, "levels"), &levelsNode);
    // With the pivot in the top left corner, the offset places that corner: 40 in from the left
    // and 95 down from the top.
    levelsNode->GetComponent<platform::UiElement>()->pivot = vec2(0.0f, 1.0f);
    levelsNode->AddComponent<TopBlockMover>();
    platform::Animator* levelsAnim = l.Bump(levelsNode);
    out.levelsButton->onPress = [levelsAnim] { levelsAnim->SetTrigger("bump"); };

    // Without a handler no editor button is made, and out.editorButton is not set.
    if (controls.openEditor) {
      // In the bottom left corner, beside the invitation: the catalogue's
      // levels keep their blobs clear of it, where they start and where
      // they settle (the validator's layout check).
      Node* editorNode = nullptr;
      out.editorButton = l.IconButton(in, "Editor", Anchor::BottomLeft, vec2(80.0f, 145.0f),
                                      l.Icon(presentation::pictures::PencilIcon, "pencil"), &editorNode);
      editorNode->GetComponent<platform::UiElement>()->size = vec2(130.0f);
      platform::Animator* editorAnim = l.Bump(editorNode);
      out.editorButton->onPress = [editorAnim, editorNode] {
        editorAnim->SetTrigger("bump");
        EmitButtonSound(*editorNode);
      };
      out.editorButton->onClick = Call(controls.openEditor);
    }

    Node* gear = nullptr;
    // Its onClick is set near the end, after the panel it opens has been built.
    out.settingsButton = BuildSettingsButton(l, in, &gear);

    // The game's version, small in the bottom corner: a player quotes it
    // with a bug report.
    platform::UiText* version = l.Text(
        l.Element(in, "Version", Anchor::BottomRight, vec2(-28.0f, 22.0f), vec2(320.0f, 44.0f), vec2(1.0f, 0.0f)),
        std::string("v") + kVersion, 32.0f, caption);
    // Together with the pivot in the bottom right corner, this holds the text's right end 28 from
    // the edge whatever its length.
    version->alignment = platform::TextAlign::Right;

    auto* screen = in->AddComponent<ScreenIn>();
    screen->levelNbTxt = number;
    screen->captionTxt = captionTxt;
    screen->caption = look.levelCaption;
    screen->notInTry.push_back(levelsNode);
    if (out.editorButton != nullptr) screen->notInTry.push_back(&out.editorButton->node());
    screen->inviteAnim = inviteAnim;
    out.screenIn = screen;
  }

  // In-game screen.
  Node* inGame = l.Fill(canvasNode, "ScreenInGame");
  inGame->SetActive(false);
  auto* game = inGame->AddComponent<ScreenInGame>();
  game->levelPrefix = look.levelPrefix;
  out.screenInGame = game;
  {
    Node* top = l.Element(inGame, "TopBlock", Anchor::Top, vec2(0.0f, -95.0f), vec2(1040.0f, 170.0f));
    top->AddComponent<TopBlockMover>();

    // Restart is centred 435 left of the bar's middle (85 from the edge of 1040) and hint 265
    // right of it; -85 is the midpoint, so the pill sits evenly between them.
    Node* levelPill = l.Element(top, "Level", Anchor::Center, vec2(-85.0f, 0.0f), vec2(400.0f, 110.0f));
    l.Image(levelPill, look.panelColor, 55.0f);
    game->levelTxt = l.Text(l.Fill(levelPill, "Text"), "", 60.0f, look.textColor);

    Node* restart = nullptr;
    Node* hint = nullptr;
    Node* skip = nullptr;
    out.restartButton = l.IconButton(top, "Restart", Anchor::Left, vec2(85.0f, 0.0f),
                                     l.Icon(presentation::pictures::RestartIcon, "restart"), &restart);
    out.hintButton = l.IconButton(top, "Hint", Anchor::Right, vec2(-255.0f, 0.0f),
                                  l.Icon(presentation::pictures::BulbIcon, "hint"), &hint);
    out.skipButton = l.IconButton(top, "Skip", Anchor::Right, vec2(-85.0f, 0.0f),
                                  l.Icon(presentation::pictures::SkipIcon, "skip"), &skip);
    out.restartButton->onClick = Call(controls.reset);
    out.hintButton->onClick = Call(controls.hint);
    out.skipButton->onClick = Call(controls.skip);
    // Counts along with game->anim: restart 0, hint 1, skip 2. Each handler keeps its own copy of
    // the number, so ButtonBump finds the animator pushed in the same turn.
    int index = 0;
    for (auto [node, button] :
         {std::pair{restart, out.restartButton}, std::pair{hint, out.hintButton}, std::pair{skip, out.skipButton}}) {
      game->anim.push_back(l.Bump(node));
      Node* bumped = node;  // the web build's clang 14 cannot capture a structured binding
      button->onPress = [game, index, bumped] {
        game->ButtonBump(index);
        EmitButtonSound(*bumped);
      };
      ++index;
    }

    // The hint button's badge: the count, the video icon or the tick.
    Node* badge = l.Element(hint, "Badge", Anchor::TopRight, vec2(-10.0f, -30.0f), vec2(72.0f));
    // The three faces fill the same square, so ScreenInGame keeps one on at a time; OnEnable and
    // TakeHint switch between them.
    Node* count = l.Fill(badge, "Count");
    l.Image(count, look.badgeColor, 36.0f);
    // The text has to sit on Count itself, because ScreenInGame shows and hides the count through
    // the text's node.
    game->hintNbTxt = l.Text(count, "", 46.0f, vec4(1.0f));
    Node* video = l.Fill(badge, "Video");
    l.Image(video, look.badgeColor, 36.0f);
    l.Image(l.Fill(video, "Icon", vec2(16.0f)), vec4(1.0f), 0.0f, l.Icon(presentation::pictures::VideoIcon, "video"));
    Node* tick = l.Fill(badge, "Tick");
    l.Image(tick, look.tickColor, 36.0f);
    l.Image(l.Fill(tick, "Icon", vec2(14.0f)), vec4(1.0f), 0.0f, l.Icon(presentation::pictures::TickIcon, "tick"));
    // All off until ScreenInGame::OnEnable picks one; in a Descent level it hides the whole button
    // instead.
    for (Node* n : {count, video, tick}) n->SetActive(false);
    game->hintButton = hint;
    game->hintVideoIcon = video;
    game->hintTickIcon = tick;
  }

  // End screen.
  Node* end = l.Fill(canvasNode, "ScreenOut");
  end->SetActive(false);
  {
    Node* area = l.Fill(end, "PanelTouch");
    out.endTouchArea = area->AddComponent<platform::UiButton>();
    // Same action as the continue button, so a tap anywhere moves on;
    // ScreenOut::SetControlsInteractable therefore has to switch both.
    out.endTouchArea->onClick = Call(controls.next);

    // Title and button in the upper part: the iris's holes, around the blobs
    // or zones that won, mostly lie lower down (blobs fall).
    Node* title = l.Element(end, "Title", Anchor::Top, vec2(0.0f, -240.0f), vec2(960.0f, 400.0f), vec2(0.5f, 1.0f));
    l.Image(title, look.panelColor, 80.0f);
    l.Image(l.Element(title, "Star", Anchor::Top, vec2(0.0f, -120.0f), vec2(180.0f)), vec4(1.0f, 0.82f, 0.26f, 1.0f),
            0.0f, l.Icon(presentation::pictures::StarIcon, "star"));
    l.Text(l.Element(title, "Text", Anchor::Bottom, vec2(0.0f, 105.0f), vec2(920.0f, 140.0f)), look.endTitle, 96.0f,
           look.textColor);

    // The offset is to the centre: the top edge is at -790 + 85 = -705, which leaves 65 under the
    // title, whose bottom is at -240 - 400 = -640.
    Node* cont = l.Element(end, "Continue", Anchor::Top, vec2(0.0f, -790.0f), vec2(600.0f, 170.0f));
    l.Image(cont, look.buttonColor, 85.0f);
    platform::Animator* contAnim = l.Bump(cont);
    out.continueButton = cont->AddComponent<platform::UiButton>();
    out.continueButton->onPress = [contAnim, cont] {
      contAnim->SetTrigger("bump");
      EmitButtonSound(*cont);
    };
    out.continueButton->onClick = Call(controls.next);
    l.Text(l.Element(cont, "Text", Anchor::Center, vec2(-45.0f, 0.0f), vec2(420.0f, 120.0f)), look.continueText, 70.0f,
           look.iconColor);
    l.Image(l.Element(cont, "Icon", Anchor::Right, vec2(-85.0f, 0.0f), vec2(90.0f)), look.iconColor, 0.0f,
            l.Icon(presentation::pictures::ContinueIcon, "continue"));

    auto* screen = end->AddComponent<ScreenOut>();
    // ScreenOut looks for a UiButton on each of these nodes, so they must be the nodes that carry
    // the buttons.
    screen->panelTouchGO = area;
    screen->continueGO = cont;
    out.screenOut = screen;
  }

  // Level grid.
  Node* levels = l.Fill(canvasNode, "ScreenLevels");
  levels->SetActive(false);
  {
    Node* backdrop = l.Fill(levels, "Backdrop");
    // Takes the touches that miss the cells, so they do not reach what lies underneath.
    l.Image(backdrop, vec4(look.panelColor.r, look.panelColor.g, look.panelColor.b, 0.85f), 0.0f)->blocksTouches = true;
    l.Text(l.Element(levels, "Title", Anchor::Top, vec2(0.0f, -170.0f), vec2(600.0f, 130.0f)), look.levelsTitle, 96.0f,
           look.textColor);
    Node* backNode = nullptr;
    out.levelsBackButton = l.IconButton(levels, "Back", Anchor::TopLeft, vec2(40.0f, -95.0f),
                                        l.Icon(presentation::pictures::BackIcon, "back"), &backNode);
    backNode->GetComponent<platform::UiElement>()->pivot = vec2(0.0f, 1.0f);
    backNode->AddComponent<TopBlockMover>();
    platform::Animator* backAnim = l.Bump(backNode);
    out.levelsBackButton->onPress = [backAnim] { backAnim->SetTrigger("bump"); };

    auto* grid = levels->AddComponent<ScreenLevels>();
    grid->openColor = look.buttonColor;
    // The button colour at 35% opacity, so a locked cell looks faded.
    grid->lockedColor = vec4(look.buttonColor.r, look.buttonColor.g, look.buttonColor.b, 0.35f);
    grid->goalOf = controls.goalOf;
    using presentation::pictures::GoalIcon;
    // In the order of the GameType values, since ReadGoals uses the value as the index. The unary
    // plus turns each lambda, which captures nothing, into a plain function pointer like the named
    // picture functions passed to Icon elsewhere.
    grid->goalIcons = {l.Icon(
                           +[](int size) { return GoalIcon(GameType::Reach, size); }, "goalReach"),
                       l.Icon(
                           +[](int size) { return GoalIcon(GameType::Fit, size); }, "goalFit"),
                       l.Icon(
                           +[](int size) { return GoalIcon(GameType::Descent, size); }, "goalDescent")};
    auto lock = l.Icon(presentation::pictures::LockIcon, "lock");
    constexpr int kColumns = 4;
    constexpr float kCell = 210.0f, kGap = 32.0f, kTop = -300.0f;
    // Centre of the first column, measured from the middle of the screen: four cells and three
    // gaps are 936 wide, so it is at -468 + 105 = -363, and the columns follow 242 apart.
    const float left = -0.5f * (kColumns * kCell + (kColumns - 1) * kGap) + 0.5f * kCell;
    for (int i = 0; i < controls.nbLevels; ++i) {
      const int level = i + 1;
      // Cells run left to right, then down. Level 6 (i = 5) is in column 1 of row 1, at x = -363 +
      // 242 = -121 and y = -300 - 105 - 242 = -647.
      const vec2 at(left + static_cast<float>(i % kColumns) * (kCell + kGap),
                    kTop - 0.5f * kCell - static_cast<float>(i / kColumns) * (kCell + kGap));
      Node* cellNode = l.Element(levels, "Level", Anchor::Top, at, vec2(kCell));
      ScreenLevels::Cell cell;
      cell.level = level;
      cell.background = l.Image(cellNode, grid->openColor, 40.0f);
      cell.button = cellNode->AddComponent<platform::UiButton>();
      platform::Animator* bump = l.Bump(cellNode);
      cell.button->onPress = [bump] { bump->SetTrigger("bump"); };
      // Copies the handler and the level, so the click outlives both `controls` and the loop
      // variable, and does nothing if unbound.
      cell.button->onClick = [choose = controls.chooseLevel, level] {
        if (choose) choose(level);
      };
      cell.number = l.Text(l.Element(cellNode, "Number", Anchor::Top, vec2(0.0f, -70.0f), vec2(kCell, 110.0f)),
                           std::to_string(level), 88.0f, look.iconColor);
      // The goal's picture is set when the grid is first shown (ScreenLevels).
      Node* goalNode = l.Element(cellNode, "Goal", Anchor::Bottom, vec2(0.0f, 48.0f), vec2(68.0f));
      cell.goalImage = l.Image(goalNode, look.iconColor, 0.0f, grid->goalIcons[0]);
      cell.goalIcon = goalNode;
      // Same place as the goal's icon; OnEnable shows the lock on a locked cell and the goal, if
      // known, on an open one.
      Node* lockNode = l.Element(cellNode, "Lock", Anchor::Bottom, vec2(0.0f, 48.0f), vec2(68.0f));
      l.Image(lockNode, look.iconColor, 0.0f, lock);
      lockNode->SetActive(false);
      cell.lockIcon = lockNode;
      grid->cells.push_back(cell);
    }
    out.screenLevels = grid;
  }

  // The settings panel, over every screen.
  out.settingsPanel = BuildSettingsPanel(l, canvasNode, SettingsRows());
  out.settingsButton->onClick = [panel = out.settingsPanel] { panel->Open(); };

  auto* manager = scene.CreateRoot("UIManager")->AddComponent<UIManager>();
  manager->screenLevelsGO = levels;
  // The levels buttons could not be bound earlier, as their handlers need the manager.
  out.levelsButton->onClick = [manager] { manager->ShowLevels(); };
  out.levelsBackButton->onClick = [manager] { manager->HideLevels(); };
  manager->screenInGO = in;
  manager->screenInGameGO = inGame;
  manager->screenOutGO = end;
  manager->screenInGame = game;
  manager->screenOut = out.screenOut;
  manager->diaphragm = diaphragm;
  manager->blobCounterGO = blobCounterNode;
  out.uiManager = manager;
  return out;
}

}  // namespace sb::screens
