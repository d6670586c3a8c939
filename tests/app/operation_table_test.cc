/*
 * Exercises the table that finds a C++ callable by name and calls it with a JSON array of
 * arguments. Three tests fill a bare OperationTable with small lambdas and look at decoded
 * arguments, the encoded result, and the kind and text of errors. The last goes through App, whose
 * operations take whole records, to see how JSON objects are turned into them.
 */
#include "app/operation_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/app.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(OperationTable, DecodesArgumentsAndEncodesResults) {
  OperationTable ops;
  // std::to_string prints a double with six decimals, so 1.5 is expected back as 1.500000.
  ops.Add("Join", [](std::string a, int n, bool b, double d) {
    return a + ":" + std::to_string(n) + ":" + (b ? "y" : "n") + ":" + std::to_string(d);
  });
  auto r = ops.Call("Join", Json::parse(R"(["x", 3, true, 1.5])"));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value(), "x:3:y:1.500000");
}

// The kind a handler gives comes out of the table unchanged, for a Result, a
// Status and a wrapped cause; a bad argument is a plain failure.
TEST(OperationTable, HandlerErrorsKeepTheirKind) {
  OperationTable ops;
  ops.Add("Cancelled", []() -> Result<int> { return Error(ErrorKind::kCancelled, "취소했습니다"); });
  ops.Add("Busy", []() -> Status { return Error(ErrorKind::kBusy, "이미 진행 중입니다"); });
  ops.Add("Wrapped", []() -> Status {
    // The outer error names no kind of its own, so the kNetwork expected below has to come from
    // the wrapped cause.
    return Errorf("다운로드 실패: %w", {Error(ErrorKind::kNetwork, "연결이 끊겼습니다")});
  });
  ops.Add("Count", [](int n) { return n; });
  const std::pair<const char*, ErrorKind> cases[] = {
      {"Cancelled", ErrorKind::kCancelled},
      {"Busy", ErrorKind::kBusy},
      {"Wrapped", ErrorKind::kNetwork},
  };
  for (const auto& [name, kind] : cases) {
    auto r = ops.Call(name, Json::array());
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error().kind(), kind) << name;
  }
  auto bad = ops.Call("Count", Json::array({"x"}));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), ErrorKind::kFailed);
}

TEST(OperationTable, BadCallsAreClearErrors) {
  OperationTable ops;
  ops.Add("Count", [](int n) { return n; });
  ops.Add("Fails", []() -> Result<int> { return Error("실패했습니다"); });
  ops.Add("Throws", []() -> int { throw std::runtime_error("boom"); });
  struct Case {
    const char* name;
    Json args;
    const char* wantPart;
  };
  // Nothing is converted to fit: for an int parameter "7", true and 1.5 are each refused, and the
  // message counts positions from 1. The last row shows that an exception thrown by a handler
  // comes back as an error carrying its what() text instead of leaving Call.
  const Case cases[] = {
      {"Nope", Json::array(), "알 수 없는 작업입니다: Nope"},
      {"Count", Json::array(), "인수 1개가 필요하지만 0개를"},
      {"Count", Json::array({1, 2}), "인수 1개가 필요하지만 2개를"},
      {"Count", Json::array({"7"}), "1번째 인수가 잘못되었습니다"},
      {"Count", Json::array({true}), "1번째 인수가 잘못되었습니다"},
      {"Count", Json::array({1.5}), "1번째 인수가 잘못되었습니다"},
      {"Count", Json::object(), "JSON 배열"},
      {"Fails", Json::array(), "실패했습니다"},
      {"Throws", Json::array(), "boom"},
  };
  for (const auto& c : cases) {
    auto r = ops.Call(c.name, c.args);
    ASSERT_FALSE(r.ok()) << c.name << " " << c.args.dump();
    EXPECT_NE(r.error().message().find(c.wantPart), std::string::npos)
        << c.name << " " << c.args.dump() << " -> " << r.error().message();
  }
}

TEST(OperationTable, RecordArgumentsIgnoreUnknownKeysAndRejectWrongTypes) {
  // Both folders are declared before app and so outlive it; the configuration path given to app
  // lies in dir.
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("q.cfg")});
  auto ok = app.Call("SaveAppConfig",
                     Json::parse(R"([{"programName":"P","winX":-1,"somethingNew":[1,2]}])"));
  EXPECT_TRUE(ok.ok());
  auto bad = app.Call("SaveAppConfig", Json::parse(R"([{"winX":"left"}])"));
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message().find("winX"), std::string::npos);
  // The outer array is the argument list, so the count of one is right; the record itself is a
  // list and not an object.
  auto notObject = app.Call("MakeCoverQuiet", Json::parse(R"([[1,2,3]])"));
  EXPECT_FALSE(notObject.ok());
}

}  // namespace
}  // namespace quarvel
