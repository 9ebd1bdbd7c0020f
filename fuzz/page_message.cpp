// Messages posted by a page to the page script's handler, from arbitrary bytes: any page can post
// one, so parsing must refuse what is not a message without crashing or exhausting the stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/shell/Browser.h"
#include "app/shell/wx/ScriptValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TPageMessage message;
  (void)ParsePageMessage(text, message);
  try {
    (void)ParseScriptValue(text).Int();
  } catch (const EBrowserError&) {
  }
  return 0;
}
