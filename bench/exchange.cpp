/*
 * Hands out one Exchange per kind, built on its first request and owned by a static map until the
 * process ends. A kind that failed to start is remembered with its error, so later requests return
 * that error without trying to set the kind up again.
 */
#include "exchange.h"

#include <map>
#include <memory>

namespace tcudv::bench {

Exchange* GetExchange(const std::string& kind, std::string& error) {
  static std::map<std::string, std::unique_ptr<Exchange>> started;
  static std::map<std::string, std::string> failed;
  if (auto it = started.find(kind); it != started.end()) return it->second.get();
  if (auto it = failed.find(kind); it != failed.end()) {
    error = it->second;
    return nullptr;
  }
  Exchange* exchange = nullptr;
  if (kind == "read" || kind == "write") {
    exchange = StartDriverExchange(kind == "write", error);
  } else if (kind == "floor") {
    exchange = StartFloorExchange(error);
  } else if (kind == "libmodbus") {
    exchange = StartModbusExchange(error);
  } else {
    error = "no exchange called " + kind;
  }
  if (exchange == nullptr) {
    failed[kind] = error;
    return nullptr;
  }
  started[kind].reset(exchange);
  return exchange;
}

}  // namespace tcudv::bench
