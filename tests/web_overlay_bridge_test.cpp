// The page bridge: what the page's consumeAction values mean, the page object looked up on
// every call, and the hand-over that skips repeated texts and never retries a failed one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/web_overlay_fixtures.h"
#include "web/web_dom_overlay.h"

using namespace web_dom_overlay;
using namespace web_overlay_fixtures;

namespace {

StatePayload payload_with_toast(std::string toast) {
  StatePayload payload;
  payload.hudVisible = true;
  payload.toastText = std::move(toast);
  return payload;
}

}  // namespace

TEST(WebOverlayBridge, ConsumeActionTurnsPageValuesIntoActions) {
  struct Case {
    const char* name;
    PageValue value;
    std::optional<std::string> action;
  };
  const Case cases[] = {
      {"nothing", PageValue{}, std::nullopt},
      {"empty text", text_value(""), std::nullopt},
      {"false", boolean_value(false), std::nullopt},
      {"zero", number_value(0), std::nullopt},
      {"negative zero", number_value(-0.0), std::nullopt},
      {"NaN", number_value(std::nan("")), std::nullopt},
      {"an object with an empty text form", other_value(""), std::nullopt},
      {"start", text_value("start"), "start"},
      {"text kept as it is", text_value(" menu "), " menu "},
      {"Korean text", text_value("다음"), "다음"},
      {"five", number_value(5), "5"},
      {"negative whole number", number_value(-12), "-12"},
      {"large whole number", number_value(1e20), "100000000000000000000"},
      {"fraction", number_value(2.5), "2.5"},
      {"true", boolean_value(true), "true"},
      {"an object's text form", other_value("[object Object]"), "[object Object]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePage page;
    page.pending.push_back(c.value);
    BrowserOverlayBridge bridge(&page);
    EXPECT_EQ(bridge.consume_action(), c.action);
    EXPECT_EQ(page.consume_calls, 1);
  }
}

TEST(WebOverlayBridge, WithoutAPageEveryOperationDoesNothing) {
  BrowserOverlayBridge bridge(nullptr);
  bridge.focus();
  EXPECT_EQ(bridge.consume_action(), std::nullopt);
  bridge.sync(payload_with_toast("a"));
  EXPECT_EQ(bridge._cache, std::nullopt);
}

// A page that has not published its object (or removed it) is not called at all, so an action
// it holds is not lost; the object is looked up again on every call.
TEST(WebOverlayBridge, PageObjectIsLookedUpOnEveryCall) {
  FakePage page;
  page.game_ui = false;
  page.pending.push_back(text_value("start"));
  BrowserOverlayBridge bridge(&page);

  bridge.focus();
  EXPECT_EQ(bridge.consume_action(), std::nullopt);
  bridge.sync(payload_with_toast("a"));
  EXPECT_EQ(page.focus_calls, 0);
  EXPECT_EQ(page.consume_calls, 0);
  EXPECT_TRUE(page.set_state_calls.empty());
  EXPECT_EQ(bridge._cache, std::nullopt);  // nothing remembered while there is no page

  page.game_ui = true;
  bridge.focus();
  EXPECT_EQ(page.focus_calls, 1);
  EXPECT_EQ(bridge.consume_action(), "start");

  page.game_ui = false;
  bridge.focus();
  EXPECT_EQ(page.focus_calls, 1);
}

TEST(WebOverlayBridge, IdenticalPayloadsAreHandedOverOnce) {
  FakePage page;
  BrowserOverlayBridge bridge(&page);
  const StatePayload first = payload_with_toast("a");
  const StatePayload second = payload_with_toast("b");

  bridge.sync(first);
  bridge.sync(first);
  EXPECT_EQ(page.received, std::vector<std::string>{encode_payload(first)});

  bridge.sync(second);
  bridge.sync(second);
  bridge.sync(first);  // equal to an earlier text, but not to the last one handed over
  EXPECT_EQ(page.received, (std::vector<std::string>{encode_payload(first), encode_payload(second),
                                                     encode_payload(first)}));
  EXPECT_EQ(bridge._cache, encode_payload(first));
}

TEST(WebOverlayBridge, FailedHandOverIsNotRetriedWithTheSameText) {
  FakePage page;
  page.failing = true;
  BrowserOverlayBridge bridge(&page);
  const StatePayload first = payload_with_toast("a");
  const StatePayload second = payload_with_toast("b");

  bridge.sync(first);
  EXPECT_EQ(page.set_state_calls.size(), 1u);
  EXPECT_TRUE(page.received.empty());
  EXPECT_EQ(bridge._cache, encode_payload(first));

  bridge.sync(first);
  page.failing = false;
  bridge.sync(first);
  EXPECT_EQ(page.set_state_calls.size(), 1u);

  bridge.sync(second);
  EXPECT_EQ(page.received, std::vector<std::string>{encode_payload(second)});
}

TEST(WebOverlayBridge, PageObjectAppearingLaterGetsTheNextDifferentPayload) {
  FakePage page;
  page.game_ui = false;
  BrowserOverlayBridge bridge(&page);
  const StatePayload first = payload_with_toast("a");
  const StatePayload second = payload_with_toast("b");

  bridge.sync(first);
  EXPECT_TRUE(page.set_state_calls.empty());

  page.game_ui = true;  // the page publishes its object: the first payload goes over
  bridge.sync(first);
  EXPECT_EQ(page.received, std::vector<std::string>{encode_payload(first)});

  page.game_ui = false;  // the page replaces its object while the screen stands still
  bridge.sync(second);   // not handed over and not remembered
  page.game_ui = true;
  bridge.sync(first);    // equal to the last text handed over
  EXPECT_EQ(page.received.size(), 1u);

  bridge.sync(second);
  EXPECT_EQ(page.received, (std::vector<std::string>{encode_payload(first), encode_payload(second)}));
}

TEST(WebOverlayBridge, FailingPageCallsLeaveTheProgramRunning) {
  FakePage page;
  page.failing = true;
  page.pending.push_back(text_value("start"));
  BrowserOverlayBridge bridge(&page);
  bridge.focus();
  EXPECT_EQ(bridge.consume_action(), std::nullopt);
  EXPECT_EQ(page.focus_calls, 0);
  page.failing = false;
  EXPECT_EQ(bridge.consume_action(), "start");
}
