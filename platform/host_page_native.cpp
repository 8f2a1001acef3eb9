// The desktop side of the hosting page contract: there is no page, so there are no canvas
// metrics, and nothing is touched to find that out.
#include "platform/host_page.h"

std::optional<CanvasMetrics> get_web_canvas_metrics() { return std::nullopt; }

HostPage* host_page() { return nullptr; }

void persist_files(const std::string&) {}
