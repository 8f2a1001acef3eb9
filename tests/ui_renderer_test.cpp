// The screen renderer: where each screen puts its texts, panels and veils, the guide's
// scrolling band, and each screen drawn for real onto a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "content/constants.h"
#include "content/language.h"
#include "tests/test_support.h"
#include "ui/ui.h"

namespace {

// The meaning of point depends on anchor: the middle of the text for center, a corner for top_left
// and top_right. The font is kept as its pixel size, so tests can compare it with the FONT_SIZE
// settings.
struct PlacedText {
  std::string text;
  int font_size;
  Color color;
  TextAnchor anchor;
  Point point;
};
// Fields stand in the order of put_panel's arguments, which the brace list there relies on.
struct PlacedPanel {
  Rect rect;
  Color fill, border;
  int border_width, radius;
};

// Draws for real and records every primitive the screens go through.
class RecordingUi : public UIRenderer {
 public:
  using UIRenderer::UIRenderer;
  // The three lists grow in drawing order and are not emptied between draws. Tests that index them
  // either draw once after make() or clear the list first.
  std::vector<PlacedText> texts;
  std::vector<PlacedPanel> panels;
  std::vector<int> veils;

 protected:
  // Records first, then passes the call on to the base, so one draw can be checked both by
  // position and by pixels. The view is copied into a string because the record outlives the call.
  void put_text(std::string_view text, const Font& font, Color color, TextAnchor anchor,
                Point point) override {
    texts.push_back({std::string(text), font.pixel_size(), color, anchor, point});
    UIRenderer::put_text(text, font, color, anchor, point);
  }
  void put_panel(Rect rect, Color fill, Color border, int border_width, int radius) override {
    panels.push_back({rect, fill, border, border_width, radius});
    UIRenderer::put_panel(rect, fill, border, border_width, radius);
  }
  void put_veil(std::uint8_t alpha) override {
    veils.push_back(alpha);
    UIRenderer::put_veil(alpha);
  }
};

// A test must call make() before it touches ui or screen, which are null until then. Members are
// destroyed in reverse order, so ui goes before the screen, language and settings it was built
// from.
class UiRenderer : public ::testing::Test {
 protected:
  // SDL has to be up before the Screen is made. A further call, as in the tests that loop over
  // sizes, brings a new RecordingUi and so starts with empty lists.
  void make(ScreenSize size) {
    test_support::ensure_sdl();
    settings = make_settings(size);
    screen = std::make_unique<Screen>(size.width, size.height);
    ui = std::make_unique<RecordingUi>(*screen, lang, settings);
  }
  Color color(std::string_view key) const { return COLORS.get(key); }

  LanguageManager lang;
  ChoiceSettings settings;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<RecordingUi> ui;
};

// Takes the heights in drawing order, not sorted, so comparing them with a list also checks the
// order in which the texts were drawn.
std::vector<int> ys(const std::vector<PlacedText>& texts) {
  std::vector<int> out;
  for (const PlacedText& t : texts) out.push_back(t.point.y);
  return out;
}

}  // namespace

