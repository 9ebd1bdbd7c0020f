#include "app/shell/wx/WebViewBrowser.h"

#include <webkit2/webkit2.h>
#include <wx/frame.h>
#include <wx/time.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "app/shell/wx/ScriptValues.h"
#include "common/util/StrUtils.h"

namespace vm {

extern const char* const kPageScript;  // page_script.js, embedded at build time
// reading_place.js: keeps the reading place of a chapter page across layout changes.
extern const char* const kReadingPlaceScript;

namespace {

constexpr const char* kMessageHandler = "vm";
// The page script runs in a script world of its own: a page's scripts cannot see it, call it, post
// its messages or redefine what it reads (document.URL, the DOM's methods).
constexpr const char* kScriptWorld = "vellumark";
// A program-started load that WebKit has not begun after this long is taken as refused.
constexpr long long kLoadStartTimeoutMs = 10000;

WebKitWebView* NativeView(wxWebView* view) {
  return view ? WEBKIT_WEB_VIEW(view->GetNativeBackend()) : nullptr;
}

// Whether the view's history offers a step back (CanStepBack: the start-up about:blank is none).
bool HistoryCanGoBack(wxWebView* view) {
  WebKitWebView* native = NativeView(view);
  if (!native) return view && view->CanGoBack();
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(native);
  GList* back = webkit_back_forward_list_get_back_list(history);
  const int behind = static_cast<int>(g_list_length(back));
  g_list_free(back);
  WebKitBackForwardListItem* oldest =
      behind > 0 ? webkit_back_forward_list_get_nth_item(history, -behind) : nullptr;
  const char* uri = oldest ? webkit_back_forward_list_item_get_uri(oldest) : nullptr;
  return CanStepBack(behind, uri ? uri : "");
}

struct TEvaluation {
  bool Done = false;
  bool Ok = false;
  std::string Text;
};

void EvaluationFinished(GObject* source, GAsyncResult* result, gpointer data) {
  auto* e = static_cast<TEvaluation*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    e->Ok = true;
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
      char* text = jsc_value_to_string(value);
      e->Text = text ? text : "";
      g_free(text);
    }
    g_object_unref(value);
  } else {
    e->Text = error ? error->message : "Script failed";
    if (error) g_error_free(error);
  }
  e->Done = true;
}

TBrowserRect RectOf(const TScriptValue& v) {
  if (v.Items.size() != 4) throw EBrowserError("Malformed rectangle from the page");
  return {v.Items[0].Int(), v.Items[1].Int(), v.Items[2].Int(), v.Items[3].Int()};
}

}  // namespace

// The channel to the page script of one web view, shared by every handle the view gave out.
class TScriptBridge {
 public:
  wxWebView* View = nullptr;
  TWebViewBrowser* Owner = nullptr;  // null once the browser object is gone
  int Depth = 0;  // script calls in progress (calls nest when an event handler calls back)
  std::map<std::pair<std::string, int>, TDocumentEventHandler> Handlers;
  std::function<void()> AfterOutermostCall;

  std::string Evaluate(const std::string& javascript) {
    WebKitWebView* web = NativeView(View);
    if (!web) throw EBrowserError("The browser pane is closed");
    g_object_ref(web);
    TEvaluation e;
    ++Depth;
    webkit_web_view_evaluate_javascript(web, javascript.data(), javascript.size(), kScriptWorld,
                                        nullptr, nullptr, EvaluationFinished, &e);
    // wxWebView::RunScript spins wxYield, which refuses to nest; a plain GLib iteration nests,
    // so document operations stay usable from handlers that run inside another wait.
    while (!e.Done) g_main_context_iteration(nullptr, TRUE);
    g_object_unref(web);
    if (--Depth == 0 && AfterOutermostCall) AfterOutermostCall();
    if (!e.Ok) throw EBrowserError(e.Text);
    return e.Text;
  }

  // One operation of the page script on the page named `token`.
  TScriptValue Call(const std::string& token, const char* op, const std::string& args) {
    const std::string result = Evaluate("window.__vm.run(" + QuoteScriptString(token) + "," +
                                        QuoteScriptString(op) + "," + args + ")");
    TScriptValue v = ParseScriptValue(result);
    if (v.Kind != TScriptValue::svArray || v.Items.empty())
      throw EBrowserError("Malformed script result");
    if (v.Items[0].Int() != 0) {
      const std::string name = v.Items.size() > 1 ? v.Items[1].String : "Error";
      const std::string message = v.Items.size() > 2 ? v.Items[2].String : "";
      throw EBrowserError(name + ": " + message, name == "SecurityError");
    }
    return v.Items.size() > 1 ? v.Items[1] : TScriptValue{};
  }
};

