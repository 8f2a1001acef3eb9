// Word wrapping, the button's fitted label and the block of wrapped text, measured with
// the built-in face: which lines come out, where each goes, and where the ink lands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/keyboard_nav.h"
#include "shared/senior_helpers.h"
#include "tests/test_support.h"

using test_support::any_pixel_differs;
using test_support::pixel_at;

namespace {

constexpr Color BACKGROUND{30, 40, 50};
constexpr Color FILL{250, 250, 245};
constexpr Color BORDER{60, 90, 200};
constexpr Color TEXT{200, 0, 0};

class ToolkitFontTest : public testing::Test {
 protected:
  void SetUp() override {
    font_ = test_support::open_test_font(34);
    ASSERT_NE(font_, nullptr);
  }
  const Font& font() const { return *font_; }
  int width_of(std::string_view text) const { return font_->size(text).width; }

 private:
  std::unique_ptr<Font> font_;
};

SurfacePtr blank(int w, int h, Color fill = BACKGROUND) {
  return SurfacePtr(test_support::make_surface(w, h, fill));
}

// The box a placed line's rendering covers.
Rect line_box(const Font& font, const PlacedLine& line) {
  const TextSize size = font.size(line.text);
  return {line.top_left.x, line.top_left.y, size.width, size.height};
}

bool inside_any(Point p, const std::vector<Rect>& boxes) {
  for (const Rect& box : boxes) {
    if (box.contains(p)) return true;
  }
  return false;
}

// Pixels where `drawn` differs from `reference` must all lie inside `boxes`, and each box
// must hold at least one of them.
void expect_ink_only_in(SDL_Surface* drawn, SDL_Surface* reference, const std::vector<Rect>& boxes) {
  std::vector<bool> inked(boxes.size(), false);
  for (int y = 0; y < drawn->h; ++y) {
    for (int x = 0; x < drawn->w; ++x) {
      if (pixel_at(drawn, x, y) == pixel_at(reference, x, y)) continue;
      ASSERT_TRUE(inside_any({x, y}, boxes)) << "ink outside the line boxes at " << x << "," << y;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].contains({x, y})) inked[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_TRUE(inked[i]) << "no ink in line " << i;
}

}  // namespace

using ToolkitWrap = ToolkitFontTest;

TEST_F(ToolkitWrap, CasesOfWhitespaceBreaksAndWidth) {
  constexpr int WIDE = 100000;
  struct Case {
    std::string name;
    std::string text;
    // The bound is the measured width of `measure` plus `delta`, or WIDE without one.
    std::optional<std::string> measure;
    int delta;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"empty text", "", {}, 0, {""}},
      {"spaces only", "   \t  ", {}, 0, {""}},
      {"line break alone", "\n", {}, 0, {"", ""}},
      {"two breaks between words", "a\n\nb", {}, 0, {"a", "", "b"}},
      {"trailing break", "one two\n", {}, 0, {"one two", ""}},
      {"runs of whitespace collapse", "  one \t  two\v\fthree\r ", {}, 0, {"one two three"}},
      {"carriage return before break", "one\r\ntwo", {}, 0, {"one", "two"}},
      {"joined width exactly the bound", "apple pear", "apple pear", 0, {"apple pear"}},
      {"one pixel narrower", "apple pear", "apple pear", -1, {"apple", "pear"}},
      {"many spaces measured as one", "apple     pear", "apple pear", 0, {"apple pear"}},
      {"over-wide word alone", "tiny enormousword next", "enormousword", -1,
       {"tiny", "enormousword", "next"}},
      {"first word never measured", "a b", "", -50, {"a", "b"}},
      {"greedy fill", "one two three four", "one two three", 0, {"one two three", "four"}},
      {"Korean words", "누벨로 이야기를 읽고 마음을 맞혀요", "누벨로 이야기를", 0,
       {"누벨로 이야기를", "읽고 마음을", "맞혀요"}},
      {"Korean one pixel narrower", "누벨로 이야기를", "누벨로 이야기를", -1,
       {"누벨로", "이야기를"}},
  };
  for (const Case& c : cases) {
    const int bound = c.measure ? width_of(*c.measure) + c.delta : WIDE;
    EXPECT_EQ(wrap_text(c.text, font(), bound), c.expected) << c.name;
  }
}

