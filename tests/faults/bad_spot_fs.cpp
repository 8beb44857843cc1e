// A file system with a bad spot: it serves one data file as MOUNT/N/Vantrel.doc, where every
// read from byte N on fails with EIO as on a damaged disk, while a read that starts before N
// returns the bytes up to it. MOUNT/none/Vantrel.doc is the file whole. Reads bypass the page
// cache, so each read a program makes arrives here as it was made.
//
//   bad_spot_fs DATA MOUNT [FUSE OPTIONS]
#define FUSE_USE_VERSION 31

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fuse.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view kName = "Vantrel.doc";
int data = -1;
struct stat data_status;

// The parts of a path: its folder names the bad spot, its name the file.
struct Place {
    bool folder = false; // MOUNT itself or MOUNT/N
    bool file = false;   // MOUNT/N/Vantrel.doc
    off_t bad_spot = -1; // -1: none
};

bool ParseSpot(std::string_view text, off_t& spot) {
    if (text == "none") {
        spot = -1;
        return true;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), spot);
    return error == std::errc() && end == text.data() + text.size() && spot >= 0;
}

Place Locate(const char* path) {
    std::string_view rest(path);
    Place place;
    if (rest == "/") {
        place.folder = true;
        return place;
    }
    rest.remove_prefix(1);
    const std::size_t slash = rest.find('/');
    if (!ParseSpot(rest.substr(0, slash), place.bad_spot)) return place;
    if (slash == std::string_view::npos)
        place.folder = true;
    else
        place.file = rest.substr(slash + 1) == kName;
    return place;
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info*) {
    const Place place = Locate(path);
    *status = {};
    if (place.folder) {
        status->st_mode = S_IFDIR | 0555;
        status->st_nlink = 2;
    } else if (place.file) {
        status->st_mode = S_IFREG | 0444;
        status->st_nlink = 1;
        status->st_size = data_status.st_size;
    } else {
        return -ENOENT;
    }
    return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    const Place place = Locate(path);
    if (!place.folder) return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    if (std::string_view(path) != "/")
        fill(buffer, kName.data(), nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    if (!Locate(path).file) return -ENOENT;
    if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    info->direct_io = 1;
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    const Place place = Locate(path);
    if (place.bad_spot >= 0) {
        if (offset >= place.bad_spot) return -EIO;
        size =
            static_cast<size_t>(std::min<off_t>(static_cast<off_t>(size), place.bad_spot - offset));
    }
    const ssize_t got = pread(data, buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

void* Init(fuse_conn_info*, fuse_config* config) {
    config->direct_io = 1;
    config->kernel_cache = 0;
    return nullptr;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bad_spot_fs DATA MOUNT [FUSE OPTIONS]\n");
        return 2;
    }
    data = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (data < 0 || fstat(data, &data_status) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    operations.open = Open;
    operations.read = Read;
    operations.init = Init;
    argv[1] = argv[0];
    return fuse_main(argc - 1, argv + 1, &operations, nullptr);
}
