/*
 * Copies the game from the installation medium into the install folder and enters what it creates
 * in the manifest. medium_size adds up the work first; medium_copy then walks the same items with
 * a Copier and reports progress against that sum. Below the two root folders, entries are opened
 * relative to their open parent folder and without following links. A failure or a cancel travels
 * up as false and ends the walk, with the files copied so far left in place.
 */
#include "installer/copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "installer/uninstall_list.h"

namespace {

// Drives both the size count and the copy, so the two cover the same items.
const char *const COPIED_ITEMS[] = {"bin", "res", "data", "uninstall"};
// Player files, relative to the medium, that stay where they are.
const char *const PLAYER_FILES[] = {"data/prefs", "data/scores", "bin/errorlog.log"};

// Compares the whole relative path: "data/scores" matches, "data/old/scores" does not.
bool is_player_file(const std::string &relative) {
  for (const char *name : PLAYER_FILES)
    if (relative == name) return true;
  return false;
}

// Closes a descriptor when it goes.
struct Fd {
  int fd;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  // A copied Fd would close the same descriptor twice.
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
};

std::vector<std::string> entries_of(int dir_fd) {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so it gets a duplicate and the caller's dir_fd
  // stays open for openat.
  int copy = dup(dir_fd);
  if (copy < 0) return names;
  DIR *dir = fdopendir(copy);
  if (!dir) {
    close(copy);
    return names;
  }
  // The duplicate shares its read position with dir_fd, so reading has to start over from the
  // beginning.
  rewinddir(dir);
  while (dirent *entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

// Rounds up to whole blocks of 4096 bytes: 0 stays 0, 1 gives 4096, 4097 gives 8192.
uint64_t block_rounded(uint64_t size) { return (size + 4095) / 4096 * 4096; }

// Counts by the rules of Copier: player files, links and devices add nothing, a folder adds 4096
// plus its contents. An entry that can't be read counts as 0 here; the copy is what reports
// errors.
uint64_t size_at(int dir_fd, const std::string &name, const std::string &relative) {
  struct stat st;
  if (is_player_file(relative) || fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (S_ISREG(st.st_mode)) return block_rounded(uint64_t(st.st_size));
  if (!S_ISDIR(st.st_mode)) return 0;
  Fd dir(openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.fd < 0) return 0;
  uint64_t total = 4096;
  for (const std::string &child : entries_of(dir.fd)) total += size_at(dir.fd, child, relative + "/" + child);
  return total;
}

// Walks the tree by copy and copy_folder calling each other. It keeps references to the folder,
// the progress function and the manifest, so these must outlive it.
class Copier {
 public:
  Copier(const std::string &folder, uint64_t total, const CopyProgress &progress, Manifest &manifest)
      : folder_(folder), total_(total), progress_(progress), manifest_(manifest) {}

  // Copies one entry of src_dir to the same name in dst_dir.
  bool copy(int src_dir, int dst_dir, const std::string &name, const std::string &relative) {
    struct stat st;
    if (is_player_file(relative)) return true;
    if (fstatat(src_dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail("Can't read", relative);
    if (S_ISDIR(st.st_mode)) return copy_folder(src_dir, dst_dir, name, relative, st.st_mode);
    if (S_ISREG(st.st_mode)) return copy_file(src_dir, dst_dir, name, relative, st.st_mode);
    return true;  // links, devices and the like are not part of the game
  }

  const std::string &error() const { return error_; }
  bool cancelled() const { return cancelled_; }

 private:
  // Reads errno, so it must be called before anything else can change it. Its result is false, so
  // a caller can return it directly.
  bool fail(const char *what, const std::string &relative) {
    error_ = std::string(what) + " " + relative + ": " + strerror(errno);
    return false;
  }

  // Removes whatever non-folder sits at dst_dir/name (a link is removed, not followed).
  bool clear_non_folder(int dst_dir, const std::string &name, const std::string &relative) {
    struct stat st;
    // A failed lookup, normally a free name, counts as success; mkdirat runs next and reports its
    // own errors.
    if (fstatat(dst_dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (S_ISDIR(st.st_mode)) return true;
    return unlinkat(dst_dir, name.c_str(), 0) == 0 || fail("Can't replace", relative);
  }

  bool copy_folder(int src_dir, int dst_dir, const std::string &name, const std::string &relative, mode_t mode) {
    Fd src(openat(src_dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (src.fd < 0) return fail("Can't open", relative);
    if (!clear_non_folder(dst_dir, name, relative)) return false;
    bool made = mkdirat(dst_dir, name.c_str(), 0700) == 0;
    // An existing folder is reused, and the manifest is told that it was not made here.
    if (!made && errno != EEXIST) return fail("Can't create", relative);
    manifest_.add(folder_ + "/" + relative, made);
    Fd dst(openat(dst_dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dst.fd < 0) return fail("Can't open", relative);
    // Keeps owner access while the children are written: a 0555 folder is 0755 during the loop and
    // gets 0555 back after it. Without this, an ordinary user could not create files in it.
    if (fchmod(dst.fd, 0700 | (mode & 07777)) != 0) return fail("Can't set the mode of", relative);
    for (const std::string &child : entries_of(src.fd))
      if (!copy(src.fd, dst.fd, child, relative + "/" + child)) return false;
    if (fchmod(dst.fd, mode & 07777) != 0) return fail("Can't set the mode of", relative);
    // The same 4096 that size_at counts for a folder.
    done_ += 4096;
    return report();
  }

  bool copy_file(int src_dir, int dst_dir, const std::string &name, const std::string &relative, mode_t mode) {
    Fd src(openat(src_dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (src.fd < 0) return fail("Can't open", relative);
    struct stat st;
    const bool existed = fstatat(dst_dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed) {
      if (S_ISDIR(st.st_mode)) {
        // No system call failed here, so errno is set by hand for the message that fail builds.
        errno = EISDIR;
        return fail("Can't replace", relative);
      }
      // A fresh file rather than writing into the old one: the old one may be
      // a link or share its contents with another name.
      if (unlinkat(dst_dir, name.c_str(), 0) != 0) return fail("Can't replace", relative);
    }
    // O_EXCL makes this fail if the name has reappeared since the removal. Mode 0600 keeps the
    // file private to its owner until the contents are complete.
    Fd dst(openat(dst_dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (dst.fd < 0) return fail("Can't create", relative);
    // The uninstall program stays after an uninstall, with the list and the scores.
    manifest_.add(folder_ + "/" + relative, !existed, relative != "uninstall");
    char buffer[1 << 16];
    uint64_t copied = 0;
    while (true) {
      ssize_t n = read(src.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail("Can't read", relative);
      if (n == 0) break;
      // write may take fewer bytes than asked, so the loop goes on from the first unwritten byte.
      for (ssize_t written = 0; written < n;) {
        ssize_t w = write(dst.fd, buffer + written, size_t(n - written));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return fail("Can't write", relative);
        written += w;
      }
      copied += uint64_t(n);
      done_ += uint64_t(n);
      // A cancel takes effect between blocks of at most 65536 bytes and leaves the file partly
      // written.
      if (!report()) return false;
    }
    if (fchmod(dst.fd, mode & 07777) != 0) return fail("Can't set the mode of", relative);
    // Closed by hand because a write error may show only at close. The field is set to -1 first so
    // that the destructor doesn't close the descriptor again.
    int fd = dst.fd;
    dst.fd = -1;
    if (close(fd) != 0) return fail("Can't write", relative);
    // Adds the unused rest of the last block to match size_at: 5000 bytes were counted as 8192, so
    // 3192 are added here.
    done_ += block_rounded(copied) - copied;
    return report();
  }

  // False when the user cancelled.
  bool report() {
    // Without a progress function the copy can't be cancelled. The amount is capped because done_
    // can pass total_ if the medium holds more than was counted.
    if (!progress_ || progress_(done_ < total_ ? done_ : total_, total_)) return true;
    cancelled_ = true;
    return false;
  }

  const std::string &folder_;
  uint64_t total_, done_ = 0;
  const CopyProgress &progress_;
  Manifest &manifest_;
  std::string error_;
  bool cancelled_ = false;
};

}  // namespace

uint64_t medium_size(const std::string &medium) {
  Fd root(open(medium.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0) return 0;
  uint64_t total = 0;
  for (const char *item : COPIED_ITEMS) total += size_at(root.fd, item, item);
  return total;
}

std::string medium_copy(const std::string &medium, const std::string &folder, const CopyProgress &progress,
                        Manifest &manifest) {
  Fd src(open(medium.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (src.fd < 0) return "Can't open the installation medium " + medium + ": " + strerror(errno);
  Fd dst(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dst.fd < 0) return "Can't open " + folder + ": " + strerror(errno);
  Copier copier(folder, medium_size(medium), progress, manifest);
  for (const char *item : COPIED_ITEMS) {
    struct stat st;
    // Copier::copy passes over links and devices as a success, so the type is tested here: a
    // medium whose "res" is a link is refused.
    if (fstatat(src.fd, item, &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
      return std::string("The installation medium has no ") + item + " (" + medium + ")";
    if (!copier.copy(src.fd, dst.fd, item, item)) return copier.cancelled() ? COPY_CANCELLED : copier.error();
  }
  return "";
}