// Whatever the width, wrapping keeps every word whole and in order, fills greedily and
// breaks only where the next word would not fit.
TEST_F(ToolkitWrap, LinesAreGreedyAndKeepWordsWhole) {
  const std::string text = "할머니는 부엌에서 케이크를 꺼내 식탁 위에 두었습니다 그리고 extraordinarily 잠시 밖으로 나갔어요";
  const std::string normalised = text;  // single spaces already
  for (const int bound : {0, 80, 150, 233, 400, 10000}) {
    const std::vector<std::string> lines = wrap_text(text, font(), bound);
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, normalised) << "bound " << bound;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(' ') != std::string::npos) {
        EXPECT_LE(width_of(lines[i]), bound) << "line " << i << " bound " << bound;
      }
      if (i + 1 < lines.size()) {
        const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(width_of(lines[i] + " " + next_word), bound) << "line " << i << " bound " << bound;
      }
    }
  }
}

// Layouts are computed from measured sizes; drawing blits the rendered image there, so the
// two must agree.
TEST_F(ToolkitWrap, RenderedTextHasTheMeasuredSize) {
  for (const std::string text : {"A", "apple pear", "누벨로 이야기", "mixed 한글 text"}) {
    const SurfacePtr image = font().render(text, TEXT);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, font().size(text).width) << text;
    EXPECT_EQ(image->h, font().size(text).height) << text;
  }
}

using ToolkitButton = ToolkitFontTest;

TEST_F(ToolkitButton, LabelExactlyAsWideAsTheInnerWidthStaysOnOneLineCentred) {
  const std::string label = "Open the door";
  const TextSize size = font().size(label);
  for (const int extra_height : {0, 1}) {
    const Rect rect{100, 50, size.width + 28, 90 + extra_height};
    const auto lines = button_line_layout(rect, label, font());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, label);
    EXPECT_EQ(lines[0].top_left.x, rect.centerx() - size.width / 2);
    EXPECT_EQ(lines[0].top_left.y, rect.centery() - size.height / 2);
  }
}

TEST_F(ToolkitButton, OnePixelNarrowerWraps) {
  const std::string label = "Open the door";
  const Rect rect{100, 50, width_of(label) + 27, 200};
  const auto lines = button_line_layout(rect, label, font());
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(line.text);
  EXPECT_EQ(texts, wrap_text(label, font(), rect.width - 28));
  EXPECT_GE(texts.size(), 2u);
}

TEST_F(ToolkitButton, WrappedLinesAreKeptByHeightAndCentredAsABlock) {
  const int L = font().line_size();
  // Each word is wider than half the inner width, so every word takes its own line.
  const std::string label = "bread butter cheese apples";
  const int inner = width_of("butter") + 1;
  struct Case { int height; std::size_t kept; };
  const Case cases[] = {
      {12 + 4 * L + 30, 4},  // room for all
      {12 + 2 * L, 2},       // exactly two slots
      {12 + 3 * L - 1, 2},   // not quite three
      {12 + L - 1, 1},       // lower than one slot still shows one line
      {8, 1},                // lower than the margin too
  };
  const std::vector<std::string> all = wrap_text(label, font(), inner);
  ASSERT_EQ(all.size(), 4u);
  for (const Case& c : cases) {
    const Rect rect{40, 300, inner + 28, c.height};
    const auto lines = button_line_layout(rect, label, font());
    ASSERT_EQ(lines.size(), c.kept) << "height " << c.height;
    const int first_slot = rect.centery() - static_cast<int>(c.kept) * L / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, all[i]);
      const TextSize size = font().size(lines[i].text);
      // Centred on (centre x, slot top + L / 2).
      EXPECT_EQ(lines[i].top_left.x + size.width / 2, rect.centerx()) << i;
      EXPECT_EQ(lines[i].top_left.y + size.height / 2, first_slot + static_cast<int>(i) * L + L / 2) << i;
    }
    if (c.kept == 1) {
      // A single kept line sits on the button's middle.
      EXPECT_EQ(lines[0].top_left.y + font().size(lines[0].text).height / 2, rect.centery());
    }
  }
}

