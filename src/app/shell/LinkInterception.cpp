/*
 * Decides what a link may do and carries out the links that run programs. The permission checks
 * rest on IsLocalFileIn, which resolves an address to a real file and tests whether it lies under
 * a given folder; IsLocalDocument extends this to the frames of a document. A run argument passes
 * through SplitRunArgument to RunProgram, which resolves the program and starts it through the
 * launcher. No state is kept, but answers depend on the disk and on PATH at the time of the call.
 */
#include "app/shell/LinkInterception.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/shell/Browser.h"
#include "common/scripture/TypedRefs.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

namespace fs = std::filesystem;

// Frames inside frames are followed this deep; deeper documents count as not local.
constexpr int kMaxFrameDepth = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The path of a local address: a file URL on this machine, or an absolute path. Empty otherwise.
std::string LocalPathOf(std::string_view url) {
  const TUrlParts parts = CrackUrl(url);
  if (parts.Kind == usFile) {
    // A file URL naming another host refers to a file elsewhere, so it yields no path.
    if (!parts.Host.empty() && AsciiLower(parts.Host) != "localhost") return {};
    return parts.Path;
  }
  if (parts.Scheme.empty() && parts.Kind == usUnknown && !parts.Path.empty() &&
      parts.Path.front() == '/')
    return parts.Path;
  return {};
}

bool IsExecutableFile(const fs::path& path) {
  std::error_code error;
  // Folders usually carry the execute permission too, hence the test for a regular file.
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// A bare program name in PATH, as the shell would find it; empty when it is in none.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    const std::size_t colon = rest.find(':');
    // For the last entry colon is npos and substr takes the rest. "/usr/bin::/bin" gives
    // "/usr/bin", an empty entry that is skipped, and "/bin".
    const std::string_view folder = rest.substr(0, colon);
    // An empty entry would mean the working folder: never searched.
    if (!folder.empty()) {
      const fs::path candidate = fs::path(std::string(folder)) / name;
      if (IsExecutableFile(candidate)) return candidate.string();
    }
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

bool IsLocalDocumentAt(const std::shared_ptr<IHTMLDocument>& document,
                       const std::vector<std::string>& folders, int depth) {
  // The outermost document has depth 0, so depth 8 is still examined and depth 9 makes the whole
  // document not local.
  if (!document || depth > kMaxFrameDepth) return false;
  try {
    if (!IsLocalFileIn(document->URL(), folders)) return false;
    // One frame that is unreachable or not local disqualifies the whole document. A frame that
    // refuses access throws and ends in the handler below with the same result.
    for (const std::shared_ptr<IHTMLWindow>& frame : document->Frames())
      if (!frame || !IsLocalDocumentAt(frame->Document(), folders, depth + 1)) return false;
    return true;
  } catch (const EBrowserError&) {
    return false;
  }
}

}  // namespace

bool IsPrivateLink(const TUrlParts& parts) {
  // A prefix test: any scheme that begins with kPrivateScheme counts.
  return parts.Kind == usUnknown && parts.Scheme.starts_with(kPrivateScheme);
}

std::string PrivateLinkCommand(const TUrlParts& parts) { return AsciiLower(parts.Host); }

std::string PrivateLinkArgument(const TUrlParts& parts) {
  std::string_view rest;
  const std::string text = parts.Path + parts.Extra;
  rest = text;
  // At most one '/' and then one '?' are removed, before decoding, so an encoded slash at the
  // start stays part of the argument: "/?Jn%203" gives "Jn 3".
  if (rest.starts_with('/')) rest.remove_prefix(1);
  if (rest.starts_with('?')) rest.remove_prefix(1);
  return UrlDecode(rest);
}

TBibleRange VerseLinkRange(std::string_view argument) {
  TBibleRange range;
  FindTypedRefInText(AsciiLower(argument), 0, false, range);
  const int book = RefBook(range.StartRef);
  // In a book with a single chapter, the chapter is set to 1 and the verse kept. The range test on
  // the book comes first, so GetChapterCount is asked only about real books; the end is adjusted
  // only if it lies in the same book.
  if (book >= 1 && book <= kBookCount && GetChapterCount(book) == 1) {
    range.StartRef = MakeVerseRef(book, 1, RefVerse(range.StartRef));
    if (RefBook(range.EndRef) == book) range.EndRef = MakeVerseRef(book, 1, RefVerse(range.EndRef));
  }
  return range;
}

TRunCommand SplitRunArgument(std::string_view argument) {
  TRunCommand command;
  std::size_t i = 0;
  if (argument.starts_with('"')) {
    const std::size_t close = argument.find('"', 1);
    // For "My App" x, with the quotes, close is 7, the program is My App and i becomes 8. Without
    // a closing quote the rest of the argument is the program.
    command.Program = argument.substr(1, close == std::string_view::npos ? close : close - 1);
    i = close == std::string_view::npos ? argument.size() : close + 1;
  } else {
    // Without a blank the search gives npos, which min turns into the full length. A leading blank
    // leaves the program empty, and RunProgram refuses that.
    i = std::min(argument.find_first_of(" \t"), argument.size());
    command.Program = argument.substr(0, i);
  }
  // The parameters: blanks separate, double quotes group.
  while (i < argument.size()) {
    while (i < argument.size() && IsBlank(argument[i])) ++i;
    if (i >= argument.size()) break;
    std::string parameter;
    bool quoted = false;
    for (; i < argument.size() && (quoted || !IsBlank(argument[i])); ++i) {
      // Quotes may open inside a word: a"b c"d is the one parameter ab cd, and "" alone gives an
      // empty parameter that is kept.
      if (argument[i] == '"')
        quoted = !quoted;
      else
        parameter += argument[i];
    }
    command.Parameters.push_back(std::move(parameter));
  }
  return command;
}