namespace {

// A page object: the bridge, the page it belongs to and its registry number.
class THandle {
 public:
  THandle(std::shared_ptr<TScriptBridge> bridge, std::string token, int id)
      : bridge_(std::move(bridge)), token_(std::move(token)), id_(id) {}

 protected:
  template <typename... A>
  TScriptValue Call(const char* op, const A&... args) {
    return bridge_->Call(token_, op, ScriptArgs(id_, args...));
  }
  template <typename T>
  std::shared_ptr<T> Wrap(const TScriptValue& v) {
    return v.Int() > 0 ? std::make_shared<T>(bridge_, token_, v.Int()) : nullptr;
  }
  template <typename T, typename I>
  std::vector<std::shared_ptr<I>> WrapAll(const TScriptValue& v) {
    std::vector<std::shared_ptr<I>> out;
    for (const TScriptValue& item : v.Items) out.push_back(Wrap<T>(item));
    return out;
  }
  // Objects listed as [number, text] pairs, each with its text.
  template <typename T, typename I>
  std::vector<std::shared_ptr<I>> WrapNamed(const TScriptValue& v) {
    std::vector<std::shared_ptr<I>> out;
    for (const TScriptValue& item : v.Items) {
      if (item.Kind != TScriptValue::svArray || item.Items.size() != 2 || item.Items[0].Int() <= 0)
        throw EBrowserError("Malformed object list from the page");
      out.push_back(
          std::make_shared<T>(bridge_, token_, item.Items[0].Int(), item.Items[1].String));
    }
    return out;
  }

  std::shared_ptr<TScriptBridge> bridge_;
  std::string token_;
  int id_;
};

class TWebElement : public IHTMLElement, public THandle {
 public:
  using THandle::THandle;
  int Id() const { return id_; }
  const std::string& Token() const { return token_; }
  std::string TagName() override { return Call("tagName").String; }
  std::string GetAttribute(const std::string& name) override {
    return Call("attribute", name).String;
  }
  std::string InnerText() override { return Call("innerText").String; }
  std::string InnerHTML() override { return Call("innerHTML").String; }
  void SetInnerHTML(const std::string& html) override { Call("setInnerHTML", html); }
  void SetStyle(const std::string& property, const std::string& value) override {
    Call("setStyle", property, value);
  }
  TBrowserRect BoundingRect() override { return RectOf(Call("rect")); }
  std::vector<TBrowserRect> ClientRects() override {
    std::vector<TBrowserRect> out;
    for (const TScriptValue& r : Call("clientRects").Items) out.push_back(RectOf(r));
    return out;
  }
  int ScrollHeight() override { return Call("scrollHeight").Int(); }
  std::shared_ptr<IHTMLElement> ParentElement() override {
    return Wrap<TWebElement>(Call("parent"));
  }
};

// The registry number of an element handle of this adapter, checked to belong to `token`.
int ElementId(const std::shared_ptr<IHTMLElement>& element, const std::string& token) {
  auto* e = dynamic_cast<TWebElement*>(element.get());
  if (!e) throw EBrowserError("Not an element of this browser");
  if (e->Token() != token) throw EBrowserError("The element belongs to another document");
  return e->Id();
}

// Style sheets and rules come with the text the shell looks them up by (a sheet's address, a
// rule's selector), read in the same call that lists them: restyling a page walks every rule,
// and one call per rule made that walk the slowest part of a page load.
class TWebStyleRule : public IHTMLStyleRule, public THandle {
 public:
  TWebStyleRule(std::shared_ptr<TScriptBridge> bridge, std::string token, int id,
                std::string selector)
      : THandle(std::move(bridge), std::move(token), id), selector_(std::move(selector)) {}
  std::string SelectorText() override { return selector_; }
  std::string Color() override { return Call("color").String; }
  void SetColor(const std::string& color) override { Call("setColor", color); }

 private:
  std::string selector_;
};

class TWebStyleSheet : public IHTMLStyleSheet, public THandle {
 public:
  TWebStyleSheet(std::shared_ptr<TScriptBridge> bridge, std::string token, int id, std::string href)
      : THandle(std::move(bridge), std::move(token), id), href_(std::move(href)) {}
  std::string Href() override { return href_; }
  void SetHref(const std::string& href) override {
    Call("setHref", href);
    href_ = href;
  }
  std::vector<std::shared_ptr<IHTMLStyleRule>> Rules() override {
    return WrapNamed<TWebStyleRule, IHTMLStyleRule>(Call("rules"));
  }
  void RemoveOwnerNode() override { Call("removeOwnerNode"); }

