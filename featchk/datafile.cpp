#include "datafile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "records.h"
#include "screen.h"

namespace {
constexpr char kName[] = "Vantrel.doc";
// Fixed so that the failure report stays the same from build to build.
constexpr Location kOpenFailed{0x0001, 0x0010};
constexpr Location kCloseFailed{0x0001, 0x0030};

int file = -1;

// Opens the file in the current folder whose name matches kName ignoring case (as copied from
// media that keeps names in capitals); the first in byte order when there are several. Without
// one the file is missing.
int OpenMatching() {
    DIR* folder = opendir(".");
    char chosen[sizeof kName] = "";
    if (folder == nullptr) {
        errno = ENOENT;
        return -1;
    }
    while (const dirent* entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, kName) == 0 &&
            (chosen[0] == '\0' || std::strcmp(entry->d_name, chosen) < 0))
            std::strcpy(chosen, entry->d_name);
    }
    closedir(folder);
    if (chosen[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    return open(chosen, O_RDONLY | O_CLOEXEC);
}
} // namespace

void OpenDataFile() {
    file = open(kName, O_RDONLY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) file = OpenMatching();
    // A folder opens like a file; its first read fails (EISDIR), after the header is shown.
    if (file < 0) ScreenFailure(errno, kOpenFailed);
    StartRecords(file);
}

void CloseDataFile() {
    if (close(file) != 0) ScreenFailure(errno, kCloseFailed);
}
