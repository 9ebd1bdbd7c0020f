// vellumark dates BOOK [MONTH DAY [GROUP]]: the days of a date-indexed book and their readings.
#include <cstdio>
#include <string>
#include <vector>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

extern const Command kDates;

// Appends one day line and its readings to out. The date list that decodes the record comes from
// the book BookOfPointer finds for that record, so the caller passes only the record.
void AppendDay(IBookReader& reader, const std::uint8_t* record, std::string& out) {
  const TDateList& dates = BookOfPointer(reader, record).Dates();
  // std::to_string takes these bytes as integers, so 15 is written as "15" and not as a control
  // character.
  const std::uint8_t month = dates.Month(record), day = dates.Day(record);
  out.append(std::to_string(month)).append("\t").append(std::to_string(day)).append("\t");
  out.append(std::to_string(reader.GetDateGroup(record))).append("\t");
  out.append(FormatDateText(month, day)).append("\n");
  TDateItemArray items;
  reader.GetDateItems(record, items);
  for (const TDateItem& item : items) {
    // The two leading blanks tell a reading from a day line.
    out.append("  ").append(std::to_string(item.Position)).append("\t");
    out.append(DecodeTitle(item.Title, reader.IsUtf8())).append("\n");
  }
}

int RunDates(ParsedArgs& args) {
  return RunReaderCommand(kDates, args, [](IBookReader& reader, ParsedArgs& parsed) {
    const std::vector<std::string>& w = parsed.words;
    std::int32_t month = 0, day = 0, group = 0;
    const bool find = !w.empty();
    // The size test comes first, so w[1] and w[2] are read only when present; a month alone is
    // refused. The limit of 255 matters because both numbers are cast to a byte below, where 256
    // would turn into 0.
    if (find &&
        !(w.size() >= 2 && w.size() <= 3 && ParseNumberArgument(w[0], month) &&
          ParseNumberArgument(w[1], day) && (w.size() < 3 || ParseNumberArgument(w[2], group)) &&
          month >= 0 && month <= 255 && day >= 0 && day <= 255))
      throw EUsage{"expected MONTH DAY [GROUP] (numbers, month and day 0-255)"};
    // Output is gathered here and written once at the end, so an exception on the way prints no
    // partial list.
    std::string out;
    if (find) {
      const std::uint8_t* record =
          reader.FindDate(static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), group);
      if (record == nullptr) {
        std::fprintf(stderr, "vellumark: the book has no dates\n");
        return kExitFailure;
      }
      // AppendDay prints the month and day of the record found, which may be later than the day
      // asked for.
      AppendDay(reader, record, out);
    } else {
      // Without dates the loop does not run: the listing is empty and still returns kExitOk,
      // unlike the search above.
      for (std::int32_t i = 0; i < reader.GetDateCount(); ++i)
        AppendDay(reader, reader.GetDateRecord(i), out);
    }
    // Written by length, so neither a percent sign nor a zero byte in a title matters.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  });
}

const Command kDates{
    "dates",
    "list the days of a date-indexed book, or find the reading of a day",
    "[BOOK] [MONTH DAY [GROUP]]",
    "Prints MONTH<TAB>DAY<TAB>GROUP<TAB>DATE for every day record (DATE as \"Jan 15\"), each\n"
    "followed by one line \"  POSITION<TAB>TITLE\" per reading. With MONTH DAY only the record\n"
    "found for that day in GROUP (0 unless given): the next later day when that day is absent.\n"
    "A plan counted in days has MONTH 0.",
    {},
    ogBook | ogPager,
    {},
    RunDates};

}  // namespace

VM_REGISTER_COMMAND(kDates);

}  // namespace vm::cli
