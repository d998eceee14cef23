#include "engine/render/ui_painter.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/ui_fonts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace hp::render {
namespace {

constexpr float kPressedShade = 0.78f;  // a held widget darkens
constexpr float kDisabledAlpha = 0.5f;  // a widget that takes no input fades
constexpr float kCornerRadius = 6;     // reference pixels, flat-colour images only
constexpr float kSmallestFit = 0.6f;   // text shrinks at most this far to fit its rect
constexpr ui::Color kFocusRing{1, 0.92f, 0.2f, 1};  // bright on the paper, the board and the buttons alike
constexpr ui::Color kFocusEdge{0.05f, 0.05f, 0.1f, 1};  // a dark edge keeps it clear on pale widgets
constexpr float kFocusWidth = 3;                       // screen pixels

ImU32 packColor(ui::Color c) {
  return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a});
}

ImTextureID textureId(GLuint t) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t)); }

// A press darkens, no input fades: the look of the selectable on the graphic's own object.
ui::Color stateColor(const ui::Graphic& g) {
  ui::Color c = g.color;
  if (const auto* s = g.gameObject().getComponent<ui::Selectable>()) {
    if (!s->interactable()) c.a *= kDisabledAlpha;
    else if (s->pressed()) c.r *= kPressedShade, c.g *= kPressedShade, c.b *= kPressedShade;
  }
  return c;
}

// The pie of a radial fill: clockwise from twelve o'clock, `amount` of the whole turn, textured.
void radialFill(ImDrawList& dl, ImTextureID tex, const ui::Rect& r, float amount, ImU32 col) {
  constexpr int kSteps = 48;
  int steps = std::max(1, int(std::ceil(kSteps * amount)));
  Vec2 c = r.center(), half = r.size * 0.5f;
  auto edge = [&](float turn) {  // a point on the rect's border at this fraction of a turn
    float a = turn * 6.2831853f;
    Vec2 d{std::sin(a), -std::cos(a)};
    float k = 1 / std::max(std::abs(d.x), std::abs(d.y));
    return c + d * k * half;
  };
  auto uv = [&](Vec2 p) { return ImVec2((p.x - r.min.x) / r.size.x, (p.y - r.min.y) / r.size.y); };
  dl.PushTextureID(tex);
  dl.PrimReserve(steps * 3, steps * 3);
  for (int i = 0; i < steps; ++i) {
    Vec2 a = edge(amount * float(i) / float(steps)), b = edge(amount * float(i + 1) / float(steps));
    for (Vec2 p : {c, a, b}) {
      auto idx = ImDrawIdx(dl._VtxCurrentIdx);
      dl.PrimWriteVtx({p.x, p.y}, uv(p), col);
      dl.PrimWriteIdx(idx);
    }
  }
  dl.PopTextureID();
}

// The atlas as a texture of one channel, read as white with that alpha: a quarter of the RGBA copy
// ImGui's backend uploads. The atlas then lets go of its pixels and its font files (its glyphs stay),
// so nothing of it is held twice.
GLuint uploadFontAtlas(ImFontAtlas& atlas) {
  unsigned char* alpha = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&alpha, &w, &h);
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  atlas.SetTexID(textureId(t));
  atlas.ClearTexData();
  atlas.ClearInputData();
  return t;
}

}  // namespace

UiPainter::UiPainter(TextureCache& textures, std::unique_ptr<UiFontBake> fonts)
    : textures_(textures), bake_(std::move(fonts)) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext(&bake_->atlas());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  // The backend's objects come with an RGBA font texture of its own: made from a tiny atlas here, and
  // replaced by ours, of one channel, once the fonts are baked.
  ImGui_ImplOpenGL3_Init("#version 330 core");
  {
    CompileScope scope;  // the backend's program, and its buffers: shared objects, used in the drawing context
    ImFontAtlas tiny;
    io.Fonts = &tiny;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = &bake_->atlas();
  }
}

void UiPainter::prepare(const Component& c) {
  if (auto* img = dynamic_cast<const ui::Image*>(&c)) {
    textures_.get(img->sprite);
    for (const std::string& spare : img->spareSprites) textures_.get(spare);
  }
}

UiPainter::~UiPainter() {
  if (fonts_.empty()) bake_->wait();  // the bake writes into the atlas until it is done
  glDeleteTextures(1, &fontTexture_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

void UiPainter::takeFonts() {
  fonts_ = bake_->wait();
  cyrillic_ = !fonts_.empty();
  if (!cyrillic_) {
    log::warning("ui: no font at " + bake_->file().string() + " (install fonts-dejavu-core); texts use a Latin-only font");
    ImFontConfig cfg;
    cfg.SizePixels = 13;
    fonts_.push_back(bake_->atlas().AddFontDefault(&cfg));
  }
  fontTexture_ = uploadFontAtlas(bake_->atlas());
}

void UiPainter::beginFrame(glm::ivec2 screen, float dt, Vec2 scale) {
  if (fonts_.empty()) takeFonts();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(screen.x), float(screen.y));
  io.DisplayFramebufferScale = ImVec2(scale.x, scale.y);
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);  // the engine's UI owns the pointer
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
}