 private:
  std::string href_;
};

class TWebDocument;

class TWebWindow : public IHTMLWindow, public THandle {
 public:
  using THandle::THandle;
  void ScrollBy(int dx, int dy) override { Call("scrollBy", dx, dy); }
  int ScreenLeft() override { return ScreenOrigin().x; }
  int ScreenTop() override { return ScreenOrigin().y; }
  std::shared_ptr<IHTMLWindow> Parent() override { return Wrap<TWebWindow>(Call("parentWindow")); }
  std::shared_ptr<IHTMLElement> FrameElement() override {
    return Wrap<TWebElement>(Call("frameElement"));
  }
  std::shared_ptr<IHTMLDocument> Document() override;
  std::shared_ptr<IHTMLPopup> CreatePopup() override;

  // The screen position of this window's view: the web view's own, plus the frames' offsets.
  wxPoint ScreenOrigin() {
    const TScriptValue offset = Call("viewOffset");
    if (!bridge_->View) throw EBrowserError("The browser pane is closed");
    const wxPoint view = bridge_->View->GetScreenPosition();
    return {view.x + offset.Items.at(0).Int(), view.y + offset.Items.at(1).Int()};
  }
};

class TWebPopup : public IHTMLPopup, public THandle {
 public:
  TWebPopup(std::shared_ptr<TScriptBridge> bridge, std::string token, int id,
            std::shared_ptr<TWebWindow> owner)
      : THandle(std::move(bridge), std::move(token), id), owner_(std::move(owner)) {}
  std::shared_ptr<IHTMLDocument> Document() override;
  void Show(int x, int y, int width, int height) override {
    const wxPoint origin = owner_->ScreenOrigin();
    Call("showPopup", x - origin.x, y - origin.y, width, height);
  }
  void Hide() override { Call("hidePopup"); }
  bool IsOpen() override { return Call("popupOpen").Bool; }

