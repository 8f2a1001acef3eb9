// The progress screen's layout and drawing: at the smallest and the largest logical size every
// text stays on the screen and clear of every other text and bar, even with the widest
// numbers and a long report path; bars are as long as their share; a long path wraps and
// gives way in the middle; and the screen drawn for real, with and without a record.
#include "ui/progress_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/constants.h"
#include "content/language.h"
#include "tests/test_support.h"
#include "ui/ui.h"

namespace {

struct Fonts {
  std::unique_ptr<Font> large, medium, small;
};

Fonts fonts_for(const ChoiceSettings& settings) {
  return {test_support::open_test_font(settings.FONT_SIZE_LARGE),
          test_support::open_test_font(settings.FONT_SIZE_MEDIUM),
          test_support::open_test_font(settings.FONT_SIZE_SMALL)};
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool inside(const Rect& inner, int width, int height) {
  return inner.x >= 0 && inner.y >= 0 && inner.right() <= width && inner.bottom() <= height;
}

// The widest numbers a view can hold: ten sessions of a whole game, a long path.
ProgressView full_view() {
  const LanguageManager text;
  ProgressView view;
  view.title = text.get_text("progress_title");
  view.empty = false;
  view.last_header = text.get_text("progress_last");
  view.recent_header = fill_placeholders(text.get_text("progress_recent"), {{"n", "10"}});
  const char* kinds[] = {"kind_feeling", "kind_intent", "kind_false_belief"};
  for (int k = 0; k < 3; ++k) {
    ProgressKindRow row;
    row.label = text.get_text(kinds[k]);
    row.last = {
        true, 0.75,
        fill_placeholders(text.get_text("progress_count"), {{"total", "40"}, {"right", "30"}})};
    row.recent = {
        true, 1.0,
        fill_placeholders(text.get_text("progress_count"), {{"total", "400"}, {"right", "400"}})};
    view.kinds.push_back(row);
  }
  view.kinds[2].last = {false, 0, text.get_text("progress_not_asked")};
  view.trend_title = text.get_text("progress_trend");
  for (int i = 0; i < 10; ++i) {
    view.trend.push_back(
        {i / 9.0, std::to_string(i * 100 / 9) + "%", "12/" + std::to_string(20 + i)});
  }
  view.trend[0].value_text = "100%";
  view.report_line = fill_placeholders(
      text.get_text("progress_report"),
      {{"path",
        "/home/어르신/아주/긴/폴더/이름이/여러/번/겹쳐/있는/곳/games/nubello/build/session_logs/"
        "orbela_75_theory_of_mind_report.html"}});
  view.back_hint = text.get_text("progress_back");
  return view;
}

ProgressView empty_view() {
  const LanguageManager text;
  ProgressView view;
  view.title = text.get_text("progress_title");
  view.empty = true;
  view.empty_text = text.get_text("progress_empty");
  view.empty_hint = text.get_text("progress_empty_hint");
  view.report_line = text.get_text("progress_report_missing");
  view.back_hint = text.get_text("progress_back");
  return view;
}

class ProgressScreen : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    test_support::ensure_sdl();
    settings = make_settings(GetParam());
    fonts = fonts_for(settings);
  }
  ProgressLayout layout(const ProgressView& view) const {
    return layout_progress_screen(view, *fonts.large, *fonts.medium, *fonts.small,
                                  settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT);
  }
  ChoiceSettings settings;
  Fonts fonts;
};

// Every text inside the screen, no two texts overlapping, no text over a bar.
void expect_clear(const ProgressLayout& layout, int width, int height) {
  for (std::size_t i = 0; i < layout.texts.size(); ++i) {
    const ProgressText& a = layout.texts[i];
    EXPECT_TRUE(inside(a.box, width, height)) << a.text;
    for (std::size_t j = i + 1; j < layout.texts.size(); ++j) {
      EXPECT_FALSE(overlap(a.box, layout.texts[j].box)) << a.text << " | " << layout.texts[j].text;
    }
    for (const ProgressBarShape& bar : layout.bars) {
      EXPECT_FALSE(overlap(a.box, bar.track)) << a.text;
    }
  }
  for (const ProgressBarShape& bar : layout.bars) EXPECT_TRUE(inside(bar.track, width, height));
}

const ProgressText* find_text(const ProgressLayout& layout, std::string_view text) {
  for (const ProgressText& placed : layout.texts) {
    if (placed.text == text) return &placed;
  }
  return nullptr;
}

}  // namespace

