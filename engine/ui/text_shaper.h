#pragma once
// Turns UTF-8 text into a rendered surface: bidirectional runs, font choice per run (Persian with
// Noto Sans Arabic shaped right to left, everything else with DejaVu Sans), word wrap.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A piece of one line drawn with one font in one direction, in visual order (left to right).
struct TextSegment {
  /// Code points in the order the font is given them: for the Arabic font, which runs right to
  /// left, that is logical order; for left-to-right pieces it is visual order.
  std::u32string text;
  bool arabicFont = false;
  /// Logical index in the line of the segment's first code point.
  size_t firstIndex = 0;
};

/// Splits one line into segments in visual order. `arabicHas` says whether the Arabic font has
/// a glyph (used for spaces and punctuation between Persian words).
std::vector<TextSegment> VisualSegments(std::u32string_view line, const std::function<bool(char32_t)>& arabicHas);

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

/// The texture of `text` rendered by the TextShaper, made once and then found in the painter's
/// cache; a cached text costs no allocation.
Painter::CachedTexture RenderedText(Painter& painter, const std::string& text, int pixelSize, int wrapWidth,
                                    TextAlignment alignment);

/// Fonts and text rendering for the UI; one per process, main thread only. Font files are
/// found through the settings "font_arabic" / "font_latin", then the environment variables
/// TRAPSTAGE_FONT_ARABIC / TRAPSTAGE_FONT_LATIN, then the Debian font folders.
class TextShaper {
 public:
  static TextShaper& Instance();
  ~TextShaper();

  /// White text on a transparent ARGB surface, lines wrapped at spaces to `wrapWidth` pixels
  /// (none when 0) and aligned inside the block; nullptr for empty text or missing fonts.
  /// The caller frees the surface.
  SDL_Surface* Render(const std::string& text, int pixelSize, int wrapWidth, TextAlignment alignment);
  /// Width in pixels of one line laid out as Render would.
  int MeasureLine(std::u32string_view line, int pixelSize);

 private:
  TextShaper();
  TTF_Font* Font(bool arabic, int pixelSize);
  /// Lines no wider than `wrapWidth`, broken at spaces; a word wider than that has a line of its own.
  std::vector<std::u32string> WrapLines(const std::u32string& text, int pixelSize, int wrapWidth);
  std::vector<std::u32string> FillLines(const std::u32string& paragraph, int pixelSize, int wrapWidth);
  SDL_Surface* RenderLine(std::u32string_view line, int pixelSize);

  bool ttfReady = false;
  std::string arabicPath;
  std::string latinPath;
  std::map<std::pair<bool, int>, TTF_Font*> fonts;
};

}  // namespace engine
