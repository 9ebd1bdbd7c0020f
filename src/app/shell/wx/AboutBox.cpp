/*
 * Builds the about dialog around an embedded browser. The constructor creates the controls,
 * applies the requested size, places them through LayOut and only then starts loading the page;
 * later size events run LayOut again. ShowAbout keeps the dialog on the stack, so it ends with
 * that call.
 */
#include "app/shell/wx/AboutBox.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include "app/shell/wx/WebViewBrowser.h"

namespace vm {

wxString DefaultAboutNotice() {
  return wxString::FromUTF8("Vellumark Reader \xC2\xA9 The Vellumark developers");
}

TAboutBox::TAboutBox(wxWindow* parent, const std::string& pagePath, int width, int height,
                     const wxString& notice)
    : wxDialog(parent, wxID_ANY, "About", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  SetClientSize(kDesignedWidth, kDesignedHeight);
  browserPanel_ = new wxPanel(this, wxID_ANY, wxPoint(8, 8), wxSize(361, 153), wxBORDER_NONE);
  copyrightLabel_ = new wxStaticText(this, wxID_ANY, notice, wxPoint(46, 164));
  okButton_ = new wxButton(this, wxID_OK, "OK", wxPoint(295, 183), wxSize(75, 25));
  okButton_->SetDefault();

  browser_ = std::make_shared<TWebViewBrowser>(browserPanel_);
  browser_->EnableContextMenu(false);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(browser_->View(), 1, wxEXPAND);
  browserPanel_->SetSizer(sizer);

  // Zero or less keeps that dimension; these sizes include the caption and frame, unlike the
  // designed client size.
  if (width > 0 || height > 0) {
    const wxSize size = GetSize();
    SetSize(width > 0 ? width : size.x, height > 0 ? height : size.y);
  }
  // The sizing above happened before the size handler was bound, so the first placement is made
  // directly.
  LayOut();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOut();
    event.Skip();
  });
  CentreOnParent();
  browser_->Navigate(pagePath);
}

// Drops this reference while the browser's panel still exists; the wxDialog base destroys the
// child windows afterwards.
TAboutBox::~TAboutBox() { browser_.reset(); }

void TAboutBox::LayOut() {
  const wxSize client = GetClientSize();
  // A 377 x 215 client area gives the designed 361 x 153; the clamp keeps a very small window from
  // asking for a negative size.
  browserPanel_->SetSize(8, 8, std::max(0, client.x - 16), std::max(0, client.y - 62));
  browserPanel_->Layout();
  const wxSize label = copyrightLabel_->GetBestSize();
  copyrightLabel_->SetSize((client.x - label.x) / 2, client.y - 51, label.x, label.y);
  okButton_->Move(client.x - 82, client.y - 32);
}

void ShowAbout(wxWindow* parent, const std::string& pagePath, int width, int height) {
  TAboutBox box(parent, pagePath, width, height);
  box.ShowModal();
}

}  // namespace vm
