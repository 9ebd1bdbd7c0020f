// vellumark search BOOK WORD: the occurrences of a word in the book's word index.
#include <cstdio>
#include <string>
#include <vector>

#include "common/search/BookIndex.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

extern const Command kSearch;

// Whether stored is one of the forms FindWord(word) returns a block for, by the same rules: the
// regime's compare form equal to the word's, or with "*" starting with the prefix's form and
// ending with the suffix's bytes.
bool Matches(std::string_view stored, std::string_view word, TIdxRegime regime) {
  const std::size_t star = word.find('*');
  const std::string_view prefix = word.substr(0, star);
  auto form = [regime](std::string_view s) {
    return regime == irByte ? std::u32string(s.begin(), s.end()) : IdxCompareForm(s, regime);
  };
  if (star == std::string_view::npos) return form(stored) == form(prefix);
  const std::string_view suffix = word.substr(star + 1);
  const std::u32string storedForm = form(stored), prefixForm = form(prefix);
  return storedForm.compare(0, prefixForm.size(), prefixForm) == 0 &&
         stored.size() >= prefix.size() + suffix.size() &&
         stored.substr(stored.size() - suffix.size()) == suffix;
}

int RunSearch(const std::vector<std::string>& args) {
  return RunReaderCommand(kSearch, args, {}, {}, [](IBookReader& reader, ParsedArgs& parsed) {
    if (parsed.words.size() != 1) throw EUsage{"expected one WORD"};
    const std::string& word = parsed.words[0];
    std::string out;
    bool indexed = false;
    // A set is searched volume after volume, its positions made the set's.
    ForEachBook(reader, [&](TBookReader& book, std::int32_t firstPosition) {
      TBookIndex index(book.GetFileName(), book.GetBookID(), book.Opener());
      TIDXReader& idx = index.IndexReader();
      const TCompilerVersion version = book.DatFile().Version();
      idx.RequireRegimeOf(version.High, version.Low);
      TIStaticOccurrencesArray blocks;
      idx.FindWord(word, okAll, blocks, index.Volume);
      if (blocks.size() == 1 && blocks[0] == nullptr) return;
      indexed = true;

      // The blocks come in index order, one per matching stored form.
      std::vector<std::string_view> forms;
      for (std::int32_t i = 0; i < idx.WordCount(); ++i)
        if (Matches(idx.StoredWord(i), word, idx.Regime())) forms.push_back(idx.StoredWord(i));
      if (forms.size() != blocks.size()) throw std::runtime_error("the word index is inconsistent");
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        TOccurrence occ;
        while (blocks[b]->GetNext(occ)) {
          out.append(forms[b]).append("\t").append(std::to_string(firstPosition + occ.Position));
          out.append("\t").append(std::to_string(occ.WordIndex)).append("\n");
        }
      }
    });
    if (!indexed) return kExitFailure;
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  });
}

const Command kSearch{
    "search", "list the occurrences of a word in a book's word index",
    "usage: vellumark search BOOK WORD\n"
    "\n"
    "Looks WORD up in the book's .idx (one \"*\" matches any run of characters: \"beg*\",\n"
    "\"*eth\", \"b*n\"). Prints WORD<TAB>POSITION<TAB>WORDINDEX per occurrence, WORD being the\n"
    "form the index stores, block after block in index order (for a set, volume after volume,\n"
    "positions the set's). Exit code 1 when the word is not indexed.\n" VM_CLI_BOOK_HELP,
    RunSearch};

}  // namespace

VM_REGISTER_COMMAND(kSearch);

}  // namespace vm::cli