 private:
  std::shared_ptr<TWebWindow> owner_;
};

class TWebDocument : public IHTMLDocument, public THandle {
 public:
  using THandle::THandle;
  std::string URL() override { return Call("url").String; }
  std::shared_ptr<IHTMLElement> GetElement(const std::string& nameOrId) override {
    return Wrap<TWebElement>(Call("element", nameOrId));
  }
  std::shared_ptr<IHTMLElement> Body() override { return Wrap<TWebElement>(Call("body")); }
  int BodyClientHeight() override { return Call("clientSize").Items.at(1).Int(); }
  int BodyClientWidth() override { return Call("clientSize").Items.at(0).Int(); }
  std::shared_ptr<IHTMLWindow> Window() override { return Wrap<TWebWindow>(Call("window")); }
  std::vector<std::shared_ptr<IHTMLWindow>> Frames() override {
    return WrapAll<TWebWindow, IHTMLWindow>(Call("frames"));
  }
  std::vector<std::shared_ptr<IHTMLStyleSheet>> StyleSheets() override {
    return WrapNamed<TWebStyleSheet, IHTMLStyleSheet>(Call("styleSheets"));
  }
  int Subscribe(TDocumentEventHandler handler) override {
    const int id = Call("subscribe").Int();
    bridge_->Handlers[{token_, id}] = std::move(handler);
    return id;
  }
  void Unsubscribe(int subscription) override {
    if (bridge_->Handlers.erase({token_, subscription}) == 0) return;
    // The page may be gone already; then its listeners went with it.
    try {
      bridge_->Call(token_, "unsubscribe", ScriptArgs(subscription));
    } catch (const EBrowserError&) {
    }
  }
  std::shared_ptr<IHTMLElement> NextElementWithClass(const std::shared_ptr<IHTMLElement>& after,
                                                     const std::string& className) override {
    return Wrap<TWebElement>(bridge_->Call(token_, "nextElementWithClass",
                                           ScriptArgs(ElementId(after, token_), className)));
  }
  int HighlightText(const std::shared_ptr<IHTMLElement>& start, const std::string& endName,
                    const std::string& color) override {
    return bridge_->Call(token_, "highlight", ScriptArgs(ElementId(start, token_), endName, color))
        .Int();
  }
  void ClearHighlight(int highlight) override {
    bridge_->Call(token_, "clearHighlight", ScriptArgs(highlight));
  }
  TReadingPlace ReadingPlace() override {
    const TScriptValue place = Call("readingPlace");
    if (place.Items.size() != 2) return {};
    return {place.Items[0].String, place.Items[1].Int()};
  }
  void KeepReadingPlace(const TReadingPlace& place) override {
    Call("keepReadingPlace", place.Anchor, place.Offset);
  }
  std::vector<std::string> PositionTexts(const std::vector<std::int32_t>& positions) override {
    std::string list = "[";
    for (std::int32_t p : positions) list += std::to_string(p) + ",";
    if (list.size() > 1) list.pop_back();
    const TScriptValue texts = Call("positionTexts", TScriptJson{list + "]"});
    std::vector<std::string> out;
    for (const TScriptValue& t : texts.Items) out.push_back(t.String);
    out.resize(positions.size());
    return out;
  }
  TPageTextTarget TextTarget(int x, int y) override {
    const TScriptValue v = Call("textTarget", x, y);
    TPageTextTarget target;
    if (v.Items.size() != 5) return target;
    target.Selected = v.Items[0].Bool;
    target.Span = {{v.Items[1].Int(), v.Items[2].Int()}, {v.Items[3].Int(), v.Items[4].Int()}};
    return target;
  }
  int PaintTextSpans(const std::vector<TPageTextSpan>& spans, const std::string& color,
                     int level) override {
    std::string list = "[";
    for (const TPageTextSpan& s : spans)
      list += "[" + std::to_string(s.Start.Position) + "," + std::to_string(s.Start.Offset) + "," +
              std::to_string(s.End.Position) + "," + std::to_string(s.End.Offset) + "],";
    if (list.size() > 1) list.pop_back();
    return Call("paintSpans", TScriptJson{list + "]"}, color, level).Int();
  }
  int PlaceMarkers(const std::vector<TPageMarker>& markers) override {
    std::string points = "[";
    std::string hrefs;
    for (std::size_t i = 0; i < markers.size(); ++i) {
      const TPageMarker& m = markers[i];
      points += "[" + std::to_string(m.At.Position) + "," + std::to_string(m.At.Offset) + "],";
      hrefs += (i > 0 ? "\n" : "") + m.Href;  // the addresses, one a line
    }
    if (points.size() > 1) points.pop_back();
    return Call("placeMarkers", TScriptJson{points + "]"}, hrefs).Int();
  }
  void SetProgramSheet(const std::string& css) override { Call("programSheet", css); }
};

std::shared_ptr<IHTMLDocument> TWebWindow::Document() {
  return Wrap<TWebDocument>(Call("windowDocument"));
}

std::shared_ptr<IHTMLPopup> TWebWindow::CreatePopup() {
  const int id = Call("createPopup").Int();
  return std::make_shared<TWebPopup>(bridge_, token_, id,
                                     std::make_shared<TWebWindow>(bridge_, token_, id_));
}

std::shared_ptr<IHTMLDocument> TWebPopup::Document() {
  return Wrap<TWebDocument>(Call("popupDocument"));
}

// WebKit's website data (cookies, local storage, HSTS, its caches) kept in memory only.
// wxWebView builds its views on WebKit's default context, which would keep that data under the
// user's data and cache folders; the context's construction is given an ephemeral data manager
// instead, as webkit_web_context_new_ephemeral() would, before the first view creates it.
GObject* (*gContextConstructor)(GType, guint, GObjectConstructParam*) = nullptr;

GObject* ConstructEphemeralContext(GType type, guint count, GObjectConstructParam* params) {
  for (guint i = 0; i < count; ++i) {
    if (std::strcmp(g_param_spec_get_name(params[i].pspec), "website-data-manager") == 0 &&
        g_value_get_object(params[i].value) == nullptr)
      g_value_take_object(params[i].value, webkit_website_data_manager_new_ephemeral());
  }
  return gContextConstructor(type, count, params);
}

void MakeWebsiteDataEphemeral() {
  auto* contextClass = G_OBJECT_CLASS(g_type_class_ref(WEBKIT_TYPE_WEB_CONTEXT));
  if (contextClass->constructor != &ConstructEphemeralContext) {
    gContextConstructor = contextClass->constructor;
    contextClass->constructor = &ConstructEphemeralContext;
  }
}

}  // namespace

void PrepareWebKitEnvironment() { setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0); }

std::string FileURLFromPath(const std::string& path) { return FileURLOfPath(path); }

