// Strict, forgiving JSON record decoding: missing keys and nulls keep the
// field's default, unknown keys are ignored, a value of the wrong type is an
// error naming the key.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/format.h"

namespace quarvel {

using Json = nlohmann::json;

// Decoders of single values; each returns false when the type does not fit.
inline bool DecodeValue(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
inline bool DecodeValue(const Json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
inline bool DecodeValue(const Json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}
inline bool DecodeValue(const Json& j, int64_t& out) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    if (j.is_number_unsigned() &&
        j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return false;
    out = j.get<int64_t>();
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::trunc(d) != d || std::fabs(d) > 9.0e15) return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}
inline bool DecodeValue(const Json& j, int& out) {
  int64_t v = 0;
  if (!DecodeValue(j, v) || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v);
  return true;
}

// Reads the fields of one JSON object; remembers the first failure.
class JsonRecordReader {
 public:
  JsonRecordReader(const Json& j, std::string_view what) : j_(j), what_(what) {
    if (!j.is_object() && !j.is_null()) fail_ = Errorf("%s: 객체가 필요합니다", {what_});
  }

  template <class T>
  JsonRecordReader& Field(const char* key, T& out) {
    if (!ok() || !j_.is_object()) return *this;
    auto it = j_.find(key);
    if (it == j_.end() || it->is_null()) return *this;
    if (!DecodeValue(*it, out)) fail_ = Errorf("%s: \"%s\" 값의 형식이 잘못되었습니다", {what_, key});
    return *this;
  }

  // A list of values or records; records are decoded with `decode`
  // (Status decode(const Json&, T&)).
  template <class T, class F>
  JsonRecordReader& List(const char* key, std::vector<T>& out, F decode) {
    if (!ok() || !j_.is_object()) return *this;
    auto it = j_.find(key);
    if (it == j_.end() || it->is_null()) return *this;
    if (!it->is_array()) {
      fail_ = Errorf("%s: \"%s\" 값은 목록이어야 합니다", {what_, key});
      return *this;
    }
    out.clear();
    for (const auto& item : *it) {
      T v{};
      Status s = decode(item, v);
      if (!s) {
        fail_ = s.error();
        return *this;
      }
      out.push_back(std::move(v));
    }
    return *this;
  }

  // A list of plain values (texts, numbers, booleans).
  template <class T>
  JsonRecordReader& List(const char* key, std::vector<T>& out) {
    const std::string what = what_, name = key;
    return List(key, out, [what, name](const Json& item, T& v) -> Status {
      if (!DecodeValue(item, v)) return Errorf("%s: \"%s\" 값의 형식이 잘못되었습니다", {what, name});
      return Status::Ok();
    });
  }

  bool ok() const { return fail_.ok(); }
  Status status() const { return fail_; }

 private:
  const Json& j_;
  std::string what_;
  Status fail_;
};

// One field list per record, walked by both decoding and encoding:
//
//   template <class R, class F> void Fields(R& rec, F&& field) {
//     field("pageLabel", rec.PageLabel);
//     field("coverPages", rec.CoverPages);   // a list of values or of records
//   }
//   Status DecodeJson(const Json& j, Rec& r) { return DecodeRecord(j, "Rec", r, RecFields); }
//   Json EncodeJson(const Rec& r) { return EncodeRecord(r, RecFields); }
//
// Records inside a record (or in its lists) are decoded and encoded with
// their own DecodeJson and EncodeJson, found by argument-dependent lookup.
namespace json_record_detail {

template <class T>
constexpr bool kPlainValue = std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                             std::is_same_v<T, double> || std::is_same_v<T, int> ||
                             std::is_same_v<T, int64_t>;

template <class T>
void Read(JsonRecordReader& r, const char* key, T& member) {
  r.Field(key, member);
}
template <class T>
void Read(JsonRecordReader& r, const char* key, std::vector<T>& member) {
  if constexpr (kPlainValue<T>) {
    r.List(key, member);
  } else {
    r.List(key, member, [](const Json& item, T& v) { return DecodeJson(item, v); });
  }
}

template <class T>
Json Write(const T& member) {
  if constexpr (kPlainValue<T>) {
    return Json(member);
  } else {
    return EncodeJson(member);
  }
}
template <class T>
Json Write(const std::vector<T>& member) {
  Json list = Json::array();
  for (const T& item : member) list.push_back(Write(item));
  return list;
}

}  // namespace json_record_detail

// Decodes `rec` from `j` through its field list; absent keys keep the values
// `rec` has.
template <class R, class FieldsFn>
Status DecodeRecordInto(const Json& j, std::string_view what, R& rec, FieldsFn fields) {
  JsonRecordReader reader(j, what);
  fields(rec, [&](const char* key, auto& member) { json_record_detail::Read(reader, key, member); });
  return reader.status();
}

// The same with `rec` starting from its defaults.
template <class R, class FieldsFn>
Status DecodeRecord(const Json& j, std::string_view what, R& rec, FieldsFn fields) {
  rec = R{};
  return DecodeRecordInto(j, what, rec, fields);
}

// Encodes every field of `rec` through its field list.
template <class R, class FieldsFn>
Json EncodeRecord(const R& rec, FieldsFn fields) {
  Json out = Json::object();
  fields(rec, [&](const char* key, const auto& member) { out[key] = json_record_detail::Write(member); });
  return out;
}

}  // namespace quarvel
