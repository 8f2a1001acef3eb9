// The browser side of the hosting page contract: reads `window.__quarnCanvasMetrics`, calls
// `window.__quarnGameUi`, and asks the page's log store to keep written files in the
// browser's storage. Every call into the page is an EM_JS function whose body catches
// whatever the page throws, so a missing, replaced or failing page never stops the frame loop.
#include <emscripten/emscripten.h>

#include <array>
#include <cassert>
#include <string>

#include "platform/host_page.h"

namespace {

// The metrics' members in the order the reader fills them.
constexpr int METRIC_COUNT = 8;

// Page value kinds as the JavaScript side reports them; the order of PageValue::Kind.
constexpr int KIND_NONE = 0;
constexpr int KIND_BOOLEAN = 1;
constexpr int KIND_NUMBER = 2;
constexpr int KIND_TEXT = 3;
constexpr int KIND_OTHER = 4;

// The longest text taken from consumeAction(), in UTF-8 bytes. Action names are a few
// letters; a longer text is no action, and is not copied, so a page cannot make the program
// allocate memory of its choosing.
constexpr int MAX_PAGE_TEXT_BYTES = 4096;

}  // namespace

// Fills `values` with the members that are finite numbers; gives a bit per member present
// (bit i for values[i]), or -1 when the page has no metrics object or reading it failed.
EM_JS(int, nubello_read_canvas_metrics, (double* values), {
  try {
    var metrics = window.__quarnCanvasMetrics;
    if (metrics === null || typeof metrics !== "object") return -1;
    var names = ["left", "top", "width", "height", "clientX", "clientY", "viewportWidth",
                 "viewportHeight"];
    var present = 0;
    for (var i = 0; i < names.length; i++) {
      var value = metrics[names[i]];
      if (typeof value === "number" && isFinite(value)) {
        HEAPF64[(values >> 3) + i] = value;
        present |= 1 << i;
      }
    }
    return present;
  } catch (e) {
    return -1;
  }
});

EM_JS(int, nubello_has_game_ui, (), {
  try {
    var ui = window.__quarnGameUi;
    return ui !== null && typeof ui === "object" ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, nubello_focus_canvas, (), {
  try {
    var ui = window.__quarnGameUi;
    if (ui !== null && typeof ui === "object" && typeof ui.focusCanvas === "function") {
      ui.focusCanvas();
    }
  } catch (e) {
  }
});

// Calls consumeAction() and classifies its result. A boolean or number goes to `number_out`
// (1 or 0 for a boolean); the text of a text, or the text form of any other value, is kept
// on the module until nubello_take_page_text copies it, and its UTF-8 length goes to
// `length_out`. A text of more than `max_bytes` UTF-8 bytes counts as nothing.
EM_JS(int, nubello_consume_action, (double* number_out, int* length_out, int max_bytes), {
  var kinds = {none: 0, boolean: 1, number: 2, text: 3, other: 4};
  Module["nubelloPageText"] = "";
  HEAP32[length_out >> 2] = 0;
  var value;
  try {
    var ui = window.__quarnGameUi;
    if (ui === null || typeof ui !== "object" || typeof ui.consumeAction !== "function") {
      return kinds.none;
    }
    value = ui.consumeAction();
  } catch (e) {
    return kinds.none;
  }
  if (value === undefined || value === null) return kinds.none;
  if (typeof value === "boolean") {
    HEAPF64[number_out >> 3] = value ? 1 : 0;
    return kinds.boolean;
  }
  if (typeof value === "number") {
    HEAPF64[number_out >> 3] = value;
    return kinds.number;
  }
  var text = "";
  var kind = kinds.other;
  if (typeof value === "string") {
    text = value;
    kind = kinds.text;
  } else {
    try {
      text = String(value);
    } catch (e) {
      text = "";
    }
  }
  // A UTF-16 unit is at least one UTF-8 byte, so a text this long is over the limit.
  if (text.length > max_bytes) return kinds.none;
  var length = lengthBytesUTF8(text);
  if (length > max_bytes) return kinds.none;
  Module["nubelloPageText"] = text;
  HEAP32[length_out >> 2] = length;
  return kind;
});

// Copies the kept text into `buffer` of `capacity` bytes (its terminating zero included)
// and forgets it.
EM_JS(void, nubello_take_page_text, (char* buffer, int capacity), {
  var text = Module["nubelloPageText"] || "";
  Module["nubelloPageText"] = "";
  stringToUTF8(text, buffer, capacity);
});

EM_JS(void, nubello_set_state, (const char* text, int length), {
  try {
    var ui = window.__quarnGameUi;
    if (ui !== null && typeof ui === "object" && typeof ui.setState === "function") {
      ui.setState(UTF8ToString(text, length));
    }
  } catch (e) {
  }
});

// Asks the page's log store to save the files under `directory` in the browser's storage.
// Without a store the files stay in this page's memory only: writing the whole folder back
// from here would overwrite what other tabs of the game saved meanwhile. A store that fails
// is reported in one line.
EM_JS(void, nubello_persist_files, (const char* directory), {
  var store;
  try {
    store = window.__quarnLogStore;
  } catch (e) {
    return;
  }
  if (store === null || typeof store !== "object") return;
  try {
    if (typeof store.save === "function") store.save(UTF8ToString(directory));
  } catch (e) {
    err("session log: cannot save files in the browser: " + e);
  }
});

std::optional<CanvasMetrics> get_web_canvas_metrics() {
  std::array<double, METRIC_COUNT> values{};
  const int present = nubello_read_canvas_metrics(values.data());
  if (present < 0) return std::nullopt;
  const auto member = [&](int index) -> std::optional<double> {
    if ((present & (1 << index)) == 0) return std::nullopt;
    return values[static_cast<std::size_t>(index)];
  };
  return CanvasMetrics{member(0), member(1), member(2), member(3),
                       member(4), member(5), member(6), member(7)};
}

namespace {

// The real page: every method goes through the EM_JS calls above, which find the page's
// object anew each time.
class BrowserPage final : public HostPage {
 public:
  bool has_game_ui() override { return nubello_has_game_ui() != 0; }

  void focus_canvas() override { nubello_focus_canvas(); }

  PageValue consume_action() override {
    double number = 0;
    int length = 0;
    const int kind = nubello_consume_action(&number, &length, MAX_PAGE_TEXT_BYTES);
    PageValue value;
    switch (kind) {
      case KIND_BOOLEAN:
        value.kind = PageValue::Kind::boolean;
        value.boolean = number != 0;
        break;
      case KIND_NUMBER:
        value.kind = PageValue::Kind::number;
        value.number = number;
        break;
      case KIND_TEXT:
      case KIND_OTHER: {
        value.kind = kind == KIND_TEXT ? PageValue::Kind::text : PageValue::Kind::other;
        // The length came first, so the buffer always holds the whole text and its zero.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        nubello_take_page_text(text.data(), static_cast<int>(text.size()));
        text.resize(static_cast<std::size_t>(length));
        value.text = std::move(text);
        break;
      }
      case KIND_NONE:
        break;
      default:
        assert(false && "the page reader gives only the five known kinds");
        break;
    }
    return value;
  }

  void set_state(const std::string& text) override {
    nubello_set_state(text.c_str(), static_cast<int>(text.size()));
  }
};

}  // namespace

HostPage* host_page() {
  // One page per run; it holds no state of its own.
  static BrowserPage page;
  return &page;
}

void persist_files(const std::string& directory) { nubello_persist_files(directory.c_str()); }
