/*
 * Reads the clock once and formats both strings from that reading, so the pair stays consistent
 * even at midnight.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace melotar {

std::pair<std::string, std::string> LocalDateAndTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  char time[16];
  std::strftime(date, sizeof date, "%m-%d-%Y", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return {date, time};
}

}  // namespace melotar
