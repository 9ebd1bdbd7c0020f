#include "app/shell/wx/ClipboardData.h"

#include <cstring>

namespace vm {

namespace {
// What browsers put before a copied fragment, so that a program pasting it reads UTF-8.
constexpr const char* kCharsetDeclaration =
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">";
}  // namespace

THtmlClipboardData::THtmlClipboardData(const std::string& html)
    : wxDataObjectSimple(wxDataFormat(wxDF_HTML)), bytes_(kCharsetDeclaration + html) {}

bool THtmlClipboardData::GetDataHere(void* buffer) const {
  if (!bytes_.empty()) std::memcpy(buffer, bytes_.data(), bytes_.size());
  return true;
}

bool THtmlClipboardData::SetData(size_t length, const void* buffer) {
  bytes_.assign(static_cast<const char*>(buffer), length);
  return true;
}

}  // namespace vm
