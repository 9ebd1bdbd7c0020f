/*
 * Simulates a browser engine in memory, with navigation, history, documents, windows and pop-ups.
 * A navigation first asks the BeforeNavigate handler, then updates the history and marks a load as
 * pending; CompleteLoad later unloads the old document, builds the next one and raises the
 * completion events. The document owns its elements, sheets, window and frame documents, while
 * these point back weakly and most of their calls raise EBrowserError once the document is
 * unloaded. Requests are stored in public fields, so a test can compare what was asked with what
 * resulted.
 */
#include "app/shell/FakeBrowser.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace vm {

namespace {

const char* const kStale = "The document is no longer loaded";

// Compares whole blank-separated words with regard to case: class "verse red" has "red" but not
// "re".
bool HasClass(const TFakeElement& e, const std::string& className) {
  auto it = e.Attributes.find("class");
  if (it == e.Attributes.end()) return false;
  std::istringstream words(it->second);
  std::string word;
  while (words >> word)
    if (word == className) return true;
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// ---- TFakeElement ----

void TFakeElement::Check() const {
  // The weak pointer does not keep the document alive, so a destroyed document and an unloaded one
  // must both be tested; they raise the same error.
  auto doc = document_.lock();
  if (!doc || !doc->IsLoaded()) throw EBrowserError(kStale);
}

std::string TFakeElement::TagName() {
  Check();
  return Upper(Tag);
}

std::string TFakeElement::GetAttribute(const std::string& name) {
  Check();
  auto it = Attributes.find(name);
  return it == Attributes.end() ? std::string() : it->second;
}

std::string TFakeElement::InnerText() {
  Check();
  return Text;
}

std::string TFakeElement::InnerHTML() {
  Check();
  return Html;
}

void TFakeElement::SetInnerHTML(const std::string& html) {
  Check();
  Html = html;
}

void TFakeElement::SetStyle(const std::string& property, const std::string& value) {
  Check();
  Style[property] = value;
}

TBrowserRect TFakeElement::BoundingRect() {
  Check();
  auto w = document_.lock()->window_;
  // Turns document coordinates into view coordinates: a top of 500 with ScrollY 300 gives 200.
  // Parts scrolled out above the view get negative values.
  return {Rect.Left - w->ScrollX, Rect.Top - w->ScrollY, Rect.Right - w->ScrollX,
          Rect.Bottom - w->ScrollY};
}

std::vector<TBrowserRect> TFakeElement::ClientRects() {
  Check();
  auto w = document_.lock()->window_;
  std::vector<TBrowserRect> out;
  // The conditional yields a temporary vector, either a copy of LineRects or the single Rect, and
  // the range loop keeps it alive until the end.
  for (const TBrowserRect& r : LineRects.empty() ? std::vector<TBrowserRect>{Rect} : LineRects)
    out.push_back(
        {r.Left - w->ScrollX, r.Top - w->ScrollY, r.Right - w->ScrollX, r.Bottom - w->ScrollY});
  return out;
}

int TFakeElement::ScrollHeight() {
  Check();
  // Zero counts as a real content height; only a negative value falls back to the rectangle.
  return ContentHeight >= 0 ? ContentHeight : Rect.Height();
}

std::shared_ptr<IHTMLElement> TFakeElement::ParentElement() {
  Check();
  return parent_.lock();
}

// ---- TFakeStyleSheet ----

void TFakeStyleSheet::SetHref(const std::string& href) {
  auto doc = document_.lock();
  if (!doc || !doc->IsLoaded()) throw EBrowserError(kStale);
  HrefValue = href;
  // Counts each accepted call, even when the address stays the same.
  ++HrefChanges;
}

std::vector<std::shared_ptr<IHTMLStyleRule>> TFakeStyleSheet::Rules() {
  auto doc = document_.lock();
  if (!doc || !doc->IsLoaded()) throw EBrowserError(kStale);
  if (RulesRefused)
    throw EBrowserError("SecurityError: Not allowed to access cross-origin stylesheet", true);
  // The list is new but its pointers share the rules, so SetColor on a returned rule changes
  // RuleList's rule as well.
  return {RuleList.begin(), RuleList.end()};
}

void TFakeStyleSheet::RemoveOwnerNode() {
  auto doc = document_.lock();
  if (!doc || !doc->IsLoaded()) throw EBrowserError(kStale);
  // Matches by address, so another sheet with the same href stays.
  std::erase_if(doc->sheets_, [this](const auto& s) { return s.get() == this; });
}

// ---- TFakePopup and TFakeWindow ----

TFakePopup::TFakePopup() : Doc(TFakeDocument::Create("about:blank")) {}

std::shared_ptr<IHTMLDocument> TFakePopup::Document() { return Doc; }

void TFakePopup::Show(int x, int y, int width, int height) {
  Open = true;
  // Converts a size into edges: Show(10, 20, 300, 100) stores {10, 20, 310, 120}.
  Placement = {x, y, x + width, y + height};
  Shows.push_back(Placement);
}

void TFakeWindow::ScrollBy(int dx, int dy) {
  auto doc = document_.lock();
  if (!doc || !doc->IsLoaded()) throw EBrowserError(kStale);
  // Logged before the limits apply, so a test sees the requested distance even when the window
  // cannot move that far.
  ScrollRequests.emplace_back(dx, dy);
  ScrollX = std::max(0, ScrollX + dx);
  ScrollY = std::max(0, ScrollY + dy);
  // The lowest position leaves the last screenful in view: ContentHeight 1000 and ClientHeight 400
  // allow at most 600, and a page shorter than the view stays at 0. Scrolling to the right has no
  // such limit.
  if (doc->ContentHeight >= 0)
    ScrollY = std::min(ScrollY, std::max(0, doc->ContentHeight - doc->ClientHeight));
}

std::shared_ptr<IHTMLDocument> TFakeWindow::Document() {
  // Does not test for an unloaded document; if the document is gone, the result is null instead of
  // an error.
  std::shared_ptr<TFakeDocument> document = document_.lock();
  if (document && document->OtherOrigin)
    throw EBrowserError("SecurityError: Blocked a frame from accessing a cross-origin frame.",
                        true);
  return document;
}

std::shared_ptr<IHTMLPopup> TFakeWindow::CreatePopup() {
  Popups.push_back(std::make_shared<TFakePopup>());
  return Popups.back();
}

// ---- TFakeDocument ----

std::shared_ptr<TFakeDocument> TFakeDocument::Create(const std::string& url) {
  // The document must be held by a shared_ptr, because AddElement and AddStyleSheet call
  // shared_from_this.
  auto doc = std::make_shared<TFakeDocument>();
  doc->Url = url;
  doc->window_ = std::make_shared<TFakeWindow>();
  doc->window_->document_ = doc;
  doc->body_ = std::make_shared<TFakeElement>();
  doc->body_->Tag = "body";
  doc->body_->document_ = doc;
  // The body goes in first, so AddElement finds it as the default owner.
  doc->elements_.push_back(doc->body_);
  return doc;
}

void TFakeDocument::Check() const {
  if (!loaded_) throw EBrowserError(kStale);
}

std::string TFakeDocument::URL() {
  Check();
  return Url;
}

std::shared_ptr<IHTMLElement> TFakeDocument::GetElement(const std::string& nameOrId) {
  Check();
  // The first match in document order wins, whether by name or by id, and case matters.
  for (const auto& e : elements_) {
    auto name = e->Attributes.find("name");
    auto id = e->Attributes.find("id");
    if ((name != e->Attributes.end() && name->second == nameOrId) ||
        (id != e->Attributes.end() && id->second == nameOrId))
      return e;
  }
  return nullptr;
}

std::shared_ptr<IHTMLElement> TFakeDocument::Body() {
  Check();
  return body_;
}

int TFakeDocument::BodyClientHeight() {
  Check();
  return ClientHeight;
}

int TFakeDocument::BodyClientWidth() {
  Check();
  return ClientWidth;
}

std::shared_ptr<IHTMLWindow> TFakeDocument::Window() {
  Check();
  return window_;
}

std::vector<std::shared_ptr<IHTMLWindow>> TFakeDocument::Frames() {
  Check();
  std::vector<std::shared_ptr<IHTMLWindow>> out;
  // Unreachable frames keep their slot as nullptr, so an index here matches the order of the
  // AddFrame calls.
  for (const auto& f : frames_) out.push_back(f ? f->window_ : nullptr);
  return out;
}

std::vector<std::shared_ptr<IHTMLStyleSheet>> TFakeDocument::StyleSheets() {
  Check();
  return {sheets_.begin(), sheets_.end()};
}

int TFakeDocument::Subscribe(TDocumentEventHandler handler) {
  Check();
  // Numbers are handed out upwards from 1 and not reused, so a late Unsubscribe cannot remove a
  // newer handler.
  handlers_[nextSubscription_] = std::move(handler);
  return nextSubscription_++;
}

// Needs no loaded check: Unload has already emptied the map, and erasing an absent key does
// nothing.
void TFakeDocument::Unsubscribe(int subscription) { handlers_.erase(subscription); }

std::shared_ptr<IHTMLElement> TFakeDocument::NextElementWithClass(
    const std::shared_ptr<IHTMLElement>& after, const std::string& className) {
  Check();
  auto it = std::find(elements_.begin(), elements_.end(), after);
  // A null element or one from another document ends here, before the iterator is dereferenced
  // below.
  if (it == elements_.end()) throw EBrowserError("The element is not in this document");
  // Skip the element's own descendants: the search starts after its end.
  auto isInside = [&](const std::shared_ptr<TFakeElement>& e) {
    // Climbs the parent chain; the body has no parent, which ends the walk.
    for (auto p = e->parent_.lock(); p; p = p->parent_.lock())
      if (p == *it) return true;
    return false;
  };
  for (auto next = it + 1; next != elements_.end(); ++next)
    if (!isInside(*next) && HasClass(**next, className)) return *next;
  return nullptr;
}

int TFakeDocument::HighlightText(const std::shared_ptr<IHTMLElement>& start,
                                 const std::string& endName, const std::string& color) {
  Check();
  TFakeHighlight highlight;
  highlight.Start = start;
  highlight.EndName = endName;
  highlight.Color = color;
  Highlights.push_back(std::move(highlight));
  // The handle is the one-based position in Highlights, shared with PaintTextSpans. Entries must
  // therefore stay in the list, or later handles would point to the wrong one.
  return static_cast<int>(Highlights.size());
}

void TFakeDocument::SetProgramSheet(const std::string& css) {
  Check();
  ProgramSheet = css;
}

void TFakeDocument::ClearHighlight(int highlight) {
  // Zero and unknown handles are ignored. A cleared entry is only marked inactive, which keeps the
  // other handles valid.
  if (highlight >= 1 && highlight <= static_cast<int>(Highlights.size()))
    Highlights[highlight - 1].Active = false;
}

std::vector<std::string> TFakeDocument::PositionTexts(const std::vector<std::int32_t>& positions) {
  Check();
  std::vector<std::string> texts;
  for (std::int32_t position : positions) {
    const auto found = Units.find(position);
    // An unknown position adds an empty text, so the result lines up one to one with the request.
    texts.push_back(found == Units.end() ? std::string() : found->second);
  }
  return texts;
}

TPageTextTarget TFakeDocument::TextTarget(int x, int y) {
  Check();
  TargetPoints.emplace_back(x, y);
  return Target;
}

int TFakeDocument::PlaceMarkers(const std::vector<TPageMarker>& markers) {
  Check();
  Markers = markers;
  return static_cast<int>(Markers.size());
}

int TFakeDocument::PaintTextSpans(const std::vector<TPageTextSpan>& spans, const std::string& color,
                                  int level) {
  Check();
  TFakeHighlight paint;
  paint.Color = color;
  paint.Spans = spans;
  paint.Level = level;
  Highlights.push_back(std::move(paint));
  return static_cast<int>(Highlights.size());
}

TReadingPlace TFakeDocument::ReadingPlace() {
  Check();
  // The middle row in document coordinates: ScrollY 300 and ClientHeight 400 give 500. With
  // anchors at 100, 450 and 700, the place is the one at 450 with offset -50.
  const int middle = window_->ScrollY + ClientHeight / 2;
  TReadingPlace place;
  for (const std::shared_ptr<TFakeElement>& e : elements_) {
    if (e->Tag != "a" || e->Attributes["name"] != e->Attributes["id"]) continue;
    // Stops at the first anchor below the middle, which relies on anchors being in order of their
    // tops. If even the first one lies below, it is still taken, with a positive offset.
    if (e->Rect.Top > middle && !place.Anchor.empty()) break;
    place = {e->Attributes["id"], e->Rect.Top - middle};
  }
  return place;
}

void TFakeDocument::KeepReadingPlace(const TReadingPlace& place) {
  Check();
  std::shared_ptr<IHTMLElement> anchor = GetElement(place.Anchor);
  if (!anchor) return;
  // Brings the anchor back to its old distance from the middle. If the anchor at 450 with offset
  // -50 has moved to 650 while ScrollY is 300, its view top is 350, and 350 - 200 + 50 scrolls
  // down by 200. ScrollBy may shorten the step at the page's ends.
  window_->ScrollBy(0, anchor->BoundingRect().Top - ClientHeight / 2 - place.Offset);
}

std::shared_ptr<TFakeElement> TFakeDocument::AddElement(
    const std::string& tag, std::map<std::string, std::string> attributes, TBrowserRect rect,
    const std::shared_ptr<TFakeElement>& parent) {
  auto e = std::make_shared<TFakeElement>();
  e->Tag = tag;
  e->Attributes = std::move(attributes);
  e->Rect = rect;
  e->document_ = shared_from_this();
  // The owner must be in this document, because the insertion point is counted from its place in
  // elements_.
  const auto& owner = parent ? parent : body_;
  e->parent_ = owner;
  // Document order: after the owner's last descendant.
  auto pos = std::find(elements_.begin(), elements_.end(), owner);
  // Passes over the owner's whole subtree, which is contiguous. With body, a, a1 (child of a) and
  // b, a new child of a goes between a1 and b.
  auto end = pos + 1;
  while (end != elements_.end()) {
    bool inside = false;
    for (auto p = (*end)->parent_.lock(); p; p = p->parent_.lock())
      if (p == owner) inside = true;
    if (!inside) break;
    ++end;
  }
  elements_.insert(end, e);
  return e;
}

std::shared_ptr<TFakeElement> TFakeDocument::AddAnchor(const std::string& name, int top) {
  return AddElement("a", {{"name", name}, {"id", name}}, {0, top, 0, top + 16});
}

std::shared_ptr<TFakeStyleSheet> TFakeDocument::AddStyleSheet(
    const std::string& href, std::vector<std::pair<std::string, std::string>> rules) {
  auto sheet = std::make_shared<TFakeStyleSheet>();
  sheet->HrefValue = href;
  for (auto& [selector, color] : rules)
    sheet->RuleList.push_back(std::make_shared<TFakeStyleRule>(selector, color));
  sheet->document_ = shared_from_this();
  sheets_.push_back(sheet);
  return sheet;
}

void TFakeDocument::AddFrame(const std::shared_ptr<TFakeDocument>& frameDocument,
                             const std::shared_ptr<TFakeElement>& frameElement) {
  if (!frameDocument) {
    frames_.push_back(nullptr);
    return;
  }
  // Both links are weak, so the frame does not keep its parent alive; the parent holds the frame's
  // document through frames_.
  frameDocument->window_->ParentWindow = window_;
  frameDocument->window_->FrameElementOf = frameElement;
  frames_.push_back(frameDocument);
}

int TFakeDocument::FireEvent(const TDocumentEvent& event) {
  // Copy first: a handler may unsubscribe (the shell detaches sinks before a navigation).
  auto handlers = handlers_;
  // Runs over the copy, so a handler unsubscribed by an earlier one during this event is still
  // called and counted.
  for (auto& [id, handler] : handlers) handler(event);
  return static_cast<int>(handlers.size());
}

void TFakeDocument::Unload() {
  loaded_ = false;
  handlers_.clear();
  // Frame documents go stale together with their parent, at every depth.
  for (auto& f : frames_)
    if (f) f->Unload();
}

// ---- TFakeBrowser ----

bool TFakeBrowser::Before(const std::string& url, const TNavigationFacts& facts) {
  bool cancel = false;
  NavigationFacts.push_back(facts);
  // Restored afterwards: a handler may start another navigation.
  const TNavigationFacts outer = std::exchange(navigation_, facts);
  // Without a handler `cancel` stays false and the navigation goes ahead.
  if (events_.BeforeNavigate) events_.BeforeNavigate(url, cancel);
  navigation_ = outer;
  if (cancel) Cancelled.push_back(url);
  return !cancel;
}

void TFakeBrowser::StartLoad(const std::string& url, bool fromMemory) {
  // Only one load can be pending: a second start before completion replaces the address, and the
  // first page is never built.
  pending_ = true;
  pendingUrl_ = fromMemory ? "about:blank" : url;
  readyState_ = READYSTATE_LOADING;
}

void TFakeBrowser::Navigate(const std::string& url) { Go(url, {false, true, shownUrl_}); }

void TFakeBrowser::PageNavigate(const std::string& url, bool userGesture) {
  // Differs from Navigate in the second fact, which is true when the program starts the navigation
  // and false when the page does. shownUrl_ is the address of the last completed load, not of a
  // pending one.
  Go(url, {userGesture, false, shownUrl_});
}

void TFakeBrowser::Go(const std::string& url, const TNavigationFacts& facts) {
  if (!Before(url, facts)) return;
  Navigations.push_back(url);
  // As in WebKit, loading the address on show again replaces its entry.
  if (HistoryIndex < 0 || History[HistoryIndex] != url) {
    // Drops the entries ahead of the current one: in A, B, C with A current, going to D leaves A,
    // D. Before the first load the index is -1, so this resizes to zero.
    History.resize(HistoryIndex + 1);
    History.push_back(url);
    HistoryIndex = static_cast<int>(History.size()) - 1;
  }
  StartLoad(url, false);
}

void TFakeBrowser::NavigateReplacing(const std::string& url) {
  if (!Before(url, {false, true, shownUrl_})) return;
  Navigations.push_back(url);
  if (HistoryIndex < 0) {
    History.push_back(url);
    HistoryIndex = 0;
  } else {
    // Entries ahead are kept, unlike in Go: A, B, C with B current becomes A, X, C.
    History[HistoryIndex] = url;
  }
  StartLoad(url, false);
}

void TFakeBrowser::Navigate(const std::string& url, const std::string& targetName) {
  // Bypasses Before and StartLoad, so history, navigation facts and the shown document stay as
  // they are.
  bool cancel = false;
  if (events_.TargetBeforeNavigate) events_.TargetBeforeNavigate(url, cancel, nullptr);
  if (!cancel) TargetNavigations.emplace_back(url, targetName);
}

bool TFakeBrowser::CanGoBack() const {
  // The index test comes first, so front() is not read from an empty history.
  return HistoryIndex > 0 && CanStepBack(HistoryIndex, History.front());
}

void TFakeBrowser::GoBack() {
  // The handler is asked before the index moves, so a cancelled step leaves the history position
  // alone. When no step back is possible, no event is raised.
  if (!CanGoBack() || !Before(History[HistoryIndex - 1], {false, true, shownUrl_})) return;
  --HistoryIndex;
  StartLoad(History[HistoryIndex], false);
}

void TFakeBrowser::GoForward() {
  if (HistoryIndex + 1 >= static_cast<int>(History.size()) ||
      !Before(History[HistoryIndex + 1], {false, true, shownUrl_}))
    return;
  ++HistoryIndex;
  StartLoad(History[HistoryIndex], false);
}

std::vector<THistoryEntry> TFakeBrowser::HistoryList(int direction) {
  std::vector<THistoryEntry> list;
  const int size = static_cast<int>(History.size());
  // Lists the nearest entry first. In A, B, C, D with C current, -1 gives B, A and 1 gives D;
  // direction zero counts as forward.
  for (int i = HistoryIndex + (direction < 0 ? -1 : 1); i >= 0 && i < size;
       i += direction < 0 ? -1 : 1) {
    // Leaves out the first entry when CanStepBack refuses it, matching the check in GoToHistory.
    if (i == 0 && !CanStepBack(1, History.front())) break;
    list.push_back({History[i], ""});
  }
  return list;
}

void TFakeBrowser::GoToHistory(int offset) {
  const int target = HistoryIndex + offset;
  // A target outside the history is refused, not moved to the nearest entry, and offset zero does
  // not reload.
  if (offset == 0 || target < 0 || target >= static_cast<int>(History.size())) return;
  if (target == 0 && !CanStepBack(1, History.front())) return;
  if (!Before(History[target], {false, true, shownUrl_})) return;
  HistoryIndex = target;
  StartLoad(History[HistoryIndex], false);
}

void TFakeBrowser::SetTextSize(int step) {
  textSize_ = std::clamp(step, TEXTSIZE_SMALLEST, TEXTSIZE_LARGEST);
}

void TFakeBrowser::SetPageScripts(bool enabled) {
  PageScripts = enabled;
  PageScriptSettings.push_back(enabled);
}

void TFakeBrowser::LoadFromMemory(const std::string& html) {
  MemoryPages.push_back(html);
  // Turns scripts off without an entry in PageScriptSettings, and they stay off until
  // SetPageScripts is called. A memory page also raises no BeforeNavigate and adds no history
  // entry.
  PageScripts = false;
  StartLoad(html, true);
}

void TFakeBrowser::SetVisible(bool visible) {
  Visible = visible;
  VisibilityChanges.push_back(visible);
}

void TFakeBrowser::ProcessEvents() {
  ++ProcessEventsCalls;
  // Completes the load before the hook runs, so OnProcessEvents already sees the new document.
  if (!HoldLoads) CompleteLoad();
  if (OnProcessEvents) OnProcessEvents();
}

bool TFakeBrowser::CompleteLoad() {
  if (!pending_) return false;
  // Cleared before any handler runs, so a navigation started from DocumentComplete stays pending
  // for the next call. The address is copied below for the same reason, since StartLoad overwrites
  // pendingUrl_.
  pending_ = false;
  const std::string url = pendingUrl_;
  shownUrl_ = url;
  // Old handles go stale before the page builder runs, and well before DocumentComplete.
  if (document_) document_->Unload();
  auto page = Pages.find(url);
  if (page != Pages.end())
    document_ = page->second(url);
  else if (DefaultPage)
    document_ = DefaultPage(url);
  else
    document_ = TFakeDocument::Create(url);
  readyState_ = READYSTATE_COMPLETE;
  // Both states are taken before DocumentComplete, so a handler that navigates there does not
  // change what CommandStateChange reports for this load.
  const bool back = CanGoBack();
  const int forward = HistoryIndex + 1 < static_cast<int>(History.size());
  if (events_.DocumentComplete) events_.DocumentComplete(document_, url);
  if (events_.CommandStateChange) {
    events_.CommandStateChange(CSC_NAVIGATEBACK, back);
    events_.CommandStateChange(CSC_NAVIGATEFORWARD, forward);
  }
  return true;
}

bool TFakeBrowser::FireShowContextMenu() {
  // With no handler installed the answer is false, the same as not handled.
  return events_.ShowContextMenu ? events_.ShowContextMenu() : false;
}

}  // namespace vm
