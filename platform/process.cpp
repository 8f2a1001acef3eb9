// What the process says to the player, the same on every system: the text of a message box.
#include "platform/process.h"

std::string message_box_text(std::string_view summary, const std::vector<std::string>& lines) {
  std::string box(summary);
  if (!box.empty() && !lines.empty()) box += "\n\n" + std::string(REPORT_DETAILS_HEADING);
  for (const std::string& line : lines) {
    if (!box.empty()) box += "\n\n";
    box += line;
  }
  return box;
}
