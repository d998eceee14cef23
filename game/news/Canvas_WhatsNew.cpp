/*
 * Shows the news of one version page by page, then loads the menu. awake decides whether this
 * version was already shown, start fills the first page, and the buttons or arrow keys move
 * currentId, after which page and buttons are redrawn. Text and images come from the WhatsNew
 * singleton, which must exist before awake.
 */
#include "game/news/Canvas_WhatsNew.h"

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "game/news/WhatsNew.h"
#include "game/shell/MultiSceneManager.h"

Canvas_WhatsNew::Canvas_WhatsNew() {
  expose("UA_Prev", [this] { UA_Prev(); });
  expose("UA_Next", [this] { UA_Next(); });
  expose("UA_Close", [this] { UA_Close(); });
}

void Canvas_WhatsNew::_LeaveToMenu() {
  MultiSceneManager::This()->LoadScene("Menu");
  // Deactivating the screen also keeps its start-up from loading the menu a second time.
  gameObject().setActive(false);
}

void Canvas_WhatsNew::awake() {
  // The camera stays off until start has filled the first page, so a skipped screen does not turn
  // it on.
  if (go_Camera) go_Camera->setActive(false);
  const std::string& version = WhatsNew::This()->version;
  if (engine().prefs().hasKey(version)) {
    _LeaveToMenu();
    return;
  }
  // The version string itself is the key, and it is stored before the page is read: leaving early
  // still counts as seen.
  engine().prefs().setInt(version, 1);
}

void Canvas_WhatsNew::start() {
  auto* news = WhatsNew::This();
  if (news->newsCount <= 0) {
    _LeaveToMenu();
    return;
  }
  text_Verstion->text = "(Version " + news->version + ")";
  text_LastId->text = std::to_string(news->newsCount);
  currentId = 0;
  _UpdateNew();
  _CheckButtonsState();
  hp::log::info("HER!!!");
  if (go_Camera) go_Camera->setActive(true);
}

// Taken before the focus sees them, so the arrows turn pages rather than move between the buttons.
void Canvas_WhatsNew::update() {
  hp::Input& in = engine().input();
  if (in.takeKeyDown(hp::Key::Left)) UA_Prev();
  // The arrow stops at the last page, so only the button leads on to the menu; with 3 pages it
  // works for currentId 0 and 1.
  if (in.takeKeyDown(hp::Key::Right) && currentId < WhatsNew::This()->newsCount - 1) UA_Next();
}

// currentId counts from 0 and the display from 1; the three news arrays need an entry for every id
// below newsCount.
void Canvas_WhatsNew::_UpdateNew() {
  auto* news = WhatsNew::This();
  text_CurrentId->text = std::to_string(currentId + 1);
  image_New->sprite = news->newsImages[currentId];
  text_Head->text = news->newsHeads[currentId];
  text_Description->text = news->newsDescriptions[currentId];
}

void Canvas_WhatsNew::_CheckButtonsState() {
  int last = WhatsNew::This()->newsCount - 1;
  // The button component sits on the parent of its text.
  if (auto* prev = textButtonPrev->gameObject().parent()->getComponent<hp::ui::Button>())
    prev->setInteractable(currentId > 0);
  textButtonPrev->color = currentId > 0 ? color_EnabledButton : color_DisabledButton;
  textButtonNext->color = currentId >= last ? color_StartButton : color_EnabledButton;
  textButtonNext->text = currentId < last ? "NEXT >>" : "START!";
}

void Canvas_WhatsNew::UA_Prev() {
  if (currentId <= 0) return;
  --currentId;
  _UpdateNew();
  _CheckButtonsState();
}

void Canvas_WhatsNew::UA_Next() {
  // With 3 pages, currentId 1 still advances to 2, and the next press loads the menu.
  if (currentId > WhatsNew::This()->newsCount - 2) {
    MultiSceneManager::This()->LoadScene("Menu");
    return;
  }
  ++currentId;
  _UpdateNew();
  _CheckButtonsState();
}

void Canvas_WhatsNew::UA_Close() { MultiSceneManager::This()->LoadScene("Menu"); }
