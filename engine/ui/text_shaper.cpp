/*
 * Turns UTF-8 strings into ARGB surfaces in which right-to-left and left-to-right text can share a
 * line. Render decodes the string, WrapLines breaks it into lines, RenderLine draws each one, and
 * Render stacks the results. Measuring and drawing both go through VisualSegments, which cuts a
 * line into single-font pieces in screen order, so the widths used for wrapping belong to the same
 * pieces that get drawn. The process-wide TextShaper keeps its opened fonts by script and size,
 * and RenderedText puts the painter's texture cache in front of it.
 */
#include "engine/ui/text_shaper.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/shared_library.h"

namespace engine {

namespace {

// SDL_ttf, with FreeType, HarfBuzz and GLib under it, loaded when the first text is drawn: a
// headless run draws none and never maps them.
struct TtfLibrary {
  // decltype takes only the signature from the SDL_ttf header, so these members match the real
  // functions without the program linking against the library.
  decltype(&TTF_Init) Init = nullptr;
  decltype(&TTF_Quit) Quit = nullptr;
  decltype(&TTF_OpenFont) OpenFont = nullptr;
  decltype(&TTF_CloseFont) CloseFont = nullptr;
  decltype(&TTF_SetFontScriptName) SetFontScriptName = nullptr;
  decltype(&TTF_SetFontDirection) SetFontDirection = nullptr;
  decltype(&TTF_GlyphIsProvided32) GlyphIsProvided32 = nullptr;
  decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
  decltype(&TTF_FontAscent) FontAscent = nullptr;
  decltype(&TTF_FontLineSkip) FontLineSkip = nullptr;
  decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
  // Empty when the library can be used; otherwise the reason, which the TextShaper constructor
  // logs.
  std::string failure;
};

// The first call loads the library and fills the table, and later calls return the same table.
// Check `failure` before calling through a pointer.
const TtfLibrary& Ttf() {
  static const TtfLibrary ttf = [] {
    // Static rather than local to the lambda, because the pointers bound through it are used long
    // after the lambda has returned.
    static SharedLibrary library("libSDL2_ttf-2.0.so.0");
    TtfLibrary t;
    library.Bind(t.Init, "TTF_Init");
    library.Bind(t.Quit, "TTF_Quit");
    library.Bind(t.OpenFont, "TTF_OpenFont");
    library.Bind(t.CloseFont, "TTF_CloseFont");
    library.Bind(t.SetFontScriptName, "TTF_SetFontScriptName");
    library.Bind(t.SetFontDirection, "TTF_SetFontDirection");
    library.Bind(t.GlyphIsProvided32, "TTF_GlyphIsProvided32");
    library.Bind(t.SizeUTF8, "TTF_SizeUTF8");
    library.Bind(t.FontAscent, "TTF_FontAscent");
    library.Bind(t.FontLineSkip, "TTF_FontLineSkip");
    library.Bind(t.RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
    t.failure = library.failure();
    return t;
  }();
  return ttf;
}

// Digits have a kind of their own because their level depends on the text before them, while a
// letter's depends only on itself and the paragraph.
enum class Bidi { L, R, Number, Neutral };

// The order of the tests matters: the digits 0x660 to 0x669 and 0x6F0 to 0x6F9 lie inside the
// 0x600 block and would come out as R if that block were tested first. Whatever no range catches
// counts as left to right.
Bidi Classify(char32_t c) {
  if ((c >= U'0' && c <= U'9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9)) return Bidi::Number;
  if ((c >= 0x600 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F) || (c >= 0x8A0 && c <= 0x8FF) ||
      (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
    return Bidi::R;
  // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61. The neighbours stay
  // outside the range, since '@' gives 0x60 and '[' gives 0x7B.
  if (c < 0x80) return ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') ? Bidi::L : Bidi::Neutral;
  if ((c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F)) return Bidi::Neutral;
  return Bidi::L;
}

// Joiners shape Persian words ("می‌شود") and belong with the Arabic font.
bool IsJoiner(char32_t c) { return c == 0x200C || c == 0x200D; }

// VisualSegments applies this to right-to-left pieces drawn with the left-to-right font, where an
// opening bracket has to look like a closing one.
char32_t Mirrored(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U')': return U'(';
    case U'[': return U']';
    case U']': return U'[';
    case U'{': return U'}';
    case U'}': return U'{';
    case U'<': return U'>';
    case U'>': return U'<';
    default: return c;
  }
}

// Embedding levels after the simplified rules: the paragraph takes the direction of its first
// strong letter; digits run left to right; a neutral between two right-to-left neighbours (digits
// count as such inside right-to-left text) goes right to left, otherwise takes the paragraph's.
std::vector<int> Levels(std::u32string_view line, std::vector<Bidi>& kinds) {
  kinds.resize(line.size());
  for (size_t i = 0; i < line.size(); ++i) kinds[i] = IsJoiner(line[i]) ? Bidi::Neutral : Classify(line[i]);
  // Stays false when the line has no letters, so a line of digits and punctuation is laid out left
  // to right.
  bool rtlParagraph = false;
  for (Bidi k : kinds)
    if (k == Bidi::L || k == Bidi::R) {
      rtlParagraph = k == Bidi::R;
      break;
    }
  int base = rtlParagraph ? 1 : 0;
  std::vector<int> level(line.size(), base);
  Bidi lastStrong = rtlParagraph ? Bidi::R : Bidi::L;
  for (size_t i = 0; i < line.size(); ++i) {
    if (kinds[i] == Bidi::R) level[i] = 1;
    if (kinds[i] == Bidi::L) level[i] = rtlParagraph ? 2 : 0;
    // In a left-to-right paragraph a number after Persian text gets level 2: it moves with that
    // text but its digits keep their order. After Latin text it stays at 0.
    if (kinds[i] == Bidi::Number) level[i] = (rtlParagraph || lastStrong == Bidi::R) ? 2 : 0;
    if (kinds[i] == Bidi::R || kinds[i] == Bidi::L) lastStrong = kinds[i];
  }
  // Neutrals: direction of each side, digits acting as right to left where they sit at level 2.
  auto sideIsRtl = [&](size_t j) { return kinds[j] == Bidi::R || (kinds[j] == Bidi::Number && level[j] == 2); };
  // Needs the finished levels of the first pass, because sideIsRtl reads the level of neighbouring
  // digits. A whole run of neutrals is settled at once, so both its neighbours are letters or
  // digits, or the edge of the line.
  for (size_t i = 0; i < line.size();) {
    if (kinds[i] != Bidi::Neutral) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && kinds[end] == Bidi::Neutral) ++end;
    bool before = i == 0 ? rtlParagraph : sideIsRtl(i - 1);
    bool after = end == line.size() ? rtlParagraph : sideIsRtl(end);
    // Left-to-right on both sides means level 2 inside a right-to-left paragraph, which keeps the
    // space in "ab cd" within the Latin run. Differing sides fall back to the paragraph's own
    // level.
    int l = (before && after) ? 1 : (!before && !after) ? (rtlParagraph ? 2 : 0) : base;
    for (size_t j = i; j < end; ++j) level[j] = l;
    i = end;
  }
  return level;
}

// A path from the setting or the environment is returned without checking that it exists, so a
// wrong one shows up when the font is opened. If no default exists the first is returned, which
// gives that error a path to name; `defaults` must therefore not be empty.
std::string FindFont(const char* setting, const char* env, std::initializer_list<const char*> defaults) {
  std::string chosen = Settings::Current().GetString(setting);
  if (chosen.empty())
    if (const char* e = std::getenv(env)) chosen = e;
  if (!chosen.empty()) return chosen;
  for (const char* d : defaults)
    if (std::filesystem::exists(d)) return d;
  return *defaults.begin();
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow: 110 means one, 1110 two, 11110 three.
    // A stray continuation byte gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
      out.push_back(0xFFFD);  // a broken byte shows as a replacement, the rest still reads
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto nb = static_cast<unsigned char>(s[i + k]);
      if ((nb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (nb & 0x3F);
    }
    out.push_back(ok ? c : 0xFFFD);
    // After a bad sequence only the lead byte is skipped, so the bytes behind it are read afresh:
    // C3 41 gives a replacement and then 'A'.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

// Converts segments back for SDL_ttf, which takes UTF-8. U+06CC becomes DB 8C: 0xC0 | 0x1B, then
// 0x80 | 0x0C.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Works in three steps: cut the line where level or font changes, put each piece's text in the
// order its font expects, then reorder the pieces for the screen.
std::vector<TextSegment> VisualSegments(std::u32string_view line, const std::function<bool(char32_t)>& arabicHas) {
  std::vector<Bidi> kinds;
  std::vector<int> level = Levels(line, kinds);
  struct Piece {
    TextSegment segment;
    int level;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < line.size(); ++i) {
    char32_t c = line[i];
    // Persian letters, joiners and non-ASCII digits take the Arabic font without asking
    // `arabicHas`. Neutrals take it only inside right-to-left text and when it has the glyph;
    // ASCII digits stay with the Latin font.
    bool arabic = kinds[i] == Bidi::R || IsJoiner(c) || (kinds[i] == Bidi::Number && c >= 0x660) ||
                  (kinds[i] == Bidi::Neutral && level[i] % 2 == 1 && arabicHas(c));
    if (pieces.empty() || pieces.back().level != level[i] || pieces.back().segment.arabicFont != arabic)
      pieces.push_back({TextSegment{{}, arabic, i}, level[i]});
    pieces.back().segment.text.push_back(c);
  }
  // The Arabic font lays its text out right to left; any piece whose direction differs from its
  // font's is handed over reversed, mirrored where it runs right to left.
  for (Piece& p : pieces) {
    bool rtl = p.level % 2 == 1;
    // Two cases get past this: Arabic-font digits at level 2, reversed so that the font's
    // right-to-left layout restores their order, and level 1 punctuation in the Latin font, where
    // "(!" becomes "!)".
    if (rtl == p.segment.arabicFont) continue;
    std::reverse(p.segment.text.begin(), p.segment.text.end());
    if (rtl)
      for (char32_t& c : p.segment.text) c = Mirrored(c);
  }
  int maxLevel = 0;
  for (const Piece& p : pieces) maxLevel = std::max(maxLevel, p.level);
  // From the highest level down, each run of pieces at that level or above is reversed. Levels 1,
  // 2, 1 end up fully reversed; two neighbours at level 2 are swapped at 2 and swapped back at 1,
  // so they keep their order.
  for (int l = maxLevel; l >= 1; --l) {
    for (size_t i = 0; i < pieces.size();) {
      if (pieces[i].level < l) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < pieces.size() && pieces[end].level >= l) ++end;
      std::reverse(pieces.begin() + static_cast<long>(i), pieces.begin() + static_cast<long>(end));
      i = end;
    }
  }
  std::vector<TextSegment> out;
  out.reserve(pieces.size());
  for (Piece& p : pieces) out.push_back(std::move(p.segment));
  return out;
}

Painter::CachedTexture RenderedText(Painter& painter, const std::string& text, int pixelSize, int wrapWidth,
                                    TextAlignment alignment) {
  // One buffer for every text's key: once it has grown, finding a cached text allocates nothing.
  static std::string key;
  key.assign(text);
  for (int part : {pixelSize, wrapWidth, static_cast<int>(alignment)}) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, part).ptr;
    // The separator keeps the numbers apart: without it, text "a1" at size 2 and text "a" at size
    // 12 would start with the same key.
    key.push_back('\x1f');
    key.append(digits, end);
  }
  return painter.Cached(key, [&] { return TextShaper::Instance().Render(text, pixelSize, wrapWidth, alignment); });
}

TextShaper& TextShaper::Instance() {
  static TextShaper shaper;
  return shaper;
}

TextShaper::TextShaper() {
  // Calling Ttf() here completes its statics before this object, so they are destroyed after it
  // and the destructor can still call through the table.
  const TtfLibrary& ttf = Ttf();
  // Init is reached only when loading succeeded, since its pointer may be null otherwise.
  ttfReady = ttf.failure.empty() && ttf.Init() == 0;
  if (!ttfReady)
    Log::Error("Cannot start the font renderer: " + (ttf.failure.empty() ? std::string(SDL_GetError()) : ttf.failure));
  arabicPath = FindFont("font_arabic", "TRAPSTAGE_FONT_ARABIC",
                        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                         "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"});
  latinPath = FindFont("font_latin", "TRAPSTAGE_FONT_LATIN", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
}

// Fonts have to be closed before Quit shuts the library down. Slots of fonts that failed to open
// hold null and are skipped.
TextShaper::~TextShaper() {
  for (auto& [key, font] : fonts)
    if (font) Ttf().CloseFont(font);
  if (ttfReady) Ttf().Quit();
}

// The returned font belongs to the `fonts` map, so callers must not close it. Null means it could
// not be opened, and callers have to cope with that.
TTF_Font* TextShaper::Font(bool arabic, int pixelSize) {
  auto key = std::make_pair(arabic, pixelSize);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  TTF_Font* font = nullptr;
  if (ttfReady) {
    const std::string& path = arabic ? arabicPath : latinPath;
    font = Ttf().OpenFont(path.c_str(), pixelSize);
    // One line per font file and size is enough; the failed slot stays cached as null.
    if (!font) Log::Error("Cannot open the font " + path + ": " + SDL_GetError());
  }
  if (font && arabic) {
    // Without these HarfBuzz shapes Persian as isolated letters in logical order.
    Ttf().SetFontScriptName(font, "Arab");
    Ttf().SetFontDirection(font, TTF_DIRECTION_RTL);
  }
  fonts[key] = font;
  return font;
}

// Adds up the widths of the line's pieces. A piece without a font adds nothing, just as RenderLine
// leaves it out, and an empty line measures 0.
int TextShaper::MeasureLine(std::u32string_view line, int pixelSize) {
  TTF_Font* arabic = Font(true, pixelSize);
  auto has = [arabic](char32_t c) { return arabic && Ttf().GlyphIsProvided32(arabic, c); };
  int width = 0;
  for (const TextSegment& s : VisualSegments(line, has)) {
    TTF_Font* font = Font(s.arabicFont, pixelSize);
    int w = 0, h = 0;
    if (font && Ttf().SizeUTF8(font, EncodeUtf8(s.text).c_str(), &w, &h) == 0) width += w;
  }
  return width;
}

// Greedy filling: words are added until the next one would pass the limit. The result has at least
// one line, and spaces at the start of a line are dropped.
std::vector<std::u32string> TextShaper::FillLines(const std::u32string& paragraph, int pixelSize, int wrapWidth) {
  std::vector<std::u32string> lines;
  std::u32string current;
  size_t i = 0;
  // Equality is allowed so that a trailing space still yields its last, empty word; substr accepts
  // a start equal to the size.
  while (i <= paragraph.size()) {
    size_t sp = paragraph.find(U' ', i);
    std::u32string word = paragraph.substr(i, sp == std::u32string::npos ? std::u32string::npos : sp - i);
    std::u32string candidate = current.empty() ? word : current + U' ' + word;
    // The whole candidate is measured instead of summing word widths, because levels and fonts
    // depend on neighbouring text. An empty `current` takes a word of any width, which gives an
    // overlong word its own line.
    if (!current.empty() && MeasureLine(candidate, pixelSize) > wrapWidth) {
      lines.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    if (sp == std::u32string::npos) break;
    i = sp + 1;
  }
  lines.push_back(current);
  return lines;
}

// Each newline ends a paragraph that is wrapped separately. Empty paragraphs are kept, so "a\n"
// gives two lines, the second empty.
std::vector<std::u32string> TextShaper::WrapLines(const std::u32string& text, int pixelSize, int wrapWidth) {
  std::vector<std::u32string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find(U'\n', start);
    std::u32string paragraph = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    if (wrapWidth <= 0 || MeasureLine(paragraph, pixelSize) <= wrapWidth) {
      lines.push_back(paragraph);
    } else {
      // Balanced: the narrowest width that needs no more lines than filling the full width does,
      // so the last line is not left with a lone word.
      std::vector<std::u32string> best = FillLines(paragraph, pixelSize, wrapWidth);
      // Binary search between half and full width. With 300 the first try is 225; if it fits, the
      // search goes on in 150 to 225, otherwise in 226 to 300.
      int low = wrapWidth / 2, high = wrapWidth;
      while (best.size() > 1 && low < high) {
        int mid = (low + high) / 2;
        std::vector<std::u32string> tried = FillLines(paragraph, pixelSize, mid);
        // The line count alone is not enough, because FillLines lets a single long word run past
        // the limit; each line is measured again to rule such widths out.
        bool fits = tried.size() <= best.size() &&
                    std::all_of(tried.begin(), tried.end(),
                                [&](const std::u32string& l) { return MeasureLine(l, pixelSize) <= mid; });
        if (fits) {
          best = std::move(tried);
          high = mid;
        } else {
          low = mid + 1;
        }
      }
      lines.insert(lines.end(), best.begin(), best.end());
    }
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// The caller owns the surface. Fonts are gone through first to settle the common baseline, then
// the pieces are rendered, and only then is the total size known for the target.
SDL_Surface* TextShaper::RenderLine(std::u32string_view line, int pixelSize) {
  TTF_Font* arabic = Font(true, pixelSize);
  TTF_Font* latin = Font(false, pixelSize);
  auto has = [arabic](char32_t c) { return arabic && Ttf().GlyphIsProvided32(arabic, c); };
  std::vector<std::pair<SDL_Surface*, TTF_Font*>> parts;
  std::vector<TextSegment> segments = VisualSegments(line, has);
  // A line is as tall as the fonts it uses (the Arabic font's line is much taller than the
  // Latin one's); an empty line takes the Latin font's.
  int width = 0, ascent = 0, height = 0;
  auto useFont = [&](TTF_Font* f) {
    if (!f) return;
    ascent = std::max(ascent, Ttf().FontAscent(f));
    height = std::max(height, Ttf().FontLineSkip(f));
  };
  for (const TextSegment& s : segments) useFont(s.arabicFont ? arabic : latin);
  if (segments.empty()) useFont(latin ? latin : arabic);
  for (const TextSegment& s : segments) {
    TTF_Font* font = s.arabicFont ? arabic : latin;
    if (!font) continue;
    SDL_Surface* part = Ttf().RenderUTF8_Blended(font, EncodeUtf8(s.text).c_str(), SDL_Color{255, 255, 255, 255});
    if (!part) continue;
    parts.emplace_back(part, font);
    width += part->w;
    // A part hangs from the shared baseline and may reach below the line skip: with line ascent
    // 30, font ascent 20 and a part 26 tall, 36 rows are needed.
    height = std::max(height, part->h + ascent - Ttf().FontAscent(font));
  }
  // At least one pixel each way, so an empty line, whose width is 0, still gives a surface that
  // keeps its height in the block.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  int x = 0;
  for (auto& [part, font] : parts) {
    if (out) {
      // Pieces sit side by side on one baseline; copying keeps their own edge alpha.
      SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
      // Shifts the part down until its baseline meets the line's: ascent 30 against 20 puts it 10
      // rows lower.
      SDL_Rect at{x, ascent - Ttf().FontAscent(font), part->w, part->h};
      SDL_BlitSurface(part, nullptr, out, &at);
    }
    x += part->w;
    // Runs even when the target could not be created, so the parts are released either way.
    SDL_FreeSurface(part);
  }
  return out;
}

SDL_Surface* TextShaper::Render(const std::string& text, int pixelSize, int wrapWidth, TextAlignment alignment) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  std::vector<SDL_Surface*> lines;
  int width = 0, height = 0;
  for (const std::u32string& line : WrapLines(DecodeUtf8(text), pixelSize, wrapWidth)) {
    SDL_Surface* s = RenderLine(line, pixelSize);
    if (!s) continue;
    lines.push_back(s);
    width = std::max(width, s->w);
    height += s->h;
  }
  // Each line surface is at least one pixel wide, so a width of 0 means no line could be made.
  SDL_Surface* out = width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  int y = 0;
  for (SDL_Surface* s : lines) {
    if (out) {
      // Lines are aligned against the widest line, not `wrapWidth`: in a block 200 wide, a line of
      // 120 starts at 80 for Right and at 40 for Center.
      int x = alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Right ? width - s->w : (width - s->w) / 2;
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect at{x, y, s->w, s->h};
      SDL_BlitSurface(s, nullptr, out, &at);
    }
    // Each line advances by its own height, since lines using different fonts differ in height.
    y += s->h;
    SDL_FreeSurface(s);
  }
  return out;
}

}  // namespace engine