void UiPainter::paint(const std::vector<ui::DrawItem>& items) {
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  for (const ui::DrawItem& item : items) {
    if (item.image) paintImage(dl, item);
    else if (item.text) paintText(dl, item);
  }
}

void UiPainter::paintFocusRing(const ui::Rect& rect) {
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  auto ring = [&](float out, ui::Color c, float width) {
    dl.AddRect(ImVec2(rect.min.x - out, rect.min.y - out), ImVec2(rect.max().x + out, rect.max().y + out), packColor(c),
               0, 0, width);
  };
  ring(kFocusWidth * 2, kFocusEdge, kFocusWidth);
  ring(kFocusWidth, kFocusRing, kFocusWidth);
}

void UiPainter::endFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::paintImage(ImDrawList& dl, const ui::DrawItem& item) {
  const ui::Image& img = *item.image;
  if (item.rect.size.x <= 0 || item.rect.size.y <= 0) return;
  ImU32 col = packColor(stateColor(img));
  if (img.fillMethod == ui::FillMethod::Radial360) {
    if (img.fillAmount() > 0) radialFill(dl, textureId(textures_.get(img.sprite)), item.rect, img.fillAmount(), col);
    return;
  }
  ui::Rect shown = img.filledRect(item.rect);
  if (shown.size.x <= 0 || shown.size.y <= 0) return;
  ImVec2 a(shown.min.x, shown.min.y), b(shown.max().x, shown.max().y);
  if (img.sprite.empty()) {
    float radius = std::min({kCornerRadius * item.scale, shown.size.x * 0.5f, shown.size.y * 0.5f});
    dl.AddRectFilled(a, b, col, radius);
    return;
  }
  // The picture is cut with the fill, not squeezed into it.
  const ui::Rect& r = item.rect;
  ImVec2 uv0((shown.min.x - r.min.x) / r.size.x, (shown.min.y - r.min.y) / r.size.y);
  ImVec2 uv1((shown.max().x - r.min.x) / r.size.x, (shown.max().y - r.min.y) / r.size.y);
  dl.AddImage(textureId(textures_.get(img.sprite)), a, b, uv0, uv1, col);
}

// Lines of `text` that fit `width` at `size`, broken at spaces and newlines.
UiPainter::Layout UiPainter::layout(std::string_view text, float size, float width) const {
  Layout out{fontFor(fonts_, size, text), size, {}, false};
  ImFont* font = out.font;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* nl = std::find(p, end, '\n');
    const char* cut = nl;
    if (p < nl) {
      cut = font->CalcWordWrapPositionA(size / font->FontSize, p, nl, width);
      if (cut == p)  // a glyph wider than the rect still takes a line of its own
        do ++cut;
        while (cut < nl && (*cut & 0xC0) == 0x80);
      out.brokeWord |= cut < nl && *cut != ' ' && cut[-1] != ' ';
    }
    out.lines.emplace_back(p, std::size_t(cut - p));
    p = cut;
    if (p == nl) p += p < end ? 1 : 0;
    else while (p < nl && *p == ' ') ++p;
  }
  return out;
}

void UiPainter::paintText(ImDrawList& dl, const ui::DrawItem& item) {
  const ui::Text& t = *item.text;
  if (t.text.empty()) return;
  const ui::Rect& r = item.rect;
  // A word is never split and lines stay inside the rect: text that does not fit is drawn smaller,
  // down to kSmallestFit of its size (longer translations keep their layout).
  const float wanted = std::max(1.0f, t.fontSize * item.scale);
  Layout lay = layout(t.text, wanted, r.size.x);
  while (lay.size > wanted * kSmallestFit &&
         (lay.brokeWord || (lay.lines.size() > 1 && lay.size * float(lay.lines.size()) > r.size.y)))
    lay = layout(t.text, std::max(lay.size * 0.9f, wanted * kSmallestFit), r.size.x);
  const float total = lay.size * float(lay.lines.size());
  float y = r.min.y;
  if (t.vAlign == ui::VAlign::Middle) y += (r.size.y - total) * 0.5f;
  if (t.vAlign == ui::VAlign::Bottom) y += r.size.y - total;
  ImU32 col = packColor(stateColor(t));
  for (std::string_view line : lay.lines) {
    const char* b = line.data();
    const char* e = b + line.size();
    float w = lay.font->CalcTextSizeA(lay.size, FLT_MAX, 0, b, e).x;
    float x = r.min.x;
    if (t.hAlign == ui::HAlign::Center) x += (r.size.x - w) * 0.5f;
    if (t.hAlign == ui::HAlign::Right) x += r.size.x - w;
    dl.AddText(lay.font, lay.size, ImVec2(std::round(x), std::round(y)), col, b, e);
    y += lay.size;
  }
}

}  // namespace hp::render