TWebViewBrowser::TWebViewBrowser(wxWindow* parent) : bridge_(std::make_shared<TScriptBridge>()) {
  PrepareWebKitEnvironment();
  MakeWebsiteDataEphemeral();
  view_ = wxWebView::New(parent, wxID_ANY, "about:blank");
  if (!view_) throw EBrowserError("The web view could not be created");
  bridge_->View = view_;
  bridge_->Owner = this;
  // Held events go out from the event loop; the view may outlive this object by a little (its
  // deletion waits for idle time), so the delivery finds its way back through the bridge.
  bridge_->AfterOutermostCall = [this] {
    if ((queued_.empty() && !loadedQueued_) || !view_) return;
    std::weak_ptr<TScriptBridge> bridge = bridge_;
    view_->CallAfter([bridge] {
      auto b = bridge.lock();
      if (b && b->Owner) b->Owner->DeliverQueued();
    });
  };

  WebKitWebView* web = NativeView(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(web);
  // Pages are files that link style sheets beside them; without this their rules are sealed.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  g_signal_connect(web, "context-menu", G_CALLBACK(&TWebViewBrowser::OnContextMenu), this);
  g_signal_connect(web, "load-changed", G_CALLBACK(&TWebViewBrowser::OnLoadChanged), this);
  // After wxWebView's own handler, which only raises its NAVIGATING event: this one has the
  // engine's facts of the navigation (user gesture, the main frame's address) to decide with.
  g_signal_connect(web, "decide-policy", G_CALLBACK(&TWebViewBrowser::OnDecidePolicy), this);

  if (view_->CanSetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT)) view_->SetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT);
  // The page script posts to window.webkit.messageHandlers.vm of its own world. The handler is
  // registered with WebKit directly: wxWebView's AddScriptMessageHandler also runs a script at
  // once, which waits for the web process to start and load its first page before the window can
  // even be shown, and knows no script worlds.
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kMessageHandler,
                                                                       kScriptWorld);
  g_signal_connect(content, "script-message-received::vm",
                   G_CALLBACK(&TWebViewBrowser::OnScriptMessageReceived), this);
  // The page script and the reading-place keeper, both in our own script world.
  for (const char* source : {kPageScript, kReadingPlaceScript}) {
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        kScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  view_->Bind(wxEVT_WEBVIEW_LOADED, &TWebViewBrowser::OnLoaded, this);
  view_->Bind(wxEVT_WEBVIEW_ERROR, &TWebViewBrowser::OnError, this);
  view_->Bind(wxEVT_DESTROY, &TWebViewBrowser::OnViewDestroyed, this);
}

void TWebViewBrowser::OnViewDestroyed(wxWindowDestroyEvent& event) {
  event.Skip();
  if (event.GetEventObject() != view_) return;
  g_signal_handlers_disconnect_by_data(NativeView(view_), this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(NativeView(view_)),
                                       this);
  view_ = nullptr;
  bridge_->View = nullptr;
  loading_ = false;
  expectLoad_ = false;
  replacing_ = false;
}

TWebViewBrowser::~TWebViewBrowser() {
  // The windows opened by name go with the pane: they would keep the program running.
  for (auto& [name, target] : targets_)
    if (target && target->View())
      if (wxWindow* window = wxGetTopLevelParent(target->View())) window->Destroy();
  bridge_->Owner = nullptr;
  bridge_->AfterOutermostCall = nullptr;
  bridge_->Handlers.clear();
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(NativeView(view_), this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(NativeView(view_)),
                                       this);
  view_->Unbind(wxEVT_WEBVIEW_LOADED, &TWebViewBrowser::OnLoaded, this);
  view_->Unbind(wxEVT_WEBVIEW_ERROR, &TWebViewBrowser::OnError, this);
  view_->Unbind(wxEVT_DESTROY, &TWebViewBrowser::OnViewDestroyed, this);
  view_->Destroy();
  bridge_->View = nullptr;
}

void TWebViewBrowser::Navigate(const std::string& url) {
  if (!view_) return;
  const std::string target = !url.empty() && url[0] == '/' ? FileURLFromPath(url) : url;
  // A step to an anchor of the shown page loads nothing: there is no load to wait for.
  const std::string current = view_->GetCurrentURL().utf8_string();
  const size_t hash = target.find('#');
  const bool sameDocument =
      hash != std::string::npos && current.substr(0, current.find('#')) == target.substr(0, hash);
  if (!sameDocument) ExpectLoad(target);
  view_->LoadURL(wxString::FromUTF8(target));
}

void TWebViewBrowser::NavigateReplacing(const std::string& url) {
  if (!view_) return;
  const std::string target = !url.empty() && url[0] == '/' ? FileURLFromPath(url) : url;
  // The engine's own way to load in place of the current entry; a page without a document yet
  // has no entry to replace.
  if (view_->GetCurrentURL().empty()) return Navigate(url);
  ExpectLoad(target);
  bridge_->Evaluate("location.replace(" + QuoteScriptString(target) + ")");
}

void TWebViewBrowser::Navigate(const std::string& url, const std::string& targetName) {
  auto& target = targets_[targetName];
  if (!target || !target->View()) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(targetName), wxDefaultPosition,
                              wxSize(800, 600));
    target = std::make_shared<TWebViewBrowser>(frame);
    // The window's navigations pass through the program's link interception, judged by the page
    // on show in that window.
    target->Events().BeforeNavigate = [this, window = target.get()](const std::string& address,
                                                                    bool& cancel) {
      if (events_.TargetBeforeNavigate)
        events_.TargetBeforeNavigate(address, cancel, window->Document());
    };
    frame->Show();
    // The new view's own about:blank would replace the page asked for when it finished later.
    const long long deadline = wxGetLocalTimeMillis().GetValue() + 5000;
    while (target->ReadyState() != READYSTATE_COMPLETE &&
           wxGetLocalTimeMillis().GetValue() < deadline)
      target->ProcessEvents();
  }
  target->Navigate(url);
}

