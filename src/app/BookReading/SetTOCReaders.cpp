/*
 * Answers table of contents and tour queries for a whole set by passing them to the volumes' own
 * readers. A set-wide item, page or position goes through TSetVolumeMgr, which returns the volume
 * and rewrites the number in place to the volume's own; item results come back through GlobalItem.
 * Groups and tours that recur in several volumes are merged into lists that are built once, on
 * first use, and then kept. GetGroupCount() has to run before GetGroup(), while the tour methods
 * build their list themselves through Tour().
 */
#include "app/BookReading/SetTOCReaders.h"

#include "common/util/Assertions.h"

namespace vm {

// ---- TSetTOCReader ------------------------------------------------------------------------

TSetTOCReader::TSetTOCReader(std::shared_ptr<TSetVolumeMgr> volumes)
    : volumes_(std::move(volumes)) {}

// Opens the volume if it is not open yet, so even a simple query may read a file. Fetch the
// reference anew for each use, since CloseVolumes() drops the reader behind it.
ITOCReader& TSetTOCReader::VolumeTOC(std::int32_t volume) {
  return *volumes_->GetVolumeReader(volume).GetTOCReader();
}

// Negative results mean "no item" and must bypass GlobalTOCItem, which asserts on them. In a
// volume whose items start at 40, local 3 becomes 43 and -1 stays -1.
std::int32_t TSetTOCReader::GlobalItem(std::int32_t local, std::int32_t volume) {
  return local < 0 ? local : volumes_->GlobalTOCItem(local, volume);
}

void TSetTOCReader::SetData(const TBookBytes&, std::uint64_t) { VM_FAIL("Assertion failure"); }

std::string TSetTOCReader::GetTitle(std::int32_t index) {
  // The call changes index as well as returning the volume, so it must come before the index is
  // passed on. If volume 1 starts at item 40, index 45 yields volume 1 and becomes 5. The other
  // item methods rely on the same side effect.
  std::int32_t v = volumes_->TOCItemToVolume(index);
  return VolumeTOC(v).GetTitle(index);
}

bool TSetTOCReader::HasChildren(std::int32_t index) {
  // Both values stand for the root of the set, which belongs to no single volume, so they are
  // handled before TOCItemToVolume and its range check.
  if (index == -1 || index == kTopLevel) return volumes_->TotalTOCItems() > 0;
  std::int32_t v = volumes_->TOCItemToVolume(index);
  return VolumeTOC(v).HasChildren(index);
}

std::int32_t TSetTOCReader::GetChildCount(std::int32_t index) {
  if (index == -1 || index == kTopLevel) {
    // Without a filter the counts measured at construction are enough. With one, each volume has
    // to be asked for its present count. Volume 0 speaks for the others because SetTourFilter
    // gives all of them the same filter.
    if (!VolumeTOC(0).IsFiltered()) return volumes_->TotalTopTOCItems();
    std::int32_t sum = 0;
    for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v)
      sum += VolumeTOC(v).GetChildCount(-1);
    return sum;
  }
  std::int32_t v = volumes_->TOCItemToVolume(index);
  return VolumeTOC(v).GetChildCount(index);
}

std::int32_t TSetTOCReader::GetChild(std::int32_t parent, std::int32_t& n) {
  std::int32_t v = 0;
  if (parent == -1 || parent == kTopLevel) {
    if (VolumeTOC(0).IsFiltered()) {
      while (v < volumes_->VolumeCount() && n >= VolumeTOC(v).GetChildCount(-1))
        n -= VolumeTOC(v).GetChildCount(-1);
      if (v >= volumes_->VolumeCount()) {
        n = GetChildCount(-1);
        return -1;
      }
    } else {
      // TopTOCItemToVolume does not check its argument, so the range is checked here. An n outside
      // it comes back as the number of top items, together with -1.
      if (n < 0 || n >= volumes_->TotalTopTOCItems()) {
        n = volumes_->TotalTopTOCItems();
        return -1;
      }
      // Turns n into the volume's own number. With 4 top items in volume 0 and 6 in volume 1, n =
      // 5 selects volume 1 and becomes 1, and the caller sees that changed n.
      v = volumes_->TopTOCItemToVolume(n);
    }
  } else {
    v = volumes_->TOCItemToVolume(parent);
  }
  return GlobalItem(VolumeTOC(v).GetChild(parent, n), v);
}

std::int32_t TSetTOCReader::FindItemByPosition(std::int32_t position, bool floor) {
  // Only the volume that holds the position is searched; if it has no item to give, its negative
  // result is returned without trying a neighbour.
  std::int32_t v = volumes_->PositionToVolume(position);
  return GlobalItem(VolumeTOC(v).FindItemByPosition(position, floor), v);
}