TEST_F(ToolkitButton, InkLandsOnlyOnTheKeptLines) {
  const int L = font().line_size();
  const std::string label = "bread butter cheese apples";
  const Rect rect{20, 20, width_of("butter") + 29, 12 + 2 * L};
  const auto lines = button_line_layout(rect, label, font());
  ASSERT_EQ(lines.size(), 2u);

  const auto drawn = blank(rect.right() + 20, rect.bottom() + 20);
  const auto panel_only = blank(rect.right() + 20, rect.bottom() + 20);
  draw_button(drawn.get(), rect, label, font(), FILL, BORDER, TEXT);
  draw_panel(panel_only.get(), rect, FILL, BORDER, 18, 3);
  expect_ink_only_in(drawn.get(), panel_only.get(), {line_box(font(), lines[0]), line_box(font(), lines[1])});
}

TEST_F(ToolkitButton, EmptyLabelDrawsOnlyThePanel) {
  const Rect rect{10, 10, 300, 80};
  EXPECT_TRUE(button_line_layout(rect, "", font()).empty());
  const auto drawn = blank(320, 100);
  const auto panel_only = blank(320, 100);
  draw_button(drawn.get(), rect, "", font(), FILL, BORDER, TEXT);
  draw_panel(panel_only.get(), rect, FILL, BORDER, 18, 3);
  expect_ink_only_in(drawn.get(), panel_only.get(), {});
  // The panel is the button's: radius 18 and a border 3 wide.
  EXPECT_EQ(pixel_at(drawn.get(), 10, 50), BORDER);
  EXPECT_EQ(pixel_at(drawn.get(), 12, 50), BORDER);
  EXPECT_EQ(pixel_at(drawn.get(), 13, 50), FILL);
}

TEST(ToolkitPanel, DefaultsDrawRadiusTwentyAndABorderTwoWide) {
  test_support::ensure_sdl();
  const auto s = blank(300, 200);
  const Rect r{40, 30, 200, 120};
  draw_panel(s.get(), r, FILL, BORDER);

  EXPECT_EQ(pixel_at(s.get(), r.centerx(), r.centery()), FILL);
  // Just inside each straight edge: the border, two pixels of it, then the fill.
  struct Probe { Point edge, second, first_fill, outside; };
  const Probe probes[] = {
      {{40, 90}, {41, 90}, {42, 90}, {39, 90}},
      {{239, 90}, {238, 90}, {237, 90}, {240, 90}},
      {{140, 30}, {140, 31}, {140, 32}, {140, 29}},
      {{140, 149}, {140, 148}, {140, 147}, {140, 150}},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(pixel_at(s.get(), p.edge.x, p.edge.y), BORDER);
    EXPECT_EQ(pixel_at(s.get(), p.second.x, p.second.y), BORDER);
    EXPECT_EQ(pixel_at(s.get(), p.first_fill.x, p.first_fill.y), FILL);
    EXPECT_EQ(pixel_at(s.get(), p.outside.x, p.outside.y), BACKGROUND);
  }
  // Radius 20: the corner pixel keeps the background, the arc 5 in along the diagonal is
  // smoothed (neither background nor border), and the fill is exact inside the arc.
  EXPECT_EQ(pixel_at(s.get(), 40, 30), BACKGROUND);
  const Color on_arc = pixel_at(s.get(), 45, 35);
  EXPECT_NE(on_arc, BACKGROUND);
  EXPECT_NE(on_arc, BORDER);
  EXPECT_EQ(pixel_at(s.get(), 50, 40), FILL);
  // On the left edge, 12 rows down is still outside a radius of 20 (a smaller radius
  // would reach it) and 13 rows down already inside it (a larger one would not).
  EXPECT_EQ(pixel_at(s.get(), 40, 42), BACKGROUND);
  EXPECT_NE(pixel_at(s.get(), 40, 43), BACKGROUND);
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 0, 300, 30}, BACKGROUND));
  EXPECT_FALSE(any_pixel_differs(s.get(), {0, 150, 300, 50}, BACKGROUND));
}