void TWebViewBrowser::ExpectLoad(const std::string& url) {
  // The page shown is being left: a completion of it still held back is of no use any more.
  loadedQueued_ = false;
  expectLoad_ = true;
  expectSince_ = wxGetLocalTimeMillis().GetValue();
  expectUrl_ = url;
}

void TWebViewBrowser::GoBack() {
  if (!view_ || !HistoryCanGoBack(view_)) return;
  ExpectLoad("");
  view_->GoBack();
}

void TWebViewBrowser::GoForward() {
  if (!view_ || !view_->CanGoForward()) return;
  ExpectLoad("");
  view_->GoForward();
}

std::vector<THistoryEntry> TWebViewBrowser::HistoryList(int direction) {
  std::vector<THistoryEntry> list;
  WebKitWebView* native = NativeView(view_);
  if (!native) return list;
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(native);
  const int step = direction < 0 ? -1 : 1;
  for (int n = step;; n += step) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(history, n);
    if (!item) break;
    const char* uri = webkit_back_forward_list_item_get_uri(item);
    // The oldest entry, when it is the start-up about:blank, is no step back.
    if (step < 0 && !webkit_back_forward_list_get_nth_item(history, n - 1) &&
        !CanStepBack(1, uri ? uri : ""))
      break;
    const char* title = webkit_back_forward_list_item_get_title(item);
    list.push_back({uri ? uri : "", title ? title : ""});
  }
  return list;
}

void TWebViewBrowser::GoToHistory(int offset) {
  WebKitWebView* native = NativeView(view_);
  if (!native || offset == 0) return;
  const std::vector<THistoryEntry> reachable = HistoryList(offset);
  if (static_cast<std::size_t>(offset < 0 ? -offset : offset) > reachable.size()) return;
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_nth_item(webkit_web_view_get_back_forward_list(native), offset);
  if (!item) return;
  ExpectLoad("");
  webkit_web_view_go_to_back_forward_list_item(native, item);
}

std::shared_ptr<IHTMLDocument> TWebViewBrowser::Document() {
  // Between a load's start and its commit the page that answers is the one about to go: a
  // handle to it would be dead before it could be used.
  if (!view_ || replacing_) return nullptr;
  if (documentCurrent_ && document_) return document_;
  std::string token;
  try {
    const char* query = "window.__vm ? window.__vm.token : ''";
    token = bridge_->Evaluate(query);
    if (token.empty()) {
      // A document the user script missed (it is injected at document start of top pages).
      bridge_->Evaluate(kPageScript);
      token = bridge_->Evaluate(query);
    }
    if (token.empty()) return nullptr;
    if (token != documentToken_) {
      const int id = bridge_->Call(token, "document", "[]").Int();
      document_ = std::make_shared<TWebDocument>(bridge_, token, id);
      documentToken_ = token;
      std::erase_if(bridge_->Handlers, [&](const auto& h) { return h.first.first != token; });
    }
    documentCurrent_ = true;
  } catch (const EBrowserError&) {
    return nullptr;
  }
  return document_;
}

int TWebViewBrowser::ReadyState() {
  if (expectLoad_ && wxGetLocalTimeMillis().GetValue() - expectSince_ > kLoadStartTimeoutMs)
    expectLoad_ = false;
  return expectLoad_ || loading_ ? READYSTATE_LOADING : READYSTATE_COMPLETE;
}

int TWebViewBrowser::TextSize() {
  return view_ ? static_cast<int>(view_->GetZoom()) : TEXTSIZE_MEDIUM;
}

void TWebViewBrowser::SetTextSize(int step) {
  if (view_)
    view_->SetZoom(
        static_cast<wxWebViewZoom>(std::clamp(step, TEXTSIZE_SMALLEST, TEXTSIZE_LARGEST)));
}

void TWebViewBrowser::LoadFromMemory(const std::string& html) {
  if (!view_) return;
  SetPageScripts(false);  // pages the program makes carry text from elsewhere
  swallowBlank_ = true;
  ExpectLoad("about:blank");
  view_->SetPage(wxString::FromUTF8(html), "");
}

void TWebViewBrowser::SetDefaultEncoding(const std::string& charset) {
  if (view_)
    webkit_settings_set_default_charset(webkit_web_view_get_settings(NativeView(view_)),
                                        charset.c_str());
}

void TWebViewBrowser::SetPageScripts(bool enabled) {
  if (view_)
    webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(NativeView(view_)),
                                                 enabled);
}

