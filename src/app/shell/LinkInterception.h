// Link interception: the program's private command links ("hvr://start/", "hvr://verse/?Jn+3:16",
// "hvr://run/?program parameters"), the publisher's book site, the rule that decides which pages
// may start programs, and starting them without a shell. TMainWindowLogic uses these in its
// before-navigate handler; they hold no state of the window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/links/UrlUtils.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/Processes.h"

namespace vm {

class IHTMLDocument;
class IHTMLElement;
struct TNavigationFacts;

// The scheme prefix of private command links; compared exactly ("HVR://" is no private link).
inline constexpr std::string_view kPrivateScheme = "hvr";

// The publisher's web site for books: its host name builds addresses that are parsed locally,
// and a navigation to any host containing the marker is cancelled.
inline constexpr std::string_view kBookSiteHost = "www.quenwickbooks.example";
inline constexpr std::string_view kBookSiteMarker = "quenwickbooks";

// The private commands, compared without regard to case.
inline constexpr std::string_view kCommandStart = "start";
inline constexpr std::string_view kCommandVerse = "verse";
inline constexpr std::string_view kCommandRun = "run";

// True for a private command link: a scheme beginning with "hvr" (case-sensitive) that the URL
// splitter does not know.
bool IsPrivateLink(const TUrlParts& parts);

// The command of a private link: its host, lower-cased ("hvr://VERSE/?x" -> "verse").
std::string PrivateLinkCommand(const TUrlParts& parts);

// The argument of a private link: path and query with the leading "/" and then "?" dropped,
// URL-decoded, letter case kept ("hvr://run/?a+b%2Cc" -> "a b,c"). Raises EUrlDecodeError.
std::string PrivateLinkArgument(const TUrlParts& parts);

// The range a "verse" argument names (the first reference in it, lower-cased and read as typed
// by FindTypedRefInText); a book of one chapter gets chapter 1 at the start, and at the end when
// it is in the same book. (0, 0) when none.
TBibleRange VerseLinkRange(std::string_view argument);

// A "run" argument as program and parameters.
struct TRunCommand {
  std::string Program;
  std::vector<std::string> Parameters;
  friend bool operator==(const TRunCommand&, const TRunCommand&) = default;
};

// The program runs to the first blank, or, when the argument begins with a double quote, to the
// closing quote (a program path with blanks). The rest is split at blanks into parameters; a
// double-quoted run keeps its blanks, the quotes dropped. `"/a b/x" -y "z w"` -> {"/a b/x",
// {"-y", "z w"}}.
TRunCommand SplitRunArgument(std::string_view argument);

// Starts argv[0] (a path, or a bare name looked up in PATH) with argv[1..] as its arguments,
// without a shell and without waiting for it. False when it could not be started.
using TProcessLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// The program's launcher is SpawnDetached (common/util/Processes.h).

// Opens a "run" command: the program resolved (an absolute path as it is; a relative path from
// `programFolder`; a bare name from `programFolder` when a file of that name is there, else from
// the non-empty entries of PATH). An executable file starts with the parameters; any other
// existing file or folder, or an address with a host, goes to `opener` as its one argument.
// False when nothing was started.
bool RunProgram(const TRunCommand& command, const std::string& programFolder,
                const TProcessLauncher& launch, const std::string& opener = "xdg-open");

// True when `documentUrl` (a file URL or an absolute path) names an existing regular file inside
// one of `folders`, symbolic links and ".." resolved. Any other address is false.
bool IsLocalFileIn(std::string_view documentUrl, const std::vector<std::string>& folders);

// True when `document` and the documents of all its frames, at any depth, are local files inside
// `folders`. A document that cannot be read (a stale handle, another origin) is not local.
bool IsLocalDocument(const std::shared_ptr<IHTMLDocument>& document,
                     const std::vector<std::string>& folders);

// Whether a "run" link may start its program: only from the user's click (a navigation without a
// user gesture never runs anything) in a page of the publisher, that is when the engine's own
// record of the main frame's address and the documents of the page and all its frames are files
// inside `publisherFolders` (Data/ and Help/). A frame's link counts as its page's.
bool MayRunFrom(const TNavigationFacts& facts, const std::shared_ptr<IHTMLDocument>& document,
                const std::vector<std::string>& publisherFolders);

// Whether the page a navigation to `url` loads may run the scripts and handlers of its own markup:
// only a file inside `publisherFolders`, and only when the program or the user asked for it or a
// publisher page is on show (a page of someone else cannot turn scripts on by loading a publisher
// page into a frame).
bool PageScriptsAllowed(std::string_view url, const TNavigationFacts& facts,
                        const std::vector<std::string>& publisherFolders);

// What becomes of an outside address with a host, the kind the jump manager hands to the desktop.
enum TOutsideAddressAction {
  oaOpen,    // handed to the desktop's opener; the pane goes ahead
  oaStay,    // the pane goes ahead; nothing is handed to the desktop
  oaRefuse,  // cancelled; the error box tells the user when they clicked it
};

// http and https go to the desktop from the user's click only (oaOpen; oaStay without one);
// file: addresses stay with the pane; every other scheme is refused ("ssh://host/x").
TOutsideAddressAction OutsideAddressAction(const TUrlParts& parts, bool userGesture);

// The error box text for a refused outside address.
std::string RefusedAddressMessage(std::string_view url);

// The document and the documents of its frames (one level down) that can be reached: a frame
// without a window or of another origin is left out. Empty for no document or a stale one.
std::vector<std::shared_ptr<IHTMLDocument>> ReachableDocuments(
    const std::shared_ptr<IHTMLDocument>& document);

// The link an event happened in: from `source` up through the parents, the first element tagged
// "A"; nullptr at an element tagged "BODY" or at the top.
std::shared_ptr<IHTMLElement> FindEventLink(std::shared_ptr<IHTMLElement> source);

}  // namespace vm
