/*
 * Builds the help text by joining fixed Korean text, the usage lines of the call and watch
 * commands and one entry per option from HostOptionList, so an option added there appears here by
 * itself.
 */
#include "hosts/usage_text.h"

#include "app/command_line.h"
#include "hosts/host_options.h"

namespace quarvel {

std::string UsageText() {
  std::string text =
      "사용법:\n"
      "  quarvel [옵션] [파일...]     창을 엽니다 (화면이 없으면 브라우저 방식)\n"
      "  quarvel -- 파일...           '-'로 시작하는 이름도 파일로 엽니다\n"
      "  quarvel --browser [옵션]     브라우저 방식으로 엽니다\n"
      "  " + std::string(kCallUsage) + "\n"
      "                               작업 하나를 실행하고 JSON 결과를 씁니다\n"
      "  quarvel call --list          작업과 인수의 목록을 씁니다\n"
      "  " + std::string(kWatchUsage) + "\n"
      "  " + std::string(kWatchConfigUsage) + "\n"
      "                               받는 폴더의 작업 파일로 표지를 만듭니다\n"
      "                               (quarvel watch --help)\n"
      "\n"
      "파일: PDF는 파일 목록에 넣고, .qrvx 설정 문서는 불러옵니다.\n"
      "\n"
      "옵션:\n";
  for (const OptionInfo& o : HostOptionList()) {
    std::string names = *o.alias ? std::string(o.alias) + ", " + o.name : std::string("    ") + o.name;
    if (*o.value) names += std::string(" ") + o.value;
    text += "  " + names;
    // The help starts after 29 bytes: two of indent and 27 for the names. Names of 20 bytes get 7
    // spaces; names of 27 or more put the help on the next line, behind 29 spaces.
    text += names.size() < 27 ? std::string(27 - names.size(), ' ') : std::string("\n") + std::string(29, ' ');
    text += std::string(o.help) + "\n";
  }
  text +=
      "\n"
      "종료 상태:\n"
      "  0  성공\n"
      "  1  작업, 창 또는 호스트가 실패했습니다 (까닭은 표준 오류에)\n"
      "  2  명령줄이 잘못되었습니다 (아무것도 하지 않았습니다)\n"
      "\n"
      "자세한 내용: man quarvel\n";
  return text;
}

}  // namespace quarvel
