// The markup flavour of a copy on the clipboard ("text/html", UTF-8).
//
// wx 3.2.2's wxHTMLDataObject writes past the end of the buffer GTK hands it when the flavour is
// asked for (the heap was found corrupt in its GetDataHere when a copy of John 3:16-17 was
// pasted). This object writes exactly the bytes whose number it gave.
#pragma once

#include <wx/dataobj.h>

#include <string>

namespace vm {

class THtmlClipboardData : public wxDataObjectSimple {
 public:
  // `html` is a fragment in UTF-8; the flavour's bytes are a charset declaration and `html`.
  explicit THtmlClipboardData(const std::string& html);

  size_t GetDataSize() const override { return bytes_.size(); }
  bool GetDataHere(void* buffer) const override;
  bool SetData(size_t length, const void* buffer) override;

 private:
  std::string bytes_;
};

}  // namespace vm
