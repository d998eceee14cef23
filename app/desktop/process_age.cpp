#include "app/desktop/process_age.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace hp::app {

std::optional<double> processAgeSeconds() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  // The command name in parentheses may hold spaces and ')': the fields are counted after the last one.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field;) ++i;  // field 22 is the start time, in clock ticks after boot
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  timespec now{};
  long perSecond = sysconf(_SC_CLK_TCK);
  if (perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(ticks) / double(perSecond);
}

}  // namespace hp::app