TEST_F(UiRenderer, StartScreenLinesAtBothScreenSizes) {
  struct Case {
    ScreenSize size;
    int cx;
    std::vector<int> ys;
  };
  // The first two lines keep their distance from the top, while the other four follow the bottom
  // edge at 170, 120, 85 and 50 pixels above it: 900 - 170 = 730 and 740 - 170 = 570.
  for (const Case& c : {Case{{1440, 900}, 720, {120, 190, 730, 780, 815, 850}},
                        Case{{1100, 740}, 550, {120, 190, 570, 620, 655, 690}}}) {
    make(c.size);
    ui->draw_menu();
    // The six lines, then the hint for the progress screen's key and the label of its
    // button, drawn after them.
    ASSERT_EQ(ui->texts.size(), 8u);
    const std::vector<int> placed = ys(ui->texts);
    // The two texts after the sixth are left out here; their places are checked against the button
    // further down.
    EXPECT_EQ(std::vector<int>(placed.begin(), placed.begin() + 6), c.ys);
    for (const PlacedText& t : ui->texts) {
      EXPECT_EQ(t.point.x, c.cx);
      EXPECT_EQ(t.anchor, TextAnchor::center);
    }
    EXPECT_EQ(ui->texts[6].text, "R: 나의 기록 보기");
    EXPECT_EQ(ui->texts[6].font_size, settings.FONT_SIZE_SMALL);
    EXPECT_EQ(ui->texts[7].text, "나의 기록 보기");
    EXPECT_EQ(ui->texts[7].point, ui->record_button().center());
    ASSERT_EQ(ui->panels.size(), 1u);
    EXPECT_EQ(ui->panels[0].rect, ui->record_button());
    // The button lies clear of the subtitle, and its hint clear of the button and of the
    // start line (medium text centred at H - 170).
    EXPECT_GT(ui->record_button().y, 190 + settings.FONT_SIZE_MEDIUM);
    // Half the height allowed for a line: three quarters of the font size on either side of its
    // centre leaves room for a box one and a half times as tall as the font size.
    const int hint_half = settings.FONT_SIZE_SMALL * 3 / 4;
    EXPECT_GT(ui->texts[6].point.y - hint_half, ui->record_button().bottom());
    EXPECT_LT(ui->texts[6].point.y + hint_half,
              c.size.height - 170 - settings.FONT_SIZE_MEDIUM * 3 / 4);
    const std::vector<std::string> expected_texts = {"누벨로", std::string(GAME_SUBTITLE),
                                                     "화면을 눌러 시작하세요", std::string(GAME_SUBTITLE),
                                                     "I: 게임 안내", "F11: 전체 화면"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(ui->texts[i].text, expected_texts[i]);
    EXPECT_EQ(ui->texts[0].font_size, settings.FONT_SIZE_LARGE);
    EXPECT_EQ(ui->texts[1].color, color("DARK_GRAY"));
    EXPECT_EQ(ui->texts[2].color, color("BLACK"));
    EXPECT_EQ(ui->texts[4].font_size, settings.FONT_SIZE_SMALL);
    EXPECT_EQ(ui->texts[5].font_size, settings.FONT_SIZE_SMALL);
    EXPECT_EQ(ui->texts[5].color, color("DARK_GRAY"));
    // The hints' boxes end above the screen's bottom edge.
    const TextSize last = ui->font_small->size(ui->texts[5].text);
    // Top edge first, then the full height, because halving rounds down: a box 25 high centred at
    // y runs from y - 12 to y + 13, one pixel lower than y + height / 2 would say.
    EXPECT_LE(ui->texts[5].point.y - last.height / 2 + last.height, c.size.height);
  }
}

TEST_F(UiRenderer, StatusBarPanelAndLines) {
  make({1440, 900});
  ui->draw_top_bar({"단계 3", "문항 2 / 4", "셋째 줄"}, std::string("알맞은 것을 골라 주세요."),
                   std::vector<std::string>{"점수 1"});
  ASSERT_EQ(ui->panels.size(), 1u);
  const PlacedPanel& panel = ui->panels[0];
  // The panel leaves 20 pixels free on both sides: 1440 - 2 * 20 = 1400 wide, so its right edge is
  // at 1420 and its bottom at 16 + 96 = 112.
  EXPECT_EQ(panel.rect, (Rect{20, 16, 1400, 96}));
  EXPECT_EQ(panel.rect.right(), 1420);
  EXPECT_EQ(panel.rect.bottom(), 112);
  EXPECT_EQ(panel.fill, color("WHITE"));
  EXPECT_EQ(panel.border, color("PANEL_BORDER"));
  EXPECT_EQ(panel.border_width, 2);
  EXPECT_EQ(panel.radius, 18);
  ASSERT_EQ(ui->texts.size(), 5u);
  // The left lines start 20 pixels inside the panel's edge and stand 30 apart. The right column
  // mirrors them: its top right corner is at 1420 - 20 = 1400, level with the first left line.
  EXPECT_EQ(ui->texts[0].point, (Point{40, 30}));
  EXPECT_EQ(ui->texts[1].point, (Point{40, 60}));
  EXPECT_EQ(ui->texts[2].point, (Point{40, 90})) << "a third line runs on below";
  EXPECT_EQ(ui->texts[0].anchor, TextAnchor::top_left);
  EXPECT_EQ(ui->texts[3].point, (Point{720, 54}));
  EXPECT_EQ(ui->texts[3].color, color("HEADER"));
  EXPECT_EQ(ui->texts[3].font_size, settings.FONT_SIZE_MEDIUM);
  EXPECT_EQ(ui->texts[4].point, (Point{1400, 30}));
  EXPECT_EQ(ui->texts[4].anchor, TextAnchor::top_right);
}

TEST_F(UiRenderer, StatusBarWithoutCentreOrRightDrawsOnlyWhatIsGiven) {
  make({1440, 900});
  // The panel is drawn even when there is nothing to write in it.
  ui->draw_top_bar({}, std::nullopt, std::nullopt);
  EXPECT_EQ(ui->panels.size(), 1u);
  EXPECT_TRUE(ui->texts.empty());
  // An empty string and an empty list must act like absent ones. The lists are not cleared in
  // between, which works because the call above recorded no text.
  ui->draw_top_bar({"왼쪽"}, std::string(), std::vector<std::string>{});
  ASSERT_EQ(ui->texts.size(), 1u);
  EXPECT_EQ(ui->texts[0].text, "왼쪽");
}

TEST_F(UiRenderer, FeedbackBoxHugsTheText) {
  make({1440, 900});
  const Color success = color("SUCCESS");
  ui->draw_feedback("맞았습니다.", success);
  const TextSize size = ui->font_medium->size("맞았습니다.");
  ASSERT_EQ(ui->panels.size(), 1u);
  const Rect box = ui->panels[0].rect;
  // The padding is 18 pixels left and right and 10 above and below, hence 36 and 20 in all; the
  // text's top left corner, checked below, has to agree with it.
  EXPECT_EQ(box.width, size.width + 36);
  EXPECT_EQ(box.height, size.height + 20);
  EXPECT_EQ(box.centerx(), 720);
  // The box is centred 52 pixels above the bottom edge. One pixel of tolerance absorbs the
  // rounding when the text's height, which depends on the font, is halved.
  EXPECT_NEAR(box.centery(), 900 - 52, 1);
  EXPECT_EQ(ui->panels[0].border, success);
  EXPECT_EQ(ui->panels[0].border_width, 3);
  EXPECT_EQ(ui->panels[0].radius, 14);
  ASSERT_EQ(ui->texts.size(), 1u);
  EXPECT_EQ(ui->texts[0].point, (Point{box.x + 18, box.y + 10}));
  EXPECT_EQ(ui->texts[0].color, success);
}

TEST_F(UiRenderer, ScoreScreensPlaceTitleLinesAndHint) {
  make({1440, 900});
  ui->draw_level_complete({"이번 단계 점수 3 / 4", "둘째 줄"}, false);
  EXPECT_EQ(ui->veils, std::vector<int>{215});
  EXPECT_EQ(ys(ui->texts), (std::vector<int>{370, 430, 472, 560}));
  EXPECT_EQ(ui->texts[0].text, "단계를 마쳤습니다.");
  EXPECT_EQ(ui->texts[0].color, color("SUCCESS"));
  EXPECT_EQ(ui->texts[3].text, "화면을 누르면 다음 단계로 갑니다.");

  ui->texts.clear();
  // With no lines given, the hint is still the last text drawn, so back() finds it. The flag swaps
  // the hint about the next level for the one about starting.
  ui->draw_level_complete({}, true);
  EXPECT_EQ(ui->texts.back().text, "화면을 눌러 시작하세요");

  ui->texts.clear();
  // The veils are compared as a whole list, so those left by the two earlier draws must go first.
  ui->veils.clear();
  ui->draw_game_complete({"전체 점수 61 / 80"});
  EXPECT_EQ(ui->veils, std::vector<int>{225});
  EXPECT_EQ(ys(ui->texts), (std::vector<int>{380, 440, 565}));
  EXPECT_EQ(ui->texts[0].text, "모든 단계를 마쳤습니다.");
  EXPECT_EQ(ui->texts[2].text, "화면을 누르면 처음 화면으로 돌아갑니다.");
}

namespace {

// The logical sizes a display can give the game: 1920 x 1080, 1600 x 900, 1366 x 768 and
// 1024 x 768 displays.
const ScreenSize GUIDE_SIZES[] = {{1440, 900}, {1440, 810}, {1306, 740}, {1100, 740}};

// The words of a text, joined by single spaces.
std::string joined_words(std::string_view text) {
  std::string out;
  std::string word;
  // The added space ends the last word, which would otherwise never reach out. Going byte by byte
  // is fine for Korean, since no byte of a multi-byte UTF-8 character equals an ASCII space or
  // line break.
  for (const char c : std::string(text) + " ") {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // Skipping empty words folds a run of blanks into one space and drops blanks at either end:
      // "  a   b " becomes "a b".
      if (!word.empty()) out += (out.empty() ? "" : " ") + word;
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

}  // namespace

TEST_F(UiRenderer, GuideRowsStandAFontLineApartAndScrollToTheirLastRow) {
  for (const ScreenSize size : GUIDE_SIZES) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    make(size);
    const Font& font = *ui->font_small;
    const LicenseLayout layout = ui->license_layout();
    // The step must hold both the font's own line size and the measured height of a Hangul
    // syllable; a smaller one would let neighbouring rows overlap.
    EXPECT_GE(layout.step, font.line_size());
    EXPECT_GE(layout.step, font.size("가").height);

    // Every line of the guide is there, in order, its words whole: a row at indent 0 starts
    // a line, an indented row carries it on.
    std::vector<std::string> lines;
    for (const LicenseRow& row : layout.rows) {
      if (row.indent == 0) {
        lines.push_back(row.text);
      } else {
        // An indented row needs a line to carry on; without this check, back() on an empty list
        // would be undefined.
        ASSERT_FALSE(lines.empty());
        lines.back() += " " + row.text;
      }
    }
    const std::vector<std::string> guide = split_license_lines(LICENSE_TEXT);
    ASSERT_EQ(lines.size(), guide.size());
    for (std::size_t i = 0; i < guide.size(); ++i) EXPECT_EQ(lines[i], joined_words(guide[i]));

    const long long last = layout.max_scroll();
    // The scroll is counted in rows: 30 rows with 24 visible give 6. The cast to a signed type
    // lets a guide shorter than the band come out negative and be raised to 0 instead of wrapping
    // round.
    ASSERT_EQ(last, std::max(0LL, static_cast<long long>(layout.rows.size()) - layout.visible_rows));
    // Besides ordinary places, the offsets go past both ends and to the limits of the type, where
    // adding to the offset before clamping it would overflow.
    for (long long offset : {0LL, 1LL, last / 2, last, last + 1, 1000LL, LLONG_MAX, -5LL, LLONG_MIN}) {
      SCOPED_TRACE(offset);
      ui->texts.clear();
      ui->draw_license(offset);
      // The title is drawn first and the hint last, with the band's rows between them. Three texts
      // at least mean that body has a row, so front() and back() below are valid.
      ASSERT_GE(ui->texts.size(), 3u);
      const PlacedText& title = ui->texts.front();
      const PlacedText& hint = ui->texts.back();
      EXPECT_EQ(title.point, (Point{size.width / 2, 54}));
      EXPECT_EQ(hint.point, (Point{size.width / 2, size.height - 26}));
      const std::vector<PlacedText> body(ui->texts.begin() + 1, ui->texts.end() - 1);
      // The band is full whatever the offset: no turn of the wheel empties the screen.
      ASSERT_EQ(body.size(), std::min<std::size_t>(layout.rows.size(), layout.visible_rows));
      const long long first = std::clamp(offset, 0LL, last);
      EXPECT_EQ(body.front().point.y, LICENSE_FIRST_LINE_Y);
      const std::string& first_text = layout.rows[static_cast<std::size_t>(first)].text;
      // An empty row is drawn as a single space, so it is still recorded and the count of rows in
      // the band holds.
      EXPECT_EQ(body.front().text, first_text.empty() ? " " : first_text);

      const TextSize title_box = ui->font_large->size(title.text);
      EXPECT_LE(title.point.y - title_box.height / 2 + title_box.height, LICENSE_FIRST_LINE_Y)
          << "the title's box ends above the first row";
      const TextSize hint_box = font.size(hint.text);
      const int hint_top = hint.point.y - hint_box.height / 2;
      for (std::size_t i = 0; i < body.size(); ++i) {
        const TextSize box = font.size(body[i].text);
        EXPECT_LE(box.height, layout.step);
        EXPECT_GE(body[i].point.x, LICENSE_MARGIN_X);
        EXPECT_LE(body[i].point.x + box.width, size.width - LICENSE_MARGIN_X) << body[i].text;
        if (i > 0) {
          EXPECT_EQ(body[i].point.y - body[i - 1].point.y, layout.step);
        }
      }
      EXPECT_LE(body.back().point.y + layout.step, hint_top) << "the last row's box ends above the hint";
      if (offset >= last) {
        const std::string& last_text = layout.rows.back().text;
        EXPECT_EQ(body.back().text, last_text.empty() ? " " : last_text)
            << "scrolled to the end, the guide's last row shows at the foot of the band";
      }
    }
  }
}

TEST_F(UiRenderer, GuideWrapsALongLineUnderItsFirstWords) {
  make({1100, 740});
  const Font& font = *ui->font_small;
  const int room = 1100 - 2 * LICENSE_MARGIN_X;
  // Wrapped rows are indented by the width of "- ", which lines them up with the first word after
  // the dash.
  const int indent = font.size("- ").width;
  std::string long_line = "-";
  // Words are joined by single spaces with none at the end, so putting the wrapped rows back
  // together with single spaces must give exactly this string.
  for (int i = 0; i < 30; ++i) long_line += " 그 사람이 모르는 사실";
  const std::string text = "짧은 줄\n" + long_line + "\n\n마지막 줄\n";
  const LicenseLayout layout = license_layout(text, font, 1100, 740);
  ASSERT_GE(layout.rows.size(), 6u);
  EXPECT_EQ(layout.rows.front(), (LicenseRow{"짧은 줄", 0}));
  EXPECT_EQ(layout.rows[1].indent, 0);
  EXPECT_TRUE(layout.rows[1].text.starts_with("- 그 사람이")) << layout.rows[1].text;
  std::string rejoined = layout.rows[1].text;
  std::size_t i = 2;
  // Leaves i at the first row after the long line, which the checks below use as the empty line's
  // row. Rows 1 to 3 for the long line would give i = 4 and six rows in all.
  for (; i < layout.rows.size() && layout.rows[i].indent != 0; ++i) {
    EXPECT_EQ(layout.rows[i].indent, indent) << "a wrapped row stands under the first row's words";
    EXPECT_LE(indent + font.size(layout.rows[i].text).width, room);
    rejoined += " " + layout.rows[i].text;
  }
  EXPECT_GE(i, 4u) << "the long line takes several rows";
  EXPECT_LE(font.size(layout.rows[1].text).width, room);
  // The first row is as full as the room allows: its next word would not have fitted.
  const std::string next_word = layout.rows[2].text.substr(0, layout.rows[2].text.find(' '));
  // Without this check, a layout that broke lines too early would pass, since its rows also fit
  // the room.
  EXPECT_GT(font.size(layout.rows[1].text + " " + next_word).width, room);
  EXPECT_EQ(rejoined, long_line);
  EXPECT_EQ(layout.rows[i], (LicenseRow{"", 0})) << "an empty line keeps its row";
  EXPECT_EQ(layout.rows[i + 1], (LicenseRow{"마지막 줄", 0}));
  EXPECT_EQ(layout.rows.size(), i + 2) << "the closing line break opens no row";

  // On a wide screen the same line needs fewer rows.
  EXPECT_LT(license_layout(text, font, 2400, 740).rows.size(), layout.rows.size());
}

TEST_F(UiRenderer, DrawnGuideShowsBackgroundRowsBetweenItsLines) {
  for (const ScreenSize size : {ScreenSize{1440, 900}, ScreenSize{1100, 740}}) {
    make(size);
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    SDL_Surface* surface = screen->surface();
    const Color background = color("BACKGROUND");
    const LicenseLayout layout = ui->license_layout();
    for (const long long offset : {0LL, layout.max_scroll()}) {
      // The surface is wiped before each draw; ink left from the previous offset would otherwise
      // count as this one's.
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, background.r, background.g, background.b));
      ui->draw_license(offset);
      test_support::save_picture(surface, "guide_" + name + (offset == 0 ? "_top" : "_end"));
      const std::vector<PlacedLine> rows = layout.shown(offset);
      auto row_is_background = [&](int y) {
        return !test_support::any_pixel_differs(surface, {0, y, size.width, 1}, background);
      };
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const Rect box{0, rows[i].top_left.y, size.width, layout.step};
        // Works both ways: a row with text must leave ink in its box, and an empty row must leave
        // none, which also catches ink spilling in from a neighbour.
        EXPECT_EQ(test_support::any_pixel_differs(surface, box, background), !rows[i].text.empty())
            << "row " << i << " " << rows[i].text;
        if (i == 0 || rows[i].text.empty() || rows[i - 1].text.empty()) continue;
        // Between two rows of ink lies at least one whole row of background.
        bool gap = false;
        // Scans from the middle of the upper row to the middle of the lower one, so blank space
        // above or below the pair cannot pass for the gap. With tops at 110 and 140 and a step of
        // 30, that is 125 to 154.
        for (int y = rows[i - 1].top_left.y + layout.step / 2; y < rows[i].top_left.y + layout.step / 2; ++y) {
          gap = gap || row_is_background(y);
        }
        EXPECT_TRUE(gap) << "rows " << i - 1 << " and " << i << " touch";
      }
      // Nothing runs into the right margin, and the band ends above the hint.
      EXPECT_FALSE(test_support::any_pixel_differs(
          surface, {size.width - LICENSE_MARGIN_X, LICENSE_FIRST_LINE_Y, LICENSE_MARGIN_X,
                    layout.bottom - LICENSE_FIRST_LINE_Y}, background));
      bool gap_above_hint = false;
      // The search ends at the hint's centre line, 26 pixels above the bottom edge, so a blank row
      // has to turn up before the middle of the hint.
      for (int y = rows.back().top_left.y + layout.step / 2; y < size.height - 26; ++y) {
        gap_above_hint = gap_above_hint || row_is_background(y);
      }
      EXPECT_TRUE(gap_above_hint);
    }
  }
}

