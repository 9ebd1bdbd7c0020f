#include "vellumark/CommandLine.h"

#include <algorithm>
#include <istream>
#include <ostream>

// CLI11 includes <iostream> for what this tool never calls (App::exit, the warnings of deprecated
// options); in libstdc++ 12 that header puts a static stream initialiser into the unit, which
// set up the standard streams and locales of every vellumark process, a fifth of the start-up
// of `vellumark verses 1`. The streams are declared here as <iostream> declares them, without it.
#ifndef _GLIBCXX_IOSTREAM
#define _GLIBCXX_IOSTREAM 1
namespace std {
extern istream cin;
extern ostream cout;
extern ostream cerr;
extern ostream clog;
}  // namespace std
#endif
#include <CLI/CLI.hpp>

namespace vm::cli {

namespace {

const TOption kBookGroup[] = {
    {"--library", "DIR", "the library folder (default: Library/ beside the program)", ""},
    {"--book", "NAME", "the book by PUB-BOOK, short name or title (see BOOK)", ""},
};
const TOption kPagerGroup[] = {
    {"--no-pager", "", "never page (a terminal's long output goes through $PAGER)", ""},
};
const TOption kColorGroup[] = {
    {"--color", "WHEN", "colour: auto (a terminal, no NO_COLOR, TERM not dumb), always, never",
     "auto|always|never"},
    {"--no-color", "", "the same as --color=never", ""},
};
const TOption kHelpOption = {"-h,--help", "", "print this help and exit", ""};

// The long name of an option: "--quiet" of "-q,--quiet".
std::string_view LongName(const TOption& option) {
  std::string_view name = option.Name;
  std::size_t comma = name.rfind(',');
  return comma == std::string_view::npos ? name : name.substr(comma + 1);
}

bool IsChoice(std::string_view choices, std::string_view value) {
  for (std::size_t at = 0; at <= choices.size();) {
    std::size_t bar = std::min(choices.find('|', at), choices.size());
    if (choices.substr(at, bar - at) == value) return true;
    at = bar + 1;
  }
  return false;
}

std::string ChoiceList(std::string_view choices) {
  std::string list(choices);
  for (std::size_t at; (at = list.find('|')) != std::string::npos;) list.replace(at, 1, ", ");
  return list;
}

}  // namespace

const std::string* ParsedArgs::Get(std::string_view name) const {
  for (const auto& [key, value] : options)
    if (key == name) return &value;
  return nullptr;
}

std::vector<TOption> CommandOptions(const Command& command) {
  std::vector<TOption> all = command.options;
  auto add = [&all](const auto& group) {
    all.insert(all.end(), std::begin(group), std::end(group));
  };
  if (command.groups & ogColor) add(kColorGroup);
  if (command.groups & ogBook) add(kBookGroup);
  if (command.groups & ogPager) add(kPagerGroup);
  all.push_back(kHelpOption);
  return all;
}

TParseOutcome ParseCommandLine(const Command& command, const std::vector<std::string>& args,
                               ParsedArgs& parsed, std::string& error) {
  // Without a word that starts with "-" there is no option to parse: every word is a word, as
  // the parser would find. This keeps the parser's set-up (a locale among it) out of the
  // start-up of "vellumark read John 3".
  // A word with a blank in it is no option, whatever it starts with ("-Job 32:21-22-Col 3:25" is
  // text for refs): it is handed to the parser as a stand-in that cannot look like one.
  auto optionLike = [](const std::string& a) {
    return a.size() > 1 && a[0] == '-' && a.find(' ') == std::string::npos;
  };
  if (std::none_of(args.begin(), args.end(), optionLike)) {
    parsed.words = args;
    return TParseOutcome::Run;
  }
  const std::vector<TOption> options = CommandOptions(command);
  CLI::App app;
  app.set_help_flag();
  app.allow_extras(true);
  std::vector<CLI::Option*> added;
  std::vector<std::string> values(options.size());
  for (std::size_t i = 0; i < options.size(); ++i) {
    const TOption& o = options[i];
    const std::string name(o.Name);
    if (o.Value.empty()) {
      added.push_back(app.add_flag(name)->disable_flag_override());
    } else {
      added.push_back(
          app.add_option(name, values[i])->multi_option_policy(CLI::MultiOptionPolicy::TakeLast));
    }
  }
  std::vector<std::string> words;
  app.add_option("words", words);
  // "--" ends the options: what follows it is words, whatever it looks like.
  auto dashes = std::find(args.begin(), args.end(), "--");
  std::vector<std::string> reversed(std::make_reverse_iterator(dashes), args.rend());
  const std::string kStandIn = "\x01";
  std::vector<std::string> standIns;
  for (std::string& a : reversed) {
    if (a.empty() || a[0] != '-' || a == "-" || optionLike(a)) continue;
    standIns.push_back(std::move(a));
    a = kStandIn + std::to_string(standIns.size() - 1);
  }
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 names the option first: "--style: 1 required TEXT missing", "html was given ...".
    std::string what = e.what();
    std::string name = what.substr(0, what.find_first_of(": "));
    while (!name.empty() && name.front() == '-') name.erase(0, 1);
    auto it = std::find_if(options.begin(), options.end(), [&](const TOption& o) {
      std::string_view longName = LongName(o);
      return !name.empty() && longName.size() > 2 && longName.substr(2) == name;
    });
    if (it != options.end() && !it->Value.empty())
      error = "option '" + std::string(LongName(*it)) + "' needs a value (" +
              std::string(it->Value) + ")";
    else if (it != options.end())
      error = "option '" + std::string(LongName(*it)) + "' takes no value";
    else
      error = what;
    return TParseOutcome::Error;
  }
  std::vector<std::string> unknown = app.remaining();
  if (!unknown.empty()) {
    error = "unknown option '" + unknown.front() + "'";
    return TParseOutcome::Error;
  }
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (added[i]->count() == 0) continue;
    const TOption& o = options[i];
    if (&o == &options.back()) return TParseOutcome::Help;
    std::string value = o.Value.empty() ? std::string() : values[i];
    if (!o.Choices.empty() && !IsChoice(o.Choices, value)) {
      error = "invalid value '" + value + "' for '" + std::string(LongName(o)) + "' (" +
              ChoiceList(o.Choices) + ")";
      return TParseOutcome::Error;
    }
    parsed.options.emplace_back(LongName(o), std::move(value));
  }
  for (std::string& w : words)
    if (w.rfind(kStandIn, 0) == 0) w = standIns[std::stoul(w.substr(kStandIn.size()))];
  parsed.words = std::move(words);
  if (dashes != args.end()) parsed.words.insert(parsed.words.end(), dashes + 1, args.end());
  return TParseOutcome::Run;
}

}  // namespace vm::cli
