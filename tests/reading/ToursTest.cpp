/*
 * Writes a small book with two tours into memory and reads them back through a TToursReader bound
 * together with the book's contents. The contents matter because GetTourStops picks stops by the
 * level-1 section around a position. The last test damages a copy of the same bytes and reads it
 * with a separate reader.
 */
#include <gtest/gtest.h>

#include "support/TocFixtures.h"
#include "common/reading/Tours.h"
#include "common/util/Assertions.h"

namespace vm::test {
namespace {

// Sections at contents level 1: Genesis 1-5, Exodus 6-7, Revelation 8-10.
struct TTourBook {
  TBookWriter Writer = TenPositionBook();
  // Made in the constructor body, since the map is built from Writer and that has to be filled
  // first. Being declared before the two readers, it is destroyed after them.
  std::unique_ptr<TMemoryMap> Map;
  TTOCReader Contents;
  TToursReader Tours;
  TTourBook() {
    Writer.Toc.Items = {{1, 65535, 1, 0, "Genesis", ""},
                        {4, 0, 2, 0, "Chapter 2", ""},
                        {6, 65535, 1, 0, "Exodus", ""},
                        {7, 2, 2, 0, "Chapter 2", ""},
                        {8, 65535, 1, 0, "Revelation", ""}};
    TWriterTour walk{0x0100, "Walk", "A walk through the book", {}};
    walk.Stops.Items = {{2, 65535, 1, 0, "Without form", ""},
                        {4, 65535, 1, 0, "Rest", ""},
                        {6, 65535, 1, 0, "Names", ""},
                        {7, 65535, 1, 0, "Seventy", ""},
                        {9, 65535, 1, 0, "Grace", ""}};
    TWriterTour empty{0x0200, "Empty", "", {}};
    Writer.Tours = {walk, empty};
    Map = std::make_unique<TMemoryMap>(Writer);
    BindContentsAndTours(Contents, Tours, **Map, true);
  }
};

// Joins title and position, so that a failed comparison shows both.
std::vector<std::string> Titles(const TTourItems& stops) {
  std::vector<std::string> out;
  for (const TTourStop& s : stops)
    out.push_back(std::string(s.Title) + "@" + std::to_string(s.Position));
  return out;
}

TEST(ToursReader, ToursAndStops) {
  TTourBook book;
  ASSERT_EQ(book.Tours.GetTourCount(), 2);
  TTourInfo info = book.Tours.GetTour(0);
  EXPECT_EQ(info.Header, 0x0100u);
  EXPECT_EQ(info.Name, "Walk");
  EXPECT_EQ(info.Text, "A walk through the book");
  EXPECT_EQ(book.Tours.GetStopCount(0), 5);
  EXPECT_EQ(book.Tours.GetStopCount(1), 0);
  TTourStop stop = book.Tours.GetStop(0, 1);
  EXPECT_EQ(stop.Title, "Rest");
  EXPECT_EQ(stop.Position, 4);
  EXPECT_THROW(book.Tours.GetTour(2), EAssertionFailed);
  EXPECT_THROW(book.Tours.GetStop(0, 5), EAssertionFailed);
}

TEST(ToursReader, StopsOfTheSectionHoldingAPosition) {
  TTourBook book;
  TTourItems stops;
  struct {
    std::int32_t Position;
    std::vector<std::string> Stops;
  } cases[] = {
      // Before the section's first stop; the section ends at Exodus' position, itself included.
      {1, {"Without form@2", "Rest@4", "Names@6"}},
      {5, {"Without form@2", "Rest@4", "Names@6"}},  // from Genesis' chapter 2 up to Genesis
      {7, {"Names@6", "Seventy@7"}},
      {10, {"Grace@9"}},  // the last section ends at the book's last position
  };
  for (const auto& c : cases) {
    book.Tours.GetTourStops(0, c.Position, stops);
    EXPECT_EQ(Titles(stops), c.Stops) << c.Position;
  }
  // The vector still holds the stop of the case before, so this also checks that GetTourStops
  // clears it.
  book.Tours.GetTourStops(1, 5, stops);
  EXPECT_TRUE(stops.empty());
}

TEST(ToursReader, DamagedTourRecordsRaise) {
  TTourBook book;
  std::string bytes = book.Map->Bytes;
  std::uint32_t sec7 = book.Map->Map->SectionOffset(7);
  // Section 7 is a four-byte tour count followed by 16 bytes for each tour, with the name offset
  // at byte 4 and the stop list at byte 12. The two patches hit different tours, so each call
  // below meets just one of them.
  PatchU32(bytes, sec7 + 4 + 12, 1 << 24);      // tour 0's stop list
  PatchU32(bytes, sec7 + 4 + 16 + 4, 1 << 24);  // tour 1's name
  TToursReader tours;
  tours.SetData(BytesOf(bytes), sec7);
  EXPECT_THROW(tours.GetStopCount(0), EBookReadError);
  EXPECT_THROW(tours.GetTour(1), EBookReadError);
  // Bad offsets inside a tour record wait until that tour is read, but a count too large for the
  // data is refused by SetData.
  PatchU32(bytes, sec7, 1 << 24);
  EXPECT_THROW(tours.SetData(BytesOf(bytes), sec7), EBookReadError);
}

}  // namespace
}  // namespace vm::test
