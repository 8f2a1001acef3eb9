// The screen renderer: where each screen puts its texts, panels and veils, the guide's
// scrolling band, and each screen drawn for real onto a surface.
#include <gtest/gtest.h>

#include <functional>

#include "content/constants.h"
#include "content/language.h"
#include "tests/test_support.h"
#include "ui/ui.h"

namespace {

struct PlacedText {
  std::string text;
  int font_size;
  Color color;
  TextAnchor anchor;
  Point point;
};
struct PlacedPanel {
  Rect rect;
  Color fill, border;
  int border_width, radius;
};

// Draws for real and records every primitive the screens go through.
class RecordingUi : public UIRenderer {
 public:
  using UIRenderer::UIRenderer;
  std::vector<PlacedText> texts;
  std::vector<PlacedPanel> panels;
  std::vector<int> veils;

 protected:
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

class UiRenderer : public ::testing::Test {
 protected:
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
  for (const Case& c : {Case{{1440, 900}, 720, {120, 190, 730, 780, 815}},
                        Case{{1100, 740}, 550, {120, 190, 570, 620, 655}}}) {
    make(c.size);
    ui->draw_menu();
    ASSERT_EQ(ui->texts.size(), 5u);
    EXPECT_EQ(ys(ui->texts), c.ys);
    for (const PlacedText& t : ui->texts) {
      EXPECT_EQ(t.point.x, c.cx);
      EXPECT_EQ(t.anchor, TextAnchor::center);
    }
    const std::vector<std::string> expected_texts = {"누벨로", std::string(GAME_SUBTITLE),
                                                     "화면을 눌러 시작하세요", std::string(GAME_SUBTITLE),
                                                     "I: 게임 안내"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(ui->texts[i].text, expected_texts[i]);
    EXPECT_EQ(ui->texts[0].font_size, settings.FONT_SIZE_LARGE);
    EXPECT_EQ(ui->texts[1].color, color("DARK_GRAY"));
    EXPECT_EQ(ui->texts[2].color, color("BLACK"));
    EXPECT_EQ(ui->texts[4].font_size, settings.FONT_SIZE_SMALL);
  }
}

TEST_F(UiRenderer, StatusBarPanelAndLines) {
  make({1440, 900});
  ui->draw_top_bar({"단계 3", "문항 2 / 4", "셋째 줄"}, std::string("알맞은 것을 골라 주세요."),
                   std::vector<std::string>{"점수 1"});
  ASSERT_EQ(ui->panels.size(), 1u);
  const PlacedPanel& panel = ui->panels[0];
  EXPECT_EQ(panel.rect, (Rect{20, 16, 1400, 96}));
  EXPECT_EQ(panel.rect.right(), 1420);
  EXPECT_EQ(panel.rect.bottom(), 112);
  EXPECT_EQ(panel.fill, color("WHITE"));
  EXPECT_EQ(panel.border, color("PANEL_BORDER"));
  EXPECT_EQ(panel.border_width, 2);
  EXPECT_EQ(panel.radius, 18);
  ASSERT_EQ(ui->texts.size(), 5u);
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
  ui->draw_top_bar({}, std::nullopt, std::nullopt);
  EXPECT_EQ(ui->panels.size(), 1u);
  EXPECT_TRUE(ui->texts.empty());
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
  EXPECT_EQ(box.width, size.width + 36);
  EXPECT_EQ(box.height, size.height + 20);
  EXPECT_EQ(box.centerx(), 720);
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
  ui->draw_level_complete({}, true);
  EXPECT_EQ(ui->texts.back().text, "화면을 눌러 시작하세요");

  ui->texts.clear();
  ui->veils.clear();
  ui->draw_game_complete({"전체 점수 61 / 80"});
  EXPECT_EQ(ui->veils, std::vector<int>{225});
  EXPECT_EQ(ys(ui->texts), (std::vector<int>{380, 440, 565}));
  EXPECT_EQ(ui->texts[0].text, "모든 단계를 마쳤습니다.");
  EXPECT_EQ(ui->texts[2].text, "화면을 누르면 처음 화면으로 돌아갑니다.");
}

TEST_F(UiRenderer, GuideLinesScrollInTheirBand) {
  make({1440, 900});
  const std::vector<std::string> lines = split_license_lines(LICENSE_TEXT);
  ASSERT_EQ(lines.size(), 16u);
  struct Case {
    long long offset;
    std::size_t first_line_shown;
    int first_y;
  };
  for (const Case& c : {Case{0, 0, 110}, Case{1, 0, 86}, Case{2, 1, 86}}) {
    ui->texts.clear();
    ui->draw_license(c.offset);
    // Title first, hint last, guide lines between.
    EXPECT_EQ(ui->texts.front().point, (Point{720, 54}));
    EXPECT_EQ(ui->texts.back().point, (Point{720, 874}));
    const std::vector<PlacedText> body(ui->texts.begin() + 1, ui->texts.end() - 1);
    ASSERT_EQ(body.size(), 16 - c.first_line_shown) << "offset " << c.offset;
    EXPECT_EQ(body.front().point, (Point{42, c.first_y}));
    const std::string& expected = lines[c.first_line_shown];
    EXPECT_EQ(body.front().text, expected.empty() ? " " : expected);
    for (std::size_t i = 1; i < body.size(); ++i) EXPECT_EQ(body[i].point.y - body[i - 1].point.y, 24);
  }
  ui->texts.clear();
  ui->draw_license(0);
  EXPECT_EQ(ui->texts[1 + 15].point.y, 470) << "the sixteenth line reaches y = 470";
  EXPECT_EQ(ui->texts[1 + 1].text, " ") << "an empty line is drawn as a blank";
}

TEST_F(UiRenderer, GuideBoundIsInclusiveAndHugeOffsetsLeaveTitleAndHint) {
  // At a height of 890 the bottom bound H - 60 = 830 = 110 + 30 * 24 falls on a line step.
  make({1440, 890});
  ASSERT_EQ(settings.SCREEN_HEIGHT, 890);
  auto body_ys = [&] {
    std::vector<int> out;
    for (std::size_t i = 1; i + 1 < ui->texts.size(); ++i) out.push_back(ui->texts[i].point.y);
    return out;
  };
  ui->draw_license(-15);  // the last line's top lies exactly at 830: drawn
  std::vector<int> drawn = body_ys();
  ASSERT_EQ(drawn.size(), 16u);
  EXPECT_EQ(drawn.back(), 830);
  ui->texts.clear();
  ui->draw_license(-16);  // now the last line lies at 854: hidden, the one before at 830
  drawn = body_ys();
  ASSERT_EQ(drawn.size(), 15u);
  EXPECT_EQ(drawn.back(), 830);
  for (long long offset : {1000LL, 1LL << 40, -(1LL << 40), 9223372036854775807LL}) {
    ui->texts.clear();
    ui->draw_license(offset);
    ASSERT_EQ(ui->texts.size(), 2u) << offset;
    EXPECT_EQ(ui->texts[0].text, "게임 안내");
    EXPECT_EQ(ui->texts[1].text, "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다.");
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
    clear();
    s.draw();
    EXPECT_TRUE(test_support::any_pixel_differs(surface, s.inked, background)) << s.name;
    test_support::save_picture(surface, std::string("ui_") + s.name);
  }
  // The veil lightens what lies under it.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  ui->draw_level_complete({}, false);
  const Color veiled = test_support::pixel_at(surface, 5, 5);
  EXPECT_EQ(veiled.r, 215 * 255 / 255);
}