using ToolkitWrappedBlock = ToolkitFontTest;

TEST_F(ToolkitWrappedBlock, BlockThatFitsIsCentredVertically) {
  const Rect rect{100, 100, 600, 400};
  const int step = font().line_size() + 8;
  const auto lines = wrapped_text_layout("first line\nsecond", font(), rect);
  ASSERT_EQ(lines.size(), 2u);
  const int block = 2 * step - 8;
  EXPECT_EQ(lines[0].top_left.y, rect.y + (rect.height - block) / 2);
  EXPECT_EQ(lines[1].top_left.y, lines[0].top_left.y + step);
  for (const PlacedLine& line : lines) {
    EXPECT_EQ(line.top_left.x, rect.centerx() - width_of(line.text) / 2) << line.text;
  }
  // The space above equals the space below, within the halving.
  const int above = lines[0].top_left.y - rect.y;
  const int below = rect.bottom() - (lines[1].top_left.y + font().line_size());
  EXPECT_LE(std::abs(above - below), 1);
}

TEST_F(ToolkitWrappedBlock, TallBlockStartsAtTheTopAndRunsBelow) {
  const Rect rect{50, 60, 400, 50};
  const int step = font().line_size() + 4;
  const auto lines = wrapped_text_layout("a\n\nb\nc", font(), rect, 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].top_left.y, rect.y);
  EXPECT_EQ(lines[1].text, "");
  // The empty line still takes its step.
  EXPECT_EQ(lines[2].top_left.y, rect.y + 2 * step);
  EXPECT_EQ(lines[3].top_left.y, rect.y + 3 * step);
  EXPECT_GT(lines[3].top_left.y, rect.bottom());
}

TEST_F(ToolkitWrappedBlock, LeftAlignmentStartsAtTheRectangleEdge) {
  const Rect rect{37, 10, width_of("apple pear"), 300};
  const auto left = wrapped_text_layout("apple pear fig", font(), rect, 8, "left");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].text, "apple pear");
  for (const PlacedLine& line : left) EXPECT_EQ(line.top_left.x, rect.x);
  // Any other value centres.
  const auto other = wrapped_text_layout("apple pear fig", font(), rect, 8, "right");
  EXPECT_EQ(other[1].top_left.x, rect.centerx() - width_of("fig") / 2);
}

TEST_F(ToolkitWrappedBlock, InkLandsOnTheLinesEvenBelowTheRectangle) {
  const Rect rect{20, 20, 260, 30};
  const std::string text = "Tall block\nthat runs\nbelow";
  const auto lines = wrapped_text_layout(text, font(), rect, 8, "left");
  ASSERT_EQ(lines.size(), 3u);
  const auto drawn = blank(320, 240);
  const auto untouched = blank(320, 240);
  draw_wrapped_text(drawn.get(), text, font(), TEXT, rect, 8, "left");
  std::vector<Rect> boxes;
  for (const PlacedLine& line : lines) boxes.push_back(line_box(font(), line));
  expect_ink_only_in(drawn.get(), untouched.get(), boxes);
  EXPECT_TRUE(any_pixel_differs(drawn.get(), {0, rect.bottom() + 40, 320, 240 - rect.bottom() - 40}, BACKGROUND));
}

