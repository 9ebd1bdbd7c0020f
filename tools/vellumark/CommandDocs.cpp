// The texts made from the command table: --help, the manual page and the bash completion.
#include <algorithm>
#include <string>
#include <string_view>

#include "vellumark/CommandLine.h"

namespace vm::cli {

namespace {

// How BOOK is given, for every command of the ogBook group.
constexpr std::string_view kBookHelp =
    "BOOK is a package path (a word ending .hbp); or --book NAME, a book of the library\n"
    "(--library DIR, else Library/ beside the program) named by its PUB-BOOK identifier, its\n"
    "short name or its title, letter case ignored: short names are compared first, then titles;\n"
    "a set counts once, before its own volumes; a name that two books share is an error that\n"
    "lists them; or neither: the book configured in vellumark-reader.ini beside the program.\n"
    "A volume of a set is read as the whole set.";

// The summary as a sentence: "The text of ...".
std::string Sentence(std::string_view summary) {
  // "the text of a passage" becomes "The text of a passage.". Only an ASCII letter is raised, and
  // the full stop is added here, so a summary in the table must not end with one.
  std::string text(summary);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text + ".";
}

// The help option, which CommandOptions appends for every command, does not count: a command with
// nothing else shows no "[OPTIONS]" in its usage.
bool HasOwnOptions(const Command& c) { return !c.options.empty() || c.groups != 0; }

// The lines are views into text, which must outlive them. "a\n\nb\n" gives "a", "" and "b": empty
// lines inside are kept, and a final line feed adds none.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    lines.push_back(text.substr(0, lf));
    // Needed for the last line: npos + 1 wraps to 0, so remove_prefix would take nothing away and
    // the loop would not end.
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// "-q, --quiet", "--style=STYLE".
std::string OptionLabel(const TOption& o) {
  std::string label(o.Name);
  // Only the first comma is spaced out, which is enough for a short and a long name: "-h,--help"
  // becomes "-h, --help".
  if (std::size_t comma = label.find(','); comma != std::string::npos)
    label.replace(comma, 1, ", ");
  if (!o.Value.empty()) label += "=" + std::string(o.Value);
  return label;
}

// For --help only. The manual page prints c.description by itself, since it gives the BOOK text
// once in a section of its own.
std::string Description(const Command& c) {
  std::string text = c.description ? c.description : "";
  if (c.groups & ogBook) {
    if (!text.empty()) text += "\n\n";
    text += kBookHelp;
  }
  return text;
}

std::vector<std::string> UsageLines(const Command& c) {
  std::vector<std::string> lines;
  std::string head = "vellumark " + std::string(c.name) + (HasOwnOptions(c) ? " [OPTIONS]" : "");
  std::vector<std::string_view> forms = Lines(c.synopsis ? c.synopsis : "");
  // Guarantees at least one usage line; ManualPage calls front() on the result without a test.
  if (forms.empty()) forms.push_back("");
  for (std::string_view form : forms)
    lines.push_back(head + (form.empty() ? "" : " ") + std::string(form));
  return lines;
}

// roff: backslashes escaped, minus signs as \-, a leading "." or "'" protected.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // Inserted after the loop so that its own backslash is not escaped. Only the start of the text
  // is protected, so callers pass one line at a time.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Paragraphs as roff: filled text, indented lines kept as they stand.
std::string RoffParagraphs(std::string_view text) {
  std::string out;
  // verbatim is true while an indented block is open and still owes its ".fi" and ".RE";
  // startParagraph asks for a ".PP" before the next filled line.
  bool verbatim = false, startParagraph = true;
  for (std::string_view line : Lines(text)) {
    if (line.empty()) {
      // An empty line closes an open block, so two indented blocks with a blank line between them
      // become two separate blocks.
      if (verbatim) out += ".fi\n.RE\n";
      verbatim = false;
      startParagraph = true;
      continue;
    }
    // Two blanks with nothing after them do not count as indented.
    const bool indented = line.size() > 2 && line.substr(0, 2) == "  ";
    if (indented && !verbatim) {
      out += ".PP\n.RS 2\n.nf\n";
      verbatim = true;
      // The block has just written its own ".PP", so a second one is held back.
      startParagraph = false;
    } else if (!indented && verbatim) {
      out += ".fi\n.RE\n";
      verbatim = false;
      startParagraph = true;
    }
    if (startParagraph) {
      out += ".PP\n";
      startParagraph = false;
    }
    // The two blanks are dropped because ".RS 2" supplies the indent; any deeper indentation stays
    // in the line. The cut comes before Roff, which then sees a leading "." that the blanks had
    // hidden.
    out += Roff(indented ? line.substr(2) : line) + "\n";
  }
  // Text that ends inside an indented block has no later line to close it.
  if (verbatim) out += ".fi\n.RE\n";
  return out;
}

// The bash words of a shell single-quoted text.
std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting reopened: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string CommandHelp(const Command& c) {
  std::string out;
  std::vector<std::string> usage = UsageLines(c);
  // "usage: " is seven characters wide, and further forms are indented by seven blanks to line up
  // under the first.
  for (std::size_t i = 0; i < usage.size(); ++i)
    out += (i ? "       " : "usage: ") + usage[i] + "\n";
  out += "\n" + Sentence(c.summary) + "\n";
  if (std::string description = Description(c); !description.empty())
    out += "\n" + description + "\n";
  out += "\noptions:\n";
  for (const TOption& o : CommandOptions(c)) {
    std::string label = "  " + OptionLabel(o);
    // Help texts start at column 24. "  --color=WHEN" has 14 characters and gets 10 blanks; a
    // label of 24 or more keeps its own line and the help goes on the next, so the two never
    // touch.
    if (label.size() < 24)
      label.resize(24, ' ');
    else
      label += "\n" + std::string(24, ' ');
    out += label + std::string(o.Help) + "\n";
  }
  if (!c.examples.empty()) {
    out += "\nexamples:\n";
    for (const TExample& e : c.examples) {
      out += "  " + std::string(e.CommandLine) + "\n";
      if (!e.Result.empty()) out += "      " + std::string(e.Result) + "\n";
    }
  }
  return out;
}

std::string OverviewHelp() {
  std::string out =
      "usage: vellumark COMMAND [OPTIONS] [ARGS...]\n"
      "       vellumark COMMAND --help\n"
      "       vellumark --version\n\n"
      "Looks up and renders scripture from the reader's books, lists the library, inspects and\n"
      "searches books, and compiles books from OSIS XML. BOOK, where a command takes one, is a\n"
      "package path (.hbp) or --book NAME (PUB-BOOK, short name or title) of the library;\n"
      "without either the book named by vellumark-reader.ini beside the program is used.\n"
      "Exit status: 0 success, 1 the operation failed, 2 usage error.\n\ncommands:\n";
  for (const Command* command : AllCommands()) {
    const Command& c = *command;
    std::string name = "  " + std::string(c.name);
    // Summaries start at column 15: "  compile" has 9 characters and is padded with 6 blanks. A
    // name too long for the column still gets one blank after it.
    name.resize(std::max<std::size_t>(name.size() + 1, 15), ' ');
    out += name + c.summary + "\n";
  }
  out +=
      "\n'vellumark COMMAND --help' (or 'vellumark help COMMAND') describes one command;\n"
      "'man vellumark' describes them all.\n";
  return out;
}

// Two kinds of text meet here. Literals with macros are already written as roff, their minus signs
// escaped by hand, and must not pass through Roff, which would escape the backslashes again. Plain
// prose and everything from the command table must pass through Roff or RoffParagraphs.
std::string ManualPage(const std::string& version) {
  std::string out;
  out += ".TH VELLUMARK 1 \"\" \"vellumark " + Roff(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\nvellumark \\- the command\\-line companion of Vellumark Reader\n";
  out += ".SH SYNOPSIS\n.B vellumark\n.I COMMAND\n[\\fIOPTIONS\\fR] [\\fIARGS\\fR...]\n.br\n";
  out += ".B vellumark\n.I COMMAND\n.B \\-\\-help\n.br\n.B vellumark \\-\\-version\n";
  out += ".SH DESCRIPTION\n";
  out += RoffParagraphs(
      "vellumark looks up and prints scripture from the books of Vellumark Reader, lists the\n"
      "library, inspects and searches books, and compiles books from OSIS XML. Each command takes\n"
      "its options anywhere among its arguments, as --name VALUE or --name=VALUE; -- ends the\n"
      "options. An unknown option, a missing value or a value outside an option's choices is a\n"
      "usage error: one line naming it, then the line \"Try 'vellumark COMMAND --help'.\".\n"
      "\n"
      "Output is UTF-8 text, the fields of a line separated by one TAB. On a terminal, the output\n"
      "of the commands that take --no-pager goes through the pager when it is longer than the\n"
      "screen; output to a file or pipe never does.");
  out += ".SS BOOK\n" + RoffParagraphs(kBookHelp);
  out += ".SH COMMANDS\n";
  for (const Command* command : AllCommands()) {
    const Command& c = *command;
    std::vector<std::string> usage = UsageLines(c);
    // The quotes make the whole usage line, blanks included, one argument of the heading macro.
    out += ".SS \"" + Roff(usage.front()) + "\"\n";
    // Further forms of the same command are headings too; ".PD 0" removes the space before them so
    // they stand together, and the bare ".PD" restores it.
    for (std::size_t i = 1; i < usage.size(); ++i)
      out += ".PD 0\n.SS \"" + Roff(usage[i]) + "\"\n.PD\n";
    out += RoffParagraphs(Sentence(c.summary));
    if (c.description && *c.description) out += RoffParagraphs(c.description);
    for (const TOption& o : CommandOptions(c)) {
      // Compared with the full name as the option table spells it, short form included; if that
      // spelling changes, the help option appears under every command.
      if (o.Name == "-h,--help") continue;
      out += ".TP\n.B " + Roff(OptionLabel(o)) + "\n" + Roff(o.Help) + "\n";
    }
  }
  out += ".SH \"EXIT STATUS\"\n";
  out += ".TP\n.B 0\nsuccess\n";
  out +=
      ".TP\n.B 1\nthe operation failed: a book or file that cannot be opened or read, no text\n"
      "for a reference, nothing found by search\n";
  out +=
      ".TP\n.B 2\na usage error: an unknown command or option, a missing or invalid value, a\n"
      "reference that cannot be read or a reversed range, a book name that names no book or\n"
      "more than one\n";
  out += ".SH ENVIRONMENT\n";
  out +=
      ".TP\n.B NO_COLOR\nwhen set to a non\\-empty value, read prints no colour unless\n"
      "\\-\\-color=always is given\n";
  out += ".TP\n.B TERM\nwhen unset or \\fBdumb\\fR, \\-\\-color=auto prints no colour\n";
  out +=
      ".TP\n.B PAGER\nthe pager for output longer than the screen (run by /bin/sh); empty or\n"
      "\\fBcat\\fR: none; default \\fBless \\-FRX\\fR when less is installed. When LESS is\n"
      "unset the pager is given LESS=FRX\n";
  out += ".TP\n.B COLUMNS\nthe width read wraps its lines to on a terminal whose size is unknown\n";
  out += ".TP\n.B LINES\nthe screen height when the terminal's size is unknown\n";
  out +=
      ".TP\n.B LC_ALL, LC_MESSAGES, LANG\n\\fBen_GB\\fR selects the UK edition of the books\n"
      "that depend on the locale, as in the reader\n";
  out += ".SH FILES\n";
  out +=
      ".TP\n.I vellumark\\-reader.ini\nbeside the program (installed: a link to\n"
      "/etc/vellumark/vellumark\\-reader.ini): [General] BookID names the book used\n"
      "when a command is given none\n";
  // The "\&" before ".dat" keeps roff from taking a text line that begins with a dot as a request.
  out +=
      ".TP\n.I Library/\nbeside the program: the library of book packages (*.hbp with the\n"
      "\\&.dat, .map and .idx files), scanned with its subfolders\n";
  out += ".TP\n.I Library/Sets/*.set\nthe book sets: several volumes read as one book\n";
  out +=
      ".TP\n.I duplicatebooks.txt\nbeside the library folder: the packages dropped as\n"
      "duplicates by the last library scan\n";
  out += ".TP\n.I /usr/share/bash\\-completion/completions/vellumark\nthe bash completion\n";
  // No filling from here to the ".fi" below, so each command line and result keeps its own line.
  out += ".SH EXAMPLES\n.nf\n";
  for (const Command* c : AllCommands())
    for (const TExample& e : c->examples) {
      out += Roff(e.CommandLine) + "\n";
      if (!e.Result.empty()) out += "    " + Roff(e.Result) + "\n";
    }
  out += ".fi\n.SH \"SEE ALSO\"\n.BR vellumark\\-reader (1)\n";
  return out;
}

// Builds the script from a fixed frame and one case branch per command. The frame first works out
// cur, the text being completed, and prev, the option it may belong to. The branch then either
// completes that option's value and returns, or sets opts and files for the closing lines to
// choose from.
std::string BashCompletion() {
  std::string commands;
  for (const Command* c : AllCommands())
    commands += (commands.empty() ? "" : " ") + std::string(c->name);
  // Bash may split "--color=al" into "--color", "=" and "al". With the cursor on "=", cur is
  // emptied and prev is already the option; on "al", prev is taken from two words back. An unsplit
  // word is cut at its "=". In each case value is set, marking that a value is wanted. The file
  // helper reads cur from its caller, which works because bash locals are visible in called
  // functions.
  std::string out =
      "# bash completion for vellumark                            -*- shell-script -*-\n"
      "# Commands, options, option values and the book names of the library.\n\n"
      "_vellumark_books() {\n"
      "  local lib=() i w\n"
      "  for ((i = 2; i < ${#COMP_WORDS[@]}; i++)); do\n"
      "    w=${COMP_WORDS[i]}\n"
      "    if [[ $w == --library && $((i + 1)) -lt ${#COMP_WORDS[@]} ]]; then\n"
      "      lib=(--library \"${COMP_WORDS[i + 1]}\")\n"
      "    elif [[ $w == --library=* ]]; then\n"
      "      lib=(--library \"${w#--library=}\")\n"
      "    fi\n"
      "  done\n"
      "  local IFS=$'\\n'\n"
      "  COMPREPLY=($(compgen -W \"$(\"${COMP_WORDS[0]}\" books --nodups \"${lib[@]}\" 2>/dev/null "
      "|\n"
      "    cut -f1,5,7 | tr '\\t' '\\n' | sed '/^$/d' | sort -u)\" -- \"$1\"))\n"
      "}\n\n"
      "_vellumark_files() {\n"
      "  if declare -F _filedir >/dev/null; then _filedir \"$@\"; return; fi\n"
      "  local IFS=$'\\n'\n"
      "  if [[ $1 == -d ]]; then COMPREPLY=($(compgen -d -- \"$cur\"))\n"
      "  else COMPREPLY=($(compgen -f -- \"$cur\")); fi\n"
      "}\n\n"
      "_vellumark() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  local commands=" +
      ShellQuoted(commands) +
      "\n"
      "  COMPREPLY=()\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    COMPREPLY=($(compgen -W \"$commands --help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  local value=\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "    value=1\n"
      "  elif [[ $cur == --*=* ]]; then\n"
      "    prev=${cur%%=*}\n"
      "    cur=${cur#*=}\n"
      "    value=1\n"
      "  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
      "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      "    value=1\n"
      "  fi\n"
      "  local opts= files=\n"
      "  case ${COMP_WORDS[1]} in\n"
      "    help) COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\")); return ;;\n";
  for (const Command* command : AllCommands()) {
    const Command& c = *command;
    std::string opts, cases;
    for (const TOption& o : CommandOptions(c)) {
      for (std::string_view name : {std::string_view(o.Name)}) {
        std::string names(name);
        // "-h,--help" becomes "-h --help", two separate candidates.
        std::replace(names.begin(), names.end(), ',', ' ');
        opts += (opts.empty() ? "" : " ") + names;
      }
      // A flag takes no value, so it is offered among opts but gets no branch of its own.
      if (o.Value.empty()) continue;
      std::string action;
      // Choices are tested first, so --color offers its three words whatever its value is called.
      // They are placed between single quotes in the script, so a choice must not contain one.
      if (!o.Choices.empty()) {
        std::string words(o.Choices);
        std::replace(words.begin(), words.end(), '|', ' ');
        action = "COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))";
      } else if (o.Value == "DIR") {
        action = "_vellumark_files -d";
      } else if (o.Value == "FILE") {
        action = "_vellumark_files";
      } else if (o.Name == "--book") {
        action = "_vellumark_books \"$cur\"";
      } else {
        // The shell's no-op: the branch returns with an empty COMPREPLY, so a free value such as a
        // style name is not completed with option names or files.
        action = ":";
      }
      // The branch is keyed by the part after the last comma, the long name. Without a comma, npos
      // + 1 wraps to 0 and the whole name is taken.
      cases += "        " + std::string(o.Name.substr(o.Name.rfind(',') + 1)) + ") " + action +
               "; return ;;\n";
    }
    // Commands of the ogBook group may start with a package path. The other two are listed by
    // name, so a new command that takes a file without belonging to that group has to be added
    // here.
    const bool takesFiles = (c.groups & ogBook) || std::string_view(c.name) == "info" ||
                            std::string_view(c.name) == "compile";
    out += "    " + std::string(c.name) + ")\n";
    // The generated test lets the value branches run after an "=" or when the previous word starts
    // with "--". If no branch matches prev, control goes on to opts and files.
    if (!cases.empty())
      out += "      if [[ -n $value || $prev == --* ]]; then\n        case $prev in\n" + cases +
             "        esac\n      fi\n";
    out += "      opts=" + ShellQuoted(opts) + "\n";
    if (takesFiles) out += "      files=1\n";
    out += "      ;;\n";
  }
  // A word of an unknown command gets nothing. After an "=" that no branch dealt with, the script
  // returns before option names or files could be offered as a value. Otherwise a leading "-" asks
  // for options, and other words complete as files only where files was set.
  out +=
      "    *) return ;;\n"
      "  esac\n"
      "  [[ -n $value ]] && return\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
      "  elif [[ -n $files ]]; then\n"
      "    _vellumark_files\n"
      "  fi\n"
      "}\n"
      "complete -F _vellumark vellumark\n";
  return out;
}

}  // namespace vm::cli
