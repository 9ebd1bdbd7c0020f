// The main topics of a book: its headwords (topic items of the contents, or .map sections 9 and
// 10) as a list that can be narrowed by a typed prefix and by group, and the topic at a position.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/bookfiles/SectionIndex.h"
#include "common/reading/TocReaders.h"
#include "common/util/BookTypes.h"

namespace vm {

// Keeps the search-key order of a book's topics between uses. Which component provides it and
// where orders live is the caller's business; a cache that stores nothing works.
class ITopicOrderCache {
 public:
  virtual ~ITopicOrderCache() = default;
  // A stored order of topic indexes for the book with this topic count; false when none.
  virtual bool LoadOrder(TBookID book, std::int32_t topicCount,
                         std::vector<std::int32_t>& order) = 0;
  // Stores the order for the book.
  virtual void StoreOrder(TBookID book, const std::vector<std::int32_t>& order) = 0;
};

// First and last topic (or contents item) of a group.
struct TTopicRange {
  std::int32_t First = -1;
  std::int32_t Last = -1;
  friend bool operator==(const TTopicRange&, const TTopicRange&) = default;
};

// The topic list of a book. Indexes are display indexes: positions in the list as shown (numeric
// order, then the filter's matches). Names are UTF-8 display text unless raw bytes are asked
// for. Operations are declared in slot order.
class IMainTopics {
 public:
  virtual ~IMainTopics() = default;
  // 0. Narrows the list: "*" all topics, "" none, else the topics whose search key starts with
  // the filter's (accents, case and non-letters ignored). Cache may be null.
  virtual void SetFilter(const std::string& filter,
                         const std::shared_ptr<ITopicOrderCache>& cache) = 0;
  // 1. Selects a group (-1: all) and reloads; the filter becomes "*".
  virtual void SetGroup(std::int32_t group) = 0;
  // 2. The topic's name as stored (inside the ".map" view); empty beyond the list.
  virtual std::string_view GetTopicNamePtr(std::int32_t index) = 0;
  // 3. The name for display; Raw skips the numeric order. Empty beyond the list.
  virtual std::string GetTopicName(std::int32_t index, bool raw) = 0;
  // 4. The topic's position; -1 beyond the list.
  virtual std::int32_t GetTopicPosition(std::int32_t index) = 0;
  // 5. The display index of the same topic in the unfiltered list.
  virtual std::int32_t MapIndex(std::int32_t index) = 0;
  // 6. Topics shown: 0 for the filter "", all for "*", else the matches.
  virtual std::int32_t GetCount() = 0;
  // 7. The display index of the topic whose text holds Position on its page, -1 when no topic
  // starts on or before it on that page; Group in: the preferred group, out: the topic's group.
  virtual std::int32_t TopicOfPosition(std::int32_t position, std::int32_t& group) = 0;
  // 8-9. Index + 1 and Index - 1.
  virtual std::int32_t NextIndex(std::int32_t index) = 0;
  virtual std::int32_t PrevIndex(std::int32_t index) = 0;
  // 10. Topics come from the table of contents (else from sections 9 and 10).
  virtual bool UsesTableOfContents() = 0;
  // 11-13. The groups: count, display name ("" beyond them) and range ({-1, -1} beyond them).
  virtual std::int32_t GetGroupCount() = 0;
  virtual std::string GetGroupName(std::int32_t group) = 0;
  virtual TTopicRange GetGroupRange(std::int32_t group) = 0;
};

// The search key of a name: NFKD, letters only, final sigma as sigma, case-folded, as UTF-16.
std::u16string TopicSearchKey(std::string_view name, bool isUtf8);

// IMainTopics of one book. Loads at construction; names point into the ".map" view and are valid
// while the book stays open. Reads outside the file raise EBookReadError (kBookReadDamaged).
class TMainTopics : public IMainTopics {
 public:
  // map: the open book's ".map" file; contents: its table of contents. Neither is owned; either
  // may be null (no topics from it). A derived class loads again in its own constructor.
  TMainTopics(const TMapFile* map, TTOCReader* contents, bool isUtf8, TBookID bookID);
  // Re-points the topics at a reopened book (the names of the last open are gone with its view):
  // all groups, filter "*", and the key order and position index built again when needed.
  void SetBook(const TMapFile* map, TTOCReader* contents, bool isUtf8, TBookID bookID);

  // Own virtual operations, in slot order.
  virtual void Load();
  // The first group whose range holds TopicIndex; asserts
  // "GetSyncWordGroupIndex(N) did not match any group" when none does.
  virtual std::int32_t GetSyncWordGroupIndex(std::int32_t topicIndex);
  std::int32_t TopicOfPosition(std::int32_t position, std::int32_t& group) override;
  std::int32_t GetGroupCount() override;
  std::string GetGroupName(std::int32_t group) override;

  void SetFilter(const std::string& filter,
                 const std::shared_ptr<ITopicOrderCache>& cache) override;
  void SetGroup(std::int32_t group) override;
  std::string_view GetTopicNamePtr(std::int32_t index) override;
  std::string GetTopicName(std::int32_t index, bool raw) override;
  std::int32_t GetTopicPosition(std::int32_t index) override;
  std::int32_t MapIndex(std::int32_t index) override;
  std::int32_t GetCount() override;
  std::int32_t NextIndex(std::int32_t index) override { return index + 1; }
  std::int32_t PrevIndex(std::int32_t index) override { return index - 1; }
  bool UsesTableOfContents() override { return usesTOC_; }
  TTopicRange GetGroupRange(std::int32_t group) override;

 protected:
  struct TBookTopic {
    std::int32_t Position = 0;
    std::string_view Name;
  };
  // The topic index of display index D (Raw: without the numeric order); -1 beyond the list.
  std::int32_t TopicIndex(std::int32_t index, bool raw) const;
  // The page of a position, for TopicOfPosition; a set's topics answer with global pages.
  virtual std::int32_t PageOfPosition(std::int32_t position);
  // The end of every load once topics_ and usesTOC_ are filled: the numeric order when the rules
  // ask for it, no matches, filter "*".
  void FinishLoad();
  void BuildNumericOrder();
  const std::u16string& Key(std::int32_t topic);

  const TMapFile* map_;
  TTOCReader* contents_;
  bool isUtf8_;
  TBookID bookID_;
  std::vector<TBookTopic> topics_;
  std::string filter_ = "*";
  std::int32_t group_ = -1;
  std::int32_t first_ = 0;
  std::int32_t lastIndex_ = -1;
  bool usesTOC_ = true;
  bool hasNumericNames_ = false;
  std::vector<std::int32_t> numericOrder_;
  std::vector<std::int32_t> keyOrder_;  // of the whole list (no group)
  bool keyOrderLoaded_ = false;
  std::vector<std::int32_t> matches_;
  std::optional<TSectionIndex> positionIndex_;

 private:
  void BuildPositionIndex();
  std::vector<std::u16string> keys_;  // of the loaded topics, computed on first use
};

}  // namespace vm
