// The one table of backend operations: name -> handler(JSON argument array)
// -> JSON result or error. The window, the browser host and the command line
// all call operations through it.
//
// Handlers are usually registered with Add(name, callable): the callable's
// parameters are decoded from the argument array by position (integers, reals,
// booleans, texts, and records that have a DecodeJson overload), and its
// result is encoded to JSON (values, records with an EncodeJson overload,
// Result<T>, Status or void -> null). A wrong argument count or type is an
// error naming the operation; the callable is not run. Each operation also
// keeps what its argument array holds, for `quarvel call --list`: the JSON
// type of each position ("string", "integer", "number", "boolean") or the
// record's name ("CoverParams"), taken from the callable's parameters.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/format.h"
#include "core/json_fields.h"

namespace quarvel {

using OpResult = Result<Json>;
using OpHandler = std::function<OpResult(const Json& args)>;

namespace op_detail {

template <class T>
Status DecodeArg(const Json& j, T& out) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                std::is_same_v<T, double> || std::is_same_v<T, int> ||
                std::is_same_v<T, int64_t>) {
    if (!DecodeValue(j, out)) return Error("형식이 맞지 않습니다");
    return Status::Ok();
  } else {
    return DecodeJson(j, out);  // found by argument-dependent lookup
  }
}

template <class T>
Json EncodeResult(const T& v) {
  if constexpr (std::is_constructible_v<Json, const T&> && !std::is_class_v<T>) {
    return Json(v);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Json>) {
    return Json(v);
  } else {
    return EncodeJson(v);  // found by argument-dependent lookup
  }
}

template <class T>
struct ResultTraits {
  static OpResult Wrap(T&& v) { return EncodeResult(v); }
};
template <class T>
struct ResultTraits<Result<T>> {
  static OpResult Wrap(Result<T>&& r) {
    if (!r) return r.error();
    return EncodeResult(r.value());
  }
};
template <>
struct ResultTraits<Status> {
  static OpResult Wrap(Status&& s) {
    if (!s) return s.error();
    return Json(nullptr);
  }
};

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> {
  using Ret = R;
  using Args = std::tuple<std::decay_t<P>...>;
};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> {
  using Ret = R;
  using Args = std::tuple<std::decay_t<P>...>;
};
template <class R, class... P>
struct Signature<R (*)(P...)> {
  using Ret = R;
  using Args = std::tuple<std::decay_t<P>...>;
};

// The name of a record type without its namespace ("CoverParams").
std::string RecordTypeName(const std::type_info& type);

template <class T>
std::string ArgumentName() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_integral_v<T>) {
    return "integer";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "number";
  } else if constexpr (std::is_same_v<T, Json>) {
    return "JSON";
  } else {
    return RecordTypeName(typeid(T));
  }
}

template <class Tuple>
struct ArgumentNames;
template <class... T>
struct ArgumentNames<std::tuple<T...>> {
  static std::vector<std::string> Get() { return {ArgumentName<T>()...}; }
};

template <class Tuple, size_t... I>
Status DecodeAll(const std::string& name, const Json& args, Tuple& out,
                 std::index_sequence<I...>) {
  Status st;
  auto one = [&](auto& slot, size_t index) {
    if (!st) return;
    Status s = DecodeArg(args[index], slot);
    if (!s) {
      st = Errorf("%s: %d번째 인수가 잘못되었습니다: %w",
                  {name, static_cast<int>(index + 1), s.error()});
    }
  };
  (one(std::get<I>(out), I), ...);
  (void)one;
  return st;
}

}  // namespace op_detail

class OperationTable {
 public:
  // Registers a raw handler; the name must not be taken yet. `arguments`
  // describes its argument array as Add() does, a trailing "?" marking an
  // argument that may be left out ("integer?").
  void AddRaw(const std::string& name, OpHandler handler, std::vector<std::string> arguments = {});

  // Registers a callable whose parameters and result are converted as
  // described at the top of this file.
  template <class F>
  void Add(const std::string& name, F fn) {
    using Sig = op_detail::Signature<std::decay_t<F>>;
    using Args = typename Sig::Args;
    using Ret = typename Sig::Ret;
    constexpr size_t kCount = std::tuple_size_v<Args>;
    AddRaw(name, [name, fn](const Json& args) -> OpResult {
      if (args.size() != kCount) {
        return Errorf("%s: 인수 %d개가 필요하지만 %d개를 받았습니다",
                      {name, static_cast<int>(kCount), static_cast<int>(args.size())});
      }
      Args decoded{};
      Status st = op_detail::DecodeAll(name, args, decoded, std::make_index_sequence<kCount>{});
      if (!st) return st.error();
      if constexpr (std::is_void_v<Ret>) {
        std::apply(fn, std::move(decoded));
        return Json(nullptr);
      } else {
        return op_detail::ResultTraits<Ret>::Wrap(std::apply(fn, std::move(decoded)));
      }
    }, op_detail::ArgumentNames<Args>::Get());
  }

  // Runs the named operation. `args` must be a JSON array (null counts as no
  // arguments). Never throws: an exception of a handler becomes an error.
  OpResult Call(const std::string& name, const Json& args) const;

  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;
  // What the argument array of `name` holds, in order (empty for none or an
  // unknown name).
  std::vector<std::string> Arguments(const std::string& name) const;

 private:
  struct Entry {
    OpHandler handler;
    std::vector<std::string> arguments;
  };
  std::map<std::string, Entry> handlers_;
};

}  // namespace quarvel