TEST_F(UiRenderer, EveryScreenDrawsOntoASurface) {
  make({1440, 900});
  SDL_Surface* surface = screen->surface();
  const Color background = color("BACKGROUND");
  auto clear = [&] {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, background.r, background.g, background.b));
  };
  struct Screenshot {
    const char* name;
    std::function<void()> draw;
    // Chosen for a 1440 x 900 screen; moving a screen's texts may mean moving its area too.
    Rect inked;  // an area that must show ink
  };
  const Screenshot screens[] = {
      {"menu", [&] { ui->draw_menu(); }, {520, 90, 400, 60}},
      {"top_bar", [&] { ui->draw_top_bar({"단계 1", "문항 1 / 4"}, std::string("알맞은 것을 골라 주세요."),
                                         std::vector<std::string>{"점수 0"}); },
       {40, 30, 100, 30}},
      {"feedback", [&] { ui->draw_feedback("그 사람의 처지에서 다시 생각해 보세요.", color("ERROR")); },
       {500, 820, 440, 50}},
      {"level_complete", [&] { ui->draw_level_complete({"이번 단계 점수 3 / 4"}, false); },
       {500, 340, 440, 60}},
      {"game_complete", [&] { ui->draw_game_complete({"전체 점수 61 / 80"}); }, {500, 420, 440, 40}},
      {"license", [&] { ui->draw_license(0); }, {42, 110, 300, 24}},
  };
  for (const Screenshot& s : screens) {
    // Without this, ink from the screen drawn before could satisfy the check.
    clear();
    s.draw();
    EXPECT_TRUE(test_support::any_pixel_differs(surface, s.inked, background)) << s.name;
    test_support::save_picture(surface, std::string("ui_") + s.name);
  }
  // The veil lightens what lies under it.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  ui->draw_level_complete({}, false);
  const Color veiled = test_support::pixel_at(surface, 5, 5);
  // White at alpha 215 over black gives 255 * 215 / 255 + 0 * 40 / 255 = 215. The pixel is taken
  // near the corner, away from the centred texts.
  EXPECT_EQ(veiled.r, 215 * 255 / 255);
}
