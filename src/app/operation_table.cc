/*
 * Keeps the operations by name and runs them. AddRaw fills the map, and Call looks up a name,
 * checks the shape of the arguments and turns whatever the handler throws into an error result.
 */
#include "app/operation_table.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

namespace quarvel {

namespace op_detail {

// The demangled text is malloc memory, hence std::free. For "quarvel::CoverParams" the last "::"
// is at 7, so substr(9) gives "CoverParams". If demangling fails, the raw type name is used.
std::string RecordTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && readable ? readable.get() : type.name();
  size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace op_detail

void OperationTable::AddRaw(const std::string& name, OpHandler handler,
                            std::vector<std::string> arguments) {
  // emplace leaves an existing entry untouched and reports false, so a duplicate name throws and
  // the first handler stays.
  if (!handlers_.emplace(name, Entry{std::move(handler), std::move(arguments)}).second) {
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
    return it->second.handler(list);
  } catch (const std::exception& e) {
    return Errorf("%s: 내부 오류: %s", {name, e.what()});
  } catch (...) {
    return Errorf("%s: 내부 오류", {name});
  }
}

bool OperationTable::Has(const std::string& name) const { return handlers_.count(name) > 0; }

std::vector<std::string> OperationTable::Arguments(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? std::vector<std::string>{} : it->second.arguments;
}

// The names come out sorted, as std::map iterates in key order.
std::vector<std::string> OperationTable::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : handlers_) out.push_back(name);
  return out;
}

}  // namespace quarvel
