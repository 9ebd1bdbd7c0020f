// vellumark topics BOOK [PREFIX]: the main topics of a book, narrowed by a typed prefix.
#include <cstdio>
#include <string>
#include <vector>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Prints a book's main topics as tab-separated lines. RunTopics hands a lambda to
// RunReaderCommand, which supplies the reader and the arguments; the lambda gathers all lines in
// one string and writes them in a single call. kTopics is declared ahead because it and RunTopics
// refer to each other.
extern const Command kTopics;

int RunTopics(ParsedArgs& args) {
  return RunReaderCommand(kTopics, args, [](IBookReader& reader, ParsedArgs& parsed) {
    if (parsed.words.size() > 1) throw EUsage{"expected at most one PREFIX"};
    std::shared_ptr<IMainTopics> topics = reader.GetMainTopics();
    if (!parsed.words.empty()) topics->SetFilter(parsed.words[0], nullptr);
    std::string out;
    // The index counts within the filtered list, so with a PREFIX the first match is 0 whatever
    // its place in the whole list.
    for (std::int32_t i = 0; i < topics->GetCount(); ++i) {
      out.append(std::to_string(i)).append("\t");
      out.append(std::to_string(topics->GetTopicPosition(i))).append("\t");
      out.append(topics->GetTopicName(i, false)).append("\n");
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  });
}

const Command kTopics{
    "topics",
    "list the main topics of a book, or those starting with a prefix",
    "[BOOK] [PREFIX]",
    "Prints INDEX<TAB>POSITION<TAB>NAME for every topic in display order (numbers in numeric\n"
    "order). With PREFIX only the topics whose name starts with it, accents, letter case and\n"
    "characters other than letters ignored (\"abra\" finds \"Ab-raham\").",
    {},
    ogBook | ogPager,
    {},
    RunTopics};

}  // namespace

VM_REGISTER_COMMAND(kTopics);

}  // namespace vm::cli
