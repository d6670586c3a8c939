/*
 * Feeds names or destinations plus a default name to printerList and compares the whole resulting
 * vector, so order, duplicates and dropped entries are checked along with the flags. A table
 * drives the form that takes plain names; a second test passes destinations that carry a state.
 * The last test encodes printers as JSON and compares parsed values, except for the empty list,
 * whose text is checked.
 */
#include "print/printer.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

struct ListCase {
  const char* name;
  std::vector<std::string> names;
  // Trimmed and matched ignoring case, so it can mark several entries: "same" flags both "Same"
  // printers. With only blank names it becomes the single entry itself, but beside a real name an
  // unmatched default adds nothing.
  std::string defaultName;
  std::vector<Printer> expected;
};

TEST(PrinterList, TrimsSkipsBlanksAndMarksTheDefault) {
  const std::vector<ListCase> cases = {
      {"nothing installed, no default", {}, "", {}},
      {"blank names only, default known", {" ", "\t", ""}, "Office", {{"Office", true}}},
      {"names trimmed, default matched ignoring case",
       {"  Laser A  ", "inkjet"},
       " INKJET ",
       {{"Laser A", false}, {"inkjet", true}}},
      {"duplicates kept in order", {"Same", "Other", "Same"}, "same",
       {{"Same", true}, {"Other", false}, {"Same", true}}},
      {"no default set", {"A", "B"}, "", {{"A", false}, {"B", false}}},
      {"default not among the names", {"A"}, "Gone", {{"A", false}}},
      {"letter case beyond ASCII", {"Äpfel-Drucker", "사무실 프린터"}, "äPFEL-drucker",
       {{"Äpfel-Drucker", true}, {"사무실 프린터", false}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printerList(c.names, c.defaultName), c.expected) << c.name;
  }
}

TEST(PrinterList, KeepsEachPrintersState) {
  using D = DestinationState;
  // The blank entry goes together with its Stopped state, so Ink keeps its own; Plain names no
  // state and comes out Ready.
  const auto list = printerList(
      std::vector<Destination>{{" Laser ", D::Paused}, {"", D::Stopped}, {"Ink", D::Stopped}, {"Plain"}},
      "ink");
  EXPECT_EQ(list, (std::vector<Printer>{{"Laser", false, D::Paused}, {"Ink", true, D::Stopped},
                                        {"Plain", false, D::Ready}}));
}

TEST(PrinterList, EncodesNameDefaultFlagAndState) {
  Json j = EncodeJson(std::vector<Printer>{
      {"A", true}, {"B", false, DestinationState::Paused}, {"C", false, DestinationState::Stopped}});
  EXPECT_EQ(j, Json::parse(R"([{"isDefault":true,"name":"A","state":"ready"},
                              {"isDefault":false,"name":"B","state":"paused"},
                              {"isDefault":false,"name":"C","state":"stopped"}])"));
  EXPECT_EQ(EncodeJson(std::vector<Printer>{}).dump(), "[]");
}

}  // namespace
}  // namespace quarvel
