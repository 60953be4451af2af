/*
 * Builds the level editor's interface in code and wires its buttons to calls on one EditorScreen.
 * The screen component is made first, then a hidden panel with the editing controls, then a hidden
 * list of levels over it. Parts that change later (images to tint, texts to rewrite, nodes to
 * show) are stored in the screen's fields, and EditorScreen::Refresh and ShowList fill them in.
 * The click handlers hold a plain pointer to the screen, so it has to outlive the buttons.
 */
#include "editor/editor_builder.h"

#include <functional>
#include <string>

#include "platform/render/shape_image.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_element.h"
#include "platform/ui/ui_graphic.h"
#include "presentation/pictures.h"
#include "screens/ui_layout.h"

namespace sb::editor {
namespace {

using platform::Anchor;
using platform::Node;

constexpr vec4 kSandColor{0.95f, 0.80f, 0.52f, 1.0f};
constexpr vec4 kRockColor{0.62f, 0.63f, 0.70f, 1.0f};
constexpr vec4 kMarkColor{1.0f, 0.86f, 0.2f, 1.0f};
// Also the page size of the list, since ShowList counts the rows built here: 17 levels take three
// pages.
constexpr int kListRows = 8;
constexpr int kPointMarks = 24;

// What a caller may need of a button once it is built: the node to hide, the image to tint, the
// text to rewrite. The pointers are borrowed, not owned.
struct Built {
  Node* node = nullptr;
  platform::UiImage* image = nullptr;
  platform::UiText* text = nullptr;
};

// A rounded button with a label: it bumps and sounds on press, acts on
// release over it.
Built TextButton(screens::Layout& l, Node* parent, const char* name, Anchor anchor, vec2 pos, vec2 size,
                 const std::string& label, float fontSize, vec4 color, std::function<void()> onClick) {
  Built b;
  b.node = l.Element(parent, name, anchor, pos, size);
  b.image = l.Image(b.node, color, 30.0f);
  platform::Animator* bump = l.Bump(b.node);
  auto* button = b.node->AddComponent<platform::UiButton>();
  // The press handler captures plain pointers, as b is a local that is gone by the time a finger
  // presses.
  Node* n = b.node;
  button->onPress = [bump, n] {
    bump->SetTrigger("bump");
    screens::EmitButtonSound(*n);
  };
  button->onClick = std::move(onClick);
  b.text = l.Text(l.Fill(b.node, "Label", vec2(6.0f)), label, fontSize, l.look().iconColor);
  return b;
}

}  // namespace

EditorScreen* BuildEditor(platform::Engine& engine, const presentation::ScreensLook& look, const EditorLinks& links) {
  platform::Scene& scene = engine.scene();
  screens::Layout l(engine, look);
  // The screen sits on a root node of its own, apart from the canvas. The panel is hidden during a
  // try, while Update still has to run to start and watch it.
  auto* editor = scene.CreateRoot("Editor")->AddComponent<EditorScreen>();
  editor->links = links;
  editor->onColor = look.buttonColor;
  editor->offColor = vec4(look.buttonColor.r, look.buttonColor.g, look.buttonColor.b, 0.45f);
  EditorScreen* e = editor;

  Node* canvasNode = scene.CreateRoot("EditorCanvas");
  canvasNode->AddComponent<platform::Canvas>()->sortingOrder = 1;
  Node* panel = l.Fill(canvasNode, "EditorPanel");
  panel->SetActive(false);
  editor->panelGO = panel;

  // The bands the controls stand on; the level shows whole between them.
  const vec4 band(look.panelColor.r, look.panelColor.g, look.panelColor.b, 0.5f);
  // Moved in by half its height, so that its outer edge lies on the canvas edge. The width is far
  // beyond the 1080 reference, so the band also spans wider screens. FrameLevel fits the view
  // between the bands by the same two constants.
  l.Image(l.Element(panel, "TopBand", Anchor::Top, vec2(0.0f, -0.5f * kEditorTopBand), vec2(4000.0f, kEditorTopBand)),
          band, 0.0f);
  l.Image(l.Element(panel, "BottomBand", Anchor::Bottom, vec2(0.0f, 0.5f * kEditorBottomBand),
                    vec2(4000.0f, kEditorBottomBand)),
          band, 0.0f);

  // Marks over the world: the selection's ring and a polygon's corners
  // (placed in canvas units from the bottom left by the editor).
  editor->selectionMark = l.Element(panel, "Selection", Anchor::BottomLeft, vec2(0.0f), vec2(130.0f));
  l.Image(editor->selectionMark, kMarkColor, 0.0f, l.Picture(platform::ShapeImage::RingShape(128, 0.14f), "ring"));
  editor->selectionMark->SetActive(false);
  auto dot = l.Picture(platform::ShapeImage::Circle(64), "dot");
  // The marks are made once and reused: Refresh puts mark i on corner i of the polygon and hides
  // the rest. Corners past the last mark stay in the outline without one.
  for (int i = 0; i < kPointMarks; ++i) {
    Node* m = l.Element(panel, "Corner", Anchor::BottomLeft, vec2(0.0f), vec2(38.0f));
    l.Image(m, kMarkColor, 0.0f, dot);
    m->SetActive(false);
    editor->pointMarks.push_back(m);
  }

  // Top row: Back, the goal, My levels.
  Node* backNode = nullptr;
  platform::UiButton* back = l.IconButton(panel, "Back", Anchor::TopLeft, vec2(115.0f, -95.0f),
                                          l.Icon(presentation::pictures::BackIcon, "back"), &backNode);
  back->onClick = [e] { e->Close(); };
  const char* goals[3] = {"Reach", "Fit", "Descent"};
  for (int i = 0; i < 3; ++i) {
    // The index is the GameType value, here and where Refresh tints goalImages, so the order of
    // the names has to follow the enum.
    const GameType type = static_cast<GameType>(i);
    Built g = TextButton(l, panel, goals[i], Anchor::TopLeft, vec2(310.0f + 215.0f * static_cast<float>(i), -95.0f),
                         vec2(205.0f, 130.0f), goals[i], 44.0f, look.buttonColor, [e, type] { e->SetGoal(type); });
    editor->goalImages.push_back(g.image);
  }
  TextButton(l, panel, "MyLevels", Anchor::TopLeft, vec2(955.0f, -95.0f), vec2(170.0f, 130.0f), "Levels", 44.0f,
             look.buttonColor, [e] { e->ShowList(); });

  // Second row.
  struct RowButton {
    const char* name;
    std::function<void()> op;
  };
  const RowButton row[6] = {{"Undo", [e] { e->Undo(); }},       {"Redo", [e] { e->Redo(); }},
                            {"Snap", [e] { e->ToggleSnap(); }}, {"Bin", [e] { e->DeleteSelected(); }},
                            {"Play", [e] { e->Play(); }},       {"Share", [e] { e->Share(); }}};
  for (int i = 0; i < 6; ++i) {
    // Six buttons 164 wide at steps of 174 leave gaps of 10 and reach from 23 to 1057 of the 1080
    // units.
    Built b = TextButton(l, panel, row[i].name, Anchor::TopLeft, vec2(105.0f + 174.0f * static_cast<float>(i), -250.0f),
                         vec2(164.0f, 130.0f), row[i].name, 46.0f, look.buttonColor, row[i].op);
    // Picked by position in the row, so reordering the row means changing these numbers too.
    if (i == 0) editor->undoImage = b.image;
    if (i == 1) editor->redoImage = b.image;
    if (i == 2) editor->snapImage = b.image;
    if (i == 5) editor->shareImage = b.image;
  }
  // Play stands out.
  if (Node* play = panel->FindChild("Play")) play->GetComponent<platform::UiImage>()->color = look.tickColor;

  Node* message = l.Element(panel, "Message", Anchor::Top, vec2(0.0f, -370.0f), vec2(1040.0f, 84.0f));
  l.Image(message, look.panelColor, 30.0f);
  editor->messageTxt = l.Text(l.Fill(message, "Text", vec2(16.0f, 4.0f)), "", 42.0f, look.textColor);

  // Descent row.
  Node* descent = l.Element(panel, "Shaft", Anchor::Top, vec2(0.0f, -480.0f), vec2(1040.0f, 120.0f));
  editor->descentGO = descent;
  // A value box with a button 200 units to either side. The box's text goes out through `text`, so
  // that Refresh can write the value. At x = -270 the group spans -530 to -10, which leaves the
  // right half to the group at 270.
  auto stepper = [&](float x, const char* name, platform::UiText** text, std::function<void()> minus,
                     std::function<void()> plus) {
    Node* box = l.Element(descent, name, Anchor::Center, vec2(x, 0.0f), vec2(260.0f, 110.0f));
    l.Image(box, look.panelColor, 30.0f);
    *text = l.Text(box, "", 44.0f, look.textColor);
    TextButton(l, descent, "Minus", Anchor::Center, vec2(x - 200.0f, 0.0f), vec2(120.0f, 110.0f), "-", 64.0f,
               look.buttonColor, std::move(minus));
    TextButton(l, descent, "Plus", Anchor::Center, vec2(x + 200.0f, 0.0f), vec2(120.0f, 110.0f), "+", 64.0f,
               look.buttonColor, std::move(plus));
  };
  stepper(
      -270.0f, "Pairs", &editor->pairsTxt, [e] { e->ChangePairs(-1); }, [e] { e->ChangePairs(1); });
  // A deeper shaft has a lower cameraYMin, so minus adds 4 and plus takes 4 away: from -12, plus
  // gives -16, which Refresh shows as Depth 16.
  stepper(
      270.0f, "Depth", &editor->depthTxt, [e] { e->ChangeDepth(4.0f); }, [e] { e->ChangeDepth(-4.0f); });
  descent->SetActive(false);

  // The palette.
  constexpr float kW = 141.0f, kGap = 8.0f, kRowA = 285.0f, kRowB = 140.0f;
  // Centre of palette column i. Column 0 is at 90.5 and column 6 at 984.5, so seven columns end at
  // 1055 of the 1080 units.
  auto column = [&](int i) { return 20.0f + 0.5f * kW + static_cast<float>(i) * (kW + kGap); };
  Built cut = TextButton(l, panel, "Cut", Anchor::BottomLeft, vec2(column(0), kRowA), vec2(kW, 130.0f), "Add", 42.0f,
                         look.buttonColor, [e] { e->ToggleCut(); });
  editor->cutTxt = cut.text;
  const auto& palette = EditorScreen::Palette();
  for (size_t i = 0; i < palette.size(); ++i) {
    const Tool t = palette[i].tool;
    const bool sand = t == Tool::SandBox || t == Tool::SandCircle || t == Tool::SandPolygon;
    const bool rock = t == Tool::RockBox || t == Tool::RockCircle || t == Tool::RockPolygon;
    const vec4 color = sand ? kSandColor : rock ? kRockColor : look.buttonColor;
    const int index = static_cast<int>(i);
    // Cut holds column 0 of the upper row, so tools 0 to 5 take columns 1 to 6 there. Tools 6 to
    // 10 take columns 0 to 4 of the lower row, which leaves 5 and 6 for the colour button.
    const vec2 at = i < 6 ? vec2(column(index + 1), kRowA) : vec2(column(index - 6), kRowB);
    Built b = TextButton(l, panel, palette[i].label, Anchor::BottomLeft, at, vec2(kW, 130.0f), palette[i].label, 40.0f,
                         color, [e, index] { e->SelectTool(index); });
    // Both lists run in palette order. Refresh dims from the stored colour, not from what the
    // image shows at the time.
    editor->toolImages.push_back(b.image);
    editor->toolColors.push_back(color);
  }
  // Centred between columns 5 and 6 at 910 and as wide as both with their gap, 290 units.
  Built colour = TextButton(l, panel, "Colour", Anchor::BottomLeft, vec2(0.5f * (column(5) + column(6)), kRowB),
                            vec2(kW * 2.0f + kGap, 130.0f), "Blue", 42.0f, look.buttonColor, [e] { e->NextColor(); });
  editor->colorTxt = colour.text;
  Built done = TextButton(l, panel, "Done", Anchor::BottomRight, vec2(-130.0f, 440.0f), vec2(220.0f, 120.0f), "Done",
                          46.0f, look.tickColor, [e] { e->FinishPolygon(); });
  editor->doneGO = done.node;
  // Refresh shows it once a polygon tool has its first corner.
  done.node->SetActive(false);

  // My levels.
  Node* list = l.Fill(canvasNode, "EditorList");
  list->SetActive(false);
  editor->listGO = list;
  l.Image(l.Fill(list, "Backdrop"), vec4(look.panelColor.r, look.panelColor.g, look.panelColor.b, 0.92f), 0.0f)
      ->blocksTouches = true;
  l.Text(l.Element(list, "Title", Anchor::Top, vec2(0.0f, -110.0f), vec2(700.0f, 120.0f)), "My levels", 84.0f,
         look.textColor);
  TextButton(l, list, "New", Anchor::Top, vec2(-250.0f, -260.0f), vec2(400.0f, 130.0f), "New level", 50.0f,
             look.tickColor, [e] { e->NewLevel(); });
  TextButton(l, list, "Close", Anchor::Top, vec2(250.0f, -260.0f), vec2(400.0f, 130.0f), "Close", 50.0f,
             look.buttonColor, [e] { e->HideList(); });
  // Rows start empty and hidden, and ShowList fills them for the current page. The handlers
  // capture the row's number, not a level: OpenListed and DeleteListed add the page's start to it.
  for (int i = 0; i < kListRows; ++i) {
    const float y = -420.0f - 150.0f * static_cast<float>(i);
    Node* rowNode = l.Element(list, "Row", Anchor::Top, vec2(0.0f, y), vec2(1000.0f, 130.0f));
    Built open = TextButton(l, rowNode, "Open", Anchor::Left, vec2(365.0f, 0.0f), vec2(730.0f, 130.0f), "", 48.0f,
                            look.buttonColor, [e, i] { e->OpenListed(i); });
    TextButton(l, rowNode, "Delete", Anchor::Right, vec2(-125.0f, 0.0f), vec2(250.0f, 130.0f), "Delete", 44.0f,
               look.badgeColor, [e, i] { e->DeleteListed(i); });
    rowNode->SetActive(false);
    editor->listRows.push_back({rowNode, open.text});
  }
  // Takes the slot below the last row, at -1620, so it moves with kListRows.
  Built more = TextButton(l, list, "More", Anchor::Top, vec2(0.0f, -420.0f - 150.0f * kListRows), vec2(600.0f, 130.0f),
                          "", 48.0f, look.buttonColor, [e] { e->NextListPage(); });
  more.node->SetActive(false);
  editor->listMoreGO = more.node;
  editor->listMoreTxt = more.text;
  return editor;
}

}  // namespace sb::editor