TEST_P(ProgressScreen, EveryTextStaysOnTheScreenAndClearOfTheRest) {
  const int width = settings.SCREEN_WIDTH;
  const int height = settings.SCREEN_HEIGHT;
  const ProgressView view = full_view();
  const ProgressLayout full = layout(view);
  expect_clear(full, width, height);
  // Every number is written: the counts beside the bars and the shares over the sessions.
  for (const ProgressKindRow& row : view.kinds) {
    EXPECT_NE(find_text(full, row.label), nullptr);
    EXPECT_NE(find_text(full, row.last.text), nullptr) << row.last.text;
    EXPECT_NE(find_text(full, row.recent.text), nullptr) << row.recent.text;
  }
  for (const ProgressTrendColumn& column : view.trend) {
    EXPECT_NE(find_text(full, column.value_text), nullptr) << column.value_text;
    EXPECT_NE(find_text(full, column.date_text), nullptr) << column.date_text;
  }
  // The report's place takes two lines above the way back, and still shows where its path
  // begins and the file's name.
  const ProgressText* back = find_text(full, view.back_hint);
  ASSERT_NE(back, nullptr);
  std::vector<const ProgressText*> report;
  for (const ProgressText& placed : full.texts) {
    if (placed.font == fonts.small.get() && placed.color_key == "BLACK" &&
        placed.box.y > full.rules.front().y && placed.box.y < back->box.y) {
      report.push_back(&placed);
    }
  }
  ASSERT_EQ(report.size(), 2u);
  EXPECT_TRUE(report.front()->text.starts_with("보호자용 보고서 파일:"));
  EXPECT_TRUE(report.back()->text.starts_with("/home/어르신/")) << report.back()->text;
  EXPECT_NE(report.back()->text.find("\xE2\x80\xA6"), std::string::npos);
  EXPECT_TRUE(report.back()->text.ends_with("orbela_75_theory_of_mind_report.html"));

  expect_clear(layout(empty_view()), width, height);
}

TEST_P(ProgressScreen, BarsAreAsLongAsTheirShare) {
  const ProgressLayout full = layout(full_view());
  // Three kinds: five bars beside numbers (one kind was not asked last time), then ten
  // sessions.
  ASSERT_EQ(full.bars.size(), 15u);
  const double shares[] = {0.75, 1.0, 0.75, 1.0, 1.0};
  for (int i = 0; i < 5; ++i) {
    const ProgressBarShape& bar = full.bars[static_cast<std::size_t>(i)];
    const Rect inner = bar.track.inflate(-8, -8);
    const double share = shares[i];
    EXPECT_NEAR(bar.fill.width, share * inner.width, 1.0);
    EXPECT_GE(bar.track.height, settings.FONT_SIZE_MEDIUM - 4) << "large bars";
  }
  // The sessions' bars stand on one line, all as tall, and are filled from the bottom as far
  // as their share.
  const ProgressBarShape& lowest = full.bars[5];
  const ProgressBarShape& highest = full.bars[14];
  EXPECT_EQ(lowest.fill.height, 0);
  EXPECT_EQ(lowest.track,
            (Rect{lowest.track.x, highest.track.y, highest.track.width, highest.track.height}));
  EXPECT_GE(highest.track.height, 48);
  EXPECT_EQ(highest.fill, highest.track.inflate(-8, -8));
  for (int i = 6; i < 14; ++i) {
    const ProgressBarShape& bar = full.bars[static_cast<std::size_t>(i)];
    const Rect inner = bar.track.inflate(-8, -8);
    EXPECT_NEAR(bar.fill.height, inner.height * (i - 5) / 9.0, 1.0);
    EXPECT_EQ(bar.fill.bottom(), inner.bottom());
    EXPECT_GT(bar.track.x, full.bars[static_cast<std::size_t>(i) - 1].track.right())
        << "side by side";
  }
}

TEST_P(ProgressScreen, DrawnForRealWithAndWithoutARecord) {
  const LanguageManager lang;
  Screen screen(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT);
  UIRenderer renderer(screen, lang, settings);
  SDL_Surface* surface = screen.surface();
  const Color background = settings.COLORS.get("BACKGROUND");
  const std::string size =
      std::to_string(settings.SCREEN_WIDTH) + "x" + std::to_string(settings.SCREEN_HEIGHT);
  const ProgressView view = full_view();
  SDL_FillRect(surface, nullptr,
               SDL_MapRGB(surface->format, background.r, background.g, background.b));
  renderer.draw_progress(view);
  test_support::save_picture(surface, "progress_" + size);

  // A bar of 3 in 4 is filled in the bar colour three quarters of the way, then white.
  const ProgressLayout placed =
      layout_progress_screen(view, *renderer.font_large, *renderer.font_medium,
                             *renderer.font_small, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT);
  const ProgressBarShape& bar = placed.bars[0];
  const Color fill = settings.COLORS.get("HEADER");
  EXPECT_EQ(test_support::pixel_at(surface, bar.fill.x + bar.fill.width / 2, bar.fill.centery()),
            fill);
  EXPECT_EQ(test_support::pixel_at(surface, bar.fill.right() + 10, bar.fill.centery()),
            settings.COLORS.get("WHITE"));
  // The title shows.
  EXPECT_TRUE(test_support::any_pixel_differs(surface, placed.texts[0].box, background));

  SDL_FillRect(surface, nullptr,
               SDL_MapRGB(surface->format, background.r, background.g, background.b));
  renderer.draw_progress(empty_view());
  test_support::save_picture(surface, "progress_empty_" + size);
  const ProgressLayout empty =
      layout_progress_screen(empty_view(), *renderer.font_large, *renderer.font_medium,
                             *renderer.font_small, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT);
  EXPECT_TRUE(empty.bars.empty());
  const ProgressText* message = find_text(empty, lang.get_text("progress_empty"));
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(test_support::any_pixel_differs(surface, message->box, background));
}