// A panel with text, a button and its focus ring drawn together: every part where it
// belongs, the ground untouched between them. The picture is also saved for a person to
// look at.
TEST_F(ToolkitButton, PanelButtonAndOutlineEachDrawWhereTheyBelong) {
  constexpr Color GROUND{235, 240, 245};
  constexpr Color PANEL_FILL{255, 255, 255};
  constexpr Color PANEL_BORDER{70, 90, 120};
  constexpr Color BUTTON_FILL{250, 250, 250};
  constexpr Color BUTTON_BORDER{90, 120, 200};
  constexpr Color RING{255, 170, 0};
  constexpr int RING_WIDTH = 4;
  const Rect panel{20, 20, 600, 140};
  const Rect button{60, 190, 400, 130};
  const Rect ring = focus_ring_rect(button);
  const std::string question = "할머니는 어디서 찾을까요?\nWhere will she look?";
  const std::string label = "a long answer label that has to wrap onto two lines";
  const auto s = blank(640, 360, GROUND);
  draw_panel(s.get(), panel, PANEL_FILL, PANEL_BORDER);
  draw_wrapped_text(s.get(), question, font(), {30, 30, 40}, panel);
  draw_button(s.get(), button, label, font(), BUTTON_FILL, BUTTON_BORDER, {20, 20, 20});
  draw_rect_focus(s.get(), button, RING);
  test_support::save_picture(s.get(), "toolkit_panel_button");

  std::vector<Rect> question_boxes;
  for (const PlacedLine& line : wrapped_text_layout(question, font(), panel)) {
    question_boxes.push_back(line_box(font(), line));
  }
  std::vector<Rect> label_boxes;
  for (const PlacedLine& line : button_line_layout(button, label, font())) {
    label_boxes.push_back(line_box(font(), line));
  }
  ASSERT_EQ(question_boxes.size(), 2u);
  ASSERT_EQ(label_boxes.size(), 2u);
  for (const Rect& box : question_boxes) EXPECT_TRUE(any_pixel_differs(s.get(), box, PANEL_FILL));
  for (const Rect& box : label_boxes) EXPECT_TRUE(any_pixel_differs(s.get(), box, BUTTON_FILL));

  // Straight stretches of the outlines, away from the rounded corners.
  EXPECT_EQ(pixel_at(s.get(), panel.x, panel.centery()), PANEL_BORDER);
  EXPECT_EQ(pixel_at(s.get(), panel.right() - 1, panel.centery()), PANEL_BORDER);
  EXPECT_EQ(pixel_at(s.get(), button.x, button.centery()), BUTTON_BORDER);
  EXPECT_EQ(pixel_at(s.get(), button.centerx(), button.bottom() - 1), BUTTON_BORDER);
  for (int x = ring.x; x < ring.x + RING_WIDTH; ++x) {
    EXPECT_EQ(pixel_at(s.get(), x, ring.centery()), RING) << "ring at x " << x;
  }
  // The ring stands off the button: ground between them.
  for (int x = ring.x + RING_WIDTH; x < button.x; ++x) {
    EXPECT_EQ(pixel_at(s.get(), x, button.centery()), GROUND) << "gap at x " << x;
  }

  // Inside each panel, away from its outline and corners, only its fill and its text.
  auto expect_only_fill_and_text = [&](Rect inner, Color fill, const std::vector<Rect>& text) {
    int off = 0;
    for (int y = inner.y; y < inner.bottom(); ++y) {
      for (int x = inner.x; x < inner.right(); ++x) {
        if (!inside_any({x, y}, text) && pixel_at(s.get(), x, y) != fill) off += 1;
      }
    }
    EXPECT_EQ(off, 0) << "pixels inside the panel that are neither fill nor text";
  };
  expect_only_fill_and_text(panel.inflate(-2 * 20, -2 * 20), PANEL_FILL, question_boxes);
  expect_only_fill_and_text(button.inflate(-2 * 18, -2 * 18), BUTTON_FILL, label_boxes);

  // Outside the panel and the ring nothing was drawn.
  int touched = 0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      if (panel.contains({x, y}) || ring.contains({x, y})) continue;
      if (pixel_at(s.get(), x, y) != GROUND) touched += 1;
    }
  }
  EXPECT_EQ(touched, 0) << "pixels drawn outside the panel and the focus ring";
}