bool RunProgram(const TRunCommand& command, const std::string& programFolder,
                const TProcessLauncher& launch, const std::string& opener) {
  const std::string& program = command.Program;
  if (program.empty() || !launch) return false;
  std::string resolved;
  if (program.front() == '/') {
    resolved = program;
  } else {
    const std::string local = (fs::path(programFolder) / program).string();
    std::error_code error;
    // A name with a slash is taken relative to programFolder and not looked up in PATH. A bare
    // name prefers an existing entry in programFolder over PATH.
    if (program.find('/') != std::string::npos || fs::exists(local, error))
      resolved = local;
    else
      resolved = FindInPath(program);
  }

  std::error_code error;
  if (!resolved.empty() && IsExecutableFile(resolved)) {
    // The resolved path comes first, and each parameter remains an element of its own, blanks
    // included.
    std::vector<std::string> argv{resolved};
    argv.insert(argv.end(), command.Parameters.begin(), command.Parameters.end());
    return launch(argv);
  }
  // Something that exists but is not an executable file, such as a document or a folder, goes to
  // the opener without the parameters.
  if (!resolved.empty() && fs::exists(resolved, error)) return launch({opener, resolved});
  if (HasHost(program)) return launch({opener, program});
  return false;
}

bool IsLocalFileIn(std::string_view documentUrl, const std::vector<std::string>& folders) {
  const std::string path = LocalPathOf(documentUrl);
  if (path.empty()) return false;
  std::error_code error;
  // Resolves symbolic links and "..", so a link inside a folder is judged by where it leads. A
  // file that does not exist fails here.
  const fs::path file = fs::canonical(path, error);
  if (error || !fs::is_regular_file(file, error)) return false;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const fs::path root = fs::canonical(folder, error);
    // A folder that cannot be resolved is passed over; the others still count.
    if (error) continue;
    const fs::path relative = file.lexically_relative(root);
    // Compares path parts, not characters: under /data, /data/book/a.html is "book/a.html" and
    // passes, while /database/a.html is "../database/a.html" and fails.
    if (!relative.empty() && *relative.begin() != "..") return true;
  }
  return false;
}

bool IsLocalDocument(const std::shared_ptr<IHTMLDocument>& document,
                     const std::vector<std::string>& folders) {
  return IsLocalDocumentAt(document, folders, 0);
}

bool MayRunFrom(const TNavigationFacts& facts, const std::shared_ptr<IHTMLDocument>& document,
                const std::vector<std::string>& publisherFolders) {
  // Needs a user's click, and checks both the recorded main frame address and the document's own
  // URL, since the two can differ.
  return facts.UserGesture && IsLocalFileIn(facts.MainFrameUrl, publisherFolders) &&
         IsLocalDocument(document, publisherFolders);
}

bool PageScriptsAllowed(std::string_view url, const TNavigationFacts& facts,
                        const std::vector<std::string>& publisherFolders) {
  if (!IsLocalFileIn(url, publisherFolders)) return false;
  // A local target alone is not enough: the program, the user or another page from these folders
  // must have started the navigation.
  return facts.FromProgram || facts.UserGesture ||
         IsLocalFileIn(facts.MainFrameUrl, publisherFolders);
}

TOutsideAddressAction OutsideAddressAction(const TUrlParts& parts, bool userGesture) {
  // A web address opens only on a user's click; from a script or timer it gives oaStay. Kinds
  // other than web and file are refused either way.
  if (parts.Kind == usHttp || parts.Kind == usHttps) return userGesture ? oaOpen : oaStay;
  if (parts.Kind == usFile) return oaStay;
  return oaRefuse;
}

std::string RefusedAddressMessage(std::string_view url) {
  return "The address \"" + std::string(url) +
         "\" is not opened: only http and https addresses are handed to other programs.";
}

std::vector<std::shared_ptr<IHTMLDocument>> ReachableDocuments(
    const std::shared_ptr<IHTMLDocument>& document) {
  std::vector<std::shared_ptr<IHTMLDocument>> documents;
  if (!document) return documents;
  std::vector<std::shared_ptr<IHTMLWindow>> frames;
  try {
    // Reading the frames before adding the document means that a replaced document gives an empty
    // list. Only direct frames are visited, not frames inside them.
    frames = document->Frames();
  } catch (const EBrowserError&) {
    return documents;  // the document is gone
  }
  documents.push_back(document);
  for (const std::shared_ptr<IHTMLWindow>& frame : frames) {
    if (!frame) continue;
    // Caught per frame, so one that refuses access does not hide those after it.
    try {
      if (std::shared_ptr<IHTMLDocument> frameDocument = frame->Document())
        documents.push_back(std::move(frameDocument));
    } catch (const EBrowserError&) {
      // A frame of another origin: its document is not ours to reach.
    }
  }
  return documents;
}

std::shared_ptr<IHTMLElement> FindEventLink(std::shared_ptr<IHTMLElement> source) {
  // Starts at the element itself, so a click on bold text inside a link finds the link.
  // EBrowserError from a replaced document passes on to the caller.
  for (std::shared_ptr<IHTMLElement> element = std::move(source); element;
       element = element->ParentElement()) {
    const std::string tag = element->TagName();
    if (tag == "A") return element;
    if (tag == "BODY") return nullptr;
  }
  return nullptr;
}

}  // namespace vm
