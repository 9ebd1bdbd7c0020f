// The table of contents and the tours of a book set: each call goes to one volume (or to every
// volume) with its item, tour and position numbers translated, and the volumes' groups and tours
// are merged by name into set-wide lists. Group, tour names and tour texts handed out are owned
// copies; item records and stop titles point into the volume and are valid while it is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/BookReading/SetReaders.h"
#include "common/reading/TocReaders.h"

namespace vm {

class TSetTOCReader : public ITOCReader {
 public:
  explicit TSetTOCReader(std::shared_ptr<TSetVolumeMgr> volumes);

  // Not valid for a set: asserts "Assertion failure".
  void SetData(const TBookBytes& file, std::uint64_t listOffset) override;
  std::string GetTitle(std::int32_t index) override;
  bool HasChildren(std::int32_t index) override;
  std::int32_t GetChildCount(std::int32_t index) override;
  std::int32_t GetChild(std::int32_t parent, std::int32_t& n) override;
  std::int32_t FindItemByPosition(std::int32_t position, bool floor) override;
  // Group is an index of the merged groups (negative: every volume, no group).
  std::int32_t FindItemByTitle(const std::string& title, std::int32_t group,
                               bool topicsOnly) override;
  // Searches the volume with identifier Book; -1 when no volume has it.
  std::int32_t FindItemByPath(const std::string& path, TBookID book) override;
  void SetTourFilter(const TTourSet& tours) override;
  const std::uint8_t* GetItemRecord(std::int32_t index) override;
  std::int32_t GetCount() override;
  // The record as its volume gives it: its position and parent are the volume's own.
  TTOCItem GetItem(std::int32_t index) override;
  std::string GetPath(std::int32_t index, const std::string& separator) override;
  // The merged groups, built on first use.
  std::int32_t GetGroupCount() override;
  TTOCGroup GetGroup(std::int32_t group) override;
  const char* GetItemText(const std::uint8_t* item) override;
  std::int32_t FirstItemOfPage(std::int32_t page) override;
  std::int32_t LastItemOfPage(std::int32_t page) override;
  std::int32_t GetItemPosition(std::int32_t index) override;
  bool IsFiltered() override;

 private:
  struct TSetTOCGroup {
    std::string Name;
    std::int32_t FirstItem = 0;
    std::int32_t LastItem = 0;
    std::int32_t FirstVolume = 0;
    std::int32_t LastVolume = 0;
  };
  void BuildGroups();
  ITOCReader& VolumeTOC(std::int32_t volume);
  // A volume's item result made global; -1 stays.
  std::int32_t GlobalItem(std::int32_t local, std::int32_t volume);

  std::shared_ptr<TSetVolumeMgr> volumes_;
  std::vector<TSetTOCGroup> groups_;
  bool groupsBuilt_ = false;
};

class TSetToursReader : public IToursReader {
 public:
  explicit TSetToursReader(std::shared_ptr<TSetVolumeMgr> volumes);

  // Does nothing.
  void SetData(const TBookBytes& file, std::uint64_t sectionOffset) override;
  // The stops of the tour in every volume that has it.
  std::int32_t GetStopCount(std::int32_t tour) override;
  // Stop S of the stops of every volume that has the tour, volume after volume (the volume's own
  // record: its first field is the volume's).
  TTourStop GetStop(std::int32_t tour, std::int32_t stop) override;
  // 0 without tours in any volume; else the merged tours, built on first use.
  std::int32_t GetTourCount() override;
  // The header of the first volume that has the tour; name and text are owned copies.
  TTourInfo GetTour(std::int32_t tour) override;
  void GetTourStops(std::int32_t tour, std::int32_t position, TTourItems& stops) override;

 private:
  struct TSetTourCache {
    std::uint32_t Header = 0;  // bytes 0 and 1 of the tour's header
    std::string Name;
    std::string Text;
    std::vector<std::int32_t> VolumeTours;
  };
  void BuildTours();
  const TSetTourCache& Tour(std::int32_t tour);
  // The first volume that has the tour and the tour's index there.
  std::int32_t FirstVolume(std::int32_t tour, std::int32_t& local);

  std::shared_ptr<TSetVolumeMgr> volumes_;
  std::vector<TSetTourCache> tours_;
  bool toursBuilt_ = false;
};

}  // namespace vm
