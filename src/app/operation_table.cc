/*
 * Stores handlers by name and runs them, turning bad arguments and exceptions into error results.
 * The map has no lock, so registration must be finished before calls arrive from several threads.
 */
#include "app/operation_table.h"

#include <exception>
#include <stdexcept>

namespace quarvel {

void OperationTable::AddRaw(const std::string& name, OpHandler handler) {
  // emplace leaves an existing entry untouched, so a duplicate name throws at registration and
  // does not replace the first handler.
  if (!handlers_.emplace(name, std::move(handler)).second) {
    throw std::logic_error("operation registered twice: " + name);
  }
}

OpResult OperationTable::Call(const std::string& name, const Json& args) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return Errorf("알 수 없는 작업입니다: %s", {name});
  // Both branches are references: the arguments are never copied (a deeply
  // nested value would be copied recursively).
  static const Json kNoArguments = Json::array();
  const Json& list = args.is_null() ? kNoArguments : args;
  if (!list.is_array()) return Errorf("%s: 인수는 JSON 배열이어야 합니다", {name});
  try {
    return it->second(list);
  } catch (const std::exception& e) {
    return Errorf("%s: 내부 오류: %s", {name, e.what()});
  } catch (...) {
    return Errorf("%s: 내부 오류", {name});
  }
}

bool OperationTable::Has(const std::string& name) const { return handlers_.count(name) > 0; }

std::vector<std::string> OperationTable::Names() const {
  std::vector<std::string> out;
  // The map is ordered, so names come out sorted, not in registration order.
  for (const auto& [name, _] : handlers_) out.push_back(name);
  return out;
}

}  // namespace quarvel