void TWebViewBrowser::SetVisible(bool visible) {
  if (!view_) return;
  // Hiding the pane takes the keyboard focus from it: it gets it back when shown again, so that
  // the keys keep working in the next page. (wx does not follow the focus inside WebKit's
  // widget; GTK does.)
  GtkWidget* native = GTK_WIDGET(NativeView(view_));
  if (!visible) focusWhenShown_ = native != nullptr && gtk_widget_is_focus(native);
  view_->Show(visible);
  if (visible && focusWhenShown_) {
    focusWhenShown_ = false;
    gtk_widget_grab_focus(native);
  }
}

void TWebViewBrowser::FocusPage() {
  if (!view_) return;
  GtkWidget* native = GTK_WIDGET(NativeView(view_));
  if (native == nullptr) return;
  if (view_->IsShown())
    gtk_widget_grab_focus(native);
  else
    focusWhenShown_ = true;
}

void TWebViewBrowser::ProcessEvents() {
  if (!g_main_context_iteration(nullptr, FALSE)) {
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    g_usleep(1000);
  }
}

namespace {

// What a print operation reports back, kept until its "finished" signal.
struct TPrintJob {
  std::function<void(bool, const std::string&)> Done;
  std::string Error;
};

void PrintFailed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* job = static_cast<TPrintJob*>(data);
  job->Error = error && error->message ? error->message : "The page could not be printed.";
}

void PrintFinished(WebKitPrintOperation* operation, gpointer data) {
  auto* job = static_cast<TPrintJob*>(data);
  g_signal_handlers_disconnect_by_data(operation, data);
  if (job->Done) job->Done(job->Error.empty(), job->Error);
  delete job;
  g_object_unref(operation);
}

}  // namespace

bool TWebViewBrowser::Print(wxWindow* parent, const std::string& pdfPath,
                            std::function<void(bool ok, const std::string& error)> done) {
  if (!view_) return false;
  WebKitPrintOperation* operation = webkit_print_operation_new(NativeView(view_));
  GtkPrintSettings* settings = gtk_print_settings_new();
  if (!pdfPath.empty()) {
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(pdfPath.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
      g_object_unref(settings);
      g_object_unref(operation);
      return false;
    }
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
  }
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  auto* job = new TPrintJob{std::move(done), {}};
  g_signal_connect(operation, "failed", G_CALLBACK(PrintFailed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(PrintFinished), job);
  if (pdfPath.empty()) {
    GtkWindow* window =
        parent ? GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(parent->GetHandle()))) : nullptr;
    if (webkit_print_operation_run_dialog(operation, window) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
      // A cancelled dialog raises no "finished".
      PrintFinished(operation, job);
    }
  } else {
    webkit_print_operation_print(operation);
  }
  return true;
}

std::string TWebViewBrowser::EvaluateScript(const std::string& javascript) {
  return bridge_->Evaluate(javascript);
}

int TWebViewBrowser::OnDecidePolicy(void* webView, void* decision, int type, void* self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* mainFrame = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webView));
  TNavigationFacts facts;
  facts.UserGesture = webkit_navigation_action_is_user_gesture(action);
  facts.MainFrameUrl = mainFrame ? mainFrame : "";
  if (!static_cast<TWebViewBrowser*>(self)->OnNavigating(uri ? uri : "", facts)) return FALSE;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

bool TWebViewBrowser::OnNavigating(const std::string& url, TNavigationFacts facts) {
  if (swallowBlank_ && url == "about:blank") {
    swallowBlank_ = false;  // LoadFromMemory's own: not a navigation of the contract
    return false;
  }
  facts.FromProgram = expectLoad_ && (expectUrl_.empty() || expectUrl_ == url);
  bool cancel = false;
  {
    // Restored afterwards: the handler may pump events, and another navigation be decided.
    struct TCurrent {
      TNavigationFacts& Slot;
      TNavigationFacts Outer;
      ~TCurrent() { Slot = std::move(Outer); }
    } current{navigation_, std::exchange(navigation_, facts)};
    try {
      if (events_.BeforeNavigate) events_.BeforeNavigate(url, cancel);
    } catch (...) {
      // Not through WebKit's C frames: the navigation is refused and the error raised again
      // from the event loop, where the application's handler reports it.
      cancel = true;
      if (view_)
        view_->CallAfter([error = std::current_exception()] { std::rethrow_exception(error); });
    }
  }
  // A refused program-started load never starts: stop waiting for it.
  if (cancel && facts.FromProgram) expectLoad_ = false;
  return cancel;
}

bool TWebViewBrowser::IsStaleBlank(const std::string& url) const {
  return (url.empty() || url == "about:blank") && !expectUrl_.empty() && expectUrl_ != url;
}

