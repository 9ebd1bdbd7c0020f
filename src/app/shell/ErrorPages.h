// The error page: the publisher's template "error.html" filled with an error type, a severity and
// a message, and the message texts of the reference errors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vm {

// The template of the error page, inside the Data folder.
inline constexpr const char* kErrorTemplateName = "error.html";

// Error types and severities (indexes into the two text tables).
inline constexpr std::uint8_t etNone = 0;
inline constexpr std::uint8_t etConfiguration = 1;
inline constexpr std::uint8_t etUnknownReference = 2;

// The texts of the tables: 1 "Configuration Error", 2 "Unknown Scripture Reference"; "" for 0
// and any other index.
std::string ErrorTypeText(std::uint8_t index);
// 1 "We're sorry, but the program is unable to continue ...", 2 "Opps, the program has
// encountered an error."; "" otherwise.
std::string ErrorSeverityText(std::uint8_t index);

// The error state while a page is produced.
struct TErrorState {
  std::uint8_t ErrorType = etNone;
  std::uint8_t ErrorSeverity = etNone;
  std::string ErrorMessage;  // may contain HTML
};

// The replacement of one template tag (compared without regard to case): "ErrorType",
// "ErrorSeverity" give the table texts, "ErrorMessage" the message unchanged; "" otherwise.
std::string PageProducerHTMLTag(const TErrorState& state, std::string_view tag);

// Fills a template: every tag "<#Name params...>" is replaced by tag(Name); a "<#" without a
// closing ">" is kept as text. ("a<#X y=1>b" with X -> "1" gives "a1b".)
std::string ProduceTemplate(std::string_view text,
                            const std::function<std::string(std::string_view)>& tag);

// The publisher's page sheet an error page takes when its template styles nothing itself.
inline constexpr const char* kPublisherPageSheet = "pages.css";
// `page` with `css` in a style element at the start of its head (of the page when it has no
// head), unless the page has a style element or a linked sheet of its own, or `css` is empty.
std::string WithPageStyle(const std::string& page, const std::string& css);

// The messages of the reference errors; `text` is escaped here ("<b>" + escaped text + "</b>").
std::string UnparsableReferenceMessage(std::string_view text);
std::string UnlocatedReferenceMessage(std::string_view text);

// Start-up and book messages.
inline constexpr const char* kMsgInvalidBookID = "Invalid Book ID in config file.";
inline constexpr const char* kMsgNoAboutPage = "No about page, or file not found.";
inline constexpr const char* kMsgBookNotInstalled =
    "Book specified in config file is not installed.";
inline constexpr const char* kMsgNotABible = "The specified book is not a Bible.";

}  // namespace vm