std::int32_t TSetTOCReader::FindItemByTitle(const std::string& title, std::int32_t group,
                                            bool topicsOnly) {
  // Without a group the volumes are searched in set order and the first match wins.
  if (group < 0) {
    for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
      std::int32_t item = VolumeTOC(v).FindItemByTitle(title, group, topicsOnly);
      if (item >= 0) return GlobalItem(item, v);
    }
    return -1;
  }
  // GetGroupCount() also builds groups_ when needed, so this test has to precede the indexing
  // below.
  if (group >= GetGroupCount()) return -1;
  const TSetTOCGroup& g = groups_[group];
  for (std::int32_t v = g.FirstVolume; v <= g.LastVolume; ++v) {
    // The volume's own number of the group: the merged groups before it that the volume has.
    std::int32_t local = 0;
    // Counts backwards and stops at the first group whose volume range leaves v out. For group 2
    // with ranges 0-0, 0-1 and 1-1, volume 1 gets local 1: group 1 covers it and group 0 does not.
    for (std::int32_t k = group - 1; k >= 0; --k) {
      if (v < groups_[k].FirstVolume || v > groups_[k].LastVolume) break;
      ++local;
    }
    // The range gives only the first and last volume of the group, so a volume between them may
    // lack it.
    if (local >= VolumeTOC(v).GetGroupCount()) continue;
    std::int32_t item = VolumeTOC(v).FindItemByTitle(title, local, topicsOnly);
    if (item != -1) return GlobalItem(item, v);
  }
  return -1;
}

std::int32_t TSetTOCReader::FindItemByPath(const std::string& path, TBookID book) {
  std::int32_t v = volumes_->VolumeOfBook(book);
  if (v < 0) return -1;
  return GlobalItem(VolumeTOC(v).FindItemByPath(path, book), v);
}

void TSetTOCReader::SetTourFilter(const TTourSet& tours) {
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) VolumeTOC(v).SetTourFilter(tours);
}

const std::uint8_t* TSetTOCReader::GetItemRecord(std::int32_t index) {
  std::int32_t v = volumes_->TOCItemToVolume(index);
  return VolumeTOC(v).GetItemRecord(index);
}

std::int32_t TSetTOCReader::GetCount() { return volumes_->TotalTOCItems(); }

TTOCItem TSetTOCReader::GetItem(std::int32_t index) {
  std::int32_t v = volumes_->TOCItemToVolume(index);
  return VolumeTOC(v).GetItem(index);
}

std::string TSetTOCReader::GetPath(std::int32_t index, const std::string& separator) {
  std::int32_t v = volumes_->TOCItemToVolume(index);
  return VolumeTOC(v).GetPath(index, separator);
}

// Merges groups of equal name. Volumes are visited in ascending order, so a later match only has
// to move the end. A group with items 0-9 in volume 0 and local items 0-4 in volume 1, which
// starts at item 50, becomes items 0-54 of volumes 0-1. That span also takes in the items 10-49
// that lie between the two parts.
void TSetTOCReader::BuildGroups() {
  groups_.clear();
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
    ITOCReader& toc = VolumeTOC(v);
    for (std::int32_t g = 0; g < toc.GetGroupCount(); ++g) {
      TTOCGroup group = toc.GetGroup(g);
      std::int32_t first = GlobalItem(group.FirstItem, v), last = GlobalItem(group.LastItem, v);
      bool merged = false;
      for (TSetTOCGroup& m : groups_) {
        if (m.Name != group.Name) continue;
        m.LastItem = last;
        m.LastVolume = v;
        merged = true;
        break;
      }
      if (!merged) groups_.push_back({std::string(group.Name), first, last, v, v});
    }
  }
  // A separate flag, since an empty list is a valid result and would otherwise be built again on
  // each call.
  groupsBuilt_ = true;
}

std::int32_t TSetTOCReader::GetGroupCount() {
  if (!groupsBuilt_) BuildGroups();
  return static_cast<std::int32_t>(groups_.size());
}

TTOCGroup TSetTOCReader::GetGroup(std::int32_t group) {
  // This method does not build the list; a call before GetGroupCount() fails here.
  VM_ASSERT(groupsBuilt_ && group >= 0 && group < static_cast<std::int32_t>(groups_.size()),
            "Assertion failure");
  const TSetTOCGroup& g = groups_[group];
  return {g.Name, g.FirstItem, g.LastItem};
}

const char* TSetTOCReader::GetItemText(const std::uint8_t* item) {
  // The record carries no volume number, so the volume is recognized by whose mapped file contains
  // the pointer. That volume must still be open.
  std::int32_t v = volumes_->VolIndexFromPointer(item);
  return VolumeTOC(v).GetItemText(item);
}

std::int32_t TSetTOCReader::FirstItemOfPage(std::int32_t page) {
  std::int32_t v = volumes_->PageToVolume(page);
  return GlobalItem(VolumeTOC(v).FirstItemOfPage(page), v);
}

std::int32_t TSetTOCReader::LastItemOfPage(std::int32_t page) {
  std::int32_t v = volumes_->PageToVolume(page);
  return GlobalItem(VolumeTOC(v).LastItemOfPage(page), v);
}

std::int32_t TSetTOCReader::GetItemPosition(std::int32_t index) {
  std::int32_t v = volumes_->TOCItemToVolume(index);
  std::int32_t position = VolumeTOC(v).GetItemPosition(index);
  // A negative position is passed through because GlobalPosition asserts on it.
  return position < 0 ? position : volumes_->GlobalPosition(position, v);
}

