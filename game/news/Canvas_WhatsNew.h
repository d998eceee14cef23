#pragma once
// Pages through the news, then hands over to the menu; straight to the menu when the news version
// was already shown or there are no pages. Left and Right turn the pages as the buttons do, except
// that Right stops at the last page: leaving is the next button's (Return on it).
#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class Canvas_WhatsNew : public hp::Component {
 public:
  hp::Ref<hp::GameObject> go_Camera;
  hp::ui::Color color_EnabledButton;
  hp::ui::Color color_DisabledButton;
  hp::ui::Color color_StartButton;
  hp::Ref<hp::ui::Text> textButtonPrev;
  hp::Ref<hp::ui::Text> textButtonNext;
  hp::Ref<hp::ui::Text> text_Verstion;
  hp::Ref<hp::ui::Text> text_LastId;
  hp::Ref<hp::ui::Text> text_CurrentId;
  hp::Ref<hp::ui::Image> image_New;
  hp::Ref<hp::ui::Text> text_Head;
  hp::Ref<hp::ui::Text> text_Description;

  Canvas_WhatsNew();
  void awake() override;
  void start() override;
  void update() override;

  void UA_Prev();
  void UA_Next();
  void UA_Close();

  int currentPage() const { return currentId; }

 private:
  void _UpdateNew();
  void _CheckButtonsState();
  // Leaves for the menu once, with nothing of this screen shown on the way out.
  void _LeaveToMenu();

  int currentId = 0;
};
