#pragma once
// SaveFolderLock: one running copy of the game owns a save folder. The lock is taken on the folder
// itself (flock, so the system drops it when the copy ends, however it ends) before any file in
// it is looked at, moved or opened, so two copies started at the same moment cannot both get
// half way: the second is refused before it touches anything.

#include <filesystem>

namespace sb {

class SaveFolderLock {
 public:
  enum class Result { Owned, InUse, NoLock };

  // Takes the lock on `dir` (which must exist) without waiting. NoLock: the folder cannot be
  // opened or its file system keeps no locks; the save's own lock still refuses a second copy.
  explicit SaveFolderLock(const std::filesystem::path& dir);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  Result result() const { return result_; }

 private:
  int fd_ = -1;
  Result result_ = Result::NoLock;
};

}  // namespace sb
