#pragma once
// A line or block of UTF-8 text, laid out by the painter inside the object's rect.
#include <string>

#include "engine/ui/graphic.h"

namespace hp::ui {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  std::string text;              // UTF-8
  float fontSize = 36;           // reference pixels; scales with the canvas
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
};

}  // namespace hp::ui
