// Files are opened, read, written and looked at only in core/files* and
// platform/: there the rules for FIFOs, symbolic links, atomic replacement and
// the live-file register hold once for the whole program. A raw disk call
// anywhere else in src/ escapes them, so it fails this test with its file and
// line.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;

// What only the file door may use.
const std::vector<std::string> kDiskCalls = {
    "::open(",       "::stat(",         "fopen",           "std::ofstream",        "std::ifstream",
    "std::fstream",  "std::filesystem", "#include <filesystem>", "#include <fstream>",
};

// The places that are the file door (paths relative to src/).
bool IsFileDoor(const std::string& rel) {
  return rel.rfind("core/files", 0) == 0 || rel.rfind("platform/", 0) == 0;
}

// `text` with the contents of // and /* */ comments blanked out (line breaks
// kept, so that line numbers stay right). String and character literals are
// kept as they are, so that "http://" does not start a comment.
std::string WithoutComments(const std::string& text) {
  std::string out = text;
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == 'R' && next == '"' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                                                   text[i - 1] == '_'))) {
          // A raw string: kept whole up to its closing )delimiter".
          const size_t open = text.find('(', i + 2);
          if (open == std::string::npos) return out;
          const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
          const size_t end = text.find(close, open);
          if (end == std::string::npos) return out;
          i = end + close.size() - 1;
        } else if (c == '/' && next == '/') state = kLine;
        else if (c == '/' && next == '*') state = kBlock;
        else if (c == '"') state = kString;
        else if (c == '\'') state = kChar;
        if (state == kLine || state == kBlock) out[i] = out[i + 1] = ' ', ++i;
        break;
      case kLine:
        if (c == '\n') state = kCode;
        else out[i] = ' ';
        break;
      case kBlock:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = kCode;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case kString:
      case kChar:
        if (c == '\\') ++i;
        else if ((state == kString && c == '"') || (state == kChar && c == '\'') || c == '\n') state = kCode;
        break;
    }
  }
  return out;
}

// "line: call" for every disk call in the code of `text`.
std::vector<std::string> DiskCallsIn(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream lines(WithoutComments(text));
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    for (const std::string& call : kDiskCalls) {
      if (line.find(call) != std::string::npos) found.push_back(std::to_string(number) + ": " + call);
    }
  }
  return found;
}

TEST(DiskCalls, OnlyTheFileDoorTouchesTheDisk) {
  const fs::path src = testing::SourceDir() / "src";
  int scanned = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cc" && ext != ".h") continue;
    const std::string rel = fs::relative(entry.path(), src).string();
    if (IsFileDoor(rel)) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    ++scanned;
    for (const std::string& at : DiskCallsIn(text.str())) {
      ADD_FAILURE() << "src/" << rel << ":" << at << " (use core/files.h or core/paths.h)";
    }
  }
  EXPECT_GT(scanned, 50);
}

TEST(DiskCalls, FindsCallsInCodeAndNotInComments) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"int fd = ::open(p.c_str(), O_RDONLY);\n", {"1: ::open("}},
      {"x;\nFILE* f = std::fopen(p, \"rb\");\n", {"2: fopen"}},
      {"#include <fstream>\nstd::ifstream in(p);\n", {"1: #include <fstream>", "2: std::ifstream"}},
      {"namespace fs = std::filesystem;\nif (::stat(p, &st)) {}\n", {"1: std::filesystem", "2: ::stat("}},
      {"std::ofstream out(p);  // not std::ifstream\n", {"1: std::ofstream"}},
      {"// std::ofstream out(p);\n", {}},
      {"/* ::open(\n fopen */ int x;\n", {}},
      {"/** a */ y; /* b */ std::fstream f;\n", {"1: std::fstream"}},
      {"url = \"http://x\"; ::open(p, 0);\n", {"1: ::open("}},
      {"c = '\"'; fopen(p, \"r\");\n", {"1: fopen"}},
      {"s = \"a\\\"//\"; std::ifstream i;\n", {"1: std::ifstream"}},
      {"ReadFile(path); fd.Close(); OpenForWriting(p, m);\n", {}},
      {"s = R\"(\" // )\"; fopen(p);\n", {"1: fopen"}},
      {"s = R\"(a \"\n// b)\"; fopen(p);\n", {"2: fopen"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DiskCallsIn(c.text), c.found) << c.text;
}

TEST(DiskCalls, TheFileDoorIsCoreFilesAndPlatform) {
  EXPECT_TRUE(IsFileDoor("core/files.cc"));
  EXPECT_TRUE(IsFileDoor("core/files_registry.h"));
  EXPECT_TRUE(IsFileDoor("platform/processes.cc"));
  EXPECT_FALSE(IsFileDoor("core/paths.cc"));
  EXPECT_FALSE(IsFileDoor("render/core/files.cc"));
  EXPECT_FALSE(IsFileDoor("print/platform_x.cc"));
}

}  // namespace
}  // namespace quarvel
