// vellumark tours BOOK: the tours of a book with their stops.
#include <cstdio>
#include <string>
#include <vector>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Prints each tour of a book as a header line followed by one indented line per stop. The lambda
// given to RunReaderCommand walks the tours by number and asks the tours reader for the stops of
// each. The text is written only once both loops are done, so an exception midway prints none of
// it.
extern const Command kTours;

int RunTours(ParsedArgs& args) {
  return RunReaderCommand(kTours, args, [](IBookReader& reader, ParsedArgs& parsed) {
    if (!parsed.words.empty()) throw EUsage{"unexpected argument: " + parsed.words[0]};
    std::shared_ptr<IToursReader> tours = reader.GetToursReader();
    const bool utf8 = reader.IsUtf8();
    std::string out;
    for (std::int32_t t = 0; t < tours->GetTourCount(); ++t) {
      TTourInfo tour = tours->GetTour(t);
      // Fetched once for both the header and the inner loop, so the printed number matches the
      // lines below it: a tour with 2 stops gives three lines, one with 0 just its header.
      const std::int32_t stops = tours->GetStopCount(t);
      out.append(std::to_string(t)).append("\t").append(DecodeTitle(tour.Name, utf8));
      out.append("\t").append(std::to_string(stops)).append("\n");
      for (std::int32_t s = 0; s < stops; ++s) {
        TTourStop stop = tours->GetStop(t, s);
        out.append("  ").append(std::to_string(stop.Position)).append("\t");
        out.append(DecodeTitle(stop.Title, utf8)).append("\n");
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  });
}

const Command kTours{"tours",
                     "list the tours of a book with their stops",
                     "[BOOK]",
                     "Prints TOUR<TAB>NAME<TAB>STOPS for every tour, followed by one line\n"
                     "\"  POSITION<TAB>TITLE\" per stop in list order.",
                     {},
                     ogBook | ogPager,
                     {},
                     RunTours};

}  // namespace

VM_REGISTER_COMMAND(kTours);

}  // namespace vm::cli