bool TSetTOCReader::IsFiltered() {
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v)
    if (VolumeTOC(v).IsFiltered()) return true;
  return false;
}

// ---- TSetToursReader ----------------------------------------------------------------------

TSetToursReader::TSetToursReader(std::shared_ptr<TSetVolumeMgr> volumes)
    : volumes_(std::move(volumes)) {}

void TSetToursReader::SetData(const TBookBytes&, std::uint64_t) {}

void TSetToursReader::BuildTours() {
  tours_.clear();
  const std::int32_t count = volumes_->VolumeCount();
  for (std::int32_t v = 0; v < count; ++v) {
    std::shared_ptr<IToursReader> tours = volumes_->GetVolumeReader(v).GetToursReader();
    for (std::int32_t t = 0; t < tours->GetTourCount(); ++t) {
      TTourInfo info = tours->GetTour(t);
      // Only the low 16 bits of the header take part in the match, so tours that differ just in
      // the upper bits can still be merged.
      const std::uint32_t header = info.Header & 0xFFFF;
      bool merged = false;
      for (TSetTourCache& m : tours_) {
        if (m.Header != header || m.Name != info.Name || m.Text != info.Text) continue;
        m.VolumeTours[v] = t;
        merged = true;
        break;
      }
      if (merged) continue;
      // One slot per volume, with -1 where the volume lacks the tour. In a set of three, a tour
      // numbered 2 in volume 0 and 0 in volume 2 ends up as 2, -1, 0.
      TSetTourCache tour{header, std::string(info.Name), std::string(info.Text),
                         std::vector<std::int32_t>(count, -1)};
      tour.VolumeTours[v] = t;
      tours_.push_back(std::move(tour));
    }
  }
  toursBuilt_ = true;
}

std::int32_t TSetToursReader::GetTourCount() {
  // Answered from the measured counts, so a set without tours opens no volume here.
  if (!volumes_->HasTours()) return 0;
  if (!toursBuilt_) BuildTours();
  return static_cast<std::int32_t>(tours_.size());
}

const TSetToursReader::TSetTourCache& TSetToursReader::Tour(std::int32_t tour) {
  // GetTourCount() in the check also builds the tours on first use, so tours_ is filled before it
  // is indexed.
  VM_ASSERT(tour >= 0 && tour < GetTourCount(), "Assertion failure");
  return tours_[tour];
}

std::int32_t TSetToursReader::FirstVolume(std::int32_t tour, std::int32_t& local) {
  const TSetTourCache& t = Tour(tour);
  for (std::int32_t v = 0; v < static_cast<std::int32_t>(t.VolumeTours.size()); ++v) {
    if (t.VolumeTours[v] == -1) continue;
    local = t.VolumeTours[v];
    return v;
  }
  // Not reached for a tour made by BuildTours, which fills one slot before it stores the entry.
  VM_FAIL("Assertion failure");
}

std::int32_t TSetToursReader::GetStopCount(std::int32_t tour) {
  const TSetTourCache& t = Tour(tour);
  std::int32_t sum = 0;
  for (std::int32_t v = 0; v < static_cast<std::int32_t>(t.VolumeTours.size()); ++v)
    if (t.VolumeTours[v] != -1)
      sum += volumes_->GetVolumeReader(v).GetToursReader()->GetStopCount(t.VolumeTours[v]);
  return sum;
}

TTourStop TSetToursReader::GetStop(std::int32_t tour, std::int32_t stop) {
  // The stops of the volumes that have the tour follow one another, as GetStopCount counts them.
  const TSetTourCache& t = Tour(tour);
  for (std::int32_t v = 0; v < static_cast<std::int32_t>(t.VolumeTours.size()); ++v) {
    if (t.VolumeTours[v] == -1) continue;
    IToursReader& tours = *volumes_->GetVolumeReader(v).GetToursReader();
    const std::int32_t count = tours.GetStopCount(t.VolumeTours[v]);
    // With 3 stops in the first volume and 5 in the next, stop 4 is not below 3, becomes 1, and is
    // then stop 1 of the second volume.
    if (stop < count) return tours.GetStop(t.VolumeTours[v], stop);
    stop -= count;
  }
  VM_FAIL("Assertion failure");
}

TTourInfo TSetToursReader::GetTour(std::int32_t tour) {
  std::int32_t local = 0;
  std::int32_t v = FirstVolume(tour, local);
  TTourInfo info = volumes_->GetVolumeReader(v).GetToursReader()->GetTour(local);
  // tours_ can be indexed directly because FirstVolume has already built the list and checked the
  // number.
  const TSetTourCache& t = tours_[tour];
  return {info.Header, t.Name, t.Text};
}

void TSetToursReader::GetTourStops(std::int32_t tour, std::int32_t position, TTourItems& stops) {
  std::int32_t local = 0;
  std::int32_t v = FirstVolume(tour, local);
  volumes_->GetVolumeReader(v).GetToursReader()->GetTourStops(local, position, stops);
}

}  // namespace vm