// What the counts leave out stands above the report's place, in full sentences, with the bars
// and with the message of an empty record alike, clear of every other text.
TEST_P(ProgressScreen, ANoticeOfWhatWasLeftOutFitsWithTheRest) {
  const LanguageManager text;
  const std::string path =
      "/home/어르신/아주/긴/폴더/이름이/여러/번/겹쳐/있는/곳/games/nubello/build/session_logs/"
      "orbela_75_theory_of_mind_sessions.csv";
  const std::string notice =
      fill_placeholders(text.get_text("progress_unreadable"), {{"files", path}}) + " " +
      fill_placeholders(text.get_text("progress_skipped"), {{"n", "12"}});
  for (ProgressView view : {full_view(), empty_view()}) {
    SCOPED_TRACE(view.empty ? "empty" : "full");
    view.notice = notice;
    const ProgressLayout placed = layout(view);
    expect_clear(placed, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT);
    // The notice's lines, placed one after another from its first.
    std::string shown;
    std::size_t first = 0;
    while (first < placed.texts.size() &&
           !placed.texts[first].text.starts_with("기록"))
      ++first;
    for (std::size_t i = first; i < placed.texts.size() && i < first + 3; ++i) {
      shown += placed.texts[i].text;
      if (shown.ends_with("셌습니다.")) break;
    }
    EXPECT_TRUE(shown.starts_with("기록")) << shown;
    // Where the rows leave room for three lines, the whole sentence and the file's place show;
    // on a small screen with a full record one line keeps its beginning and its end.
    if (view.empty || settings.SCREEN_HEIGHT >= 900) {
      EXPECT_TRUE(shown.starts_with("기록 파일을 읽지 못했습니다:")) << shown;
      EXPECT_NE(shown.find("/home/어르신/"), std::string::npos) << shown;
      EXPECT_NE(shown.find("sessions.csv"), std::string::npos) << shown;
    }
    EXPECT_TRUE(shown.ends_with("12개는 빼고 셌습니다.")) << shown;
    if (view.empty) {
      EXPECT_NE(find_text(placed, view.empty_text), nullptr);
    } else {
      EXPECT_EQ(placed.bars.size(), 3u * 2u - 1u + view.trend.size()) << "one kind not asked";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProgressScreen, ProgressScreen,
                         ::testing::Values(ScreenSize{1100, 740}, ScreenSize{1440, 900}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(ProgressScreenWrap, LongLinesBreakAtSpacesThenSeparatorsThenAnywhere) {
  test_support::ensure_sdl();
  const auto font = test_support::open_test_font(28);
  struct Case {
    const char* name;
    std::string text;
    int width;
    int max_lines;
    std::size_t lines;
  };
  const Case cases[] = {
      {"short", "보호자용 보고서", 600, 2, 1},
      {"words", "보호자용 보고서 파일은 게임을 마치면 만들어집니다 그러니 한 번 해 보세요", 400, 3,
       3},
      {"a path", "/home/user/games/nubello/build/session_logs/orbela_75_theory_of_mind_report.html",
       500, 2, 2},
      {"one long word", std::string(120, 'x'), 300, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = wrap_long_text(c.text, *font, c.width, c.max_lines);
    ASSERT_EQ(lines.size(), c.lines);
    for (const std::string& line : lines) EXPECT_LE(font->size(line).width, c.width) << line;
  }
  // A path that needs more room than it has keeps its end: the last line gives way in its
  // middle.
  const std::string path =
      "/home/user/a/very/long/folder/name/that/goes/on/and/on/and/on/without/an/end/in/sight/"
      "for/a/long/while/yet/and/then/some/more/games/nubello/build/session_logs/"
      "orbela_75_theory_of_mind_report.html";
  const std::vector<std::string> lines = wrap_long_text(path, *font, 900, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("/home/user/"));
  // Separators are where the first line broke.
  EXPECT_TRUE(lines[0].ends_with("/")) << lines[0];
  // The second line goes on where the first stopped, then gives way in its middle.
  const std::size_t mark = lines[1].find("\xE2\x80\xA6");
  ASSERT_NE(mark, std::string::npos);
  EXPECT_EQ(path.substr(lines[0].size(), mark), lines[1].substr(0, mark));
  EXPECT_TRUE(lines[1].ends_with("orbela_75_theory_of_mind_report.html")) << lines[1];
  EXPECT_LE(font->size(lines[1]).width, 900);
  // Korean text is never cut inside a character.
  for (const std::string& line :
       wrap_long_text(std::string(40, ' ') + "가나다라마바사아자차카타파하"
                                             "가나다라마바사아자차카타파하",
                      *font, 200, 5)) {
    for (std::size_t i = 0; i < line.size();) {
      const auto lead = static_cast<unsigned char>(line[i]);
      ASSERT_TRUE(lead < 0x80 || lead >= 0xC0) << "a line begins inside a character";
      i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
  }
}