void TWebViewBrowser::OnLoadStarted(const std::string& url) {
  loading_ = true;
  if (!IsStaleBlank(url)) expectLoad_ = false;
  replacing_ = true;
  // A completion still held for the page before this load is of a document that is going.
  loadedQueued_ = false;
}

void TWebViewBrowser::OnLoadChanged(void* webView, int loadEvent, void* self) {
  auto* browser = static_cast<TWebViewBrowser*>(self);
  browser->documentCurrent_ = false;
  if (loadEvent == WEBKIT_LOAD_STARTED) {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webView));
    browser->OnLoadStarted(uri ? uri : "");
  }
  if (loadEvent == WEBKIT_LOAD_COMMITTED) browser->replacing_ = false;
  if (loadEvent == WEBKIT_LOAD_FINISHED) {
    browser->loading_ = false;
    browser->replacing_ = false;  // a load that failed before its commit leaves the old page
  }
}

void TWebViewBrowser::OnLoaded(wxWebViewEvent& event) {
  documentCurrent_ = false;
  // Complete before the handler runs: it may wait for the browser itself.
  loading_ = false;
  loadedUrl_ = event.GetURL().utf8_string();
  if (!IsStaleBlank(loadedUrl_)) expectLoad_ = false;
  swallowBlank_ = false;
  loadedQueued_ = true;
  if (bridge_->Depth == 0) DeliverQueued();
}

void TWebViewBrowser::OnError(wxWebViewEvent& event) {
  documentCurrent_ = false;
  loading_ = false;
  if (!IsStaleBlank(event.GetURL().utf8_string())) expectLoad_ = false;
  replacing_ = false;
}

void TWebViewBrowser::OnScriptMessageReceived(void*, void* result, void* self) {
  JSCValue* value =
      webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  char* text = value ? jsc_value_to_string(value) : nullptr;
  static_cast<TWebViewBrowser*>(self)->OnScriptMessage(text ? text : "");
  g_free(text);
}

void TWebViewBrowser::OnScriptMessage(const std::string& message) {
  queued_.push_back(message);
  if (bridge_->Depth == 0) DeliverQueued();
}

void TWebViewBrowser::DeliverQueued() {
  if (bridge_->Depth > 0) return;  // the outermost call's end schedules the delivery again
  // A window closing destroys the view after its last events: none go out to it then.
  if (!view_ || view_->IsBeingDeleted()) return;
  if (wxWindow* top = wxGetTopLevelParent(view_); top && top->IsBeingDeleted()) return;
  while (!queued_.empty()) {
    const std::string message = std::move(queued_.front());
    queued_.erase(queued_.begin());
    DeliverMessage(message);
  }
  if (loadedQueued_) {
    loadedQueued_ = false;
    auto document = Document();
    if (events_.DocumentComplete) events_.DocumentComplete(document, loadedUrl_);
    ReportCommandStates();
  }
}

void TWebViewBrowser::DeliverMessage(const std::string& message) {
  TPageMessage m;
  if (!ParsePageMessage(message, m)) return;  // not one of the page script's messages
  auto handler = bridge_->Handlers.find({m.Token, m.Handler});
  if (handler == bridge_->Handlers.end()) return;
  TDocumentEvent event;
  event.Kind = static_cast<TDocumentEventKind>(m.Kind);
  if (m.Element > 0) event.Source = std::make_shared<TWebElement>(bridge_, m.Token, m.Element);
  event.KeyCode = m.KeyCode;
  auto call = handler->second;  // the handler may unsubscribe itself
  call(event);
}

void TWebViewBrowser::ReportCommandStates() {
  if (!view_) return;
  const bool back = HistoryCanGoBack(view_);
  const int forward = view_->CanGoForward();
  if (events_.CommandStateChange) {
    events_.CommandStateChange(CSC_NAVIGATEBACK, back);
    events_.CommandStateChange(CSC_NAVIGATEFORWARD, forward);
  }
}

int TWebViewBrowser::OnContextMenu(void*, void*, void* event, void*, void* self) {
  auto* browser = static_cast<TWebViewBrowser*>(self);
  if (!browser->contextMenu_) return TRUE;
  // The pointer's place, for the window's menu to read what lies there; the view's widget
  // coordinates are the viewport's CSS pixels at the default zoom (text zoom keeps them).
  double x = -1, y = -1;
  const bool pointer = event && gdk_event_get_coords(static_cast<GdkEvent*>(event), &x, &y);
  browser->menuX_ = pointer ? static_cast<int>(x) : -1;
  browser->menuY_ = pointer ? static_cast<int>(y) : -1;
  return browser->events_.ShowContextMenu && browser->events_.ShowContextMenu() ? TRUE : FALSE;
}

}  // namespace vm
