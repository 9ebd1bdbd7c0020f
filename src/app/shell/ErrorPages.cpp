/*
 * Fills an HTML template with the texts of an error and words the messages for reference errors.
 * ProduceTemplate scans the template and asks a callback for the text of each tag;
 * PageProducerHTMLTag answers such a request from a TErrorState, looking up type and severity by
 * index. Nothing is escaped on that path, so a message must arrive with foreign text already
 * escaped, as the two reference messages do with HtmlEscape. WithPageStyle works on a whole page
 * and needs no error state.
 */
#include "app/shell/ErrorPages.h"

#include <cctype>

#include "common/util/HtmlText.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string ErrorTypeText(std::uint8_t index) {
  switch (index) {
    case etConfiguration:
      return "Configuration Error";
    case etUnknownReference:
      return "Unknown Scripture Reference";
    default:
      return "";
  }
}

std::string ErrorSeverityText(std::uint8_t index) {
  switch (index) {
    case etConfiguration:
      return "We're sorry, but the program is unable to continue due to a problem in the way the "
             "program has been configured.";
    case etUnknownReference:
      return "Opps, the program has encountered an error.";
    default:
      return "";
  }
}

std::string PageProducerHTMLTag(const TErrorState& state, std::string_view tag) {
  if (EqualsNoCase(tag, "ErrorType")) return ErrorTypeText(state.ErrorType);
  if (EqualsNoCase(tag, "ErrorSeverity")) return ErrorSeverityText(state.ErrorSeverity);
  if (EqualsNoCase(tag, "ErrorMessage")) return state.ErrorMessage;
  return "";
}

std::string ProduceTemplate(std::string_view text,
                            const std::function<std::string(std::string_view)>& tag) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find("<#", i);
    // Leaving the loop keeps i at the start of the uncopied tail, which the last append adds
    // verbatim; a template without tags comes back unchanged.
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('>', open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    std::string_view inner = text.substr(open + 2, close - open - 2);
    std::size_t nameEnd = 0;
    while (nameEnd < inner.size() && !IsTagBlank(inner[nameEnd])) ++nameEnd;
    // The name stops at the first blank, so parameters are dropped, and "<#>" asks for an empty
    // name.
    out += tag(inner.substr(0, nameEnd));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

std::string UnparsableReferenceMessage(std::string_view text) {
  return "The program wasn't able to understand <b>" + HtmlEscape(text) + "</b> " +
         "as a scripture reference. You may enter Bible book names using " +
         "shortened references such as \"Jn\" for \"John\", etc.";
}

std::string UnlocatedReferenceMessage(std::string_view text) {
  return "The program wasn't able to locate <b>" + HtmlEscape(text) + "</b> " + "in this book";
}

std::string WithPageStyle(const std::string& page, const std::string& css) {
  if (css.empty()) return page;
  // The lowercase copy has the same length as the page, so an offset found in it is valid in
  // `page` too.
  std::string lower = page;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("<style") != std::string::npos || lower.find("stylesheet") != std::string::npos)
    return page;
  std::string style = "<style>\n" + css + "\n</style>\n";
  std::size_t at = lower.find("<head");
  // Skips the head tag's attributes, so the style lands after the closing ">"; without one, the
  // style goes before the whole page.
  if (at != std::string::npos) at = lower.find('>', at);
  if (at == std::string::npos) return style + page;
  return page.substr(0, at + 1) + "\n" + style + page.substr(at + 1);
}

}  // namespace vm
