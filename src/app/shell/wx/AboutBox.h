// Help > About: a small modal dialog showing the publisher's about page in a browser of its own
// (links are followed inside it; it has no context menu), a notice line centred under the page
// and an OK button.
#pragma once

#include <wx/dialog.h>

#include <memory>
#include <string>

class wxButton;
class wxPanel;
class wxStaticText;

namespace vm {

class TWebViewBrowser;

// The notice line under the about page: the program and its copyright holder.
wxString DefaultAboutNotice();

class TAboutBox : public wxDialog {
 public:
  // Designed client size.
  static constexpr int kDesignedWidth = 377;
  static constexpr int kDesignedHeight = 215;

  // Creates the dialog (caption "About") centred on `parent`, its browser navigating to the page
  // file `pagePath`. A `width` or `height` above 0 replaces the designed size of the dialog; the
  // browser grows with it, the notice and the button keep to the bottom (and right) edge.
  TAboutBox(wxWindow* parent, const std::string& pagePath, int width, int height,
            const wxString& notice = DefaultAboutNotice());
  ~TAboutBox() override;

  TWebViewBrowser& Browser() { return *browser_; }
  wxPanel* BrowserPanel() const { return browserPanel_; }
  wxStaticText* CopyrightLabel() const { return copyrightLabel_; }
  wxButton* OKButton() const { return okButton_; }

 private:
  void LayOut();

  wxPanel* browserPanel_ = nullptr;
  wxStaticText* copyrightLabel_ = nullptr;
  wxButton* okButton_ = nullptr;
  std::shared_ptr<TWebViewBrowser> browser_;
};

// Shows the about box for `pagePath` modally and destroys it when it closes.
void ShowAbout(wxWindow* parent, const std::string& pagePath, int width, int height);

}  // namespace vm
